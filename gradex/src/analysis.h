// Scan analysis and grading of one accepted scan.
#pragma once

#include "gradex.h"

namespace gradex {

// Analyses the scan with reader description r.  With reuse_aperture the
// aperture already in psp->AVGE[0].APERTURE is used, else it is chosen
// afresh and stored there.
void analyse_scan(PSP psp, SCANINFO_T& scan, const TNEWREADERINFO& r, bool reuse_aperture);
// Grades an analysed scan.
void grade_scan(SCANINFO_T& scan, const TNEWREADERINFO& r);

}  // namespace gradex
