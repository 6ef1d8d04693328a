// Decode checks: disagreements between the decode and the profile's
// character analysis, check characters and reader conditions as ERRMASK bits.
#include "grade/decode_checks.h"

#include <algorithm>

#include "base/error_codes.h"
#include "base/settings.h"
#include "symbologies/symbology.h"

namespace gradex {

namespace {

// Pairs an ERRMASK bit with the decode result that reports it.
struct ResultBit {
  uint32_t bit;
  uint16_t result;
};

// Order decides the result: decode_result answers the first entry whose bit is set, so a mask with
// both ERRMASK_CD and ERRMASK_MARGIN reports DECODECD.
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

// Each stored codeword has one character record.
uint32_t structure_check(const SCANINFO_T& scan, const GradingRules* rules) {
  const BARCODE_T& bc = *scan.BCP;
  const ANSISCAN_T& as = *scan.ASP;
  // A scan without a symbology reports only no decode and skips the count comparison.
  if (bc.SYMB == NOSYMB) return ERRMASK_NODECODE;
  const uint32_t shared = view(*bc.RAW).count != as.CC ? ERRMASK_REFFAIL : 0;
  // The count mismatch is handed to the symbology's own check, which decides the answer; without
  // one it is the answer.
  if (rules == nullptr || rules->structure_check == nullptr) return shared;
  return rules->structure_check(bc, as, shared);
}

// Each stored codeword equals its character record's.
uint32_t codeword_agreement(const SCANINFO_T& scan, const GradingRules* rules) {
  const BARCODE_T& bc = *scan.BCP;
  const ANSISCAN_T& as = *scan.ASP;
  // A symbology's own agreement check replaces the generic comparison below.
  if (rules != nullptr && rules->codeword_agreement != nullptr)
    return rules->codeword_agreement(bc, as);
  const uint32_t n = view(*bc.RAW).count;
  // Records beyond CODESIZE are never read, and a codeword without a record fails: with 5
  // codewords and CC 3 the loop returns at i = 3.
  const uint32_t records = std::min<uint32_t>(as.CC, CODESIZE);
  for (uint32_t i = 0; i < n; ++i)
    if (i >= records || bc.RAW->CW[i] != as.CIP[i].C) return ERRMASK_REFFAIL;
  return 0;
}

bool text_has_ff(const CODESTR& text) {
  // Clamping LEN keeps the search inside the text buffer.
  const int len = std::min<int>(text.LEN, CODESIZE - 1);
  return std::find(text.TEXT, text.TEXT + len, 0xFF) != text.TEXT + len;
}

}  // namespace

uint16_t decode_result(uint32_t mask) {
  for (const ResultBit& r : kResultOrder)
    if (mask & r.bit) return r.result;
  // With no listed bit set, a mask of only tolerated bits (or none) is DECODEOK; any other bit
  // gives DECODEUNKNOWN.
  return (mask & ~kToleratedBits) != 0 ? DECODEUNKNOWN : DECODEOK;
}

uint32_t decode_checks(const SymbologyTable& symbologies, const SCANINFO_T& scan,
                       const TNEWREADERINFO& r) {
  const BARCODE_T& bc = *scan.BCP;
  const GradingRules* rules = grading_rules(symbologies, bc.SYMB);
  uint32_t m = error_mask(bc.LLVERR) | error_mask(bc.FORMERR);
  m |= structure_check(scan, rules);
  m |= codeword_agreement(scan, rules);
  if (rules != nullptr && rules->own_checks != nullptr) m |= rules->own_checks(bc);
  if (rules != nullptr) {
    const SYMBDESC_T& d = symbologies[bc.SYMB];
    for (int j = 0; j < MAX_CDFUNC; ++j)
      if ((d.CD[j].FLAGS & CDF_ALWAYS) && bc.CHKDIGIT[j].CDR != bc.CHKDIGIT[j].CDC) m |= ERRMASK_CD;
    // tolerate runs after the check-character test, so it can clear those bits, but before the
    // bad-character, margin, wavelength, negative and TLM bits, which it never sees.
    if (d.tolerate != nullptr) m = d.tolerate(bc, m);
  }
  if (text_has_ff(*bc.COOKED)) m |= ERRMASK_BADCHAR;
  const TRADSCAN_T& ts = *scan.TSP;
  if (ts.LMAR.VALIDITY == MARGIN_BAD || ts.RMAR.VALIDITY == MARGIN_BAD) m |= ERRMASK_MARGIN;
  if (r.WAVELENGTH == 0) m |= ERRMASK_WAVELENGTH;
  if (bc.FLAGS & BARCODE_NEGATIVE) m |= ERRMASK_NEGATIVE;
  if (r.WAVELENGTH == 0xFFFF) m |= ERRMASK_TLM;
  return m;
}

}  // namespace gradex
