// What the read that stands after a sweep claims, judged against the symbol
// the sweep was made from: the one meaning of a whole read and of a misread
// that the tests and the sweep survey share.
#pragma once

#include <string>

#include "base/error_codes.h"
#include "grade/decode_checks.h"
#include "gradex.h"
#include "support/zint_text.h"
#include "symbologies/symbology.h"

namespace gradex::testing {

// A decoder or validation code that reports no fault: none, or one of the
// notes grading tolerates (a short code, a sub-optimal packing).
inline bool no_decoder_fault(int32_t code) { return (error_mask(code) & ~kToleratedBits) == 0; }

// Every check character the symbology makes mandatory agrees with the one
// calculated.
inline bool mandatory_checks_agree(const BARCODE_T& bc) {
  if (bc.SYMB < 0 || bc.SYMB >= kSymbologies) return false;
  const SYMBDESC_T& d = symbology(bc.SYMB);
  for (int j = 0; j < MAX_CDFUNC; ++j)
    if ((d.CD[j].FLAGS & CDF_ALWAYS) != 0 && bc.CHKDIGIT[j].CDR != bc.CHKDIGIT[j].CDC) return false;
  return true;
}

// A GS1 DataBar row or finder sequence that reports itself incomplete
// ("...|"): it claims no text of the symbol.
inline bool reports_incomplete(const BARCODE_T& bc) {
  return bc.SYMB == RSS && incomplete_databar(decoded_text(bc));
}

// A decode that reports no fault: no decoder or validation error and every
// mandatory check character right, whatever its grade.
inline bool fault_free(const BARCODE_T& bc) {
  return bc.SYMB != NOSYMB && no_decoder_fault(bc.LLVERR) && no_decoder_fault(bc.FORMERR) &&
         mandatory_checks_agree(bc) && !reports_incomplete(bc);
}

enum class Verdict {
  kNoDecode,    // nothing stands
  kIncomplete,  // a DataBar row or sequence that needs others
  kFaulted,     // a decode that reports a fault
  kWhole,       // the symbol's text with no fault
  kMisread,     // another text with no fault, or graded as passing
};

// The verdict on a scan's decode against the symbol's text `want` (in the
// form expected_text gives).  A decode the grading passes (DECODE 4) with
// another text is a misread too, whatever its records say.
inline Verdict verdict(const SCANINFO_T& scan, const std::string& want) {
  const BARCODE_T& bc = *scan.BCP;
  if (bc.SYMB == NOSYMB) return Verdict::kNoDecode;
  if (reports_incomplete(bc)) return Verdict::kIncomplete;
  const bool right = same_text(decoded_text(bc), want);
  const bool passes = scan.COP != nullptr && scan.COP->APP->DECODE >= 4;
  if (!fault_free(bc)) return !right && passes ? Verdict::kMisread : Verdict::kFaulted;
  return right ? Verdict::kWhole : Verdict::kMisread;
}

}  // namespace gradex::testing
