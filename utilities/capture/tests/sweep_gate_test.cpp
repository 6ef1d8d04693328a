// The gate between the data callback and the capture loop: which chunks reach
// the core at once, which wait for the loop, and in what order.
#include "sweep_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace snapcap {
namespace {

// What the core was fed: each chunk's first sample as a letter, "|" for an end of sweep.
std::string fed;
int32_t record(const uint8_t* buf, int32_t size) {
  fed += size == 0 ? std::string("|") : std::string(1, static_cast<char>(buf[0]));
  return 7;
}

class SweepGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fed.clear();
    gate_.open();
  }
  int32_t chunk(char c) {
    const std::vector<uint8_t> samples(3, static_cast<uint8_t>(c));
    return gate_.take(samples.data(), 3);
  }
  int32_t end() { return gate_.take(nullptr, 0); }

  std::mutex mutex_;
  SweepGate gate_{mutex_, record};
};

// A sweep that starts before the loop has handled the last one waits whole
// for it, in order, and stops again at its own end.
TEST_F(SweepGateTest, ChunksAfterAnUnhandledEndWaitForTheLoop) {
  EXPECT_EQ(chunk('a'), 7);
  const uint64_t before = gate_.signals();
  EXPECT_EQ(end(), 7);
  EXPECT_EQ(gate_.signals(), before + 1);
  EXPECT_EQ(chunk('b'), 0);
  EXPECT_EQ(chunk('c'), 0);
  EXPECT_EQ(end(), 0);
  EXPECT_EQ(chunk('d'), 0);
  EXPECT_EQ(fed, "a|");
  gate_.handled();
  EXPECT_EQ(fed, "a|bc|");
  EXPECT_EQ(gate_.signals(), before + 2);
  EXPECT_EQ(chunk('e'), 0) << "behind the queue";
  gate_.handled();
  EXPECT_EQ(fed, "a|bc|de");
  EXPECT_EQ(chunk('f'), 7) << "the queue is empty and no end is unhandled";
  EXPECT_EQ(end(), 7);
  EXPECT_EQ(fed, "a|bc|def|");
}

TEST_F(SweepGateTest, ClosedGateDrops) {
  EXPECT_EQ(end(), 7);
  EXPECT_EQ(chunk('y'), 0);
  gate_.close();
  EXPECT_EQ(chunk('z'), -1);
  gate_.handled();
  EXPECT_EQ(fed, "|") << "closing dropped the queue";
  gate_.open();
  EXPECT_EQ(chunk('w'), 7);
  EXPECT_EQ(gate_.lost(), 0u);
}

// A sweep that does not fit in the queue is dropped whole: its queued chunks,
// the rest of its chunks and its end; the sweeps around it reach the core
// whole.  Events: a letter is a chunk of 3 samples, F a chunk that fills the
// queue but for 3 samples, | an end of sweep, H the loop handling a sweep.
struct OverflowCase {
  const char* name;
  const char* events;
  const char* fed;  // as the recorder writes it; F for the big chunk
  uint64_t lost;
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

class SweepGateOverflowTest : public SweepGateTest,
                              public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(SweepGateOverflowTest, DropsTheSweepThatDoesNotFitWhole) {
  const OverflowCase& c = GetParam();
  const std::vector<uint8_t> big(SweepGate::kQueueLimit - 3, 'F');
  for (const char* e = c.events; *e != '\0'; ++e) {
    if (*e == '|')
      end();
    else if (*e == 'H')
      gate_.handled();
    else if (*e == 'F')
      gate_.take(big.data(), static_cast<int32_t>(big.size()));
    else
      chunk(*e);
  }
  EXPECT_EQ(fed, c.fed);
  EXPECT_EQ(gate_.lost(), c.lost);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepGateOverflowTest,
    ::testing::Values(OverflowCase{"ExactlyFullQueueLosesNothing", "a|Fb|HH", "a|Fb|", 0},
                      OverflowCase{"SweepOverflowingAtItsFirstChunk", "a|Fb|cd|HH", "a|Fb|", 1},
                      OverflowCase{"QueuedHeadOfTheSweepIsTakenBack", "a|Fbc|d|HH", "a|d|", 1},
                      OverflowCase{"SweepsQueuedBeforeItStay", "a|b|Fcd|e|HHH", "a|b|e|", 1},
                      OverflowCase{"RestIsDroppedAfterTheQueueDrains", "a|FbcHde|f|", "a|f|", 1},
                      OverflowCase{"EachOverflowingSweepCounts", "a|Fbc|d|HFbc|e|HH", "a|d|e|", 2}),
    [](const ::testing::TestParamInfo<OverflowCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace snapcap
