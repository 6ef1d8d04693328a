// Shared fixture of the GS1 DataBar tests: zint symbols fed element by
// element through the ring and the finder with only GS1 DataBar enabled.
#pragma once

#include <gtest/gtest.h>
#include <synth/synth.h>

#include <string>
#include <vector>

#include "find/finder.h"
#include "support/mock_symbology.h"
#include "support/test_sweep.h"
#include "symbologies/databar/rss.h"

namespace gradex::rss_test {

constexpr double kX = 320.0;

inline synth::Symbol encode(synth::Symbology kind, const std::string& data, int option_2 = 0) {
  synth::EncodeOptions o;
  if (option_2 > 0) o.option_2 = option_2;
  synth::Symbol s = synth::encode(kind, data, o);
  EXPECT_TRUE(s.ok()) << s.error;
  return s;
}

// zint's human-readable text as our element string: "(01)123" -> "01123";
// brackets in the data stay.
inline std::string zint_element_string(const std::string& hrt) {
  std::string out;
  for (size_t i = 0; i < hrt.size(); ++i) {
    const size_t close = hrt.find(')', i);
    if (hrt[i] == '(' && close != std::string::npos && close - i >= 3 && close - i <= 5 &&
        hrt.find_first_not_of("0123456789", i + 1) == close) {
      out += hrt.substr(i + 1, close - i - 1);
      i = close;
    } else {
      out += hrt[i];
    }
  }
  return out;
}
// The 14-digit GTIN text of an omnidirectional or Limited symbol.
inline std::string zint_gtin(const std::string& hrt) { return hrt.substr(hrt.find(')') + 1); }
// Our text without its FNC1 separators.
inline std::string element_string(const std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) != 0x80) out += c;
  return out;
}

class RssFeed : public ::testing::Test, public testing::TestSweep {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { testing::reset_finding(); }
  void reset() {
    testing::reset_finding();
    sweep.reset();
    general().minbars = 25;
    for (int i = 0; i < kSymbologies; ++i) symbconf(i).ENABLE = i == RSS;
    barcode_.raw = RAWARRAY{};
    barcode_.text = CODESTR{};
  }
  synth::Symbol encode(synth::Symbology kind, const std::string& data, int option_2 = 0) {
    return rss_test::encode(kind, data, option_2);
  }
  // Feeds the row's elements as the scan driver does; answers the finder's
  // answer to the last (a time-out element).
  int32_t feed(const synth::Runs& runs, bool reversed, double jitter, uint32_t seed = 7) {
    synth::ElementOptions o;
    o.x = kX;
    o.print.jitter = jitter;
    o.print.seed = seed;
    o.reversed = reversed;
    o.last = synth::Last::kTimeout;
    int32_t answer = FIND_NOTHING;
    int32_t sample = 0;  // placed in the sweep by their number
    for (const synth::Element& el : synth::elements(runs, o)) {
      const int32_t p = push_element(el.width, ++sample, el.type);
      answer = find_symbol(&barcode_.bc, p, 0);
      if (answer == FIND_DECODED) break;
    }
    return answer;
  }
  const BARCODE_T& bc() const { return barcode_.bc; }
  std::string text() const { return testing::text_of(barcode_.text); }
  std::vector<uint32_t> raw() const {
    return std::vector<uint32_t>(barcode_.raw.CW, barcode_.raw.CW + barcode_.raw.COUNT);
  }

  testing::OwnedBarcode barcode_;
};

}  // namespace gradex::rss_test
