// What the Rss decoder keeps of its work on a sweep's element ring: results
// that are functions of some ring entries alone, kept with the stamp of the
// entries they were formed over so that a later call over the same entries
// takes them instead of forming them again.  The decoder's sources fill and
// read them (rss.cpp, rss_limited.cpp); a fresh memo remembers nothing.
#pragma once

#include <cstdint>

#include "base/element_ring.h"

namespace gradex {

// Where, and over which state of the ring, a result carried from one call
// to the next was formed: such a result, a function of the ring alone,
// holds while the ring is unchanged (ring_edits counts every change of it).
struct RingStamp {
  bool valid = false;
  uint64_t edits = 0;
  int32_t pos = 0;
  bool same_ring(const ElementRing& ring) const { return valid && edits == ring_edits(ring); }
  void set(const ElementRing& ring, int32_t p) {
    valid = true;
    edits = ring_edits(ring);
    pos = p;
  }
};

// The three character sums of the Limited block last formed (see
// rss_limited.cpp), at the stamp's position over the ring as it then was.
struct RssBlockSumsMemo {
  RingStamp stamp;
  int64_t sums[3] = {0, 0, 0};
};

struct RssMemo {
  RssBlockSumsMemo block_sums;
};

}  // namespace gradex
