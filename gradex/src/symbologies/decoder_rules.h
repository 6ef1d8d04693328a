// What the decoders of Codabar, Code 39, Code 93, Code 128, ITF and MSI
// share: the codeword conventions of the lists they read, the STRUC bits
// that steer their reads, the checks their validations run and how a read
// ends.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "gradex.h"
#include "symbologies/symbology.h"

namespace gradex {

// The codeword of a character that could not be decoded, as a signed value.
inline constexpr int32_t kBadChar = -1;
// The longest list a read may produce (a stored RAWARRAY holds 99).
inline constexpr uint32_t kMaxCodewords = CODESIZE - 1;

// STRUC bits: a read with an undecodable character fails; the last
// character read must be a stop character (or pattern); the read ends at
// the first stop character.
inline constexpr int32_t kStrucBadCharFails = 1;
inline constexpr int32_t kStrucMustEndOnStop = 4;
inline constexpr int32_t kStrucEndAtFirstStop = 8;

// A codeword as the signed value that kBadChar and the characters are.
constexpr int32_t as_signed(uint32_t w) { return static_cast<int32_t>(w); }

// Whether any codeword is kBadChar.
inline bool has_bad_char(Codewords codes) {
  for (uint32_t i = 0; i < codes.count; ++i)
    if (as_signed(codes[i]) == kBadChar) return true;
  return false;
}

// Whether `is` holds for any codeword between the first and the last.
template <typename Predicate>
bool any_inner(Codewords codes, Predicate is) {
  for (uint32_t i = 1; i + 1 < codes.count; ++i)
    if (is(codes[i])) return true;
  return false;
}

// The test of the trailing quiet zone q after a last character h wide,
// in the mode of STRUC bits 4-5: an element that timed out always passes;
// mode 1 asks for it to be no narrower than the two elements before it,
// modes 2 and 3 for what `too_small` (the zone's width, h, mode) allows.
bool trailing_zone_passes(const ElementRing& ring, int32_t q, uint32_t h, int32_t struc,
                          bool (*too_small)(uint32_t q, uint32_t w, int32_t mode));

// Ends a successful read in direction `dir` (1 read forwards, 2 swept in
// reverse) at ring position `end`: the list is put in symbol order, the
// direction handed back, and the end position answered.
inline int32_t finish_read(CodewordList& codes, int32_t dir, int32_t* direction, int32_t end) {
  if (dir == 2) reverse_words(codes.items, codes.items + codes.count - 1);
  *direction = dir;
  return ring_pos(end);
}

}  // namespace gradex
