// Start tests checked against their plain definitions on rings of random
// two-width elements: the ring is filled past its end, so that the windows
// of the last positions wrap, and a few elements are wide enough to time
// out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>

#include "base/element_ring.h"
#include "base/settings.h"
#include "support/width_pass.h"
#include "symbologies/symbology.h"

namespace gradex::testing {

// Narrow and wide widths (each give or take 8 on jittered rings), and how
// often wide.  Rings without jitter meet the thresholds' bounds exactly
// more often.
struct RandomWidths {
  int narrow;
  int wide;
  int wide_percent;
  int32_t short_timeout;  // a time-out some wide elements reach
};

inline void fill_random_ring(ElementRing& ring, uint32_t seed, const RandomWidths& widths,
                             bool jittered) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> kind(0, 99);
  std::uniform_int_distribution<int> jitter(jittered ? -8 : 0, jittered ? 8 : 0);
  for (int i = 0; i < kRingSize + 300; ++i) {
    const int k = kind(rng);
    const int width = k < 2 + widths.wide_percent ? widths.wide : widths.narrow;
    const int w = k < 2 ? 9000 : width + jitter(rng);
    push_element(ring, static_cast<uint16_t>(w), i, static_cast<uint8_t>(i % 2));
  }
}

// The decoder's start test, and its plain definition, which reads the ring
// alone.
using StartTest = decltype(SYMBDESC_T::test_start);
using StartDefinition = std::function<int32_t(const ElementRing& ring, int32_t p, int32_t start)>;

// Compares `test` with `expected` at every position, for the default start
// setting and a spread of all the others, on rings from three seeds under
// the default and a short time-out, the last without jitter; each ring is
// fresh, with fresh memos.  `at_position` checks more at each position.
// Some tests must start, or the rings prove little.
inline void expect_start_tests_agree(
    StartTest test, const StartDefinition& expected, const RandomWidths& widths,
    const std::function<void(const ElementRing& ring, int32_t p)>& at_position = {}) {
  struct Restore {
    ~Restore() { restore_general_defaults(); }
  } restore;
  for (const int32_t timeout : {GeneralSettings{}.timeout, widths.short_timeout}) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      const FreshRing fresh;
      const ElementRing& ring = *fresh.ring;
      fill_random_ring(*fresh.ring, seed, widths, seed != 3);
      general().timeout = timeout;
      int started = 0;
      for (int32_t p = 0; p < kRingSize; ++p) {
        if (at_position) at_position(ring, p);
        if (::testing::Test::HasFatalFailure()) return;
        for (int32_t k = 0; k < 4; ++k) {
          const int32_t start = (p * 37 + k * 32) & 127;
          const int32_t got = test(fresh.input(), p, start);
          ASSERT_EQ(got, expected(ring, p, start)) << "position " << p << " start " << start;
          started += got != 0;
        }
        const int32_t start = pack_start(0, 3, 2);
        ASSERT_EQ(test(fresh.input(), p, start), expected(ring, p, start)) << "position " << p;
      }
      EXPECT_GT(started, 0);
    }
  }
}

}  // namespace gradex::testing
