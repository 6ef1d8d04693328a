// What the Rss decoder keeps of its work on a sweep's element ring: results
// that are functions of some ring entries alone (and of settings kept
// beside them), kept with the stamp of the entries they were formed over so
// that a later call over the same entries takes them instead of forming
// them again.  The decoder's sources fill and read them (rss.cpp); a fresh
// memo remembers nothing.
#pragma once

#include <cstdint>

#include "base/element_ring.h"

namespace gradex {

// Start results of one position: its finder start bits and its Limited
// forward test.
struct RssStartsAt {
  int32_t finder_bits = 0;
  bool limited_forward = false;
};

// The start results that the start test at some position formed for the
// next one (see rss.cpp), over the entries the stamp names, with the
// time-out the Limited test took.
struct RssNextStartMemo {
  EntryStamp stamp;
  RssStartsAt starts;
  int32_t timeout = 0;
};

struct RssMemo {
  RssNextStartMemo next_start;
};

}  // namespace gradex
