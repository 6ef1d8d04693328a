// The print-quality half of the verification: reflectance extremes, symbol
// contrast and global threshold of a scan's profile, its element records
// (with a search over other thresholds when the global one finds too few
// elements), minimum edge contrast, modulation and defects, and the eight
// ISO/IEC 15416 grades.
#pragma once

#include <cstdint>
#include <vector>

#include "gradex.h"

namespace gradex {

// Analyses the scan's profile into ASP (element records, BC), its ANSIINFO_T
// (RMIN, RMAX, SC, TH, EC, MODULATION, DEF) and the measured quiet zones.
// Answers non-zero when the global threshold found fewer elements than the
// decode (but at least `minbars`): the caller adds ERRMASK_GLOBTHRESH.
int32_t analyse_profile(SCANINFO_T& scan);

// Thresholds worth trying when the global one finds too few elements: each
// lies between two neighbouring turning values of the symbol's stretch of
// the profile below which at least `elements` crossings happen.  Empty when
// `elements` is below `minbars` or nothing qualifies.
std::vector<uint16_t> threshold_candidates(const ANALOGUE_T& profile, int32_t elements,
                                           bool lead_dark, bool trail_dark);

// EC, MODULATION and DEF of `info` from element records 0 .. last.
// `measured` is false when the extremes were taken over no sample at all.
void contrast_and_defects(ANSIINFO_T& info, const BARINFO_T* records, int32_t last,
                          bool measured);

// The eight grades from the measurements and the error mask.
void grade_ansi(ANSIPARM_T& grades, const ANSIINFO_T& info, uint32_t errmask);
// 4 when the mask holds nothing but tolerated bits, else 0.
float decode_grade(uint32_t errmask);
// The smallest of the first seven grades.
float overall_grade(const ANSIPARM_T& grades);

}  // namespace gradex
