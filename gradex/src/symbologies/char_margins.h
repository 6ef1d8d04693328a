// What the families' char_margins operations share: the map from a read's
// characters in sweep order to its codeword list (symbol order), and one
// helper per kind of character for the distance of its measures from the
// decoder's decision boundaries.
//
// Every helper reads the element ring in place and allocates nothing: the
// finder asks once per read it fills.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "symbologies/char_decode.h"
#include "symbologies/symbology.h"

namespace gradex {

// The margins of a read of `codes` being filled in the order the sweep met
// its characters: sweep character j is codeword j of the list, or codeword
// count - 1 - j when the symbol was swept in reverse (direction 2).
// Starting it sets every margin to kUnknownMargin (a character no helper
// measures, as an EAN add-on filler); `finish` sets the margin of every
// codeword that could not be decoded (-1) to 0.
class SweepMargins {
 public:
  SweepMargins(CharMargins& margins, Codewords codes, int32_t direction);
  uint32_t count() const { return count_; }
  bool reversed() const { return reversed_; }
  // The list entry (0-based, symbol order) of sweep character j.
  uint32_t entry(uint32_t j) const { return reversed_ ? count_ - 1 - j : j; }
  // Margin of list entry i (symbol order); below 0 counts as 0.
  void set_entry(uint32_t i, float margin);
  // Margin of sweep character j.
  void set_sweep(uint32_t j, float margin) { set_entry(entry(j), margin); }
  void finish();

 private:
  CharMargins& margins_;
  Codewords codes_;
  uint32_t count_;
  bool reversed_;
};

// --- Edge-to-similar-edge characters ---------------------------------------------

// The least margin over the `pairs` neighbouring pair sums of the elements
// from p (sweep order): pair k is W(p + k) + W(p + k + 1), and
// margin_of(sum) is its distance from the nearest boundary of the class the
// decoder puts it in, in modules.
template <class PairMargin>
float least_pair_margin(const ElementRing& ring, int32_t p, int32_t pairs, PairMargin margin_of) {
  float least = kUnknownMargin * 2;
  for (int32_t k = 0; k < pairs; ++k) {
    const int32_t sum = element_width(ring, p + k) + element_width(ring, p + k + 1);
    const float m = margin_of(sum);
    if (m < least) least = m;
  }
  return least;
}

// The margin of a six-element character at q (Code 128, Code 93) whose
// decoder classes four of its pair sums less h as module_class<Lo, Hi>
// with module m: read forwards the pairs from q, laid down backwards
// (direction 2) those from q + 1.
template <int32_t Lo, int32_t Hi>
float six_element_margin(const ElementRing& ring, int32_t q, int32_t direction, int32_t h,
                         int32_t m) {
  if (m <= 0) return 0;
  return least_pair_margin(ring, direction == 2 ? q + 1 : q, 4,
                           [h, m](int32_t sum) { return module_class_margin<Lo, Hi>(sum - h, m); });
}

// How far x lies inside the interval [low, high), in units of `unit`
// (above 0): the distance to the nearer bound, 0 outside.
float interval_margin(int64_t x, int64_t low, int64_t high, int64_t unit);

// --- Two-width characters --------------------------------------------------------

// One element of a two-width character as its decoder splits it: its width,
// the threshold it is held against, and whether it is a narrow one.
struct SplitElement {
  float width;
  float threshold;
  bool narrow;
};

// The least distance of the elements from their thresholds, in units of the
// character's mean narrow element; 0 when it has no narrow element.
float two_width_margin(const SplitElement* elements, int32_t count);

// The elements from p (sweep order) against one threshold t: narrow up to
// t, or below t when `wide_at_threshold`.  Fills out[0 .. count - 1].
void split_at(const ElementRing& ring, int32_t p, int32_t count, float t, bool wide_at_threshold,
              SplitElement* out);

// The margins of a symbol whose characters follow each other `pitch`
// elements apart between two patterns (ITF, MSI): in sweep order codeword
// 0 is the pattern of `lead` elements from s + 1, the last codeword the
// pattern of `trail` elements after the characters, and each codeword
// between them a character.  pattern(x, elements, beside) answers the
// margin of a pattern from x, `beside` being the first element of the
// character next to it; character(x) that of the character from x.
template <class Pattern, class Character>
void framed_margins(SweepMargins& out, int32_t s, int32_t lead, int32_t trail, int32_t pitch,
                    Pattern pattern, Character character) {
  const uint32_t n = out.count();
  if (n >= 2) {
    const int32_t first = s + 1 + lead;
    const int32_t characters = static_cast<int32_t>(n) - 2;
    const int32_t after = first + pitch * characters;
    out.set_sweep(0, pattern(s + 1, lead, first));
    for (int32_t k = 0; k < characters; ++k)
      out.set_sweep(static_cast<uint32_t>(k) + 1, character(first + pitch * k));
    out.set_sweep(n - 1, pattern(after, trail, after - pitch));
  }
  out.finish();
}

// --- Rounded module counts -------------------------------------------------------

// The distance, in modules, of a measure from the nearest boundary of the
// rounding that takes it to whole modules as (numerator + unit / 2) / unit
// (integer division): 0.5 for a measure that falls on a whole module.
float rounding_margin(int64_t numerator, int64_t unit);

}  // namespace gradex
