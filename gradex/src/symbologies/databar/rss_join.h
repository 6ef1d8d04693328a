// Joining the GS1 DataBar rows that different scans of one verification
// decoded into one symbol.
#pragma once

#include "gradex.h"

namespace gradex {

// Fills the overall record's symbology, codewords, text and check records
// from the group records (groups[0 .. count-1]), sets won[g] for the groups
// used, and answers 0 when the overall record holds one complete symbol,
// non-zero when the multi-row symbol is incomplete.
int32_t rss_join_rows(CODEINFO_T& overall, bool* won, const CODEINFO_T* groups, int count);

// Whether scan k is a partial row of the symbol the GS1 DataBar scan before
// it holds, or, when no scan comes before, of the one after it.
bool rss_partial_row(const POLYSCAN_T& v, int k);

}  // namespace gradex
