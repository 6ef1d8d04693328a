/*
 * Implements the out-of-line margin helpers. SweepMargins writes into the caller's CharMargins: it
 * presets entries to kUnknownMargin, and finish zeroes the undecoded codewords. The free functions
 * measure how far a width, a neighbour sum or a rounded measure lies from a decision boundary, in
 * units of a module or of a mean narrow width.
 */
#include "symbologies/char_margins.h"

#include <algorithm>
#include <cmath>

#include "symbologies/decoder_rules.h"

namespace gradex {

SweepMargins::SweepMargins(CharMargins& margins, Codewords codes, int32_t direction)
    : margins_(margins),
      codes_(codes),
      count_(std::min<uint32_t>(codes.count, CODESIZE - 1)),
      reversed_(direction == 2) {
  margins_.count = count_;
  for (uint32_t i = 0; i < count_; ++i) margins_.of[i] = kUnknownMargin;
}

void SweepMargins::set_entry(uint32_t i, float margin) {
  // A negative margin (a width already across its threshold) is stored as 0.
  if (i < count_) margins_.of[i] = std::max(margin, 0.0f);
}

void SweepMargins::finish() {
  for (uint32_t i = 0; i < count_; ++i)
    if (as_signed(codes_[i]) == kBadChar) margins_.of[i] = 0;
}

float interval_margin(int64_t x, int64_t low, int64_t high, int64_t unit) {
  // Example: x 7, bounds [4, 12), unit 2 gives min(3, 5) / 2 = 1.5.
  if (unit <= 0 || x < low || x >= high) return 0;
  return static_cast<float>(std::min(x - low, high - x)) / static_cast<float>(unit);
}

float two_width_margin(const SplitElement* elements, int32_t count) {
  float narrow_sum = 0;
  int32_t narrow_count = 0;
  // -1 marks "no element seen yet", so the first element always sets it.
  float least = -1;
  for (int32_t i = 0; i < count; ++i) {
    const SplitElement& e = elements[i];
    if (e.narrow) {
      narrow_sum += e.width;
      ++narrow_count;
    }
    const float d = std::fabs(e.width - e.threshold);
    if (least < 0 || d < least) least = d;
  }
  if (narrow_count == 0 || narrow_sum <= 0) return 0;
  // Divides by the mean narrow width: narrow widths 4 and 6 (mean 5) with least 1 give 0.2.
  return least * static_cast<float>(narrow_count) / narrow_sum;
}

void split_at(const ElementRing& ring, int32_t p, int32_t count, float t, bool wide_at_threshold,
              SplitElement* out) {
  for (int32_t i = 0; i < count; ++i) {
    const float w = element_width(ring, p + i);
    out[i] = {w, t, wide_at_threshold ? w < t : w <= t};
  }
}

float rounding_margin(int64_t numerator, int64_t unit) {
  if (unit <= 0 || numerator < 0) return 0;
  // Example: unit 10, numerator 23 gives (23 + 5) % 10 = 8, so min(8, 2) / 10 = 0.2; numerator 20
  // gives 0.5.
  const int64_t into = (numerator + unit / 2) % unit;  // how far past the last boundary
  return static_cast<float>(std::min(into, unit - into)) / static_cast<float>(unit);
}

}  // namespace gradex
