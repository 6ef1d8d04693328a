// The ITF start test against its plain definition, element by element, on
// rings of random two-width elements that wrap past the ring's end: every
// start setting, both directions, time-outs, and following pairs that run
// past the window a test reads in place.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/itf/itf.h"
#include "symbologies/start_test_rings.h"

namespace gradex {
namespace {

// The plain definitions, read from one ring.
struct Definition {
  const ElementRing& ring;

  uint32_t width_at(int32_t p) const { return element_width(ring, p); }

  uint32_t threshold(int32_t p) const {
    uint16_t sum = 0;
    for (int i = 0; i < 10; i += 2) sum = static_cast<uint16_t>(sum + width_at(p + i));
    return sum * 7u / 32;
  }

  bool digit_decodes(int32_t p) const {
    const uint32_t t = threshold(p);
    int wide = 0;
    for (int i = 0; i < 10; i += 2) wide += width_at(p + i) > t ? 1 : 0;
    return wide == 2;
  }

  bool quiet_zone_fits(int32_t p, int32_t d, int32_t mode) const {
    const uint32_t qw = width_at(p);
    if (mode == 0 || static_cast<int32_t>(qw) >= general().timeout) return true;
    const uint32_t pair = ring_width_sum(ring, p + d, 10);
    if (mode == 1) return ring_width_sum(ring, p + 1, 2) <= qw;
    return qw >= (pair / 14) * (mode == 2 ? 5u : 10u);
  }

  bool pattern_fits(int32_t p, int32_t direction) const {
    if (direction == 1) {
      return width_at(p + 1) < threshold(p + 5) && width_at(p + 3) < threshold(p + 5) &&
             width_at(p + 2) < threshold(p + 6) && width_at(p + 4) < threshold(p + 6);
    }
    return width_at(p + 1) < threshold(p + 5) && width_at(p + 2) < threshold(p + 4) &&
           width_at(p + 3) > threshold(p + 5);
  }

  bool start_fits(int32_t p, int32_t start, int32_t direction) const {
    const int32_t d = direction == 1 ? 5 : 4;
    if (!quiet_zone_fits(p, d, start & 3)) return false;
    if (((start >> 2) & 3) == 3 && !pattern_fits(p, direction)) return false;
    const uint16_t h = ring_width_sum(ring, p + 1, direction == 1 ? 4 : 3);
    for (int32_t i = 0, c = p + d; i < ((start >> 4) & 7); ++i, c += 10) {
      if (ring_width_sum(ring, c, 10) < h || !digit_decodes(c) || !digit_decodes(c + 1))
        return false;
    }
    return true;
  }

  int32_t expected_start(int32_t p, int32_t start) const {
    if (start_fits(p, start, 1)) return 1;
    return start_fits(p, start, 2) ? 2 : 0;
  }
};

int32_t expected_start(const ElementRing& ring, int32_t p, int32_t start) {
  return Definition{ring}.expected_start(p, start);
}

TEST(ItfStartTest, AgreesWithThePlainDefinitionForEverySetting) {
  testing::expect_start_tests_agree(itf_test_start, expected_start, {100, 250, 40, 240});
}

// Widths of 32768 and more, whose 16-bit sums wrap: the test compares them
// unsigned, as the definition does.
TEST(ItfStartTest, AgreesWithThePlainDefinitionForWidthsPastTheSignedRange) {
  testing::expect_start_tests_agree(itf_test_start, expected_start, {14000, 40000, 40, 50000});
}

}  // namespace
}  // namespace gradex
