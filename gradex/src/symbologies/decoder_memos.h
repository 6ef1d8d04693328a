// The decoders' memos of work already done on a sweep's element ring: what
// a start test or read found at some entries, kept while those entries stay
// as they were so that the next call over them need not find it again.
// Each decoder keeps its own part; a sweep holds one DecoderMemos beside
// its ring, and a fresh one remembers nothing.
#pragma once

#include "symbologies/databar/rss_memo.h"
#include "symbologies/ean/ean_memo.h"
#include "symbologies/msi/msi_memo.h"

namespace gradex {

struct DecoderMemos {
  EanMemo ean;
  MsiMemo msi;
  RssMemo rss;
};

}  // namespace gradex
