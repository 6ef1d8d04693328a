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

// The start test's answers at kRssStartAnswers positions from `first`,
// which one test forms together (see rss.cpp), over the entries the stamp
// names, with the time-out they took (answers[kRssStartAnswers] and after
// are no answers); and whether a row begins with a finder right after each
// of them (finder_first in rss.cpp, which the reads there ask).
inline constexpr int32_t kRssStartAnswers = 7;
struct RssStartAnswers {
  EntryStamp stamp;
  int32_t first = 0;
  int32_t timeout = 0;
  uint8_t answers[8] = {};
  uint8_t finder_first[8] = {};
  // The finder test's two bits, as masks of eight 16-bit lanes, at the
  // positions first + 9 .. first + 16, over entries the stamp names: the
  // test at first + kRssStartAnswers takes them.
  uint8_t finders_after[2][16] = {};
};

// The Limited read's window test at the kRssWindowBlocks blocks from
// `first` (bit k: the block at first + k fails it), which one read forms
// for all of them (see rss_limited.cpp), over the entries the stamp names.
inline constexpr int32_t kRssWindowBlocks = 8;
struct RssFailingWindows {
  EntryStamp stamp;
  int32_t first = 0;
  uint32_t failing = 0;
  // Whether the verdict of the block at x is kept, over entries that stay
  // as they were.
  bool holds(const ElementRing& ring, int32_t x) const {
    return ring_gap(x, first) < kRssWindowBlocks && stamp.holds(ring, first);
  }
  // Whether the kept verdict of the block at x fails.
  bool fails(int32_t x) const { return ((failing >> ring_gap(x, first)) & 1) != 0; }
};

struct RssMemo {
  RssStartAnswers starts;
  RssFailingWindows windows;
};

}  // namespace gradex
