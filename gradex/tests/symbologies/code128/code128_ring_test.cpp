// Code 128 character decoding and start tests over a ring of zint's symbols
// among random widths, laid down periodically so that the ring's end falls
// inside the pattern: everything reads the same at positions that hold the
// same widths, across the ring's end too, and the special short mode
// changes no start test where no special start is found.
#include <gtest/gtest.h>

#include "../wrapped_ring.h"
#include "symbologies/code128/code128.h"

namespace gradex {
namespace {

constexpr int32_t kCharElements = 6;
// A start test reads the leading element, a special start of two and up
// to eight characters.
constexpr int32_t kStartSpan = 3 + 8 * kCharElements;

class Code128RingTest : public testing::WrappedRingTest {
 protected:
  void SetUp() override {
    WrappedRingTest::SetUp();
    lay_down(synth::Symbology::kCode128, {"A1", "Code 128", "0123456789", "a\tB"}, 128);
  }
};

TEST_F(Code128RingTest, TheSameWidthsReadTheSameAcrossTheRingsEnd) {
  general().timeout = 20000;  // some random widths time out, others do not
  int decoded_across_the_end = 0;
  for (bool special : {false, true}) {
    symbconf(C128).FLAGS = special ? kC128FlagSpecialMode : 0;
    testing::for_each_repeated_window(kStartSpan, [&](int32_t p, int32_t earlier, int32_t k) {
      for (int32_t direction : {1, 2}) {
        const int32_t c = c128_decode_char(ring(), p, direction);
        ASSERT_EQ(c, c128_decode_char(ring(), earlier, direction)) << "element " << k;
        if (c >= 0 && k < kRingSize && k + kCharElements > kRingSize) ++decoded_across_the_end;
      }
      ASSERT_TRUE(testing::same_start_tests(c128_test_start, input(), p, earlier))
          << "element " << k << (special ? " special" : "");
    });
  }
  EXPECT_GT(decoded_across_the_end, 0);
}

TEST_F(Code128RingTest, TheSpecialModeChangesNoStartTestWithoutASpecialStart) {
  int found[3] = {0, 0, 0};
  testing::for_each_window(kStartSpan, [&](int32_t p, int32_t k) {
    for (int32_t start = 0; start < 128; ++start) {
      symbconf(C128).FLAGS = 0;
      const int32_t normal = c128_test_start(input(), p, start);
      symbconf(C128).FLAGS = kC128FlagSpecialMode;
      const int32_t special = c128_special_start(ring(), p, start);
      ASSERT_EQ(c128_test_start(input(), p, start), special != 0 ? special : normal)
          << "element " << k << " start " << start;
      if (((start >> 2) & 3) == 3 && normal <= 2) ++found[normal];
    }
  });
  EXPECT_GT(found[1], 0);
  EXPECT_GT(found[2], 0);
}

}  // namespace
}  // namespace gradex
