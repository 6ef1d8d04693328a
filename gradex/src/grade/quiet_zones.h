// Quiet zones: the light margins a symbology needs before its first and
// after its last bar, their measurement on the reflectance profile and the
// validity judgement the decode checks and reports read.
#pragma once

#include "gradex.h"
#include "symbologies/symbology.h"

namespace gradex {

// Sets NOMINAL and LEEWAY of both quiet zones from the scan's symbology (its
// rules in `symbologies`) and
// character records (TSP->CGP).
void nominal_quiet_zones(const SymbologyTable& symbologies, SCANINFO_T& scan);

// Module width (timer units) near the start / the end of the symbol: the
// mean Z of the first / last `marginz` character records (all of them when
// marginz is 0 or there are fewer); 0 without character records.
float left_module_width(const TRADSCAN_T& ts);
float right_module_width(const TRADSCAN_T& ts);

// ACTUAL and MODULES of both quiet zones from their widths on the profile,
// in samples (see EdgeResult::quiet_before and quiet_after).
void measure_quiet_zones(SCANINFO_T& scan, float before, float after);

// VALIDITY of both quiet zones; the flags tell whether the edge finder met
// a dark mark beyond each quiet zone inside the profile.
void judge_quiet_zones(SCANINFO_T& scan, bool left_edge_found, bool right_edge_found);

// The judgement of one quiet zone.  `measurable` is false when there is no
// module width to measure it in.
MVAL_E quiet_zone_validity(const MARGINFO_T& m, bool measurable, bool edge_found);

}  // namespace gradex
