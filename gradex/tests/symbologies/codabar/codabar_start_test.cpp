// The Codabar start test and character decoding against their plain
// definitions, element by element, on rings of random two-width elements
// that wrap past the ring's end: every start setting, both directions,
// time-outs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/codabar/codabar.h"
#include "symbologies/start_test_rings.h"

namespace gradex {
namespace {

// The character set: seven elements, bar first, 'w' wide.
constexpr std::string_view kPatterns[] = {"nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn",
                                          "wnnnnwn", "nwnnnnw", "nwnnwnn", "nwwnnnn", "wnnwnnn",
                                          "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw", "wnwnwnn",
                                          "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn"};
constexpr std::string_view kChars = "0123456789-$:/.+ABCD";

// The character whose elements, in reading order, are wide as `wide` says.
int32_t char_of(const bool* wide) {
  for (size_t c = 0; c < kChars.size(); ++c) {
    bool same = true;
    for (int i = 0; i < 7; ++i) same = same && (kPatterns[c][i] == 'w') == wide[i];
    if (same) return kChars[c];
  }
  return -1;
}

// The plain definitions, read from one ring.
struct Definition {
  const ElementRing& ring;

  uint32_t width_at(int32_t p) const { return element_width(ring, p); }

  // Bars wide from 5/8 of the widest bar; with one wide bar, spaces wide
  // from 5/8 of the widest space; with three, every space narrow and at
  // least 3/8 of the widest.
  int32_t char_at(int32_t p, int32_t direction) const {
    bool wide[7] = {};
    uint32_t widest_bar = 0;
    uint32_t widest_space = 0;
    for (int i = 0; i < 7; ++i) {
      uint32_t& widest = i % 2 ? widest_space : widest_bar;
      widest = std::max(widest, width_at(p + i));
    }
    int wide_bars = 0;
    for (int i = 0; i < 7; i += 2) {
      wide[i] = width_at(p + i) >= widest_bar * 5 / 8;
      wide_bars += wide[i];
    }
    if (wide_bars == 1) {
      for (int i = 1; i < 7; i += 2) wide[i] = width_at(p + i) >= widest_space * 5 / 8;
    } else if (wide_bars == 3) {
      for (int i = 1; i < 7; i += 2) {
        if (width_at(p + i) < widest_space * 3 / 8) return -1;
      }
    } else {
      return -1;
    }
    if (direction == 2) std::reverse(wide, wide + 7);
    return char_of(wide);
  }

  static bool start_stop(int32_t c) { return c >= 'A' && c <= 'D'; }

  int32_t expected_start(int32_t p, int32_t start) const {
    const int32_t quiet = start & 3;
    if (quiet >= 2 && static_cast<int32_t>(width_at(p)) < general().timeout &&
        width_at(p) < (ring_width_sum(ring, p + 1, 7) / 13) * (quiet == 2 ? 5u : 10u)) {
      return 0;
    }
    const int32_t mode = (start >> 2) & 3;
    const int32_t k = (start >> 4) & 7;
    int32_t direction = 1;
    const int32_t first = char_at(p + 1, 1);
    if (first < 0) {
      if (char_at(p + 1, 2) >= 0)
        direction = 2;
      else if (mode >= 2)
        return 0;
    } else if (!start_stop(first) && mode == 3) {
      return 0;
    }
    const int32_t following = mode == 0 ? std::max(k - 1, 0) : k;
    for (int32_t i = 1; i <= following; ++i) {
      if (char_at(p + 1 + 8 * i, direction) < 0) return 0;
    }
    return direction;
  }
};

int32_t expected_start(const ElementRing& ring, int32_t p, int32_t start) {
  return Definition{ring}.expected_start(p, start);
}

TEST(CodabarStartTest, AgreesWithThePlainDefinitionForEverySetting) {
  testing::expect_start_tests_agree(
      codabar_test_start, expected_start, {100, 160, 30, 240},
      [](const ElementRing& ring, int32_t p) {
        for (const int32_t direction : {1, 2}) {
          ASSERT_EQ(decode_codabar_char(ring, p, direction), Definition{ring}.char_at(p, direction))
              << "position " << p;
        }
      });
}

}  // namespace
}  // namespace gradex
