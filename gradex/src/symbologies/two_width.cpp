/*
 * Counts bar and space widths as narrow or wide against a threshold and turns those counts into a
 * symbol's X, N and G. split_narrow_wide sorts one character's elements and records the
 * wide/narrow pattern. analyse_gapped_chars walks the scan one character at a time, calling a
 * symbology's char_info callback, then works out the symbol statistics and finally calls
 * decodability for each character. Tallies must still hold sums when merged; elems_mean turns them
 * into means once, in place.
 */
#include "symbologies/two_width.h"

namespace gradex {

TALLY_T& tally_add(TALLY_T& t, float w) {
  t.A += w;
  // C is 16 bits, so the sum is promoted to int and narrowed back.
  t.C = static_cast<uint16_t>(t.C + 1);
  return t;
}

TALLY_T& tally_merge(TALLY_T& t, const TALLY_T& u) {
  t.A += u.A;
  t.C = static_cast<uint16_t>(t.C + u.C);
  return t;
}

TALLY_T& tally_mean(TALLY_T& t) {
  if (t.C != 0) t.A /= t.C;
  return t;
}

ELEMS_T& elems_merge(ELEMS_T& e, const ELEMS_T& f) {
  tally_merge(e.NB, f.NB);
  tally_merge(e.NS, f.NS);
  tally_merge(e.WB, f.WB);
  tally_merge(e.WS, f.WS);
  return e;
}

ELEMS_T& elems_mean(ELEMS_T& e) {
  tally_mean(e.NB);
  tally_mean(e.NS);
  tally_mean(e.WB);
  tally_mean(e.WS);
  return e;
}

float elems_narrow_width(const ELEMS_T& e) { return (e.NB.A + e.NS.A) * 0.5f; }

namespace {

// Sum of the two means of a bar/space pair; a missing class takes the other's
// value.
float pair_sum(const TALLY_T& bars, const TALLY_T& spaces) {
  // Doubling only stands in for the missing class when that tally's A is 0, as it is when the
  // tally starts at zero. Example: bar mean 3.0 with no spaces gives 6.0, as if both means were
  // 3.0.
  const float sum = bars.A + spaces.A;
  return (bars.C == 0 || spaces.C == 0) ? sum * 2 : sum;
}

bool both(const TALLY_T& bars, const TALLY_T& spaces) { return bars.C != 0 && spaces.C != 0; }

// v << n for any n >= 0; bits shifted past bit 31 are lost.
uint32_t shifted(uint32_t v, int n) { return n < 32 ? v << n : 0; }

}  // namespace

float elems_ratio(const ELEMS_T& e) {
  const float wide = pair_sum(e.WB, e.WS);
  const float narrow = pair_sum(e.NB, e.NS);
  // Example: wide means 6 and 6, narrow means 2.5 and 1.5 give 12 / 4 = 3.
  return narrow == 0 ? 0 : wide / narrow;
}

// The mean bar-minus-space difference per pair, halved and divided by x. Example: NB 2.5, NS 1.5,
// x 2 gives 1 / 4 = 0.25; adding WB 6.5 and WS 5.5 gives (1 + 1) / 8 = 0.25 again.
float elems_gain(const ELEMS_T& e, float x) {
  if (x == 0) return 0;
  if (both(e.NB, e.NS)) {
    const float d = e.NB.A - e.NS.A;
    if (both(e.WB, e.WS)) return (d + e.WB.A - e.WS.A) / (4 * x);
    return d / (2 * x);
  }
  if (both(e.WB, e.WS)) return (e.WB.A - e.WS.A) / (2 * x);
  return 0;
}

void set_symbol_statistics(ANSIINFO_T& ai, ELEMS_T& totals) {
  elems_mean(totals);
  ai.Z = elems_narrow_width(totals);
  ai.N = elems_ratio(totals);
  ai.G = elems_gain(totals, ai.Z);
  ai.S = 0;
}

// Example: t 4, r 2 and e 3 give 0.5; e equal to r gives 1. An e past t goes negative, and an e
// beyond r is clipped to 1.
float margin_ratio(float t, float e, float r) {
  const float room = t - r;
  if (room == 0) return 0;
  const float m = (t - e) / room;
  return m > 1 ? 1 : m;
}

float max_alternate_width(const BARINFO_T* p, int k) {
  float widest = 0;
  for (int i = 0; i < k; i += 2)
    if (p[i].WIDTH > widest) widest = p[i].WIDTH;
  return widest;
}

float min_alternate_width(const BARINFO_T* p, int k) {
  float narrowest = kLargestF32;
  for (int i = 0; i < k; i += 2)
    if (p[i].WIDTH < narrowest) narrowest = p[i].WIDTH;
  return narrowest;
}

uint32_t split_narrow_wide(int s, int i0, int i1, float t, float& min_wide, float& max_narrow,
                           ELEMS_T& e, const BARINFO_T* p) {
  max_narrow = 0;
  min_wide = kLargestF32;
  if (s < 1 || i0 < 0) return 0;  // no element to visit
  uint32_t pattern = 0;
  for (int i = i0; i < i1; i += s) {
    // Shifting before the OR leaves s bits per element. Example: s 2 visiting records 1, 3 and 5
    // as wide, narrow, wide builds 0b10001, which becomes 0b100010 after the final shift by i0.
    pattern = shifted(pattern, s);
    const float w = p[i].WIDTH;
    const bool bar = (i % 2) == 0;
    if (w > t) {
      pattern |= 1;
      tally_add(bar ? e.WB : e.WS, w);
      if (w < min_wide) min_wide = w;
    } else {
      tally_add(bar ? e.NB : e.NS, w);
      if (w > max_narrow) max_narrow = w;
    }
  }
  return shifted(pattern, i0);
}

int32_t analyse_gapped_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const GappedCharAnalysis& a) {
  if (asp->BC < a.min_records) {
    asp->CC = 0;
    return 0;
  }
  ELEMS_T totals{};
  int32_t count = 0;
  // k + elements must not pass BC. Example: BC 30, elements 9, pitch 10 visits k = 1, 11, 21 and
  // analyses 3 characters.
  for (int32_t k = 1; k <= static_cast<int32_t>(asp->BC) - a.elements && count < CODESIZE;
       k += a.pitch) {
    a.char_info(asp->CIP[count++], totals, &asp->BIP[k]);
  }
  // Must follow the loop: the statistics need every character's tallies, and the call turns totals
  // into the means that decodability reads.
  set_symbol_statistics(*aip, totals);
  for (int32_t i = 0; i < count; ++i) a.decodability(asp->CIP[i], *aip, totals);
  asp->CC = static_cast<uint16_t>(count);
  return count;
}

}  // namespace gradex
