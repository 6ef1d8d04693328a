// What the Msi decoder keeps of its work on a sweep's element ring.
#pragma once

#include <cstdint>

#include "base/element_ring.h"

namespace gradex {

// Whether the reads from candidates ahead of a limit fail in their walk.
// Every read towards the same limit in the same direction decodes the same
// digit positions (those 8 elements apart that end where the end pattern
// fits before the limit), so one read's walk is a tail of another's: what
// one walk found is kept per digit position while the ring, the limit and
// the settings stay as they were.  This keeps a long run of MSI-like
// elements, with a candidate at nearly every light element, from walking
// the whole run again from each of them.
class MsiWalkMemo {
 public:
  // True when the walk from the digit position c towards e (in direction
  // dir, the end pattern f elements long) meets a digit that fails the
  // read, or ends in an end pattern or trailing quiet zone that fails it.
  // (Defined in msi.cpp, beside the digit decoding it runs.)
  bool walk_fails(const ElementRing& ring, int32_t c, int32_t e, int32_t dir, int32_t f,
                  int32_t struc);

 private:
  void bind(const ElementRing& ring, int32_t e, int32_t struc);

  uint64_t edits_ = ~uint64_t{0};
  int32_t limit_ = kNoPosition;
  int32_t struc_ = -1;
  int32_t timeout_ = -1;
  uint32_t generation_ = 0;
  uint32_t stamp_[2][kRingSize] = {};
  bool fails_[2][kRingSize] = {};
};

struct MsiMemo {
  MsiWalkMemo walks;
};

}  // namespace gradex
