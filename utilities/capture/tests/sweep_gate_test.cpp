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

TEST_F(SweepGateTest, ClosedGateAndFullQueueDrop) {
  EXPECT_EQ(end(), 7);
  const std::vector<uint8_t> big(SweepGate::kQueueLimit, 'x');
  EXPECT_EQ(gate_.take(big.data(), static_cast<int32_t>(big.size())), 0);
  EXPECT_EQ(chunk('y'), -1) << "beyond the queue's limit";
  EXPECT_EQ(end(), 0) << "an end of sweep is always queued";
  gate_.close();
  EXPECT_EQ(chunk('z'), -1);
  gate_.handled();
  EXPECT_EQ(fed, "|") << "closing dropped the queue";
  gate_.open();
  EXPECT_EQ(chunk('w'), 7);
}

}  // namespace
}  // namespace snapcap
