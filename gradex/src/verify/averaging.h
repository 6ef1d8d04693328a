// Grouping of equal decodes and averaging over a verification's scans.
#pragma once

#include <cstdint>

#include "gradex.h"

namespace gradex {

// Groups and averages the scans by the library's descriptors (a
// verification holds scans of any source: live sweeps, a loaded file, the
// host's own); answers the mismatch bits (bit 0 the newest
// scan decoded differently from the winning decode; bit 1 a multi-row
// symbol is incomplete).
int32_t average_verification(PSP psp);
// 0 when both scans decoded alike, else non-zero.
int32_t compare_scans(const SCANINFO_T& a, const SCANINFO_T& b);

}  // namespace gradex
