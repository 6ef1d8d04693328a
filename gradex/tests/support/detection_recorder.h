// Test fixture for edge detection: a fresh capture whose elements go to a
// recorder instead of the finder; the recorder's answers can be chosen per
// element.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/settings.h"
#include "capture/capture.h"
#include "capture/detection.h"
#include "capture/element_sink.h"
#include "gradex.h"
#include "support/process_state.h"

namespace gradex::testing {

struct Recorded {
  uint16_t width;
  int32_t sample;
  uint8_t type;
  PassRecord pass;
};

// Begins of sweeps as the sink saw them: kBufferedSweep for a buffered
// sweep, else the first sample of a streamed one.
inline constexpr int32_t kBufferedSweep = -1;

class DetectionRecorder final : public ElementSink {
 public:
  std::vector<Recorded> elements;
  std::vector<int32_t> sweeps_begun;
  // The answer for the element just recorded (its index given); without
  // one 1, "nothing decoded".
  std::function<int32_t(const Recorded&, std::size_t)> answer;

  void begin_sweep(int32_t) override { sweeps_begun.push_back(kBufferedSweep); }
  void begin_streamed_sweep(int32_t first_sample) override {
    sweeps_begun.push_back(first_sample);
  }
  int32_t take_element(uint16_t width, int32_t sample, uint8_t type,
                       const PassRecord& pass) override {
    elements.push_back({width, sample, type, pass});
    return answer ? answer(elements.back(), elements.size() - 1) : 1;
  }
};

class DetectionFixture : public ::testing::Test {
 protected:
  // Also called again by tests that run several cases: a fresh capture, a
  // fresh recorder and the default settings.
  void SetUp() override {
    use_default_settings();
    capture_ = std::make_unique<Capture>();
    create_sample_ring(capture_->samples);
    recorder_ = DetectionRecorder{};
  }
  void TearDown() override { use_default_settings(); }

  Capture& capture() { return *capture_; }
  DetectionRecorder& recorder() { return recorder_; }
  std::vector<Recorded>& recorded() { return recorder_.elements; }
  std::function<int32_t(const Recorded&, std::size_t)>& answer_with() { return recorder_.answer; }

  // Feeds samples as gradex_inwd and gradex_inch do, with flags ORed with
  // dflags.
  int32_t feed(const std::vector<uint16_t>& samples, int32_t flags) {
    return feed(samples.data(), static_cast<int32_t>(samples.size()), flags);
  }
  int32_t feed(const uint16_t* samples, int32_t count, int32_t flags) {
    return feed_words(capture(), recorder_, samples, count, flags | general().dflags);
  }
  int32_t feed(const std::vector<uint8_t>& samples, int32_t flags) {
    return feed_bytes(capture(), recorder_, samples.data(), static_cast<int32_t>(samples.size()),
                      flags | general().dflags);
  }
  // The end of a sweep.
  int32_t end_sweep(int32_t flags, int32_t count = 0) {
    return feed_words(capture(), recorder_, nullptr, count, flags | general().dflags);
  }

  // Runs exactly the given methods on one buffered sweep.
  int32_t sweep_words(const std::vector<uint16_t>& samples, int32_t flags) {
    general().dflags = 0;
    EXPECT_EQ(feed(samples, flags), 0);
    return end_sweep(flags);
  }

  // The elements of the pass of one method, scan-start and scan-end included.
  std::vector<Recorded> pass_of(int32_t method) const {
    std::vector<Recorded> out;
    for (const Recorded& e : recorder_.elements)
      if (e.pass.method_bit == method_bit(method)) out.push_back(e);
    return out;
  }

 private:
  // On the heap: a capture holds a whole sample ring.
  std::unique_ptr<Capture> capture_;
  DetectionRecorder recorder_;
};

}  // namespace gradex::testing
