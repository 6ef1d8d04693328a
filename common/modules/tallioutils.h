// tallioutils - judgements and derived values that reports give beside the
// raw measurements: the symbology variant, the magnification and its GS1
// General Specifications limits, quiet-zone verdicts over all scans, ANSI
// letters, wavelength and polarity texts and per-character element width
// deviations.  The routines read the core's records in place and keep no
// state.
#ifndef GRADEX_COMMON_TALLIOUTILS_H
#define GRADEX_COMMON_TALLIOUTILS_H

#include <cstdint>
#include <span>
#include <string>

#include "gradex.h"
#include "scanutils.h"

namespace tallioutils {

std::string SUBSYMBOLOGYNAME(const SCANINFO_T& SCANINFO, bool APPLYGENSPEC);

// Percent of the nominal X dimension; 0 when no nominal applies.
double MAGNIFICATION(const CODEINFO_T& SCAN, bool APPLYGENSPEC);
bool ISMAGNIFICATIONOK(const CODEINFO_T& SCAN, bool APPLYGENSPEC);

bool ARELIGHTMARGINSOK(const POLYSCAN_T* SCAN);
bool ISLEFTMARGINOK(const POLYSCAN_T* SCAN);
bool ISRIGHTMARGINOK(const POLYSCAN_T* SCAN);
float GETWORSTLEFTMARGIN(const POLYSCAN_T* SCAN);
float GETWORSTRIGHTMARGIN(const POLYSCAN_T* SCAN);

std::string GETANSI(float GRADE);
std::string GETWAVELENGTHDESC(uint16_t WAVELENGTH);
std::string GETIMAGEPOLARITY(int32_t ERRMASK);
double UNITSCALE();

// Deviation of each element's measured width from its nominal width, as one
// text of fixed-width items.  BARSIZES holds the character's COUNT element
// widths in timer units; no more than BARSIZES.size() elements are read.
// SIZEOFSAMPLE is the length of one sample in the unit wanted.
std::string CALCULATEDEVIATIONS(const CHARGAIN_T& CGP, SYMB_E SYMB,
                                std::span<const uint16_t> BARSIZES, float SIZEOFSAMPLE,
                                const scanutils::RegionalSettings& settings = {});

}  // namespace tallioutils

#endif
