// Narrow/wide element tallies of the two-width symbologies (Code 39, Codabar,
// ITF, MSI) and the statistics built on them: mean narrow width X, wide-to-
// narrow ratio N, bar gain G and the margin of an element from its threshold.
//
// Order of use: start from an all-zero ELEMS_T, add widths, merge a
// character's tallies into the symbol totals while they are still sums, then
// take the means, then X before G.
#pragma once

#include <cstdint>
#include <limits>

#include "gradex.h"

namespace gradex {

// Stands for "no element" in a narrowest-wide search.
inline constexpr float kLargestF32 = std::numeric_limits<float>::max();

TALLY_T& tally_add(TALLY_T& t, float w);
TALLY_T& tally_merge(TALLY_T& t, const TALLY_T& u);
// Sum to mean; an empty tally is left unchanged.
TALLY_T& tally_mean(TALLY_T& t);

ELEMS_T& elems_merge(ELEMS_T& e, const ELEMS_T& f);
ELEMS_T& elems_mean(ELEMS_T& e);

// X: the average of the mean narrow bar and the mean narrow space (a missing
// class counts as 0).
float elems_narrow_width(const ELEMS_T& e);
// N: mean wide over mean narrow; when one class of a pair is missing the other
// stands for both.  0 when there is no narrow element.
float elems_ratio(const ELEMS_T& e);
// G: how much wider bars print than spaces, as a fraction of X.
float elems_gain(const ELEMS_T& e, float x);

// The symbol's statistics from its tallies: the totals become means, then
// X, N and G go into the analysis (S is 0: the two-width symbologies take
// no symbol width).
void set_symbol_statistics(ANSIINFO_T& ai, ELEMS_T& totals);

// (t - e) / (t - r), at most 1, not bounded below; 0 when t equals r.
float margin_ratio(float t, float e, float r);

// Widest / narrowest WIDTH among records 0, 2, 4, ... below k.  The widest is
// 0 and the narrowest kLargestF32 when there is none.
float max_alternate_width(const BARINFO_T* p, int k);
float min_alternate_width(const BARINFO_T* p, int k);

// Classes the records i0, i0 + s, ... below i1 as wide (WIDTH > t, strictly)
// or narrow and adds them to e (bars at even, spaces at odd indices).  Answers
// the pattern, one bit per element every s bits (1 = wide, the first element
// highest), shifted left by i0.  max_narrow gets the widest narrow element (0
// when none), min_wide the narrowest wide one (kLargestF32 when none).
uint32_t split_narrow_wide(int s, int i0, int i1, float t, float& min_wide, float& max_narrow,
                           ELEMS_T& e, const BARINFO_T* p);

// The per-character analysis of a symbology whose characters are `elements`
// element records long and start `pitch` records apart (the rest is an
// intercharacter gap), as Code 39 and Codabar have them.
struct GappedCharAnalysis {
  int32_t min_records;  // with fewer element records nothing is analysed
  int32_t elements;
  int32_t pitch;
  // One character from its first record: its measures into ci, its
  // tallies merged into totals while they are still sums.
  void (*char_info)(CHARINFO_T& ci, ELEMS_T& totals, const BARINFO_T* elems);
  // Its decodability, once the symbol's statistics are in ai and totals
  // hold the symbol's mean widths of the four classes.
  void (*decodability)(CHARINFO_T& ci, const ANSIINFO_T& ai, const ELEMS_T& means);
};

// Runs that analysis over the scan's element records (record 0 is the
// leading quiet zone, so the first character starts at record 1): the
// characters, at most CODESIZE of them, then the symbol's statistics, then
// each character's decodability.  Answers the number of characters, also
// put in asp->CC; with fewer than min_records records it answers 0 and
// leaves aip as it was.
int32_t analyse_gapped_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const GappedCharAnalysis& a);

}  // namespace gradex
