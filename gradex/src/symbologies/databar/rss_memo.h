// What the Rss decoder keeps of its work on a sweep's element ring: results
// that are functions of some ring entries alone, kept with the stamp of the
// entries they were formed over so that a later call over the same entries
// takes them instead of forming them again.  The decoder's sources fill and
// read them (rss.cpp); a fresh memo remembers nothing.
#pragma once

#include <cstdint>

#include "base/element_ring.h"

namespace gradex {

// The finder start bits that the start test at some position formed for
// the next one (see rss.cpp), over the entries the stamp names.
struct RssFinderStartMemo {
  EntryStamp stamp;
  int32_t bits = 0;
};

struct RssMemo {
  RssFinderStartMemo next_finder_start;
};

}  // namespace gradex
