// Test fixture for edge detection: the elements detection hands on are
// recorded instead of reaching the scan driver, and the recorder's answers
// can be chosen per element.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "base/settings.h"
#include "capture/detection.h"
#include "gradex.h"

namespace gradex::testing {

struct Recorded {
  uint16_t width;
  int32_t sample;
  uint8_t type;
  PassRecord pass;
};

inline std::vector<Recorded>& recorded() {
  static std::vector<Recorded> elements;
  return elements;
}

// The recorder's answer for the element just recorded (its index given);
// by default 1, "nothing decoded".
inline std::function<int32_t(const Recorded&, std::size_t)>& answer_with() {
  static std::function<int32_t(const Recorded&, std::size_t)> answer;
  return answer;
}

inline int32_t record_element(uint16_t width, int32_t sample, uint8_t type,
                              const PassRecord& pass) {
  recorded().push_back({width, sample, type, pass});
  return answer_with() ? answer_with()(recorded().back(), recorded().size() - 1) : 1;
}

class DetectionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_settings_for_tests();
    reset_detection_for_tests();
    core().input_enabled = true;
    create_sample_ring();
    recorded().clear();
    answer_with() = nullptr;
    set_element_sink_for_tests(&record_element);
  }
  void TearDown() override {
    set_element_sink_for_tests(nullptr);
    answer_with() = nullptr;
    reset_detection_for_tests();
    reset_all_settings_for_tests();
  }

  // Runs exactly the given methods on one buffered sweep.
  static int32_t sweep_words(const std::vector<uint16_t>& samples, int32_t flags) {
    general().dflags = 0;
    EXPECT_EQ(gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), flags, 0), 0);
    return gradex_inwd(nullptr, 0, flags, 0);
  }

  // The elements of the pass of one method, scan-start and scan-end included.
  static std::vector<Recorded> pass_of(int32_t method) {
    std::vector<Recorded> out;
    for (const Recorded& e : recorded())
      if (e.pass.method_bit == method_bit(method)) out.push_back(e);
    return out;
  }
};

}  // namespace gradex::testing
