// An element ring for comparing what a decoder finds at positions that hold
// the same widths: zint's symbols, forwards and reversed and with uneven
// edges, between stretches of random widths, laid down over and over with
// one period until the ring has wrapped.  Element k of the sequence holds
// pattern[k % period]; the last kRingSize of them are in the ring, those
// from kWrittenPastEnd on having wrapped to its start, so the ring's end
// falls in the middle of the pattern.
#pragma once

#include <gtest/gtest.h>
#include <synth/synth.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "base/element_ring.h"
#include "base/settings.h"
#include "support/process_state.h"
#include "support/width_pass.h"
#include "symbologies/symbology.h"

namespace gradex::testing {

inline constexpr int32_t kWrittenPastEnd = 600;
inline constexpr int32_t kLaidDown = kRingSize + kWrittenPastEnd;
// The pattern's length: windows a period apart hold the same widths.
inline constexpr int32_t kPatternPeriod = 1000;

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

// Sequence elements k whose window of `span` elements lies in the ring in
// order: from kWrittenPastEnd on, to kLaidDown - span.  Those near
// kRingSize straddle the ring's end.
template <typename Visit>
void for_each_window(int32_t span, Visit visit) {
  for (int32_t k = kWrittenPastEnd; k + span <= kLaidDown; ++k) visit(ring_pos(k), k);
}

// The same for windows whose widths lie a period earlier too: from
// kWrittenPastEnd + kPatternPeriod on.
template <typename Visit>
void for_each_repeated_window(int32_t span, Visit visit) {
  for (int32_t k = kWrittenPastEnd + kPatternPeriod; k + span <= kLaidDown; ++k)
    visit(ring_pos(k), ring_pos(k - kPatternPeriod), k);
}

using StartTest = decltype(SYMBDESC_T::test_start);

// Whether a start test answers the same at p and at `earlier` for every
// start value.
inline ::testing::AssertionResult same_start_tests(StartTest test_start, SweepInput in, int32_t p,
                                                   int32_t earlier) {
  for (int32_t start = 0; start < 128; ++start) {
    const int32_t here = test_start(in, p, start);
    const int32_t there = test_start(in, earlier, start);
    if (here != there)
      return ::testing::AssertionFailure() << "start " << start << ": " << here << " and " << there;
  }
  return ::testing::AssertionSuccess();
}

// Fresh settings and a ring holding a symbology's symbols among random
// widths, laid down with a pattern of kPatternPeriod widths.
class WrappedRingTest : public ::testing::Test {
 protected:
  SettingsScope settings_;  // the default configuration, restored after the test

  // zint's symbols of the texts (a two-width row re-scaled to `ratio` when
  // that is above 0).
  void lay_down(synth::Symbology symbology, std::initializer_list<const char*> texts, uint32_t seed,
                double ratio = 0) {
    std::vector<synth::Runs> symbols;
    for (const char* text : texts) {
      const synth::Symbol s = synth::encode(symbology, text);
      ASSERT_TRUE(s.ok()) << s.error;
      symbols.push_back(ratio > 0 ? synth::two_width(synth::runs(s), ratio) : synth::runs(s));
    }
    pattern_ = symbols_among_noise(symbols, seed, static_cast<size_t>(kPatternPeriod));
    lay_down_periodically(pattern_);
  }

  // Lays the pattern (of even length, so that bars and spaces keep their
  // places) down kLaidDown times element by element into a fresh ring with
  // fresh memos.
  void lay_down_periodically(const std::vector<uint16_t>& pattern) {
    fresh_ = FreshRing{};
    for (int32_t k = 0; k < kLaidDown; ++k) {
      const uint16_t w = pattern[static_cast<size_t>(k) % pattern.size()];
      push_element(*fresh_.ring, w, k, k % 2 == 0 ? ELEM_DARK : ELEM_LIGHT);
    }
  }

  // The width of sequence element k.
  uint16_t width(int32_t k) const { return pattern_[static_cast<size_t>(k) % pattern_.size()]; }
  const ElementRing& ring() const { return *fresh_.ring; }
  SweepInput input() const { return fresh_.input(); }

  std::vector<uint16_t> pattern_;
  FreshRing fresh_;
};

}  // namespace gradex::testing
