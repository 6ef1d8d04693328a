// The capture loop against a scripted core: which sweeps end up in the saved
// verification, and when the capture ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "capture_core.h"
#include "vfinterface.h"

namespace snapcap {
namespace {

// One scripted answer of reader_getscan and, for answer 0, the scan the sweep stores.
struct Sweep {
  int32_t answer = 0;
  bool stored = true;
  SYMB_E symb = EAN;
  int32_t llverr = 0;
  std::vector<uint32_t> cw = {10, 11, 12};
  int32_t mismatch = 0;  // the averaging's mismatch bits handed to AverageCallback
  bool lost_before = false;  // the gate lost a sweep that did not fit before this one ended
};

using Script = std::vector<Sweep>;

Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Script times(int n, Sweep s) { return Script(static_cast<size_t>(n), s); }
Script agreeing(int n) { return times(n, Sweep{}); }
Script other(int n) { return times(n, Sweep{.symb = C39, .cw = {7, 8}}); }
Script failed_decode() { return {Sweep{.symb = EAN, .llverr = EDECFAIL, .cw = {}}}; }
Script no_scan() { return {Sweep{.stored = false}}; }
Script answer(int32_t a) { return {Sweep{.answer = a}}; }
// Alternating codewords of a GS1 DataBar symbol, with the given mismatch bits.
Script alternating_rows(int n, int32_t mismatch) {
  Script s;
  for (int i = 0; i < n; ++i)
    s.push_back(Sweep{.symb = RSS, .cw = i % 2 == 0 ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{3, 4},
                      .mismatch = mismatch});
  return s;
}
Script with_codewords(int n, std::vector<uint32_t> cw) { return times(n, Sweep{.cw = std::move(cw)}); }

// Sweep numbers (1-based, counting the sweeps that ended) from..to.
std::vector<int> sweeps(int from, int to) {
  std::vector<int> v(static_cast<size_t>(to - from + 1));
  std::iota(v.begin(), v.end(), from);
  return v;
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The real core's verification and scan-count bookkeeping, with decoding
// replaced by the script: each ended sweep stores its scan as the core's
// accept step does, tagged with the sweep's number in BARCODE_START.
class ScriptedCore final : public CaptureCore {
 public:
  ScriptedCore(Script script, int32_t save_answer)
      : script_(std::move(script)), save_answer_(save_answer) {}
  ~ScriptedCore() override {
    for (PSP p : owned_) gradex_freepolyscan(p);
  }

  SweepGate& gate() override { return gate_; }
  int32_t getscan() override {
    if (next_ >= script_.size()) return -8;  // the stream has ended
    const Sweep& s = script_[next_++];
    if (s.lost_before) lose_a_sweep();
    if (s.answer != 0) return s.answer;
    ++ended_;
    if (s.stored) store(s);
    return 0;
  }
  PSP data() override { return gradex_data(); }
  int32_t thaw() override { return gradex_thaw(); }
  int32_t clear() override { return gradex_clear(); }
  int32_t scanupto(int32_t n) override { return gradex_scanupto(n); }
  PSP newpolyscan(int32_t slots) override {
    PSP p = gradex_newpolyscan(slots);
    owned_.push_back(p);
    return p;
  }
  void freepolyscan(PSP psp) override {
    owned_.erase(std::remove(owned_.begin(), owned_.end(), psp), owned_.end());
    gradex_freepolyscan(psp);
  }
  uint16_t copyscaninfo(SCANINFO_T* dest, SCANINFO_T* src) override {
    return gradex_copyscaninfo(dest, src);
  }
  int32_t average(PSP psp) override {
    averaged_ = psp;
    return 0;
  }
  int32_t savepsp(PSP psp, const char* path) override {
    EXPECT_EQ(psp, averaged_) << "saved without averaging";
    EXPECT_STREQ(path, "/captured.scn");
    saves_++;
    saved_numscans_ = psp->NUMSCANS;
    saved_scanupto_ = psp->SCANUPTO;
    saved_serial_ = psp->READER->SERIALNUMBER;
    saved_version_ = psp->VERSION;
    for (int i = 0; i < psp->NUMSCANS; ++i) saved_.push_back(psp->SIP[i].BCP->BARCODE_START);
    return save_answer_;
  }

  std::vector<int> saved_;
  int saves_ = 0;
  int saved_numscans_ = 0, saved_scanupto_ = 0, saved_serial_ = 0;
  std::string saved_version_;

 private:
  // An end of sweep the loop has not handled yet, then a sweep too long for
  // the queue, as a reader running ahead of the loop delivers them.
  void lose_a_sweep() {
    static const std::vector<uint8_t> too_long(SweepGate::kQueueLimit + 1, 0);
    std::lock_guard<std::mutex> lock(gate_.mutex());
    gate_.take(nullptr, 0);
    gate_.take(too_long.data(), static_cast<int32_t>(too_long.size()));
    gate_.take(nullptr, 0);
  }

  void store(const Sweep& s) {
    PSP p = gradex_data();
    const int slot = p->SCANUPTO == 1 ? 0 : p->NUMSCANS;
    SCANINFO_T& scan = p->SIP[slot];
    scan.BCP->SYMB = s.symb;
    scan.BCP->LLVERR = s.llverr;
    scan.BCP->BARCODE_START = ended_;
    *scan.BCP->RAW = RAWARRAY{};
    scan.BCP->RAW->COUNT = static_cast<uint32_t>(s.cw.size());
    std::copy(s.cw.begin(), s.cw.end(), scan.BCP->RAW->CW);
    if (p->NUMSCANS < p->SCANUPTO) {
      ++p->NUMSCANS;
    } else if (p->SCANUPTO > 1) {
      gradex_copyscaninfo(&p->SIP[0], &p->SIP[p->NUMSCANS]);
      p->NUMSCANS = 1;
    }
    std::snprintf(p->VERSION, VERSIONLENGTH, "snapcap; test");
    AverageCallback(s.mismatch);
  }

  Script script_;
  size_t next_ = 0;
  int ended_ = 0;
  int32_t save_answer_;
  std::mutex mutex_;
  SweepGate gate_{mutex_, [](const uint8_t*, int32_t) { return 0; }};
  std::vector<PSP> owned_;
  PSP averaged_ = nullptr;
};

struct CaptureCase {
  const char* name;
  Script script;
  bool ok;
  std::vector<int> saved = {};  // sweep numbers of the saved scans; empty: nothing saved
  std::string status = {};  // expected Status after a failure
  int32_t save_answer = 0;
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class CaptureStateTest : public ::testing::TestWithParam<CaptureCase> {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(gradex_init(GRADEX_INI, nullptr, nullptr, nullptr, nullptr), 0); }
  void SetUp() override {
    ReaderInfoCopy = TNEWREADERINFO{};
    ReaderInfoCopy.SERIALNUMBER = 0x2A51;
  }
};

TEST_P(CaptureStateTest, SavesTheRunItShould) {
  const CaptureCase& c = GetParam();
  ScriptedCore core(c.script, c.save_answer);
  TVerifier verifier(false);
  verifier.Status = "before";
  EXPECT_EQ(verifier.Scan("/captured.scn", core), c.ok);
  EXPECT_EQ(verifier.Status, c.ok ? "before" : c.status);
  if (c.saved.empty()) {
    EXPECT_EQ(core.saves_, 0);
    return;
  }
  ASSERT_EQ(core.saves_, 1);
  EXPECT_EQ(core.saved_, c.saved);
  EXPECT_EQ(core.saved_numscans_, static_cast<int>(c.saved.size()));
  EXPECT_EQ(core.saved_scanupto_, static_cast<int>(c.saved.size()));
  EXPECT_EQ(core.saved_serial_, 0x2A51);
  EXPECT_EQ(core.saved_version_, "snapcap; test");
  EXPECT_EQ(gradex_data()->NUMSCANS, 0) << "the core is cleared after saving";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CaptureStateTest,
    ::testing::Values(
        // The first decode never agrees; the run's first counted scan is dropped,
        // and the scan refused at count 50 ends it: Finish(48).
        CaptureCase{"FiftyTwoAgreeingReadsFinishWith48", agreeing(52), true, sweeps(3, 50)},
        CaptureCase{"NoisyReaderAnswersAreWaitedOut",
                    answer(-4) + agreeing(30) + answer(-4) + answer(-4) + agreeing(22), true,
                    sweeps(3, 50)},
        // Count 12, then five tolerated and a sixth disagreement: Finish(10).
        CaptureCase{"SixDisagreeingAfterCount12Finish", agreeing(13) + other(6), true,
                    sweeps(3, 12)},
        // Count 11 is too short: the run starts again on the next agreeing pair.
        CaptureCase{"SixDisagreeingAfterCount11Restart", agreeing(12) + other(6) + agreeing(52),
                    true, sweeps(21, 68)},
        CaptureCase{"FailedDecodeMidRunIsCountedLikeATolerated",
                    agreeing(20) + failed_decode() + agreeing(31), true, sweeps(3, 50)},
        CaptureCase{"SweepWithoutANewScanIsNotCountedTwice",
                    agreeing(20) + no_scan() + agreeing(32), true, sweeps(3, 20) + sweeps(22, 51)},
        CaptureCase{"NoScanBeforeAnyDecode", no_scan() + agreeing(52), true, sweeps(4, 51)},
        // An incomplete multi-row symbol needs equal codewords: it never agrees.
        CaptureCase{"IncompleteMultiRowWithOtherCodewordsNeverAgrees", alternating_rows(60, 2),
                    false, {}, "Scan failure (-8)"},
        // A complete one needs only the symbology; the first and last scans
        // differ, the two trimmed ranges overlap and no scan is saved twice.
        CaptureCase{"PlainSymbolAgreesAndOverlappingTrimCopiesEachScanOnce",
                    alternating_rows(52, 0), true, sweeps(3, 50)},
        // The first and last scans differ: the scans around the change are dropped.
        CaptureCase{"FinishTrimsAroundTheChangeOfCodewords",
                    with_codewords(5, {1, 2}) + with_codewords(47, {5, 6}), true,
                    sweeps(3, 4) + sweeps(7, 50)},
        CaptureCase{"ReaderFailureEndsTheCapture", agreeing(10) + answer(-7), false, {},
                    "Scan failure (-7)"},
        CaptureCase{"StreamEndBeforeTheRunIsFull", agreeing(30), false, {}, "Scan failure (-8)"},
        CaptureCase{"FailedSaveIsReported", agreeing(52), false, sweeps(3, 50),
                    "Could not save the scan file (-102)!", -102}),
    [](const ::testing::TestParamInfo<CaptureCase>& i) { return std::string(i.param.name); });

// A sweep the gate lost does not change the capture; in verbose mode the
// error output says it was lost, once per loss.
TEST(LostSweeps, AreReportedOnTheErrorOutputInVerboseMode) {
  ASSERT_EQ(gradex_init(GRADEX_INI, nullptr, nullptr, nullptr, nullptr), 0);
  Script script = agreeing(52);
  script[9].lost_before = script[30].lost_before = true;
  for (const bool verbose : {true, false}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    ScriptedCore core(script, 0);
    TVerifier verifier(verbose);
    ::testing::internal::CaptureStderr();
    const bool ok = verifier.Scan("/captured.scn", core);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << verifier.Status;
    EXPECT_EQ(core.saved_, sweeps(3, 50));
    const std::string line = "Sweep lost: the reader delivered more than the capture could hold";
    EXPECT_EQ(err, verbose ? line + " (1 so far)\n" + line + " (2 so far)\n" : "");
  }
  Verbose = false;
}

TEST(SameRaw, ComparesCountAndAtMost99Codewords) {
  RAWARRAY a{}, b{};
  EXPECT_FALSE(TVerifier::SameRaw(a, b));  // no codewords never agree
  a.COUNT = b.COUNT = 2;
  a.CW[0] = b.CW[0] = 5;
  a.CW[1] = b.CW[1] = 6;
  a.CW[2] = 99;  // beyond the count
  EXPECT_TRUE(TVerifier::SameRaw(a, b));
  b.CW[1] = 7;
  EXPECT_FALSE(TVerifier::SameRaw(a, b));
  b.CW[1] = 6;
  b.COUNT = 3;
  EXPECT_FALSE(TVerifier::SameRaw(a, b));
  a.COUNT = 0xFFFFFFFFu;  // a negative count agrees with anything
  EXPECT_TRUE(TVerifier::SameRaw(a, b));
  // A count beyond the buffer compares the 99 codewords it holds.
  a = RAWARRAY{};
  a.COUNT = b.COUNT = 5000;
  b = a;
  EXPECT_TRUE(TVerifier::SameRaw(a, b));
  b.CW[98] = 1;
  EXPECT_FALSE(TVerifier::SameRaw(a, b));
}

}  // namespace
}  // namespace snapcap
