// What a verification run keeps from one scan to the next: the profile
// filter its first scan with an X dimension chose, and the memos of the
// families' per-character analyses.  The owner of the verification (the
// library's coordinator, a test) holds one and hands it to the grading of
// each of the run's scans; a fresh one is a run that has seen no scan.
#pragma once

#include "grade/aperture.h"
#include "symbologies/analysis_memos.h"

namespace gradex {

struct RunState {
  RunFilter filter;
  AnalysisMemos analysis;
};

}  // namespace gradex
