// Scan analysis and grading of one accepted scan: the order of the
// measurements, the reflectance profile taken from the sample ring, the
// decode checks and the print contrast signal.
#pragma once

#include "base/element_ring.h"
#include "base/sample_ring.h"
#include "grade/run_state.h"
#include "gradex.h"
#include "symbologies/symbology.h"

namespace gradex {

// What a scan is measured on: the element ring that holds its decode's
// elements (the pass it was read in), the sweep's samples and the
// descriptors the sweep is read and graded by.
struct SweepRecords {
  const ElementRing& elements;
  const SampleRing& samples;
  const SymbologyTable& symbologies;
};

// Measures the scan with reader description r: element widths from the
// decode's element ring, unit size, traditional parameters, nominal quiet zones, the
// profile and the aperture filter.  A follow-on scan (not the first of its
// run) reuses the filter kept in `run`; the first one chooses it and stores
// its effective aperture in psp->AVGE[0].APERTURE.
void analyse_scan(PSP psp, SCANINFO_T& scan, const TNEWREADERINFO& r, bool follow_on,
                  const SweepRecords& sweep, RunState& run);
// Judges an analysed scan by its symbology's descriptor in `symbologies`:
// validation, profile analysis, per-character analysis (with the run's
// analysis memos), decode checks, decode result, grades and PCS.
void grade_scan(const SymbologyTable& symbologies, SCANINFO_T& scan, const TNEWREADERINFO& r,
                AnalysisMemos& memos);
// The scans of the run held before `chooser` that went unfiltered because
// none of them had an X dimension: filtered with the run's `taps` and
// graded again.
void refilter_earlier_scans(const SymbologyTable& symbologies, PSP psp, const SCANINFO_T& chooser,
                            const TNEWREADERINFO& r, int32_t taps, AnalysisMemos& memos);

// Fills the scan's profile from the sweep's samples (symbol and quiet zones,
// in reading order, scaled to the reader's calibration range).
void extract_profile(ANALOGUE_T& profile, const SCANINFO_T& scan, const TNEWREADERINFO& r,
                     const SweepRecords& sweep);
// Scales one raw sample to the 0..65280 profile range.
uint16_t scale_sample(uint16_t v, const TNEWREADERINFO& r);

struct PcsMeans {
  float light = 0;
  float dark = 0;
};
// Means of the `pcsbars` lightest and darkest inner element peaks.
PcsMeans pcs_extremes(const ANSISCAN_T& as, uint16_t threshold);

}  // namespace gradex
