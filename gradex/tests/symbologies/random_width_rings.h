// A character decoder against its plain definition at every position of
// rings of random widths, in both directions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>

#include "base/element_ring.h"
#include "support/width_pass.h"

namespace gradex::testing {

// Rings of widths of up to four modules of each size in `module_sizes`
// (timer units), each jittered by up to half a module across the class
// bounds, with slivers of 0 modules among them (which put a pair below
// every class); size 0 stands for widths of any size, whose pair sums pass
// 16 bits.  At every position and in both directions decode(ring, p,
// direction) must answer what plain(the widths from p, direction) does;
// answers how many of them decode.
template <typename Decode, typename Plain>
int decodes_as_plain_definition(uint32_t seed, std::initializer_list<int32_t> module_sizes,
                                Decode decode, Plain plain) {
  std::mt19937 rng(seed);
  int decoded = 0;
  for (const int32_t x : module_sizes) {
    FreshRing fresh;
    std::uniform_int_distribution<int32_t> modules(0, 4);
    std::uniform_int_distribution<int32_t> jitter(-x / 2, x / 2);
    std::uniform_int_distribution<int32_t> any(0, 65535);
    for (int32_t i = 0; i < kRingSize; ++i) {
      const int32_t k = modules(rng);
      const int32_t sliver = std::abs(jitter(rng)) / 4;
      const int32_t w = x == 0   ? any(rng)
                        : k == 0 ? sliver
                                 : std::clamp(k * x + jitter(rng), 0, 65535);
      push_element(*fresh.ring, static_cast<uint16_t>(w), 0, i % 2 == 0 ? ELEM_DARK : ELEM_LIGHT);
    }
    for (int32_t p = 0; p < kRingSize; ++p)
      for (const int32_t direction : {1, 2}) {
        const int32_t expected = plain(ring_widths(*fresh.ring, p), direction);
        EXPECT_EQ(decode(*fresh.ring, p, direction), expected)
            << "module " << x << " position " << p << " direction " << direction;
        if (::testing::Test::HasFailure()) return decoded;
        decoded += expected >= 0;
      }
  }
  return decoded;
}

}  // namespace gradex::testing
