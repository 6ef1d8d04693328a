// Shared fixtures of the decoder tests: a finder with one symbology enabled
// that is fed a synthesised symbol element by element, profile element
// records for the per-character analysis, and live capture through
// gradex_inwd with a host that accepts every decode.
#pragma once

#include <gtest/gtest.h>
#include <synth/synth.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "base/element_ring.h"
#include "base/settings.h"
#include "find/finder.h"
#include "gradex.h"
#include "support/graded_reader.h"
#include "support/mock_symbology.h"
#include "support/process_state.h"
#include "support/test_sweep.h"
#include "symbologies/symbology.h"

namespace gradex::testing {

class SingleSymbologyTest : public ::testing::Test, public TestSweep {
 protected:
  // Enables only `symb` (the library's descriptors); `x` is the narrow
  // element (module) in timer units.
  void enable_only(int symb, int32_t minbars, double x) {
    reset_finding();
    sweep.reset();
    general().minbars = minbars;
    for (int i = 0; i < kSymbologies; ++i) symbconf(i).ENABLE = i == symb;
    x_ = x;
  }
  void TearDown() override { reset_finding(); }

  // Feeds the symbol's elements as the scan driver does, closed by a
  // time-out: each is pushed and shown to the finder (placed in the sweep
  // by its sample position, here its number); answers the finder's
  // answer to the last.
  int32_t feed(const synth::Runs& runs, bool reversed = false, synth::Print print = {}) {
    synth::ElementOptions o;
    o.x = x_;
    o.print = print;
    o.reversed = reversed;
    o.last = synth::Last::kTimeout;
    int32_t answer = FIND_NOTHING;
    int32_t sample = 0;
    for (const synth::Element& el : synth::elements(runs, o)) {
      last_ = push_element(el.width, ++sample, el.type);
      answer = find_symbol(&barcode_.bc, last_, 0);
    }
    return answer;
  }

  const BARCODE_T& bc() const { return barcode_.bc; }
  std::string text() const { return text_of(barcode_.text); }

  OwnedBarcode barcode_;
  int32_t last_ = 0;  // ring position of the closing time-out element
  double x_ = 320.0;
};

// Profile element records of a symbol: the leading quiet zone (10 X), the
// symbol's elements with bars `gain` X wider, the trailing quiet zone; in
// samples of x each.
inline std::vector<BARINFO_T> profile_of(const synth::Runs& r, double x, double gain = 0) {
  std::vector<BARINFO_T> records;
  records.push_back({});
  records.back().WIDTH = static_cast<float>(10 * x);
  for (std::size_t i = 0; i < r.widths.size(); ++i) {
    BARINFO_T b{};
    b.WIDTH = static_cast<float>((r.widths[i] + (i % 2 == 0 ? gain : -gain)) * x);
    records.push_back(b);
  }
  records.push_back(records.front());
  return records;
}

// An ANSISCAN_T over given element records, with room for every character.
struct Analysed {
  std::vector<BARINFO_T> bars;
  std::vector<CHARINFO_T> chars = std::vector<CHARINFO_T>(CODESIZE);
  ANSISCAN_T scan{};
  ANSIINFO_T info{};
  AnalysisMemos memos;  // a run of its own
  explicit Analysed(std::vector<BARINFO_T> b) : bars(std::move(b)) {
    scan.BIP = bars.data();
    scan.CIP = chars.data();
    scan.BC = static_cast<uint16_t>(bars.size() - 1);
  }
};

// A host that accepts every decode with a fixed reader description.
struct EndToEndHost {
  static inline TNEWREADERINFO reader{};
  static inline int decodes = 0;
  static TREADERINFOPTR decode(BARCODE_T*) {
    ++decodes;
    return &reader;
  }
  static int32_t analyse(char*) { return 0; }
  static int32_t average(int32_t) { return 0; }
  static int32_t misscan(BARCODE_T*) { return 0; }
};

// Live capture: the parameter tells whether the sweep runs in reverse.
class EndToEndTest : public ::testing::TestWithParam<bool> {
 protected:
  // A fresh library instance on the shipped configuration.
  void start_library() {
    release_library();
    reset_finding();
    EndToEndHost::decodes = 0;
    EndToEndHost::reader = TNEWREADERINFO{};
    EndToEndHost::reader.SIZEOFSAMPLE = 2540;
    ASSERT_EQ(gradex_init(GRADEX_SOURCE_DIR "/gradex.ini", EndToEndHost::decode,
                          EndToEndHost::analyse, EndToEndHost::average, EndToEndHost::misscan),
              0);
  }
  void TearDown() override {
    release_library();
    reset_finding();
  }
  // Renders and feeds one sweep (10 samples per module, slight blur) and ends it.
  static void sweep(const synth::Runs& runs, bool reversed) {
    synth::SweepOptions o;
    o.samples_per_module = 10;
    o.aperture = 0.3;
    o.light = 230 * 256;
    o.dark = 20 * 256;
    o.reversed = reversed;
    const std::vector<uint16_t> samples = synth::sweep(runs, o).u16();
    ASSERT_EQ(gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 0), 0);
    gradex_inwd(nullptr, 0, 0, 0);
  }
};

// An ideal print: 10 samples per module, 5 % dark and 85 % light, slight
// blur, 15-module quiet zones.
inline synth::SweepOptions ideal_sweep(bool reversed = false) {
  return synth::ideal_sweep_options(reversed);
}

// Live capture as the shipped configuration has it (every symbology on) with
// a reader of 33 micrometre samples on the full converter scale; ideal
// sweeps of 10 samples per module.  The parameter tells whether the sweep
// runs in reverse.
// A fresh core on the shipped configuration, its host the EndToEndHost with
// the graded reader.
inline void start_graded_capture() {
  release_library();
  use_default_settings();
  EndToEndHost::reader = graded_reader();
  EndToEndHost::decodes = 0;
  ASSERT_EQ(gradex_init(GRADEX_SOURCE_DIR "/gradex.ini", EndToEndHost::decode,
                        EndToEndHost::analyse, EndToEndHost::average, EndToEndHost::misscan),
            0);
}

class GradedEndToEndTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { start_graded_capture(); }
  void TearDown() override {
    release_library();
    reset_finding();
  }
  static void sweep(const synth::Runs& runs, bool reversed) {
    const std::vector<uint16_t> samples = synth::sweep(runs, ideal_sweep(reversed)).u16();
    gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inwd(nullptr, 0, 0, 1);
  }
  static const SCANINFO_T& scan() { return gradex_data()->SIP[0]; }
  static const ANSIPARM_T& grades() { return *gradex_data()->AVGE[0].APP; }
};

// One quiet-zone case: the leading zone (start test) or the trailing one
// (read), the configured test mode, the zone's width in modules, and
// whether the symbol still decodes.
struct QuietCase {
  bool leading;
  int mode;
  double modules;
  bool decodes;
};

inline void PrintTo(const QuietCase& c, std::ostream* os) {
  *os << (c.leading ? "leading" : "trailing") << " mode " << c.mode << " " << c.modules << " X";
}

inline std::string quiet_case_name(const ::testing::TestParamInfo<QuietCase>& i) {
  const QuietCase& c = i.param;
  return std::string(c.leading ? "Leading" : "Trailing") + "Mode" + std::to_string(c.mode) + "_" +
         std::to_string(static_cast<int>(c.modules * 10)) + "TenthsX";
}

inline std::string direction_name(const ::testing::TestParamInfo<bool>& i) {
  return i.param ? "Reversed" : "Forwards";
}

}  // namespace gradex::testing
