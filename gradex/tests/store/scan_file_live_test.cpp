// A verification captured live from synthesised sweeps saves, loads back
// and saves again to the same file.
#include <synth/synth.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "api/library.h"
#include "base/core_state.h"
#include "base/settings.h"
#include "gradex.h"
#include "store/plugins.h"
#include "support/process_state.h"

namespace gradex {
namespace {

// Describes the reader handed back for each accepted decode; CALMIN and CALMAX match the dark and
// light levels of the sweeps below, on the 65280 full scale set by ADMAX.
TNEWREADERINFO live_reader() {
  TNEWREADERINFO r{};
  r.SERIALNUMBER = 42;
  r.RESOLUTION = 3;
  r.WAVELENGTH = 660;
  r.SIZEOFSAMPLE = 2000;
  r.NUMOFSAMPLES = 8000;
  r.READERTYPE = RTLASER;
  r.MOTIVEPOWER = MPMOTOR;
  r.CALMIN = 20 * 256;
  r.CALMAX = 230 * 256;
  r.ADMIN = 0;
  r.ADMAX = 65280;
  r.LASTCAL = 1700000000;
  return r;
}

TREADERINFOPTR accept_decode(BARCODE_T*) {
  // Static, so the returned pointer stays valid after the call and every decode gets the same
  // reader.
  static TNEWREADERINFO r = live_reader();
  return &r;
}
int32_t name_capture(char* version) {
  std::strcpy(version, "live capture");
  return 0;
}
int32_t keep_scan(int32_t) { return 0; }
int32_t drop_salvaged(BARCODE_T*) { return 0; }

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ScanFileLive, CapturedVerificationLoadsBackIdentically) {
  // Released first so gradex_init starts from a fresh library; the two scopes put settings and
  // plug-in state back when the test ends.
  release_library();
  testing::SettingsScope settings;
  testing::PluginScope plugins;
  ASSERT_EQ(gradex_init(GRADEX_SOURCE_DIR "/gradex.ini", accept_decode, name_capture, keep_scan,
                        drop_salvaged),
            0);
  ASSERT_EQ(gradex_scanupto(3), 3);
  const synth::Symbol symbol = synth::encode(synth::Symbology::kCode128, "Scan file 128");
  ASSERT_TRUE(symbol.ok()) << symbol.error;
  // Three passes at 6, 7 and 8 samples per module, the middle one reversed, fill the run of three.
  for (int pass = 0; pass < 3; ++pass) {
    synth::SweepOptions o;
    o.samples_per_module = 6 + pass;
    o.aperture = 0.3;
    o.reversed = pass == 1;
    o.light = 230 * 256;
    o.dark = 20 * 256;
    const std::vector<uint16_t> samples = synth::sweep(synth::runs(symbol), o).u16();
    gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inwd(nullptr, 0, 0, 1);
    gradex_thaw();
  }
  const PSP live = gradex_data();
  if (live->NUMSCANS == 0) {
    // FAIL returns from the test, so the library is released before it.
    release_library();
    FAIL() << "live capture accepted no scan of the synthesised sweeps";
  }
  const std::string dir = ::testing::TempDir();
  const std::string first = dir + "live1.scn", second = dir + "live2.scn";
  const char extra[] = "hdr,Desc\nh=v,live=yes\nlive=3\n";
  // The length leaves out the terminating zero; the text gives one result column, live, which is
  // the single result counted after loading.
  ASSERT_EQ(gradex_save(first.c_str(), sizeof extra - 1, extra), 0);
  general().recalc = 0;
  ASSERT_EQ(gradex_plugins_init(nullptr, 0), 0);
  char buffer[256];
  // Passed in as the buffer's capacity and expected back as the length of the saved extra text.
  uint32_t length = sizeof buffer;
  ASSERT_EQ(gradex_load(first.c_str(), &length, buffer), 0);
  EXPECT_EQ(length, sizeof extra - 1);
  EXPECT_EQ(gradex_plugin_result_count(), 1);
  ASSERT_EQ(gradex_save(second.c_str(), length, buffer), 0);
  // Saving what was loaded must reproduce the first file byte for byte.
  EXPECT_EQ(read_bytes(first), read_bytes(second));
  EXPECT_EQ(gradex_data()->SIP[0].BCP->SYMB, C128);
  release_library();
}

}  // namespace
}  // namespace gradex
