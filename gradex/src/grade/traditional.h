// Traditional verification parameters: X dimension, bar gain, wide-to-narrow
// ratio and the printing tolerance allowed at that X dimension, per
// character and for the whole scan.
#pragma once

#include <cstdint>

#include "gradex.h"
#include "symbologies/symbology.h"

namespace gradex {

// Fills TSP->CC and CGP (one record per codeword with a pattern, from the
// char_modules of the scan's symbology in `symbologies`) and the scan's TRADINFO_T except PCS and PCSMIN.
// `unitsize` is nanometres per timer unit; without it NBW is the reader's
// `givenz`.  An add-on (GradingRules::add_on_record) printed at another
// module width than its main symbol adds ERRMASK_EUADDON.  A decode without codewords gets an
// all-zero TRADINFO_T.
void traditional_parameters(const SymbologyTable& symbologies, SCANINFO_T& scan, float unitsize,
                            uint16_t givenz);

// Printing tolerance, a fraction of the X dimension x (micrometres), for the
// symbology (its GradingRules::tolerance; 0 without one); two-width
// symbologies read t.WNR.  Never negative.
float tolerance(const SymbologyTable& symbologies, const TRADINFO_T& t, SYMB_E symb, float x);

// Averages GAIN, WNR, Z, PCS and NBW of the n scans' TRADINFO_T into d; PCSMIN
// is the smallest among the scans of the first one's symbology (at most 1);
// TOL follows from the averages.
void average_tradinfo(const SymbologyTable& symbologies, TRADINFO_T& d,
                      const CODEINFO_T* const* list, int n);

}  // namespace gradex
