// Code 93 character decoding and start tests over a ring of zint's symbols
// among random widths, laid down periodically so that the ring's end falls
// inside the pattern: everything reads the same at positions that hold the
// same widths, across the ring's end too, and the start-character test
// mode that takes only the start/stop character (3) answers what the mode
// that takes any first character (2) answers wherever that character is
// the start/stop character, and 0 elsewhere.
#include <gtest/gtest.h>
#include <synth/synth.h>

#include <vector>

#include "../wrapped_ring.h"
#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/code93/code93.h"

namespace gradex {
namespace {

constexpr int32_t kPeriod = 1000;
constexpr int32_t kPitch = 6;
constexpr int32_t kStartStop = 47;
constexpr int32_t kReversedStop = 48;
// A start test reads the leading element, the termination bar and up to
// eight characters.
constexpr int32_t kStartSpan = 2 + 8 * kPitch;

class Code93RingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_settings_for_tests();
    std::vector<synth::Runs> symbols;
    for (const char* data : {"A1", "CODE 93", "%/+.$-Z"}) {
      const synth::Symbol s = synth::encode(synth::Symbology::kCode93, data);
      ASSERT_TRUE(s.ok()) << s.error;
      symbols.push_back(synth::runs(s));
    }
    testing::lay_down_periodically(testing::symbols_among_noise(symbols, 93, kPeriod));
  }
  void TearDown() override {
    reset_element_ring_for_tests();
    reset_all_settings_for_tests();
  }
};

TEST_F(Code93RingTest, TheSameWidthsReadTheSameAcrossTheRingsEnd) {
  general().timeout = 20000;  // some random widths time out, others do not
  int decoded_across_the_end = 0;
  testing::for_each_repeated_window(
      kPeriod, kStartSpan, [&](int32_t p, int32_t earlier, int32_t k) {
        for (int32_t direction : {1, 2}) {
          const int32_t c = decode_code93_char(p, direction);
          ASSERT_EQ(c, decode_code93_char(earlier, direction)) << "element " << k;
          if (c >= 0 && k < kRingSize && k + kPitch > kRingSize) ++decoded_across_the_end;
        }
        for (int32_t start = 0; start < 128; ++start)
          ASSERT_EQ(code93_test_start(p, start), code93_test_start(earlier, start))
              << "element " << k << " start " << start;
      });
  EXPECT_GT(decoded_across_the_end, 0);
}

TEST_F(Code93RingTest, OnlyTheStartStopCharacterBeginsInTestMode3) {
  int found[3] = {0, 0, 0};
  for (int32_t k = testing::kWrittenPastEnd; k + kStartSpan <= testing::kLaidDown; ++k) {
    const int32_t p = ring_pos(k);
    const int32_t first = decode_code93_char(p + 1, 1);
    const bool frame = first == kStartStop || first == kReversedStop;
    for (int32_t quiet = 0; quiet < 4; ++quiet) {
      for (int32_t following = 0; following < 8; ++following) {
        const int32_t any_first = code93_test_start(p, pack_start(quiet, 2, following));
        const int32_t answer = code93_test_start(p, pack_start(quiet, 3, following));
        ASSERT_EQ(answer, frame ? any_first : 0)
            << "element " << k << " quiet " << quiet << " following " << following;
        ++found[answer];
      }
    }
  }
  EXPECT_GT(found[1], 0);
  EXPECT_GT(found[2], 0);
}

}  // namespace
}  // namespace gradex
