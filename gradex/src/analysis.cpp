// Scan analysis and grading: the measuring modules are not in the core yet;
// an accepted scan keeps its decode and carries zeroed measurements.
#include "analysis.h"

namespace gradex {

void analyse_scan(PSP, SCANINFO_T&, const TNEWREADERINFO&, bool) {}
void grade_scan(SCANINFO_T&, const TNEWREADERINFO&) {}

}  // namespace gradex
