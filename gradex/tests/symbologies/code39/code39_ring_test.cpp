// Code 39 character decoding and start tests over a ring of zint's symbols
// among random widths, laid down periodically so that the ring's end falls
// inside the pattern: each character is the one its nine widths give when
// compared with an eighth of their sum, the start test answers what the
// start scores of both directions say, and everything reads the same at
// positions that hold the same widths, across the ring's end too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../wrapped_ring.h"
#include "symbologies/code39/code39.h"
#include "symbologies/code39/code39_tables.h"

namespace gradex {
namespace {

constexpr int32_t kElements = 9;
// A start test reads the leading element and up to eight characters.
constexpr int32_t kStartSpan = 1 + 8 * 10;

class Code39RingTest : public testing::WrappedRingTest {
 protected:
  void SetUp() override {
    WrappedRingTest::SetUp();
    lay_down(synth::Symbology::kCode39, {"A1$", "CODE-39", "%/+. Z"}, 39, 2.5);
  }

  // The character of the nine widths from sequence element k: each one
  // wide when above an eighth of their sum (modulo 65536), looked up among
  // the published patterns as they stand or reversed; -1 when none fits.
  int32_t character_from_widths(int32_t k, int32_t direction) const {
    uint16_t sum = 0;
    for (int32_t i = 0; i < kElements; ++i) sum = static_cast<uint16_t>(sum + width(k + i));
    const uint16_t eighth = sum / 8;
    if (eighth == 0) return -1;
    std::string shape;
    for (int32_t i = 0; i < kElements; ++i) shape += width(k + i) > eighth ? 'w' : 'n';
    if (direction == 2) std::reverse(shape.begin(), shape.end());
    for (const CharPattern& c : code39::kCharPatterns)
      if (shape == c.elements) return c.character;
    return -1;
  }
};

TEST_F(Code39RingTest, EachCharacterIsTheOneItsWidthsGive) {
  int decoded = 0;
  int across_the_end = 0;
  testing::for_each_window(kElements, [&](int32_t p, int32_t k) {
    for (int32_t direction : {1, 2}) {
      const int32_t expected = character_from_widths(k, direction);
      ASSERT_EQ(decode_code39_char(ring(), p, direction), expected)
          << "element " << k << " direction " << direction;
      if (expected < 0) continue;
      ++decoded;
      if (k < kRingSize && k + kElements > kRingSize) ++across_the_end;
    }
  });
  EXPECT_GT(decoded, 500);
  EXPECT_GT(across_the_end, 0);
}

// Without a quiet-zone condition the start test compares the two
// directions' start scores: the higher wins, forwards on a tie above 0.
TEST_F(Code39RingTest, TheStartTestAnswersWhatTheScoresSay) {
  int found[3] = {0, 0, 0};
  testing::for_each_window(kStartSpan, [&](int32_t p, int32_t k) {
    for (int32_t start = 0; start < 128; ++start) {
      if ((start & 3) >= 2) continue;
      const int32_t f = code39_start_score(ring(), p, start, 1);
      const int32_t b = code39_start_score(ring(), p, start, 2);
      const int32_t expected = b > f ? 2 : f > b ? 1 : f == 0 ? 0 : 1;
      const int32_t answer = code39_test_start(input(), p, start);
      ASSERT_EQ(answer, expected) << "element " << k << " start " << start;
      if (((start >> 2) & 3) == 3) ++found[answer];
    }
  });
  EXPECT_GT(found[1], 0);
  EXPECT_GT(found[2], 0);
}

TEST_F(Code39RingTest, TheSameWidthsStartTheSameAcrossTheRingsEnd) {
  general().timeout = 20000;  // some random widths time out, others do not
  testing::for_each_repeated_window(kStartSpan, [this](int32_t p, int32_t earlier, int32_t k) {
    ASSERT_TRUE(testing::same_start_tests(code39_test_start, input(), p, earlier))
        << "element " << k;
  });
}

}  // namespace
}  // namespace gradex
