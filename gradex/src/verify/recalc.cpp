/*
 * Re-grades a scan read from a file at a caller-given level, with decode checks first when asked,
 * then full grading at level 3 or more or only the ANSI grades at level 2; averaging the
 * verification follows at level 1 or more.
 */
#include "verify/recalc.h"

#include "grade/analysis.h"
#include "grade/decode_checks.h"
#include "grade/profile_grading.h"
#include "verify/averaging.h"

namespace gradex {

void recalculate_loaded_scan(SCANINFO_T& scan, const TNEWREADERINFO& reader,
                             bool needs_decode_checks, int32_t level, AnalysisMemos& memos) {
  // A loaded scan is graded by the library's own descriptors.
  const SymbologyTable& symbologies = library_symbologies();
  // The checks' bits are ORed in, so bits the file already held stay set.
  if (needs_decode_checks) scan.BCP->ERRMASK |= decode_checks(symbologies, scan, reader);
  if (level >= 3)
    grade_scan(symbologies, scan, reader, memos);
  else if (level == 2)
    grade_ansi(*scan.COP->APP, *scan.COP->AIP, scan.BCP->ERRMASK);
}

void recalculate_loaded_verification(PSP psp, int32_t level) {
  if (level >= 1) average_verification(psp);
}

}  // namespace gradex
