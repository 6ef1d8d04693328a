// An element ring for comparing what a decoder finds at positions that hold
// the same widths: zint's symbols, forwards and reversed and with uneven
// edges, between stretches of random widths, laid down over and over with
// one period until the ring has wrapped.  Element k of the sequence holds
// pattern[k % period]; the last kRingSize of them are in the ring, those
// from kWrittenPastEnd on having wrapped to its start, so the ring's end
// falls in the middle of the pattern.
#pragma once

#include <synth/synth.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/element_ring.h"

namespace gradex::testing {

inline constexpr int32_t kWrittenPastEnd = 600;
inline constexpr int32_t kLaidDown = kRingSize + kWrittenPastEnd;

// Widths in timer units: each symbol's runs at 40 units a module, every
// width off by up to a quarter, forwards and then reversed, each after a
// few random widths.  Some random widths are 0 and some above 32767, so
// that sums of a character's widths wrap.
inline std::vector<uint16_t> symbols_among_noise(const std::vector<synth::Runs>& symbols,
                                                 uint32_t seed, size_t length) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> off(0.75, 1.25);
  std::uniform_int_distribution<int> noise_count(1, 7);
  std::uniform_int_distribution<int> noise_kind(0, 9);
  std::uniform_int_distribution<int> small(1, 400);
  std::uniform_int_distribution<int> large(32768, 65535);
  std::vector<uint16_t> widths;
  const auto add_noise = [&] {
    for (int i = noise_count(gen); i > 0; --i) {
      const int kind = noise_kind(gen);
      widths.push_back(static_cast<uint16_t>(kind == 0 ? 0 : kind == 1 ? large(gen) : small(gen)));
    }
  };
  while (widths.size() < length) {
    for (const synth::Runs& r : symbols) {
      for (bool reversed : {false, true}) {
        add_noise();
        const size_t n = r.widths.size();
        for (size_t i = 0; i < n; ++i) {
          const double modules = r.widths[reversed ? n - 1 - i : i];
          widths.push_back(static_cast<uint16_t>(modules * 40.0 * off(gen)));
        }
      }
    }
  }
  widths.resize(length);
  return widths;
}

// Lays the pattern (of even length, so that bars and spaces keep their
// places) down kLaidDown times element by element into a fresh ring.
inline void lay_down_periodically(const std::vector<uint16_t>& pattern) {
  reset_element_ring_for_tests();
  for (int32_t k = 0; k < kLaidDown; ++k) {
    const uint16_t w = pattern[static_cast<size_t>(k) % pattern.size()];
    push_element(w, k, k % 2 == 0 ? ELEM_DARK : ELEM_LIGHT);
  }
}

// The ring position of sequence element k (kWrittenPastEnd <= k < kLaidDown).
inline int32_t ring_position_of(int32_t k) { return ring_pos(k); }

// Sequence elements k whose window of `span` elements lies in the ring in
// order, and the same window a period earlier too: from kWrittenPastEnd +
// period on, to kLaidDown - span.  Those near kRingSize straddle the ring's
// end.
template <typename Visit>
void for_each_repeated_window(int32_t period, int32_t span, Visit visit) {
  for (int32_t k = kWrittenPastEnd + period; k + span <= kLaidDown; ++k)
    visit(ring_position_of(k), ring_position_of(k - period), k);
}

}  // namespace gradex::testing
