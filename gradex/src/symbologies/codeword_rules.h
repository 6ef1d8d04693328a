// What the decoders of Codabar, Code 39, Code 93, Code 128, ITF and MSI
// share about the codeword lists they read and the STRUC bits that steer
// their reads.
#pragma once

#include <cstdint>

#include "gradex.h"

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

}  // namespace gradex
