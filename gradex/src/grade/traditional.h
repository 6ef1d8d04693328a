// Traditional verification parameters: X dimension, bar gain, wide-to-narrow
// ratio and the printing tolerance allowed at that X dimension, per
// character and for the whole scan.
#pragma once

#include <cstdint>

#include "gradex.h"

namespace gradex {

// Dark modules of a module pattern: the 0 bits among its low n bits.
constexpr float dark_module_count(uint32_t pattern, int n) {
  int dark = 0;
  for (int b = 0; b < n && b < 32; ++b) dark += ((pattern >> b) & 1u) == 0 ? 1 : 0;
  return static_cast<float>(dark);
}

// Fills TSP->CC and CGP (one record per codeword with a pattern, from the
// symbology's char_modules) and the scan's TRADINFO_T except PCS and PCSMIN.
// `unitsize` is nanometres per timer unit; without it NBW is the reader's
// `givenz`.  An EAN/UPC add-on printed at another module width than its
// main symbol adds ERRMASK_EUADDON.  A decode without codewords gets an
// all-zero TRADINFO_T.
void traditional_parameters(SCANINFO_T& scan, float unitsize, uint16_t givenz);

// Printing tolerance, a fraction of the X dimension x (micrometres), for the
// symbology; two-width symbologies read t.WNR.  Never negative.
float tolerance(const TRADINFO_T& t, SYMB_E symb, float x);

// Averages GAIN, WNR, Z, PCS and NBW of the n scans' TRADINFO_T into d; PCSMIN
// is the smallest among the scans of the first one's symbology (at most 1);
// TOL follows from the averages.
void average_tradinfo(TRADINFO_T& d, const CODEINFO_T* const* list, int n);

}  // namespace gradex
