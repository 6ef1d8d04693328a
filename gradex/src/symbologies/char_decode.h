// Routines shared by the per-character ISO/ANSI analyses of the decoders: a
// character decoded again from the element widths measured on the profile,
// with what is needed to tell how far it is from being misread.
//
// Two families: edge-to-similar-edge characters (Code 128, Code 93, EAN/UPC),
// classed by the sums of neighbouring element pairs against thresholds at
// 1.5, 2.5, ... modules; and two-width characters (Code 39, ITF, MSI), split
// into narrow and wide elements at one threshold.  Beside them the sorted
// pattern-table lookup of the character mappers.
//
// Element records are the scan's BARINFO_T (only WIDTH is read); a
// character's elements lie consecutively, bars and spaces alternating.
// Everything works in the caller's records and arrays and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/element_ring.h"
#include "gradex.h"

namespace gradex {

// One entry of a decoder's pattern table; tables are sorted by KEY ascending,
// without duplicates.
struct PATTERNKEY_T {
  int32_t KEY;
  int32_t VALUE;
};

// Character mapper of an edge-to-similar-edge symbology: the classes of the
// character's distances and the estimated number of modules covered by bars;
// answers the character value or -1.
using SimilarEdgeMapper = int32_t (*)(const uint16_t* classes, float bar_modules);
// Character mapper of a two-width symbology: the element pattern (1 = wide,
// first element in the highest bit) and the character's tallies; answers the
// character value or -1.
using TwoWidthMapper = int32_t (*)(uint32_t pattern, const ELEMS_T& tallies);

// --- Live decoding -------------------------------------------------------------

// The widths of N consecutive ring elements from p and their sum modulo
// 65536 (as ring_width_sum): a live decoder reads a character's widths once
// for its width, its pairs and its bars.
template <int32_t N>
struct ElementWidths {
  int32_t w[N];
  uint16_t sum;
};

template <int32_t N>
[[gnu::always_inline]] inline ElementWidths<N> element_widths(const ElementRing& ring, int32_t p) {
  ElementWidths<N> e{};
#pragma GCC unroll 16
  for (int32_t i = 0; i < N; ++i) {
    e.w[i] = element_width(ring, p + i);
    e.sum = static_cast<uint16_t>(e.sum + e.w[i]);
  }
  return e;
}

// The class of a distance in the live edge-to-similar-edge decoders:
// (d / m, truncated toward zero) + 2, where d is the distance less one and
// a half modules and m the module width (above 0), when it lies in Lo..Hi
// (Lo at least 2); -1 otherwise.  It counts the whole modules in d instead
// of dividing, since the decoders class every pair of every character they
// look at: d above -m and below (Hi - 1) modules is a class of 2 and one
// more for each whole module in it.
template <int32_t Lo, int32_t Hi>
constexpr int32_t module_class(int32_t d, int32_t m) {
  static_assert(Lo >= 2 && Hi >= Lo);
  if (d <= -m || d >= (Hi - 1) * m) return -1;
  int32_t cls = 2;
#pragma GCC unroll 8
  for (int32_t k = 1; k <= Hi - 2; ++k) cls += d >= k * m ? 1 : 0;
  return cls >= Lo ? cls : -1;
}

// Whether module_class<Lo, Hi>(d, m) is cls (Lo <= cls <= Hi), from the two
// bounds of that class alone: for a decoder that knows the class it needs.
template <int32_t Lo, int32_t Hi>
constexpr bool in_module_class(int32_t d, int32_t m, int32_t cls) {
  static_assert(Lo >= 2 && Hi >= Lo);
  if (cls < Lo || cls > Hi) return false;
  const int32_t low = cls == 2 ? -m + 1 : (cls - 2) * m;
  return d >= low && d < (cls - 1) * m;
}

// in_module_class<Lo, Hi>(d, m, cls) for a module m above 0, by one
// unsigned comparison that compilers keep free of branches: d lies in the
// class's bounds [low, high) exactly when d - low, taken unsigned, is below
// high - low.  For a start test that classes every pair of a candidate and
// would otherwise branch on each, as unpredictably as noise's widths.  (With
// m = 0 it may answer true where in_module_class answers false: the caller
// rules that module out.)
template <int32_t Lo, int32_t Hi>
constexpr bool in_class_of_module(int32_t d, int32_t m, int32_t cls) {
  static_assert(Lo >= 2 && Hi >= Lo);
  const int32_t low = cls == 2 ? -m + 1 : (cls - 2) * m;
  const int32_t high = (cls - 1) * m;
  return (cls >= Lo) & (cls <= Hi) & (static_cast<uint32_t>(d - low) < static_cast<uint32_t>(high - low));
}

// How far d lies inside the class module_class<Lo, Hi>(d, m) gives it, in
// modules of m: the distance to the nearer bound of that class (the lowest
// class reaching down to -m, the same bound module_class refuses at); 0
// when d is in no class.
template <int32_t Lo, int32_t Hi>
constexpr float module_class_margin(int32_t d, int32_t m) {
  const int32_t cls = module_class<Lo, Hi>(d, m);
  if (cls < 0) return 0;
  const int32_t low = cls == 2 ? -m : (cls - 2) * m;
  const int32_t high = (cls - 1) * m;
  const int32_t nearer = d - low < high - d ? d - low : high - d;
  return static_cast<float>(nearer) / static_cast<float>(m);
}

// --- Edge-to-similar-edge family ---------------------------------------------

// Analyses one character of count + 2 elements from `elems` into ci, whose RT
// (n floats), TN (count floats) and TI (count classes) the caller has pointed
// at its own arrays.  Fills S, WB, RT, TN, TI and C (-1 when the widths sum to
// 0; the mapper is not called then).  The shifted form (digits that begin with
// a space) takes distances and bar widths from the next record on and
// reverses the classes; S always covers the count + 2 records from `elems`.
void decode_similar_edges(CHARINFO_T& ci, const BARINFO_T* elems, int count, int n, int modules,
                          bool shifted, SimilarEdgeMapper mapper);

// rt[i] = s * (i + 1.5) / modules for i < n.
void set_reference_thresholds(float* rt, float s, int n, int modules);
// tn[i] = WIDTH of record i + WIDTH of record i + 1 for i < count.
void similar_edge_distances(float* tn, const BARINFO_T* elems, int count);
// Class of each distance: k + 1 strictly between rt[k - 1] and rt[k], n above
// rt[n - 1], otherwise (at or below rt[0], or exactly on a threshold) 1.
void classify_distances(uint16_t* ti, const float* tn, const float* rt, int count, int n);
void reverse_classes(uint16_t* ti, int count);
// The smallest |tn[i] - rt[j]|; 0 when count or n is 0.
float threshold_margin(const float* tn, const float* rt, int count, int n);

float sum_widths(const BARINFO_T* elems, int k);
// Sum of WIDTH of records 0, 2, 4, ... below k.
float sum_bar_widths(const BARINFO_T* elems, int k);
// dst[i] = src[-i] for i < k (whole records): a character read backwards.
void copy_elements_reversed(BARINFO_T* dst, const BARINFO_T* src, int k);

// --- Two-width family ----------------------------------------------------------

// Analyses one character of `count` elements: S, RTB = S / divisor, the
// narrow/wide split at RTB (E[0][1] widest narrow, E[1][1] narrowest wide),
// its tallies merged into `totals` (as sums) and stored in A (as means), C
// from the mapper, WB.
void decode_two_width(CHARINFO_T& ci, ELEMS_T& totals, const BARINFO_T* elems, int count,
                      float divisor, TwoWidthMapper mapper);
// V of a two-width character from the symbol's mean narrow width z and its
// wide-to-narrow ratio n: 0 when it was not decoded, else the smaller margin
// of its widest narrow and narrowest wide element (at most 1, may be negative).
void two_width_decodability(CHARINFO_T& ci, float z, float n);

// --- Lookup ----------------------------------------------------------------------

using EntryCompare = int (*)(const void* key, const void* entry);

// Binary search of `count` entries of `size` bytes from `base`, sorted for
// `compare`; the matching entry or null.
const void* binary_search(const void* key, const void* base, size_t count, size_t size,
                          EntryCompare compare);
// The 32-bit key at a minus the key at b (kept within 32 bits, sign exact).
int compare_keys(const void* a, const void* b);
// The entry whose KEY equals key, or null.
const PATTERNKEY_T* lookup_pattern(int32_t key, const PATTERNKEY_T* table, size_t count);

}  // namespace gradex
