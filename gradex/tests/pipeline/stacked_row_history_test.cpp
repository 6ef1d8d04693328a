// A row of a stacked DataBar Expanded symbol verifies alike fed first to a
// fresh library and fed after other sweeps: a row of another stacked symbol
// (which the row join holds as one part of a symbol still to complete), a
// noisy sweep of that row, and sweeps of other families.  Compared are what
// the verification holds and the file it saves.
#include <gtest/gtest.h>
#include <synth/synth.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gradex.h"
#include "support/graded_reader.h"
#include "support/sweep_record.h"

namespace gradex {
namespace {

struct KeepAllHost {
  static inline TNEWREADERINFO reader = testing::graded_reader();
  static TREADERINFOPTR decode(BARCODE_T*) { return &reader; }
  static int32_t analyse(char*) { return 0; }
  static int32_t average(int32_t) { return 0; }
  static int32_t misscan(BARCODE_T*) { return 1; }
};

struct RowSweep {
  const char* label;
  synth::Symbology symbology;
  const char* data;
  int pairs;  // segment pairs per row of a stacked Expanded symbol
  int row;
  double ratio;  // two-width ratio; 0 for the other symbologies
  double noise;  // sample noise, in levels
};

std::vector<uint8_t> samples_of(const RowSweep& s) {
  synth::EncodeOptions options;
  if (s.pairs > 0) options.option_2 = s.pairs;
  const synth::Symbol symbol = synth::encode(s.symbology, s.data, options);
  EXPECT_TRUE(symbol.ok()) << symbol.error;
  synth::Runs runs = synth::runs(symbol, symbol.data_rows().at(s.row));
  if (s.ratio > 0) runs = synth::two_width(runs, s.ratio);
  synth::SweepOptions o;
  o.samples_per_module = 10;
  o.light = 0.85 * 255;
  o.dark = 0.05 * 255;
  o.print.quiet_before = 10;
  o.print.quiet_after = 10;
  o.noise = s.noise;
  return synth::sweep(runs, o).u8();
}

// The file the verification saves, its time stamp cleared.
std::string saved_file() {
  const std::string path = ::testing::TempDir() + "stacked_row_history.psp";
  PSP psp = gradex_data();
  psp->WHEN = 0;
  const int32_t saved = gradex_savepsp(psp, path.c_str(), 0, nullptr);
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return "saved " + std::to_string(saved) + " file " + file;
}

// Fed as the capture tool feeds a sweep: one scan per verification.
std::string verify(const RowSweep& s) {
  const std::vector<uint8_t> samples = samples_of(s);
  gradex_scanupto(1);
  gradex_clear();
  gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
  gradex_inch(nullptr, 0, 0, 1);
  gradex_thaw();
  return testing::result_record() + "\n" + saved_file();
}

void start_fresh() {
  testing::start_fresh_library(KeepAllHost::decode, KeepAllHost::analyse, KeepAllHost::average,
                               KeepAllHost::misscan);
}

constexpr RowSweep kTarget = {"first row of four pairs", synth::Symbology::kDataBarExpandedStacked,
                              "[90]abcdefghijklmnopqrstuvwxyz", 4, 0, 0, 0};

const RowSweep kBefore[] = {
    {"middle row of another symbol", synth::Symbology::kDataBarExpandedStacked,
     "[01]09501101530003[10]ABC123[17]251231[21]xyz987", 2, 1, 0, 0},
    {"last row of another symbol", synth::Symbology::kDataBarExpandedStacked,
     "[01]09501101530003[10]ABC123[17]251231[21]xyz987", 2, 3, 0, 0},
    {"noisy row of another symbol", synth::Symbology::kDataBarExpandedStacked,
     "[01]09501101530003[10]ABC123[17]251231[21]xyz987", 2, 1, 0, 0.08 * 255},
    {"noisy other row of the same symbol", synth::Symbology::kDataBarExpandedStacked,
     "[90]abcdefghijklmnopqrstuvwxyz", 4, 1, 0, 0.08 * 255},
    {"the same row", synth::Symbology::kDataBarExpandedStacked, "[90]abcdefghijklmnopqrstuvwxyz", 4,
     0, 0, 0},
    {"ITF", synth::Symbology::kItf, "5612", 0, 0, 2.5, 0},
    {"EAN-13", synth::Symbology::kEan13, "590123412345", 0, 0, 0, 0},
};

// The lines of `after` that differ from those of `fresh`, or empty.
std::string differing_lines(const std::string& fresh, const std::string& after) {
  std::istringstream a(fresh), b(after);
  std::ostringstream out;
  std::string x, y;
  int line = 0;
  while (true) {
    const bool more_a = static_cast<bool>(std::getline(a, x));
    const bool more_b = static_cast<bool>(std::getline(b, y));
    if (!more_a && !more_b) break;
    ++line;
    if (x != y || more_a != more_b)
      out << "line " << line << "\n fresh: " << x.substr(0, 200) << "\n after: " << y.substr(0, 200) << "\n";
    if (!more_a) x.clear();
    if (!more_b) y.clear();
  }
  return out.str();
}

TEST(StackedRowHistoryTest, RowVerifiesAlikeAfterAnySweep) {
  start_fresh();
  const std::string fresh = verify(kTarget);
  ASSERT_NE(fresh.find("scans 1"), std::string::npos) << fresh;
  for (const RowSweep& before : kBefore) {
    SCOPED_TRACE(before.label);
    start_fresh();
    verify(before);
    EXPECT_EQ(differing_lines(fresh, verify(kTarget)), "");
    // And after a verification of the target itself in between.
    verify(before);
    verify(kTarget);
    verify(before);
    EXPECT_EQ(differing_lines(fresh, verify(kTarget)), "");
  }
}

}  // namespace
}  // namespace gradex
