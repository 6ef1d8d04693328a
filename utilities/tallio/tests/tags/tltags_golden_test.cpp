// The whole tag listing of a verification the core made from two
// synthesised sweeps of one EAN-13 symbol (forwards and in reverse), saved
// to a scan file and loaded again as the report generator loads it, checked
// line by line against a listing kept with the tests.  Setting
// TALLIO_UPDATE_GOLDEN=1 rewrites the kept listing instead and fails the run.
#include <gtest/gtest.h>
#include <synth/synth.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gradex.h"
#include "tag_test_support.h"
#include "tltags.h"

namespace tallio {
namespace {

using testing::listing;

// The capture host: one reader of 33 micrometre samples at 660 nm on the
// converter's full scale, accepting every decode.
struct CaptureHost {
  static inline TNEWREADERINFO reader{};
  static TREADERINFOPTR decode(BARCODE_T*) { return &reader; }
  static int32_t analyse(char* version) {
    std::strcpy(version, "tallio tests 1.0");
    return 0;
  }
  static int32_t average(int32_t) { return 0; }
  static int32_t misscan(BARCODE_T*) { return 0; }
};

TNEWREADERINFO test_reader() {
  TNEWREADERINFO r{};
  r.SERIALNUMBER = 0x0123;
  r.SIZEOFSAMPLE = 33000;
  r.RESOLUTION = 1;
  r.WAVELENGTH = 660;
  r.CALMAX = 65280;
  r.ADMAX = 65280;
  r.LASTCAL = 1700000000;  // 2023-11-14 22:13:20 UTC
  return r;
}

// An ideal print: 10 samples per module, 5 % dark and 85 % light, slight
// blur, 15-module quiet zones.
void sweep(const synth::Runs& runs, bool reversed) {
  const std::vector<uint16_t> samples =
      synth::sweep(runs, synth::ideal_sweep_options(reversed)).u16();
  gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
  gradex_inwd(nullptr, 0, 0, 1);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(GoldenListing, Ean13VerificationFromTwoSweeps) {
  setenv("TZ", "UTC0", 1);
  tzset();
  CaptureHost::reader = test_reader();
  ASSERT_EQ(gradex_init(TALLIO_GRADEX_INI, CaptureHost::decode, CaptureHost::analyse,
                        CaptureHost::average, CaptureHost::misscan),
            0);
  ASSERT_EQ(gradex_scanupto(2), 2);
  const synth::Symbol symbol = synth::encode(synth::Symbology::kEan13, "501234567890");
  ASSERT_TRUE(symbol.ok()) << symbol.error;
  const synth::Runs runs = synth::runs(symbol);
  sweep(runs, false);
  gradex_thaw();
  sweep(runs, true);
  gradex_thaw();
  ASSERT_EQ(gradex_data()->NUMSCANS, 2);
  gradex_data()->WHEN = 1710000000;  // 2024-03-09 16:00:00 UTC

  const std::string scan_file = ::testing::TempDir() + "tallio_golden.scn";
  ASSERT_EQ(gradex_save(scan_file.c_str(), 0, nullptr), 0);
  std::vector<char> extra(65536);
  uint32_t extra_length = static_cast<uint32_t>(extra.size());
  ASSERT_EQ(gradex_load(scan_file.c_str(), &extra_length, extra.data()), 0);
  std::remove(scan_file.c_str());

  std::unique_ptr<TTagResultArray> table;
  INITTAGRESULTARRAY(table, gradex_data(), true);
  const std::string made = listing(*table);

  const std::string golden_path = TALLIO_TAGS_TEST_DATA "/ean13_listing.txt";
  if (std::getenv("TALLIO_UPDATE_GOLDEN") != nullptr) {
    // The run that rewrote the listing checked nothing: it fails, so that an
    // update left switched on cannot pass for a comparison.
    std::ofstream(golden_path, std::ios::binary) << made;
    FAIL() << "listing written to " << golden_path << "; run again without TALLIO_UPDATE_GOLDEN";
  }
  const std::vector<std::string> expected = lines_of(read_file(golden_path));
  const std::vector<std::string> actual = lines_of(made);
  ASSERT_FALSE(expected.empty()) << golden_path;
  for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i)
    EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
  EXPECT_EQ(actual.size(), expected.size());
}

}  // namespace
}  // namespace tallio
