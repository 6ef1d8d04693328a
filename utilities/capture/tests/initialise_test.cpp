// TVerifier.Initialise with the stand-in reader: which reader is chosen, and
// each way initialisation fails.
#include <gtest/gtest.h>

#include <string>

#include "capture_test_support.h"
#include "reader.h"
#include "vfinterface.h"

namespace snapcap {
namespace {

using testing::CaptureFolder;
using testing::ReaderSetup;

struct InitCase {
  const char* name;
  void (*arrange)(const CaptureFolder& f, ReaderSetup& r);
  bool ok;
  std::string status;
  // Left at -1 by cases that fail before any reader is chosen; the calibration and core failures
  // expect 0x0312, the only reader in the default ReaderSetup, showing the reader is picked before
  // those checks.
  int32_t reader = -1;  // the chosen reader
};

// Lets gtest name a failing case by its name instead of printing the struct's bytes.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

class InitialiseTest : public ::testing::TestWithParam<InitCase> {
 protected:
  // Runs after every case, passed or failed, so a reader started by one case is stopped before the
  // next.
  void TearDown() override { reader_stop(); }
  testing::EnvGuard xdg_{"XDG_CONFIG_HOME"}, home_{"HOME"};
};

TEST_P(InitialiseTest, ChoosesTheReaderOrSaysWhy) {
  const InitCase& c = GetParam();
  CaptureFolder folder;
  ReaderSetup reader;
  // A valid verifier.ini is written first, so each arrange only has to overwrite or delete it.
  folder.write_verifier_ini(folder.calibration(), GRADEX_INI);
  setenv("XDG_CONFIG_HOME", folder.config_home().c_str(), 1);
  c.arrange(folder, reader);
  // Written after arrange so its edits take effect; write_reader_ini writes nothing when present
  // is false.
  folder.write_reader_ini(reader);
  TVerifier verifier(false);
  EXPECT_EQ(verifier.Initialise(), c.ok);
  EXPECT_EQ(verifier.Status, c.status);
  EXPECT_EQ(FoundReaderId, c.reader);
  if (c.ok) {
    EXPECT_EQ(ReaderInfoCopy.SERIALNUMBER, 0x2A51);
    EXPECT_EQ(gradex_data()->SCANUPTO, 1);
  }
}

// Taken together: 0x0412 is passed over, 0x0312 is passed over when its last field is 0, and of
// 0x0313 and 0x0314 the first listed wins. A missing CalibFile setting or verifier.ini fails
// before the reader search, while a named but absent calibration file fails after it. Uncalibrated
// means calmin equal to admin (both 0) or calmax equal to admax (both 0xFF00).
INSTANTIATE_TEST_SUITE_P(
    Paths, InitialiseTest,
    ::testing::Values(
        InitCase{"FirstDescribedReaderOfType3IsChosen",
                 [](const CaptureFolder&, ReaderSetup& r) {
                   r.readers = "reader1=0x0412, /dev/a, 1\nreader2=0x0312, /dev/b, 0\n"
                               "reader3=0x0313, /dev/c, 1\nreader4=0x0314, /dev/d, 1\n";
                 },
                 true, "Reader 2A51 activated", 0x0313},
        InitCase{"NoSuitableReader",
                 [](const CaptureFolder&, ReaderSetup& r) {
                   r.readers = "reader1=0x0412, /dev/a, 1\nreader2=0x0312, /dev/b, 0\n";
                 },
                 false, "Reader not found!"},
        InitCase{"NoReaderAtAll", [](const CaptureFolder&, ReaderSetup& r) { r.readers = ""; },
                 false, "Reader not found!"},
        InitCase{"NoReaderSettingsFile", [](const CaptureFolder&, ReaderSetup& r) { r.present = false; }, false,
                 "Reader not found!"},
        InitCase{"NoCalibFileSetting",
                 [](const CaptureFolder& f, ReaderSetup&) { f.write_verifier_ini("", GRADEX_INI); },
                 false, "Could not retrieve calibration file!"},
        InitCase{"NoVerifierIni",
                 [](const CaptureFolder& f, ReaderSetup&) {
                   std::remove((f.base() + "verifier.ini").c_str());
                 },
                 false, "Could not retrieve calibration file!"},
        InitCase{"MissingCalibrationFile",
                 [](const CaptureFolder& f, ReaderSetup&) {
                   f.write_verifier_ini(f.base() + "absent.cal", GRADEX_INI);
                 },
                 false, "Could not activate reader!", 0x0312},
        InitCase{"CalibrationMinimumAtTheConverterMinimum",
                 [](const CaptureFolder&, ReaderSetup& r) {
                   r.description = "serial=0x2A51\ncalmin=0\ncalmax=0xFE00\nadmin=0\nadmax=0xFF00\n";
                 },
                 false, "Reader has not been calibrated!", 0x0312},
        InitCase{"CalibrationMaximumAtTheConverterMaximum",
                 [](const CaptureFolder&, ReaderSetup& r) {
                   r.description = "calmin=0x0100\ncalmax=0xFF00\nadmin=0\nadmax=0xFF00\n";
                 },
                 false, "Reader has not been calibrated!", 0x0312},
        InitCase{"CoreConfigurationMissing",
                 [](const CaptureFolder& f, ReaderSetup&) {
                   f.write_verifier_ini(f.calibration(), f.base() + "absent_gradex.ini");
                 },
                 false, "Could not initialise core code!", 0x0312},
        InitCase{"NoBaseFolder",
                 [](const CaptureFolder&, ReaderSetup&) {
                   // With neither variable set there is no configuration home to find verifier.ini
                   // in, so the outcome matches NoVerifierIni.
                   unsetenv("XDG_CONFIG_HOME");
                   unsetenv("HOME");
                 },
                 false, "Could not retrieve calibration file!"}),
    [](const ::testing::TestParamInfo<InitCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace snapcap
