// The gradex_ exports: answers before and after initialisation, scan counts,
// the accept step's slot bookkeeping and callbacks, error texts, version.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "api/library.h"
#include "base/core_state.h"
#include "base/settings.h"
#include "support/process_state.h"
#include "verify/coordinator.h"
#include "gradex.h"

namespace gradex {
namespace {

// The configuration file shipped with the sources, found through the build's source-directory
// macro.
const char* kIni = GRADEX_SOURCE_DIR "/gradex.ini";

// Each test starts and ends with the library released and default settings, so no verification,
// callback or setting carries over from one test to the next.
class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    release_library();
    testing::use_default_settings();
  }
  void TearDown() override { release_library(); }
  static std::string write_file(const std::string& name, const std::string& body) {
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary) << body;
    return path;
  }
};

// Without gradex_init every export that needs the library answers its error value; gradex_load
// leaves the caller's length at 10, and gradex_freepolyscan takes a null pointer without effect.
TEST_F(ApiTest, ExportsBeforeInitGiveTheirErrorAnswers) {
  uint32_t len = 10;
  char buf[10];
  EXPECT_EQ(gradex_data(), nullptr);
  EXPECT_EQ(gradex_clear(), -1);
  EXPECT_EQ(gradex_scanupto(3), -1);
  EXPECT_EQ(gradex_delscan(0), -1);
  EXPECT_EQ(gradex_save("/nonexistent/x.scn", 0, nullptr), -1);
  EXPECT_EQ(gradex_load("/nonexistent/x.scn", &len, buf), -1);
  EXPECT_EQ(len, 10u);
  const uint8_t samples[4] = {1, 2, 3, 4};
  EXPECT_EQ(gradex_inch(samples, 4, 0, 0), -1);  // no sample ring yet
  const uint16_t words[2] = {1, 2};
  EXPECT_EQ(gradex_inwd(words, 2, 0, 0), -1);
  EXPECT_EQ(gradex_thaw(), 0);
  EXPECT_EQ(gradex_savepsp(nullptr, "x", 0, nullptr), -1);
  EXPECT_EQ(gradex_copyscaninfo(nullptr, nullptr), 0);
  EXPECT_NE(gradex_comparescaninfo(nullptr, nullptr), 0);
  gradex_freepolyscan(nullptr);
}

// A file of the wrong format makes gradex_init answer -2 without storing the decode callback, yet
// the own verification is already made; sample input still answers -1 since no sample ring exists.
TEST_F(ApiTest, FailedInitKeepsCallbacksAndRingAbsent) {
  std::string bad = write_file("format3.ini", "[Version]\nfileformat=3\n");
  auto decode = [](BARCODE_T*) -> TREADERINFOPTR { return nullptr; };
  EXPECT_EQ(gradex_init(bad.c_str(), decode, nullptr, nullptr, nullptr), -2);
  EXPECT_EQ(core().callbacks.decode, nullptr);
  ASSERT_NE(gradex_data(), nullptr);  // the own verification exists already
  // The own verification holds one slot more than MAXSCANS.
  EXPECT_EQ(gradex_data()->MAXSCANS, MAXSCANS + 1);
  EXPECT_EQ(gradex_clear(), 0);
  const uint8_t samples[2] = {1, 2};
  EXPECT_EQ(gradex_inch(samples, 2, 0, 0), -1);
  EXPECT_EQ(gradex_init("/nonexistent/gradex.ini", nullptr, nullptr, nullptr, nullptr), -2);
  EXPECT_EQ(gradex_readini(bad.c_str()), 1);
  EXPECT_EQ(gradex_readini("/nonexistent/gradex.ini"), -1);
}

// A second gradex_init brings the general settings back to their defaults, so timeout returns to
// 8192, while the try order and symbology lengths read from the first file stay.
TEST_F(ApiTest, InitRestoresGeneralSettingsButNotTryOrders) {
  std::string first = write_file("first.ini",
                                 "[Version]\nfileformat=4\n[General]\ntimeout=4096\n"
                                 "decorder=1,0,3,4,2,5,7,6\n[Code 39]\nlength=5,50\n");
  std::string second = write_file("second.ini", "[Version]\nfileformat=4\n");
  ASSERT_EQ(gradex_init(first.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(general().timeout, 4096);
  PSP own = gradex_data();
  ASSERT_EQ(gradex_init(second.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(general().timeout, 8192);
  EXPECT_EQ(persistent().decorder[0], 1);
  EXPECT_EQ(symbconf(C39).LENGTH[0], 5);
  EXPECT_EQ(gradex_data(), own);  // the own verification stays
  // gradex_readini reads over the current values without restoring.
  ASSERT_EQ(gradex_readini(first.c_str()), 0);
  EXPECT_EQ(general().timeout, 4096);
}

// Slot counts below 1 become 1, and the verification keeps SCANUPTO + 1 slots, e.g. 20 gives
// MAXSCANS 21; shrinking to 4 cuts NUMSCANS from 10 to 4.
TEST_F(ApiTest, ScanCount) {
  ASSERT_EQ(gradex_init(kIni, nullptr, nullptr, nullptr, nullptr), 0);
  PSP psp = gradex_data();
  EXPECT_EQ(gradex_scanupto(0), 1);
  EXPECT_EQ(gradex_scanupto(-5), 1);
  SCANINFO_T* before = psp->SIP;
  EXPECT_EQ(gradex_scanupto(10), 10);
  EXPECT_EQ(psp->SIP, before);  // 11 slots suffice
  EXPECT_EQ(psp->MAXSCANS, 11);
  psp->NUMSCANS = 10;
  EXPECT_EQ(gradex_scanupto(20), 20);
  EXPECT_EQ(psp->MAXSCANS, 21);
  EXPECT_EQ(psp->NUMSCANS, 10);  // not larger than 20: kept
  EXPECT_EQ(gradex_scanupto(4), 4);
  EXPECT_EQ(psp->NUMSCANS, 4);
  // Every slot from the new count on is emptied to NOSYMB.
  for (int i = 4; i < psp->MAXSCANS; ++i) EXPECT_EQ(psp->SIP[i].BCP->SYMB, NOSYMB);
  // A slot count that does not fit MAXSCANS changes nothing.
  EXPECT_EQ(gradex_scanupto(65535), -1);
  EXPECT_EQ(psp->SCANUPTO, 4);
  EXPECT_EQ(psp->MAXSCANS, 21);
}

// Counts of 0 and 65535 are refused; a new verification holds exactly the asked number of slots,
// one scan per run and no scans.
TEST_F(ApiTest, NewAndFreeVerifications) {
  EXPECT_EQ(gradex_newpolyscan(0), nullptr);
  EXPECT_EQ(gradex_newpolyscan(65535), nullptr);
  PSP p = gradex_newpolyscan(3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->MAXSCANS, 3);
  EXPECT_EQ(p->SCANUPTO, 1);
  EXPECT_EQ(p->NUMSCANS, 0);
  gradex_freepolyscan(p);
  ASSERT_EQ(gradex_init(kIni, nullptr, nullptr, nullptr, nullptr), 0);
  gradex_freepolyscan(gradex_data());  // never frees the current verification
  EXPECT_EQ(gradex_data()->MAXSCANS, MAXSCANS + 1);
}

// Deleting scan 1 of three moves b2 forward and puts b1 behind the held scans, so no slot loses
// its BARCODE_T; the answer is the new count, and an index of NUMSCANS or more, or below 0,
// answers -1.
TEST_F(ApiTest, DeleteScanMovesPointerSets) {
  ASSERT_EQ(gradex_init(kIni, nullptr, nullptr, nullptr, nullptr), 0);
  PSP psp = gradex_data();
  psp->NUMSCANS = 3;
  BARCODE_T* b0 = psp->SIP[0].BCP;
  BARCODE_T* b1 = psp->SIP[1].BCP;
  BARCODE_T* b2 = psp->SIP[2].BCP;
  EXPECT_EQ(gradex_delscan(3), -1);
  EXPECT_EQ(gradex_delscan(-1), -1);
  EXPECT_EQ(gradex_delscan(1), 2);
  EXPECT_EQ(psp->SIP[0].BCP, b0);
  EXPECT_EQ(psp->SIP[1].BCP, b2);
  EXPECT_EQ(psp->SIP[2].BCP, b1);  // the deleted entry just behind the held scans
  EXPECT_EQ(gradex_delscan(0), 1);
  EXPECT_EQ(gradex_delscan(0), 0);
  EXPECT_EQ(gradex_delscan(0), -1);
}

// Known codes give their texts, while codes without a text, including positive ones, give
// "Unknown".
TEST(ErrorMessages, Table) {
  struct Case {
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0, "No error"},
      {-200, "Incorrect parity in EAN/UPC"},
      {-187, "Bad or incorrect stop  character"},
      {-182, "Decode failed"},
      {-99, "Code shorter than minimum allowed length"},
      {-91, "Unknown"},
      {-197, "Unknown"},
      {-1, "Unknown"},
      {-393, "Unknown"},
      {-9999, "Unknown"},
      {5, "Unknown"},
      {1, "Unknown"},
  };
  for (const Case& c : cases) EXPECT_STREQ(gradex_errmsg(c.code), c.text) << c.code;
}

TEST(Version, FourNumbersOfTheBuild) {
  EXPECT_STREQ(gradex_version_string(), "2.0.0.1");
}

// Accept-step fixtures: callbacks with switchable answers.
struct Host {
  // Static members let the plain function-pointer callbacks read answers each test switches, with
  // no captures.
  static inline int32_t analyse_answer = 0;
  static inline int32_t average_answer = 0;
  static inline std::string analyse_text;
  static inline int analyse_calls = 0;
  static inline int average_calls = 0;
  // The buffer must arrive empty because accept_scan zeroes VERSION before calling ANALYSE_T; the
  // host text is cut to VERSIONLENGTH - 1 characters.
  static int32_t analyse(char* v) {
    ++analyse_calls;
    EXPECT_EQ(v[0], '\0');
    std::strncpy(v, analyse_text.c_str(), VERSIONLENGTH - 1);
    return analyse_answer;
  }
  static int32_t average(int32_t) {
    ++average_calls;
    return average_answer;
  }
  // Called from every fixture's SetUp, since the statics outlive each test.
  static void reset() {
    analyse_answer = average_answer = 0;
    analyse_text = "host";
    analyse_calls = average_calls = 0;
  }
};

// The library is set up with ANALYSE_T and AVERAGE_T only; the serial number shows whether the
// reader description reached READER.
class AcceptTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    Host::reset();
    ASSERT_EQ(gradex_init(kIni, nullptr, Host::analyse, Host::average, nullptr), 0);
    psp_ = gradex_data();
    reader_.SERIALNUMBER = 4711;
  }
  // The marker in the raw codewords shows which scan ended up in slot 0; accept_scan is called
  // directly, without the finder or DECODE_T.
  void accept_into(int slot, uint32_t marker) {
    psp_->SIP[slot].BCP->RAW->COUNT = 1;
    psp_->SIP[slot].BCP->RAW->CW[0] = marker;
    library().coordinator.accept_scan(slot, reader_, psp_->SIP[slot], library().sweep.elements);
  }
  PSP psp_ = nullptr;
  TNEWREADERINFO reader_{};
};

// With SCANUPTO 3 the fourth accept finds NUMSCANS equal to SCANUPTO, so count_scan copies slot 3
// into slot 0 and sets the count to 1, which leaves marker 99 in slot 0.
TEST_F(AcceptTest, RunRestartsInSlotZeroWhenFull) {
  ASSERT_EQ(gradex_scanupto(3), 3);
  for (int i = 0; i < 3; ++i) accept_into(i, 10 + i);
  EXPECT_EQ(psp_->NUMSCANS, 3);
  accept_into(3, 99);
  EXPECT_EQ(psp_->NUMSCANS, 1);
  EXPECT_EQ(psp_->SIP[0].BCP->RAW->CW[0], 99u);
  EXPECT_EQ(psp_->READER->SERIALNUMBER, 4711);
  EXPECT_GT(psp_->WHEN, 0);
}

// With one scan per run the count is 1 after the first accept and stays 1, since count_scan
// neither counts past SCANUPTO nor copies when SCANUPTO is 1.
TEST_F(AcceptTest, SingleScanRunReplacesSlotZero) {
  accept_into(0, 1);
  accept_into(0, 2);
  EXPECT_EQ(psp_->NUMSCANS, 1);
  EXPECT_EQ(psp_->SIP[0].BCP->RAW->CW[0], 2u);
}

// A non-zero ANALYSE_T answer returns before counting, so AVERAGE_T is never called; a non-zero
// AVERAGE_T answer undoes the count but not the READER copy made before it.
TEST_F(AcceptTest, RejectionsByTheHost) {
  ASSERT_EQ(gradex_scanupto(3), 3);
  Host::analyse_answer = 1;
  accept_into(0, 1);
  EXPECT_EQ(psp_->NUMSCANS, 0);
  EXPECT_EQ(Host::average_calls, 0);
  Host::analyse_answer = 0;
  Host::average_answer = 1;
  accept_into(0, 1);
  EXPECT_EQ(psp_->NUMSCANS, 0);  // counted, then removed again
  EXPECT_EQ(psp_->READER->SERIALNUMBER, 4711);
  Host::average_answer = 0;
  accept_into(0, 1);
  EXPECT_EQ(psp_->NUMSCANS, 1);
}

// 254 characters leave room for one more, so only the ';' of "; " fits and the version string is
// dropped; a short host text gets "; " and the version string.
TEST_F(AcceptTest, VersionTextKeepsAtMost255Characters) {
  Host::analyse_text = std::string(254, 'v');
  accept_into(0, 1);
  EXPECT_EQ(std::string(psp_->VERSION), std::string(254, 'v') + ";");
  Host::analyse_text = "snapcap 1.0";
  accept_into(0, 1);
  EXPECT_EQ(std::string(psp_->VERSION), "snapcap 1.0; 2.0.0.1");
}

// Re-initialising without callbacks keeps the same own verification, so psp_ still points at it.
TEST_F(AcceptTest, MissingCallbacksDropTheScan) {
  ASSERT_EQ(gradex_init(kIni, nullptr, nullptr, nullptr, nullptr), 0);
  accept_into(0, 1);
  EXPECT_EQ(psp_->NUMSCANS, 0);  // no ANALYSE_T counts as a rejection
}

// The clock reading is either -1, when it no longer fits 31 bits, or a time later than the test's
// fixed bound.
TEST(CurrentTime, FitsThirtyOneBits) {
  int32_t t = current_time_seconds();
  EXPECT_TRUE(t == -1 || t > 1700000000);
}

}  // namespace
}  // namespace gradex
