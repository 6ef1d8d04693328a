// Recalculation of a loaded scan file's measurements.  The configuration
// key `recalc` sets the level: 0 keeps what the file holds; 1 averages the
// verification again; 2 also recomputes every scan's eight ISO/ANSI grades
// from its measurements; 3 or more grades every scan again.  Scans from
// files whose decode line lacks the error mask get their decode checks at
// every level.
#pragma once

#include <cstdint>

#include "gradex.h"
#include "symbologies/analysis_memos.h"

namespace gradex {

// After one scan was read; a file's scans are graded again as one run,
// with `memos` the run's analysis memos.
void recalculate_loaded_scan(SCANINFO_T& scan, const TNEWREADERINFO& reader,
                             bool needs_decode_checks, int32_t level, AnalysisMemos& memos);
// After the last scan was read.
void recalculate_loaded_verification(PSP psp, int32_t level);

}  // namespace gradex
