/*
 * Drives the library's SweepCoordinator one element at a time and checks the host protocol: which
 * callbacks run and in what order, which verification slot a scan goes into, when the scan count
 * rises, when input is frozen, and what a salvaged record carries into misscan. The fixture saves
 * the core state, creates a verification, makes it current, installs recording callbacks, and
 * builds its own Sweep on a local symbology table. A mock installed into that table decides
 * whether anything reads. run_pass feeds a scan start, a quiet zone, alternating bars and a scan
 * end, and it returns the scan end's answer. Table-driven tests call TearDown and SetUp for each
 * case so every case starts fresh.
 */
#include "api/library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/core_state.h"
#include "base/error_codes.h"
#include "base/records.h"
#include "find/finder.h"
#include "support/mock_symbology.h"

namespace gradex {
namespace {

using testing::g_mocks;
using testing::MockBehaviour;
using testing::text_of;

// Width of the light element that run_pass places before the bars; reading_symbology gives the
// mock the same start width.
constexpr uint16_t kQuietZone = 500;

// A host that records every callback and answers as the test sets it up.
struct Host {
  std::vector<std::string> calls;
  TNEWREADERINFO reader{};
  // Chooses whether host_decode returns reader info or nullptr.
  bool decode_accepts = true;
  int32_t analyse_answer = 0;
  int32_t average_answer = 0;
  int32_t misscan_answer = 1;
  // Kept so TheNextDecodeGoesIntoTheSlotTheRunHasReached can compare it with a slot's BCP.
  BARCODE_T* decode_arg = nullptr;
  BARCODE_T at_decode{};  // the record as DECODE_T saw it
  BARCODE_T at_misscan{};
  std::string text_at_misscan;
  // Sampled inside the decode callback, to show that input is frozen before the host is asked.
  bool input_enabled_at_decode = false;
};
// Global because the callbacks are plain function pointers with no context; SetUp resets it.
Host g_host;

TREADERINFOPTR host_decode(BARCODE_T* bc) {
  g_host.calls.push_back("decode");
  g_host.decode_arg = bc;
  g_host.at_decode = *bc;
  g_host.input_enabled_at_decode = core().input_enabled;
  return g_host.decode_accepts ? &g_host.reader : nullptr;
}
int32_t host_analyse(char*) {
  g_host.calls.push_back("analyse");
  return g_host.analyse_answer;
}
int32_t host_average(int32_t) {
  g_host.calls.push_back("average");
  return g_host.average_answer;
}
int32_t host_misscan(BARCODE_T* bc) {
  g_host.calls.push_back("misscan");
  g_host.at_misscan = *bc;
  // COOKED is a pointer, so the struct copy above does not hold the text itself; the text is
  // captured now.
  g_host.text_at_misscan = text_of(*bc->COOKED);
  return g_host.misscan_answer;
}

using Calls = std::vector<std::string>;

class ScanDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_finding();
    symbologies = library_symbologies();
    sweep.reset();
    // Saved before any change below, so TearDown restores the core as it was, with no pointer to
    // psp.
    saved_ = core();
    psp = create_verification(MAXSCANS + 1, kElementCapacity);
    core().current = psp;
    core().input_enabled = true;
    core().callbacks = Callbacks{host_decode, host_analyse, host_average, host_misscan};
    g_host = Host{};
  }
  void TearDown() override {
    // Restored before psp is freed, so core().current no longer names the freed verification.
    core() = saved_;
    free_verification(psp);
    testing::reset_finding();
  }

  // A Code 39 mock that reads whatever follows the quiet zone.
  MockBehaviour& reading_symbology(bool read_ok = true) {
    MockBehaviour m;
    m.start_width = kQuietZone;
    m.read_ok = read_ok;
    // Returns a reference into the table, so a test can change the mock between passes.
    return testing::install_mock(symbologies, C39, m);
  }

  int32_t element(uint8_t type, uint16_t width = 50) {
    // Taken before the element is stored, so last is the ring position that element lands in.
    last = element_write_position(sweep.elements);
    return coordinator.take_element(width, 0, type, pass);
  }
  // One detection pass: scan start, quiet zone, n alternating elements,
  // scan end; answers the scan end's answer.
  int32_t run_pass(int n = 30) {
    element(ELEM_SCAN_START, 10);
    // scan_start is the position of the start marker; the salvage test expects the barcode to
    // begin one element after it.
    scan_start = last;
    element(ELEM_LIGHT, kQuietZone);
    for (int i = 0; i < n; ++i) element(i % 2 ? ELEM_LIGHT : ELEM_DARK);
    return element(ELEM_SCAN_END, 20);
  }

  // The test's own sweep on its own descriptors, run for the library's
  // state (current verification, callbacks) as the library runs its own.
  SymbologyTable symbologies = library_symbologies();
  // Members are initialised in declaration order: the sweep needs the table, and the coordinator
  // needs the sweep and run.
  Sweep sweep{symbologies};
  RunState run;
  SweepCoordinator coordinator{core(), sweep, run};
  PSP psp = nullptr;
  // In these tests the first field counts the passes still to come (3 is the first of four, 0 the
  // last), the second reappears as DMASK, and the third as DTYPE.
  PassRecord pass{0, 0x72, 1 << 1};
  int32_t last = -1;
  int32_t scan_start = -1;

 private:
  CoreState saved_;
};

TEST_F(ScanDriverTest, ADecodeAtTheFirstOfFourPassesFreezesInputAndMarksTheScan) {
  MockBehaviour& m = reading_symbology();
  m.text_error = ESUBOPTIMALPACK;
  pass = PassRecord{3, 0x72, 1 << 1};
  EXPECT_EQ(run_pass(), 0);
  EXPECT_EQ(g_host.calls, (Calls{"decode", "analyse", "average"}));
  EXPECT_FALSE(g_host.input_enabled_at_decode);
  EXPECT_FALSE(core().input_enabled);
  EXPECT_EQ(g_host.at_decode.DMASK, 0x72);
  EXPECT_EQ(g_host.at_decode.DTYPE, 2);
  EXPECT_EQ(g_host.at_decode.ERRMASK, ERRMASK_ESUBOPTIMALPACK);
  EXPECT_EQ(g_host.at_decode.SYMB, C39);
  EXPECT_EQ(psp->NUMSCANS, 1);
  // Both scan marks are cleared after the decode.
  EXPECT_EQ(sweep.elements.marks.scan_start, kNoPosition);
  EXPECT_EQ(sweep.elements.marks.scan_end, kNoPosition);

  // While frozen, elements still go into the ring but the finder does not move.
  const int32_t finder_at = sweep.finder.state().position;
  const int32_t write_at = element_write_position(sweep.elements);
  EXPECT_EQ(element(ELEM_DARK), -1);
  EXPECT_EQ(element(ELEM_TIMEOUT, 8192), -1);
  // Two more elements were stored, with ring_pos wrapping the index, even though both answered -1.
  EXPECT_EQ(element_write_position(sweep.elements), ring_pos(write_at + 2));
  EXPECT_EQ(sweep.finder.state().position, finder_at);
  EXPECT_EQ(g_host.calls.size(), 3u);
}

// A read that validation rejects in the first pass is decoded at the end of
// the last, and the scan names the method of the pass that read it.
TEST_F(ScanDriverTest, AHeldReadIsDecodedAtTheLastPassWithItsOwnMethod) {
  MockBehaviour& m = reading_symbology();
  m.validate_error = ESTART;
  pass = PassRecord{1, 0x72, 1 << 1};
  // The validation error holds the read, so this pass makes no callbacks.
  EXPECT_EQ(run_pass(), FIND_NOTHING);
  EXPECT_TRUE(g_host.calls.empty());
  m.start_width = 1;  // the last pass finds no start
  pass = PassRecord{0, 0x72, 1 << 4};
  EXPECT_EQ(run_pass(), FIND_DECODED);
  EXPECT_EQ(g_host.calls, (Calls{"decode", "analyse", "average"}));
  EXPECT_EQ(g_host.at_decode.SYMB, C39);
  EXPECT_EQ(g_host.at_decode.DTYPE, 2);
  // DTYPE 2 is the third field (1 << 1) of the first pass, not the 1 << 4 of this last pass, so
  // the held read keeps its own method.
  EXPECT_EQ(g_host.at_decode.DMASK, 0x72);
}

TEST_F(ScanDriverTest, EveryRejectionPathLeavesCountAndInputAsTheProtocolSays) {
  struct Case {
    std::string name;
    bool decodes;  // else the sweep ends without a decode and is salvaged
    bool decode_accepts;
    int32_t analyse, average, misscan;
    Calls calls;
    int numscans;
    bool input_enabled;
    int32_t answer;
  } cases[] = {
      {"accepted", true, true, 0, 0, 1, {"decode", "analyse", "average"}, 1, false, 0},
      {"DECODE_T refuses", true, false, 0, 0, 1, {"decode"}, 0, true, 0},
      {"ANALYSE_T refuses", true, true, 1, 0, 1, {"decode", "analyse"}, 0, false, 0},
      {"AVERAGE_T refuses", true, true, 0, -1, 1, {"decode", "analyse", "average"}, 0, false, 0},
      {"MISSCAN_T drops", false, true, 0, 0, 0, {"misscan"}, 0, true, -1},
      {"MISSCAN_T keeps",
       false,
       true,
       0,
       0,
       5,
       {"misscan", "decode", "analyse", "average"},
       1,
       true,
       1},
      {"MISSCAN_T keeps, DECODE_T refuses",
       false,
       false,
       0,
       0,
       1,
       {"misscan", "decode"},
       0,
       true,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest already ran SetUp once for the test, so each case restarts the fixture by hand.
    TearDown();
    SetUp();
    if (c.decodes) reading_symbology();
    g_host.decode_accepts = c.decode_accepts;
    g_host.analyse_answer = c.analyse;
    g_host.average_answer = c.average;
    g_host.misscan_answer = c.misscan;
    EXPECT_EQ(run_pass(), c.answer);
    EXPECT_EQ(g_host.calls, c.calls);
    EXPECT_EQ(psp->NUMSCANS, c.numscans);
    EXPECT_EQ(core().input_enabled, c.input_enabled);
  }
}

TEST_F(ScanDriverTest, MissingCallbacksGiveTheDroppingAnswers) {
  core().callbacks = Callbacks{};
  reading_symbology();
  // With no callbacks, a read answers 0 but counts nothing and leaves input enabled.
  EXPECT_EQ(run_pass(), 0);
  EXPECT_TRUE(core().input_enabled);
  EXPECT_EQ(psp->NUMSCANS, 0);

  symbologies = library_symbologies();  // nothing reads: the sweep is salvaged
  EXPECT_EQ(run_pass(), -1);
  EXPECT_TRUE(core().input_enabled);
  EXPECT_EQ(psp->NUMSCANS, 0);
}

TEST_F(ScanDriverTest, TheNextDecodeGoesIntoTheSlotTheRunHasReached) {
  struct Case {
    uint16_t scanupto, numscans;
    int slot;
  } cases[] = {{1, 0, 0}, {1, 1, 0}, {3, 2, 2}, {3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scanupto << "/" << c.numscans);
    TearDown();
    SetUp();
    reading_symbology();
    psp->SCANUPTO = c.scanupto;
    psp->NUMSCANS = c.numscans;
    // Refusing keeps the count at 0, so only the slot pointer is under test.
    g_host.decode_accepts = false;
    EXPECT_EQ(run_pass(), 0);
    EXPECT_EQ(g_host.decode_arg, psp->SIP[c.slot].BCP);
  }
}

TEST_F(ScanDriverTest, AVerificationWithoutASlotForTheScanDropsIt) {
  psp->SCANUPTO = psp->MAXSCANS;  // as a loaded verification may have it
  psp->NUMSCANS = psp->MAXSCANS;
  reading_symbology();
  // With no free slot, even a successful read calls no callback and answers 0.
  EXPECT_EQ(run_pass(), 0);
  EXPECT_TRUE(g_host.calls.empty());
  EXPECT_TRUE(core().input_enabled);
  EXPECT_EQ(psp->NUMSCANS, psp->MAXSCANS);

  symbologies = library_symbologies();
  // The salvage path answers 1 here, again with no callback.
  EXPECT_EQ(run_pass(), 1);
  EXPECT_TRUE(g_host.calls.empty());
  EXPECT_TRUE(core().input_enabled);
}

TEST_F(ScanDriverTest, ASweepWithoutADecodeIsSalvagedFromItsLastPass) {
  // The run's first scan, in slot 0.
  BARCODE_T& first = *psp->SIP[0].BCP;
  first.SYMB = C128;
  first.COOKED->LEN = 5;
  std::memcpy(first.COOKED->TEXT, "FIRST", 5);
  // SCANUPTO 3 makes slot 2 the target, which is prefilled with ITF, a raw count of 4 and a check
  // digit, so the test can show these are cleared.
  psp->SCANUPTO = 3;
  psp->NUMSCANS = 2;
  BARCODE_T& bc = *psp->SIP[2].BCP;
  bc.SYMB = ITF;
  bc.RAW->COUNT = 4;
  bc.CHKDIGIT[0] = {3, 4, 1};

  pass = PassRecord{1, 0x72, 1 << 1};
  // With a pass still to come, the sweep is not salvaged yet.
  EXPECT_EQ(run_pass(), 1);  // not the last pass
  EXPECT_TRUE(g_host.calls.empty());
  pass = PassRecord{0, 0x72, 1 << 4};
  EXPECT_EQ(run_pass(), 1);
  ASSERT_EQ(g_host.calls, (Calls{"misscan", "decode", "analyse", "average"}));
  const BARCODE_T& seen = g_host.at_misscan;
  // Symbology and text come from slot 0, the run's first scan, not from the target slot.
  EXPECT_EQ(seen.SYMB, C128);
  EXPECT_EQ(g_host.text_at_misscan, "FIRST");
  // The salvaged span runs from the quiet zone just after the start marker to the scan end
  // element, and BC is the ring distance between them.
  EXPECT_EQ(seen.BARCODE_START, ring_pos(scan_start + 1));
  EXPECT_EQ(seen.BARCODE_END, last);
  EXPECT_EQ(seen.BC, ring_gap(last, scan_start + 1));
  EXPECT_EQ(seen.CHKDIGIT[0].CDR, CDNOCHK);
  EXPECT_EQ(seen.CHKDIGIT[0].CDC, CDNOCHK);
  EXPECT_EQ(seen.CHKDIGIT[1].CDR, CDNOCHK);
  EXPECT_EQ(g_host.at_decode.FLAGS, 0);
  EXPECT_EQ(g_host.at_decode.ERRMASK, ERRMASK_EDECFAIL);
  EXPECT_EQ(g_host.at_decode.DMASK, 0x72);
  // DTYPE comes from the last pass, the one that salvaged.
  EXPECT_EQ(g_host.at_decode.DTYPE, 1 << 4);
  EXPECT_EQ(g_host.at_decode.RAW->COUNT, 0u);
  EXPECT_EQ(sweep.elements.marks.scan_start, kNoPosition);
}

// The first scan of a run has no decode to take: what an earlier sweep
// decoded into slot 0 is not handed on as the salvaged scan's.
TEST_F(ScanDriverTest, ASalvagedScanInSlotZeroCarriesNoEarlierDecode) {
  BARCODE_T& bc = *psp->SIP[0].BCP;
  bc.SYMB = ITF;
  bc.FLAGS = BARCODE_REVERSED;
  bc.FORMERR = ESUBOPTIMALPACK;
  bc.COOKED->LEN = 3;
  std::memcpy(bc.COOKED->TEXT, "OWN", 3);
  bc.RAW->COUNT = 1;
  bc.CHKDIGIT[0] = CHKDIGIT_T{'7', '7', 1};
  // No mock reads, so this single pass ends in salvage.
  EXPECT_EQ(run_pass(), 1);
  ASSERT_FALSE(g_host.calls.empty());
  EXPECT_EQ(g_host.at_misscan.SYMB, NOSYMB);
  EXPECT_EQ(g_host.text_at_misscan, "");
  EXPECT_EQ(g_host.at_misscan.FLAGS, 0);
  EXPECT_EQ(g_host.at_misscan.FORMERR, 0);
  EXPECT_EQ(g_host.at_misscan.RAW->COUNT, 0u);
  // Every check digit entry is reset, not only the first.
  for (const CHKDIGIT_T& cd : g_host.at_misscan.CHKDIGIT) {
    EXPECT_EQ(cd.CDR, CDNOCHK);
    EXPECT_EQ(cd.CDC, CDNOCHK);
    EXPECT_EQ(cd.ISASCII, 0);
  }
}

TEST_F(ScanDriverTest, EveryBufferedSweepWithoutADecodeGoesToMisscan) {
  g_host.misscan_answer = 0;
  // Each sweep is salvaged on its own and answers -1 because misscan drops it; nothing carries
  // over between sweeps.
  for (int sweep = 0; sweep < 3; ++sweep) EXPECT_EQ(run_pass(), -1);
  EXPECT_EQ(g_host.calls, (Calls{"misscan", "misscan", "misscan"}));
}

TEST_F(ScanDriverTest, StreamingSalvagesTheFailedReadBehindAStart) {
  reading_symbology(false);
  // In this mode no scan start or end elements are sent; the timeout ends the sweep.
  pass = PassRecord{0, 0x21, 1 << 5};
  element(ELEM_LIGHT, kQuietZone);
  const int32_t candidate = last;
  for (int i = 0; i < 30; ++i) element(i % 2 ? ELEM_LIGHT : ELEM_DARK);
  // The failed read behind the mock's start is salvaged from the quiet zone element to the last
  // bar, and the timeout answers 3.
  EXPECT_EQ(element(ELEM_TIMEOUT, 8192), 3);
  ASSERT_EQ(g_host.calls, (Calls{"misscan", "decode", "analyse", "average"}));
  EXPECT_EQ(g_host.at_misscan.BARCODE_START, candidate);
  EXPECT_EQ(g_host.at_misscan.BARCODE_END, last);
  EXPECT_EQ(g_host.at_misscan.SYMB, C39);
  EXPECT_EQ(g_host.at_decode.ERRMASK, ERRMASK_EDECFAIL);
  // The salvage list is emptied once it has been handed over.
  EXPECT_TRUE(sweep.finder.state().salvage.empty());
  EXPECT_TRUE(core().input_enabled);
}

TEST_F(ScanDriverTest, NoVerificationAnswersMinusOneAndStoresNothing) {
  core().current = nullptr;
  EXPECT_EQ(element(ELEM_DARK), -1);
  // Nothing is stored: the write position stays at 0.
  EXPECT_EQ(element_write_position(sweep.elements), 0);
}

TEST_F(ScanDriverTest, AMergedElementAnswersFive) {
  general().smallbar = 10;
  element(ELEM_SCAN_START, 10);
  element(ELEM_LIGHT, 80);
  element(ELEM_DARK, 80);
  // A light element of width 3, under the smallbar of 10, answers 5; the dark element after it
  // answers 1.
  EXPECT_EQ(element(ELEM_LIGHT, 3), 5);
  EXPECT_EQ(element(ELEM_DARK, 80), 1);
}

}  // namespace
}  // namespace gradex
