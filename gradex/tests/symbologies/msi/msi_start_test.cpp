// The MSI start test and digit decoding against their plain definitions,
// element by element, on rings of random two-width elements that wrap past
// the ring's end: every start setting, both directions, time-outs; and the
// start test's digit check against the digit decoding at the bounds of its
// bits, widths whose sums pass 16 bits included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "base/element_ring.h"
#include "base/settings.h"
#include "support/process_state.h"
#include "support/width_pass.h"
#include "symbologies/msi/msi.h"
#include "symbologies/start_test_rings.h"

namespace gradex {
namespace {

constexpr int kDigitElements = 8;

// 0 narrow then wide, 1 wide then narrow, -1 undecided.
int32_t pair_class(uint32_t a, uint32_t b) {
  const uint32_t mid = (a + b) / 2;
  if (a < mid && mid < b) return 0;
  if (b < mid && mid < a) return 1;
  return -1;
}

// The plain definitions, read from one ring.
struct Definition {
  const ElementRing& ring;

  uint32_t width_at(int32_t p) const { return element_width(ring, p); }

  int32_t digit_at(int32_t p, int32_t direction) const {
    uint32_t widest = 0;
    uint32_t narrowest = static_cast<uint32_t>(general().timeout);
    for (int i = 0; i < 8; i += 2) {
      const uint32_t bit = ring_width_sum(ring, p + i, 2);
      widest = std::max(widest, bit);
      narrowest = std::min(narrowest, bit);
    }
    if (3 * widest > 4 * narrowest) return -1;
    const uint32_t lo = narrowest / 2;
    const uint32_t hi = widest / 2;
    int32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      uint32_t first = width_at(p + 2 * i);
      uint32_t second = width_at(p + 2 * i + 1);
      if (direction == 2) std::swap(first, second);
      int32_t bit = -1;
      if (first < hi && second > lo)
        bit = 0;
      else if (first > lo && second < hi)
        bit = 1;
      if (bit < 0) return -1;
      value = direction == 2 ? value | bit << i : value * 2 + bit;
    }
    return value;
  }

  bool quiet_zone_fits(int32_t p, int32_t c, int32_t k, int32_t mode) const {
    const uint32_t qw = width_at(p);
    if (qw >= static_cast<uint32_t>(general().timeout) || mode < 2) return true;
    const int32_t digits = std::max(k, 1);
    const uint16_t bit = static_cast<uint16_t>(ring_width_sum(ring, c, 8 * digits) / (4 * digits));
    return qw >= (mode == 2 ? static_cast<uint16_t>(3 * bit) / 2u : static_cast<uint16_t>(3 * bit));
  }

  int32_t expected_start(int32_t p, int32_t start) const {
    if (element_type(ring, p) != ELEM_LIGHT) return 0;
    const int32_t mode = (start >> 2) & 3;
    const int32_t k = (start >> 4) & 7;
    int32_t c = p;
    int32_t direction = 1;
    if (mode == 1) {
      c = p + 3;
    } else if (mode >= 2) {
      const int32_t first = pair_class(width_at(p + 1), width_at(p + 2));
      if (first == 1) {
        c = p + 3;
      } else if (first == 0 && pair_class(width_at(p + 3), width_at(p + 2)) == 0) {
        c = p + 4;
        direction = 2;
      }
    }
    if (!quiet_zone_fits(p, c, k, start & 3)) return 0;
    for (int32_t i = 0; i < k; ++i) {
      if (digit_at(c + 8 * i, direction) < 0) return 0;
    }
    return direction;
  }
};

int32_t expected_start(const ElementRing& ring, int32_t p, int32_t start) {
  return Definition{ring}.expected_start(p, start);
}

TEST(MsiStartTest, AgreesWithThePlainDefinitionForEverySetting) {
  testing::expect_start_tests_agree(
      msi_test_start, expected_start, {100, 200, 49, 250}, [](const ElementRing& ring, int32_t p) {
        for (const int32_t direction : {1, 2}) {
          ASSERT_EQ(decode_msi_digit(ring, p, direction), Definition{ring}.digit_at(p, direction))
              << "position " << p;
        }
      });
}

// The start test's digit check (test mode 1: the digit after the two
// pattern elements) answers whether decode_msi_digit reads the digit, in
// either direction: each digit's widths at several bit widths, every
// element nudged across the bounds around it, up to widths whose bits'
// sums wrap at 16 bits, under the default time-out, one narrower than the
// bits and one above every width (which alone lets bits past 16 bits
// through the tolerance: the wrapped sums must fail them there).
TEST(MsiStartTest, ADigitPassesTheStartTestExactlyWhenItDecodes) {
  testing::SettingsScope settings;
  const int32_t one_digit = pack_start(0, 1, 1);
  int found[2] = {0, 0};
  for (const int32_t timeout : {8192, 40, 100000}) {
    general().timeout = timeout;
    for (const uint32_t digit : {0u, 6u, 9u, 15u}) {
      for (const int32_t x : {2, 30, 21000}) {
        for (int combo = 0; combo < 6561; ++combo) {
          uint16_t widths[kDigitElements];
          for (int i = 0, c = combo; i < kDigitElements; ++i, c /= 3) {
            const bool one = ((digit >> (3 - i / 2)) & 1u) != 0;
            const bool wide = (i % 2 == 0) == one;  // a 1 is wide, then narrow
            const int32_t nudge[3] = {-x / 2, 0, x / 2 + 1};
            widths[i] = static_cast<uint16_t>(std::min((wide ? 2 * x : x) + nudge[c % 3], 65535));
          }
          testing::FreshRing fresh;
          for (const uint16_t w : {uint16_t{900}, uint16_t{9}, uint16_t{9}})
            push_element(*fresh.ring, w, 0, ELEM_LIGHT);
          for (const uint16_t w : widths) push_element(*fresh.ring, w, 0, ELEM_DARK);
          const bool decodes = decode_msi_digit(*fresh.ring, 3, 1) >= 0;
          ASSERT_EQ(decode_msi_digit(*fresh.ring, 3, 2) >= 0, decodes) << "combo " << combo;
          ASSERT_EQ(msi_test_start(fresh.input(), 0, one_digit), decodes ? 1 : 0)
              << "time-out " << timeout << " digit " << digit << " bit " << x << " combo " << combo;
          ++found[decodes];
        }
      }
    }
  }
  EXPECT_GT(found[0], 0);
  EXPECT_GT(found[1], 0);
}

}  // namespace
}  // namespace gradex
