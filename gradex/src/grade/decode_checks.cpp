// Decode checks: disagreements between the decode and the profile's
// character analysis, check characters and reader conditions as ERRMASK bits.
#include "grade/decode_checks.h"

#include <algorithm>

#include "base/error_codes.h"
#include "base/settings.h"
#include "symbologies/code128/code128_tables.h"
#include "symbologies/ean/ean_tables.h"
#include "symbologies/symbology.h"

namespace gradex {

namespace {

struct ResultBit {
  uint32_t bit;
  uint16_t result;
};

constexpr ResultBit kResultOrder[] = {
    {ERRMASK_CD, DECODECD},
    {ERRMASK_BADCHAR, DECODEBADCHAR},
    {ERRMASK_FORMAT, DECODEFORMAT},
    {ERRMASK_MARGIN, DECODEMARGIN},
    {ERRMASK_SYMB, DECODESYMB},
    {ERRMASK_MISMATCH, DECODEMISMATCH},
    {ERRMASK_REFFAIL, DECODEREFFAIL},
    {ERRMASK_NEGATIVE, DECODENEGATIVE},
    {ERRMASK_WAVELENGTH, DECODEWAVELENGTH},
    {ERRMASK_NODECODE, DECODENODECODE},
    {ERRMASK_GLOBTHRESH, DECODEGLOBTHRESH},
    {ERRMASK_TLM, DECODETLM},
    {ERRMASK_EADDELIM, DECODEADDELIM},
};

uint32_t count_of(const BARCODE_T& bc) { return std::min<uint32_t>(bc.RAW->COUNT, CODESIZE - 1); }

constexpr uint32_t kEanCentreGuard = ean::kCentreGuard;
constexpr uint32_t kUpcEEndGuard = ean::kUpceEndGuard;
constexpr uint32_t kEanAddonFiller = ean::kFiller;
// The analysis closes a Code 128 symbol with the stop seen from its far end.
constexpr uint32_t kCode128Stop = code128::kReversedStop;

// Required add-on gap in modules for the main symbol's variant.
float addon_gap_minimum(const BARCODE_T& bc) {
  if (bc.SYMB != EAN || bc.COOKED->LEN < 11) return 0.0f;
  const uint32_t n = count_of(bc);
  if (bc.COOKED->TEXT[0] != '0') return 6.2f;
  if (n >= 6 && bc.RAW->CW[5] == kEanCentreGuard) return 6.2f;
  if (n >= 8 && bc.RAW->CW[7] == kUpcEEndGuard) return 6.2f;
  return 8.0f;
}

// Measured add-on gap in modules, from the profile's element and character records.
float addon_gap_modules(const ANSISCAN_T& as) {
  int gap_element = 60, last_data = 13;
  if (as.CC > 5 && as.CIP[5].C == kEanCentreGuard) {
    gap_element = 44;
    last_data = 9;
  } else if (as.CC > 7 && as.CIP[7].C == kUpcEEndGuard) {
    gap_element = 34;
    last_data = 6;
  }
  if (gap_element > as.BC || last_data >= std::min<int>(as.CC, CODESIZE)) return 0.0f;
  const float s = as.CIP[last_data].S;
  if (!(s > 0.0f)) return 0.0f;
  return 7.0f * as.BIP[gap_element].WIDTH / s;
}

uint32_t structure_check(const SCANINFO_T& scan) {
  const BARCODE_T& bc = *scan.BCP;
  const ANSISCAN_T& as = *scan.ASP;
  const uint32_t n = count_of(bc);
  switch (bc.SYMB) {
    case NOSYMB: return ERRMASK_NODECODE;
    case EAN:
      if (n >= 16) {
        const float gap = addon_gap_modules(as);
        return (!(gap >= addon_gap_minimum(bc)) || gap > 12.5f) ? ERRMASK_EADDELIM : 0;
      }
      break;
    case C128:
      if (as.CC == 0 || n != static_cast<uint32_t>(as.CC - 1) ||
          as.CIP[std::min<int>(as.CC, CODESIZE) - 1].C != kCode128Stop)
        return ERRMASK_REFFAIL;
      return 0;
    case RSS: return as.CC == 0 ? ERRMASK_REFFAIL : 0;
    default: break;
  }
  return n != as.CC ? ERRMASK_REFFAIL : 0;
}

// ITF-14 under the GS1 rules always carries its modulo-10 check digit,
// whatever the configuration asks to be evaluated.
bool itf14_check_digit_ok(const BARCODE_T& bc) {
  const CDFUNC_T& m = symbology(ITF).CD[0];
  return m.CALC(view(*bc.RAW), *bc.COOKED) == m.READ(view(*bc.RAW), *bc.COOKED);
}

uint32_t codeword_agreement(const SCANINFO_T& scan) {
  const BARCODE_T& bc = *scan.BCP;
  const ANSISCAN_T& as = *scan.ASP;
  const uint32_t n = count_of(bc);
  const uint32_t records = std::min<uint32_t>(as.CC, CODESIZE);
  uint32_t mask = 0;
  if (bc.SYMB == RSS) return 0;
  if (bc.SYMB == EAN) {
    uint32_t rec = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (bc.RAW->CW[i] == kEanAddonFiller) continue;
      if (rec >= records || (bc.RAW->CW[i] & 15) != (as.CIP[rec].C & 15)) return ERRMASK_REFFAIL;
      ++rec;
    }
    return 0;
  }
  if (bc.SYMB == ITF && general().genspec != 0 && n == 9 && !itf14_check_digit_ok(bc))
    mask |= ERRMASK_CD;
  for (uint32_t i = 0; i < n; ++i)
    if (i >= records || bc.RAW->CW[i] != as.CIP[i].C) return mask | ERRMASK_REFFAIL;
  return mask;
}

bool text_has_ff(const CODESTR& text) {
  const int len = std::min<int>(text.LEN, CODESIZE - 1);
  return std::find(text.TEXT, text.TEXT + len, 0xFF) != text.TEXT + len;
}

}  // namespace

uint16_t decode_result(uint32_t mask) {
  for (const ResultBit& r : kResultOrder)
    if (mask & r.bit) return r.result;
  return (mask & ~kToleratedBits) != 0 ? DECODEUNKNOWN : DECODEOK;
}

uint32_t decode_checks(const SCANINFO_T& scan, const TNEWREADERINFO& r) {
  const BARCODE_T& bc = *scan.BCP;
  uint32_t m = error_mask(bc.LLVERR) | error_mask(bc.FORMERR);
  m |= structure_check(scan);
  m |= codeword_agreement(scan);
  if (bc.SYMB >= 0 && bc.SYMB < kSymbologies) {
    const SYMBDESC_T& d = symbology(bc.SYMB);
    for (int j = 0; j < MAX_CDFUNC; ++j)
      if ((d.CD[j].FLAGS & CDF_ALWAYS) && bc.CHKDIGIT[j].CDR != bc.CHKDIGIT[j].CDC) m |= ERRMASK_CD;
  }
  if (bc.SYMB >= 0 && bc.SYMB < kSymbologies && symbology(bc.SYMB).tolerate != nullptr)
    m = symbology(bc.SYMB).tolerate(bc, m);
  if (text_has_ff(*bc.COOKED)) m |= ERRMASK_BADCHAR;
  const TRADSCAN_T& ts = *scan.TSP;
  if (ts.LMAR.VALIDITY == MARGIN_BAD || ts.RMAR.VALIDITY == MARGIN_BAD) m |= ERRMASK_MARGIN;
  if (r.WAVELENGTH == 0) m |= ERRMASK_WAVELENGTH;
  if (bc.FLAGS & BARCODE_NEGATIVE) m |= ERRMASK_NEGATIVE;
  if (r.WAVELENGTH == 0xFFFF) m |= ERRMASK_TLM;
  return m;
}

}  // namespace gradex
