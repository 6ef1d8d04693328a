// Code 93 character decoding and start tests over a ring of zint's symbols
// among random widths, laid down periodically so that the ring's end falls
// inside the pattern: everything reads the same at positions that hold the
// same widths, across the ring's end too, and the start-character test
// mode that takes only the start/stop character (3) answers what the mode
// that takes any first character (2) answers wherever that character is
// the start/stop character, and 0 elsewhere.
#include <gtest/gtest.h>

#include "../wrapped_ring.h"
#include "symbologies/code93/code93.h"

namespace gradex {
namespace {

constexpr int32_t kPitch = 6;
constexpr int32_t kStartStop = 47;
constexpr int32_t kReversedStop = 48;
// A start test reads the leading element, the termination bar and up to
// eight characters.
constexpr int32_t kStartSpan = 2 + 8 * kPitch;

class Code93RingTest : public testing::WrappedRingTest {
 protected:
  void SetUp() override {
    WrappedRingTest::SetUp();
    lay_down(synth::Symbology::kCode93, {"A1", "CODE 93", "%/+.$-Z"}, 93);
  }
};

TEST_F(Code93RingTest, TheSameWidthsReadTheSameAcrossTheRingsEnd) {
  general().timeout = 20000;  // some random widths time out, others do not
  int decoded_across_the_end = 0;
  testing::for_each_repeated_window(kStartSpan, [&](int32_t p, int32_t earlier, int32_t k) {
    for (int32_t direction : {1, 2}) {
      const int32_t c = decode_code93_char(ring(), p, direction);
      ASSERT_EQ(c, decode_code93_char(ring(), earlier, direction)) << "element " << k;
      if (c >= 0 && k < kRingSize && k + kPitch > kRingSize) ++decoded_across_the_end;
    }
    ASSERT_TRUE(testing::same_start_tests(code93_test_start, input(), p, earlier))
        << "element " << k;
  });
  EXPECT_GT(decoded_across_the_end, 0);
}

TEST_F(Code93RingTest, OnlyTheStartStopCharacterBeginsInTestMode3) {
  int found[3] = {0, 0, 0};
  testing::for_each_window(kStartSpan, [&](int32_t p, int32_t k) {
    const int32_t first = decode_code93_char(ring(), p + 1, 1);
    const bool frame = first == kStartStop || first == kReversedStop;
    for (int32_t quiet = 0; quiet < 4; ++quiet) {
      for (int32_t following = 0; following < 8; ++following) {
        const int32_t any_first = code93_test_start(input(), p, pack_start(quiet, 2, following));
        const int32_t answer = code93_test_start(input(), p, pack_start(quiet, 3, following));
        ASSERT_EQ(answer, frame ? any_first : 0)
            << "element " << k << " quiet " << quiet << " following " << following;
        ++found[answer];
      }
    }
  });
  EXPECT_GT(found[1], 0);
  EXPECT_GT(found[2], 0);
}

}  // namespace
}  // namespace gradex
