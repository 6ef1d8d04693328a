// Decode checks and the decode result of a graded scan.
#pragma once

#include <cstdint>

#include "gradex.h"
#include "symbologies/symbology.h"

namespace gradex {

// Decode results stored in ANSISCAN_T.STRU.
enum DecodeResult : uint16_t {
  DECODEOK = 0,
  DECODECD = 1,
  DECODEBADCHAR = 2,
  DECODEFORMAT = 3,
  DECODEMARGIN = 4,
  DECODESYMB = 5,
  DECODEMISMATCH = 6,
  DECODEREFFAIL = 7,
  DECODENEGATIVE = 8,
  DECODEWAVELENGTH = 9,
  DECODENODECODE = 10,
  DECODEGLOBTHRESH = 11,
  DECODETLM = 12,
  DECODEADDELIM = 13,
  DECODEUNKNOWN = 14,
};

// ERRMASK bits a tolerated decode may carry.
inline constexpr uint32_t kToleratedBits = ERRMASK_ETOOSHORT | ERRMASK_ESUBOPTIMALPACK;

// The decode result of an error mask (first set bit of the fixed order).
uint16_t decode_result(uint32_t mask);

// ERRMASK bits of the decode checks of one scan, by its symbology's
// descriptor in `symbologies`; the caller ORs them in.
uint32_t decode_checks(const SymbologyTable& symbologies, const SCANINFO_T& scan,
                       const TNEWREADERINFO& r);

}  // namespace gradex
