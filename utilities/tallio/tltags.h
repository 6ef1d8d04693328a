// tltags - fills a scan file's tag table from a loaded verification: the
// overall tags (averaged result, reader, dates, versions), the tags of every
// scan and of every character, and the worst grades over the scans.
#ifndef TALLIO_TLTAGS_H
#define TALLIO_TLTAGS_H

#include <memory>

#include "gradex.h"
#include "tlregional.h"
#include "tltypes.h"

namespace tallio {

// The scans of a verification whose records can be read: NUMSCANS, but no
// more than the slots it has (a damaged file may claim more).  The scan tags
// and NumScans cover these.
uint16_t READABLESCANS(const POLYSCAN_T* SCAN);

// Creates a new table in TR and fills it from SCAN, read in place and not
// changed.  APPLYGENSPEC applies the GS1 General Specifications rules to the
// symbology name and the magnification tags.  A null SCAN, or one without
// its records, gives an empty table.
void INITTAGRESULTARRAY(std::unique_ptr<TTagResultArray>& TR, const POLYSCAN_T* SCAN,
                        bool APPLYGENSPEC, const TRegionalSettings& REGIONAL = {});

}  // namespace tallio

#endif
