// What the EAN/UPC decoder keeps of its work on a sweep's element ring.
#pragma once

#include <cstdint>

namespace gradex {

// The answers of the start test's checks before any digit (the start guard,
// the first add-on delimiter and the reversed UPC-E end guard) at eight
// consecutive ring positions from `base`, worked out together, with the
// widths they were worked out from: the finder tests one position after
// the other, so the next seven tests take their answers from here.  An
// answer is taken only while the widths it depends on are the very widths
// kept, so it is the answer the window has, whatever the ring held before
// and whichever ring it came from.  (Filled and read in ean_read.cpp.)
struct EanFirstChecksMemo {
  static constexpr int32_t kPositions = 8;
  // Widths kept from base on: those the checks at each of the positions
  // read (offsets 1 .. 10 from it).
  static constexpr int32_t kWidths = kPositions + 10;
  static constexpr uint32_t kNoBase = 1u << 31;  // no ring position: a fresh memo holds nothing

  uint32_t base = kNoBase;
  // Bit i: the start guard fits at base + i; bit 8 + i the first add-on
  // delimiter, bit 16 + i the reversed UPC-E end guard.
  uint32_t answers = 0;
  uint16_t widths[kWidths] = {};
};

struct EanMemo {
  EanFirstChecksMemo first_checks;
};

}  // namespace gradex
