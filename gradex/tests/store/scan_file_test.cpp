// The stored scan file: exact layout, round trips, legacy formats, result
// codes, garbled fields, extra data, saving without partial files, and the
// recalculation levels on load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "base/records.h"
#include "base/settings.h"
#include "grade/analysis.h"
#include "grade/decode_checks.h"
#include "grade/profile_grading.h"
#include "gradex.h"
#include "store/plugins.h"
#include "store/scan_file.h"
#include "store/scan_format.h"
#include "support/process_state.h"
#include "testsupport/test_locale.h"
#include "verify/averaging.h"

namespace gradex {
namespace {

namespace fs = std::filesystem;

// Quiet NaN and infinity go into fields that the file must carry through unchanged. NaN never
// compares equal, so the checks test it with std::isnan and, where it matters, with its sign.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Deleter for Verification. The handle releases its POLYSCAN_T through free_verification when it
// leaves scope, so the object is still freed when an ASSERT returns early.
struct FreeVerification {
  void operator()(POLYSCAN_T* p) const { free_verification(p); }
};
using Verification = std::unique_ptr<POLYSCAN_T, FreeVerification>;

// The default slot count is MAXSCANS + 1. SlotsAreRebuiltFromTheFile passes 21 and 30 to see how a
// load treats a verification with a different number of slots than the file names.
Verification make_verification(int slots = MAXSCANS + 1) {
  return Verification(create_verification(slots, kElementCapacity));
}

// Binary mode keeps the file's \r\n line breaks and any zero bytes, so texts compare byte for
// byte. A path that cannot be opened yields an empty string.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the whole file is on disk before the
// next load reads it.
void write_bytes(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Formatting small_verification() must reproduce this stored file exactly, so any change to the
// written layout shows up first in GoldenFileByteForByte.
const std::string kGoldenPath = GRADEX_SOURCE_DIR "/tests/data/small.scn";

// Fills the three blocks a CODEINFO_T points to. Only the last ANSIINFO_T value differs between
// callers: -0.5 for the overall average and 77 for a scan. A field read into the wrong block can
// therefore be told apart. UNITSIZE 123.456789f needs nine significant digits to come back as the
// same float.
void set_codeinfo(CODEINFO_T& c, float base) {
  c.UNITSIZE = 123.456789f;
  c.APERTURE = 150;
  *c.TIP = TRADINFO_T{0.5f, 2.75f, 330.125f, 0.875f, 1e-05f, 250.0f, 0.8f};
  *c.AIP = ANSIINFO_T{5000, 60000, 55000, 30000, 32500, 0.545455f, 0.0125f, 0.6f,
                      2.5f, 0.0f,  10.0f, base};
  *c.APP = ANSIPARM_T{4.0f, 4.0f, 3.0f, 3.5f, 2.0f, 4.0f, 4.0f, 2.0f};
}

// One scan of a Code 128 decode with every kind of value the file carries:
// a reversed read, negative error codes, a codeword with bit 31, a text
// byte above 127, an error mask with bit 31, NaN and infinity.
void fill_small_scan(SCANINFO_T& s) {
  BARCODE_T& b = *s.BCP;
  b.FLAGS = BARCODE_REVERSED | BARCODE_LMDARK;
  b.LLVERR = EADDELIM;
  b.FORMERR = 0;
  b.SYMB = C128;
  b.BC = 4;
  // BC is 4, so the bar widths, like the bar records below, take BC + 1 = 5 entries. The round
  // trip compares exactly (BC + 1) * 2 bytes of BARS.
  const uint16_t bars[] = {100, 200, 65535, 300, 400};
  std::copy(std::begin(bars), std::end(bars), b.BARS);
  *b.RAW = RAWARRAY{3, {104, 0x80FFFFFFu, BADCHAR}};
  *b.COOKED = CODESTR{3, {'A', 'B', 0xE9}};
  b.CHKDIGIT[0] = CHKDIGIT_T{12, -2, 1};
  b.CHKDIGIT[1] = CHKDIGIT_T{CDNOCHK, CDNOCHK, 0};
  b.ERRMASK = ERRMASK_UNKNOWN | ERRMASK_EPARITY;
  b.DMASK = 0x72;
  b.DTYPE = 0x20;

  ANALOGUE_T& a = *s.ANP;
  a.ANALOGUE_START = 2;
  a.ANALOGUE_COUNT = 12;
  // Fourteen samples are filled because the stored profile covers samples 0 up to ANALOGUE_START +
  // ANALOGUE_COUNT = 2 + 12. The product k * 0x1234 wraps in 16 bits, so for example k = 11 gives
  // 0xc83c.
  for (int k = 0; k < 14; ++k) a.MEM[k] = static_cast<uint16_t>(k * 0x1234);

  TRADSCAN_T& t = *s.TSP;
  t.LMAR = MARGINFO_T{10, 9.5f, 3100, MARGIN_OK, 0.5f};
  t.RMAR = MARGINFO_T{10, 1e+06f, 65535, MARGIN_DODGY, 0.25f};
  t.CC = 2;
  // PATT has bit 31 set and N is NaN; the round trip checks both. ACTDT 6.125 is the value
  // LocaleDoesNotChangeTheFile reads back under a comma-decimal locale.
  t.CGP[0] = CHARGAIN_T{6, 6, 0x80000001u, 11, 6.0f, 104, 6.125f, 4.875f, 1100, 0.25f, kNaN, 100.0f};
  // Negative zero, negative infinity and 65535 check that the sign of zero, the sign of infinity
  // and the top 16-bit value all survive the text form.
  t.CGP[1] = CHARGAIN_T{7, 0, 0, 13, 7.0f, 106, -0.0f, 5.0f, 65535, -kInf, 1.0f, 99.5f};

  ANSISCAN_T& as = *s.ASP;
  as.STRU = 13;
  as.CC = 2;
  as.BC = 4;
  // The older four- and six-field cip cases expect the element pairs (A) and the E array to load
  // as zero. These nonzero values show whether a line filled them.
  as.CIP[0] = CHARINFO_T{0.75f, 104, nullptr, nullptr, nullptr, 11.0f, 6.0f, 1.5f, 2.5f,
                         ELEMS_T{{3.0f, 2}, {3.5f, 2}, {6.0f, 1}, {7.0f, 1}},
                         {{1.0f, 1.75f}, {2.25f, 3.0f}}};
  as.CIP[1] = CHARINFO_T{0.0f, BADCHAR, nullptr, nullptr, nullptr, 13.0f, 7.0f, 0, 0,
                         ELEMS_T{}, {{0, 0}, {0, kNaN}}};
  // Five bar records for BC = 4. Record 1 starts at 3 and the last record at 11; these are the
  // offsets a load derives as FIRST_BAR_OFFSET and LAST_BAR_OFFSET.
  const BARINFO_T bips[] = {{0, 3.0f, 60000, 60000, 0, 1},
                            {3, 2.5f, 5000, 5200, 200, 4},
                            {5, 3.25f, 59000, 58000, 1000, 6},
                            {8, 2.75f, 5100, 5100, 0, 9},
                            {11, 3.0f, 61000, 61000, 0, 13}};
  std::copy(std::begin(bips), std::end(bips), as.BIP);

  // The scan's code info uses base 77 and then UNITSIZE 62.5. A load that reads the scan's cop
  // line into the overall block, or skips it, becomes visible; the missing-bip case checks that
  // 62.5 survives.
  set_codeinfo(*s.COP, 77.0f);
  s.COP->UNITSIZE = 62.5f;
}

// SIZEOFSAMPLE -2 is written unsigned and must read back signed. GIVENZ and FACTORYCALWHEN are set
// here, yet a load of the golden file resets both to 0.
void fill_reader(TNEWREADERINFO& r) {
  r.SERIALNUMBER = 1234;
  r.FIRMWAREVERS = 515;
  r.PROGCHECKSUM = 48879;
  r.BOOTCHECKSUM = 17;
  r.RESOLUTION = 3;
  r.WAVELENGTH = 660;
  r.SIZEOFSAMPLE = -2;
  r.NUMOFSAMPLES = 8000;
  r.READERTYPE = RTLASER;
  r.MOTIVEPOWER = MPHAND;
  r.CALMIN = 100;
  r.CALMAX = 60000;
  r.ADMIN = 0;
  r.ADMAX = 65280;
  r.GIVENZ = 9;
  r.LASTCAL = 1699999999;
  r.FACTORYCALWHEN = 5;
}

// The verification of the golden file: one scan.
Verification small_verification() {
  Verification v = make_verification();
  // The version text is a line of its own, which the over-long version case finds by the prefix
  // "Capture".
  std::strcpy(v->VERSION, "Capture 1.0; 2.0.0.1");
  v->NUMSCANS = 1;
  v->SCANUPTO = 1;
  v->WHEN = 1700000000;
  v->NOUNIQUE = 1;
  v->FLAGS = 0;
  fill_reader(*v->READER);
  set_codeinfo(v->AVGE[0], -0.5f);
  fill_small_scan(v->SIP[0]);
  return v;
}

// Three scans for the round trip: the small scan, one with a 6000-sample
// profile starting at 500 and one whose profile is larger than the core's
// 8192 samples.
Verification large_verification() {
  // Starts from the small verification, so scan 0 and the reader stay as in the golden file while
  // the psp values and two added scans change.
  Verification v = small_verification();
  v->NUMSCANS = 3;
  v->SCANUPTO = 3;
  v->NOUNIQUE = 65535;  // written as -1 by its %hd
  // A set flag checks that FLAGS is carried, since the golden file writes 0.
  v->FLAGS = POLYSCAN_FLAGS_INCOMPLETE;
  for (int i = 1; i < 3; ++i) {
    SCANINFO_T& s = v->SIP[i];
    fill_small_scan(s);
    BARCODE_T& b = *s.BCP;
    b.SYMB = RSS;
    b.LLVERR = EDECFAIL;
    b.FORMERR = -9999;
    b.ERRMASK = 0xFFFFFFFFu;
    // BC 700 gives 701 bar widths and 701 bar records, because k runs up to BC inclusive, far more
    // than the small scan's five.
    b.BC = 700;
    for (int k = 0; k <= b.BC; ++k) b.BARS[k] = static_cast<uint16_t>(k * 97);
    b.RAW->COUNT = 99;
    // Each of the 99 codewords has bit 31 set and a distinct middle part. After loading, CW[98] is
    // checked to be 0x80000000 | 98 << 20 | 0xFFFFFD.
    for (uint32_t k = 0; k < 99; ++k) b.RAW->CW[k] = 0x80000000u | (k << 20) | 0xFFFFFDu;
    b.COOKED->LEN = 99;
    // Text bytes 128 to 226 all lie above 127. TEXT[98] = 128 + 98 = 226 is checked after loading.
    for (int k = 0; k < 99; ++k) b.COOKED->TEXT[k] = static_cast<uint8_t>(128 + k);
    s.ASP->BC = 700;
    for (int k = 0; k <= 700; ++k)
      s.ASP->BIP[k] = BARINFO_T{k * 8, 7.5f + static_cast<float>(k) / 3.0f,
                                static_cast<uint16_t>(k * 90), 3, 4, 0};
    // 100 characters in both blocks, the largest count accepted: tsp 101 is refused with -8 and
    // asp 101 with -9.
    s.TSP->CC = 100;
    s.ASP->CC = 100;
    for (int k = 0; k < 100; ++k) {
      // Each copy keeps CGP[0]'s NaN and bit-31 pattern (and CIP[0]'s values); only Z and V vary
      // from character to character.
      s.TSP->CGP[k] = s.TSP->CGP[0];
      s.TSP->CGP[k].Z = static_cast<float>(k) * 0.1f;
      s.ASP->CIP[k] = s.ASP->CIP[0];
      s.ASP->CIP[k].V = static_cast<float>(k) / 7.0f;
    }
  }
  ANALOGUE_T& a1 = *v->SIP[1].ANP;
  // The profile starts at 500 and runs 6000 samples, so the file must hold samples 0 through 6499;
  // all 6500 are filled.
  a1.ANALOGUE_START = 500;
  a1.ANALOGUE_COUNT = 6000;
  for (int k = 0; k < 6500; ++k) a1.MEM[k] = static_cast<uint16_t>(k * 7919);

  ANALOGUE_T& a2 = *v->SIP[2].ANP;
  // The third scan's 10000-sample profile exceeds the core's 8192 samples. Its buffer is replaced
  // by a calloc'd one of 10000 samples and SIZ is set to match. Loading the file must then enlarge
  // the reader's own buffer, which is checked as SIZ 10000.
  std::free(a2.MEM);
  a2.MEM = static_cast<uint16_t*>(std::calloc(10000, sizeof(uint16_t)));
  a2.SIZ = 10000;
  a2.ANALOGUE_START = 0;
  a2.ANALOGUE_COUNT = 10000;
  for (int k = 0; k < 10000; ++k) a2.MEM[k] = static_cast<uint16_t>(65535 - k);
  return v;
}

// Loads `text` into `v` at `recalc`; the extra data goes to `extra`.
int32_t load(POLYSCAN_T* v, const std::string& text, int32_t recalc = 0,
             std::vector<char>* extra = nullptr, uint32_t* extra_read = nullptr) {
  // read_scan_memory always gets a place to store the count of extra bytes read. Without a vector
  // the capacity is 0 and the buffer null.
  uint32_t ignored = 0;
  return read_scan_memory(v, text, extra ? static_cast<uint32_t>(extra->size()) : 0,
                          extra ? extra->data() : nullptr, extra_read ? extra_read : &ignored,
                          recalc);
}

// The text with the n-th line beginning with `prefix` replaced by `line`
// (given without its line break).
std::string replace_line(const std::string& text, const std::string& prefix,
                         const std::string& line, int occurrence = 0) {
  // Searches for "\r\n" + prefix, so only line starts match and the file's first line can never be
  // replaced. Each further search starts two bytes past the last hit, so occurrence 1 of "cop=" is
  // the scan's cop line after the overall one. A prefix that is not found is reported as a test
  // failure and the text is returned unchanged.
  size_t at = 0;
  for (int i = 0; i <= occurrence; ++i) {
    at = text.find("\r\n" + prefix, i == 0 ? 0 : at + 2);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no line begins with " << prefix;
      return text;
    }
  }
  // Steps past the break, so the new text replaces only the line's content and the break after it
  // is kept.
  at += 2;
  return text.substr(0, at) + line + text.substr(text.find("\r\n", at));
}

// Each pass erases from the break before a matching line up to that line's own break, removing the
// line and one \r\n. It repeats until no line starts with prefix, so dropping "bip=" removes every
// bar record line.
std::string drop_lines(std::string text, const std::string& prefix) {
  for (size_t at; (at = text.find("\r\n" + prefix)) != std::string::npos;)
    text.erase(at, text.find("\r\n", at + 2) - at);
  return text;
}

using Edit = std::function<std::string(const std::string&)>;
using Check = std::function<void(const POLYSCAN_T&)>;

// The lambda copies its arguments, so the Edit stays valid after the strings in a case list are
// gone.
Edit line(const std::string& prefix, const std::string& replacement, int occurrence = 0) {
  return [=](const std::string& t) { return replace_line(t, prefix, replacement, occurrence); };
}

// One table row: the edit applied to the golden text, the code read_scan_memory must return, and
// an optional check of the loaded verification.
struct FileCase {
  const char* name;
  Edit edit;
  int32_t code;
  Check check = nullptr;
};

// A verification in which a load must overwrite or reset everything.
Verification stale_verification() {
  Verification v = make_verification();
  v->NOUNIQUE = 7;
  v->FLAGS = 9;
  return v;
}

// Whatever a load left behind can be saved and loaded back.
void expect_saveable(const POLYSCAN_T& v) {
  // Saving a verification with no scans is refused with -101, so there is nothing to check.
  if (v.NUMSCANS == 0) return;
  const std::string text = format_scan_file(v, 0);
  // The copy is given the loaded MAXSCANS as its slot count, so every saved scan fits.
  Verification again = make_verification(v.MAXSCANS);
  EXPECT_EQ(load(again.get(), text), 0) << text.substr(0, 300);
}

// Each case loads into its own stale verification and runs its check. Whatever state the load
// left, successful or not, must then save and load again with 0.
void run_cases(const std::string& golden, const std::vector<FileCase>& cases) {
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Verification v = stale_verification();
    EXPECT_EQ(load(v.get(), c.edit(golden)), c.code);
    if (c.check) c.check(*v);
    expect_saveable(*v);
  }
}

class ScanFileTest : public ::testing::Test {
 protected:
  // Settings go back to their defaults first, so golden_ does not depend on settings an earlier
  // test changed.
  void SetUp() override {
    testing::use_default_settings();
    golden_ = format_scan_file(*small_verification(), 0);
  }
  std::string golden_;
};

TEST_F(ScanFileTest, GoldenFileByteForByte) { EXPECT_EQ(golden_, read_bytes(kGoldenPath)); }

// Each value is formatted under %g and %.9g and must match snprintf's text exactly; for example
// 1234567 gives 1.23457e+06 under %g. The %.9g text is then scanned back and compared bit for bit.
TEST(ScanFileNumbers, PrintAsTheCLibraryDoesAndReadBack) {
  const float values[] = {0.0f,   -0.0f,    0.5f,      1e-05f,   123456.0f, 1234567.0f,
                          1e+06f, 3.4e38f,  1.4e-45f,  -2.75f,   0.1f,      123.456789f,
                          kInf,   -kInf,    kNaN,      -kNaN,    65280.0f,  0.000123456f};
  for (float v : values) {
    char expected[64];
    std::string out;
    std::snprintf(expected, sizeof expected, "%g", static_cast<double>(v));
    format_line<"%g">(out, v);
    EXPECT_EQ(out, expected);
    std::snprintf(expected, sizeof expected, "%.9g", static_cast<double>(v));
    out.clear();
    format_line<"%.9g">(out, v);
    EXPECT_EQ(out, expected);
    // 9 digits give the float back exactly; NaN keeps its sign.
    TextScanner in(out);
    float back = 0.0f;
    ASSERT_EQ(scan_line<"%g">(in, &back), 1);
    if (std::isnan(v))
      EXPECT_TRUE(std::isnan(back) && std::signbit(back) == std::signbit(v));
    else
      EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << out;
  }
  // Each argument is converted to its directive's type before printing. 65535 as %hd gives -1,
  // 0x80000000 as %ld gives -2147483648, int8 -23 as %u gives 4294967273, and -1 as %x gives
  // ffffffff.
  std::string out;
  format_line<"%hd %ld %u %04x %x %d">(out, uint16_t{65535}, 0x80000000u, int8_t{-23},
                                       uint16_t{0xA}, -1, uint16_t{65535});
  EXPECT_EQ(out, "-1 -2147483648 4294967273 000a ffffffff 65535");
}

TEST(ScanFileNumbers, ReadingFollowsTheFormattedInputRules) {
  // converted is scan_line's result: the number of fields stored, or -1 when the input ends before
  // the first conversion, as with the empty text and the bare "k=".
  struct Case {
    const char* text;
    int converted;
    int32_t a;
    float f;
    const char* rest;  // what the scanner stops at
  };
  const Case cases[] = {
      {"k=12,1.5\n", 2, 12, 1.5f, "\n"},
      {"k= \r\n 12 ,1.5", 1, 12, 0.0f, " ,1.5"},  // the blank before ',' is not in the pattern
      {"k=12,  -1.#IND,", 2, 12, -kNaN, ","},
      {"k=-0x10,2", 1, 0, 0.0f, "x10,2"},      // decimal field: "0x" is no prefix
      {"k=+7,+.5e1", 2, 7, 5.0f, ""},
      {"k=4294967297,1e400", 2, 1, kInf, ""},  // 64-bit value narrowed; float overflow
      {"k=x", 0, 0, 0.0f, "x"},
      {"", -1, 0, 0.0f, ""},
      {"k=", -1, 0, 0.0f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextScanner in(c.text);
    int32_t a = 0;
    float f = 0.0f;
    EXPECT_EQ((scan_line<"k=%d,%g">(in, &a, &f)), c.converted);
    EXPECT_EQ(a, c.a);
    if (std::isnan(c.f))
      EXPECT_TRUE(std::isnan(f));
    else
      EXPECT_EQ(f, c.f);
    // raw_rest() is the unread input. The first case stops at its '\n' because the pattern ends
    // after %g.
    EXPECT_EQ(in.raw_rest(), c.rest);
  }
  // %hx accepts a 0x prefix and a sign. "0x1F" gives 0x1F, "-1" wraps to 0xFFFF in 16 bits, and
  // the trailing blank in the pattern consumes the final space.
  TextScanner hex("ff 0x1F -1 ");
  uint16_t h[3] = {};
  EXPECT_EQ((scan_line<"%hx %hx %hx ">(hex, &h[0], &h[1], &h[2])), 3);
  EXPECT_EQ(h[0], 0xFF);
  EXPECT_EQ(h[1], 0x1F);
  EXPECT_EQ(h[2], 0xFFFF);
}

// A German-style locale of the test's own: comma decimal, point grouping.
constexpr const char* GERMAN_NUMBERS =
    "escape_char /\n"
    "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
    "END LC_NUMERIC\n";

// Builds a locale whose decimal point is a comma, switches the whole process to it, and checks
// that formatting and loading still write and read a point.
TEST_F(ScanFileTest, LocaleDoesNotChangeTheFile) {
  const testsupport::TestLocale german(::testing::TempDir(), "de_DE", GERMAN_NUMBERS);
  ASSERT_TRUE(german.available()) << "localedef could not build the test locale";
  // The name is copied into a string because a later setlocale call may overwrite the text it
  // returns.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE"), nullptr);
  char probe[8];
  std::snprintf(probe, sizeof probe, "%.1f", 6.5);
  EXPECT_STREQ(probe, "6,5");  // the locale is in force
  const std::string text = format_scan_file(*small_verification(), 0);
  Verification v = make_verification();
  const int32_t rc = load(v.get(), golden_);
  // The locale is restored before any expectation, so later tests run under the old locale.
  std::setlocale(LC_ALL, old.c_str());
  EXPECT_EQ(text, golden_);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(v->SIP[0].TSP->CGP[0].ACTDT, 6.125f);
}

TEST_F(ScanFileTest, RoundTripOfThreeScansIsIdentical) {
  Verification original = large_verification();
  const std::string dir = ::testing::TempDir();
  const std::string first = dir + "roundtrip1.scn", second = dir + "roundtrip2.scn";
  // Saves three scans, loads them, saves again and compares the two files. It then spot-checks
  // values the text form could bend: signs, bit 31, NaN and large buffers.
  ASSERT_EQ(write_scan_file(original.get(), first.c_str(), 0, nullptr), 0);
  // Recalculation level 0 means nothing is regraded between the two saves, so the second file can
  // equal the first.
  general().recalc = 0;
  Verification loaded = make_verification();
  // Preset to 99 so the check sees the load overwrite it. The saved file announces extra=0, so 0
  // must come back.
  uint32_t extra = 99;
  ASSERT_EQ(read_scan_file(loaded.get(), first.c_str(), 16, nullptr, &extra), 0);
  EXPECT_EQ(extra, 0u);
  ASSERT_EQ(write_scan_file(loaded.get(), second.c_str(), 0, nullptr), 0);
  EXPECT_EQ(read_bytes(first), read_bytes(second));

  EXPECT_STREQ(loaded->VERSION, original->VERSION);
  EXPECT_EQ(loaded->NUMSCANS, 3);
  EXPECT_EQ(loaded->NOUNIQUE, 65535);
  EXPECT_EQ(loaded->READER->SIZEOFSAMPLE, -2);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SCANINFO_T &a = original->SIP[i], &b = loaded->SIP[i];
    EXPECT_EQ(b.BCP->ERRMASK, a.BCP->ERRMASK);
    EXPECT_EQ(b.BCP->LLVERR, a.BCP->LLVERR);
    EXPECT_EQ(b.BCP->FORMERR, a.BCP->FORMERR);
    // Whole structs are compared, so unused codeword and text entries must match as well.
    EXPECT_EQ(std::memcmp(b.BCP->RAW, a.BCP->RAW, sizeof(RAWARRAY)), 0);
    EXPECT_EQ(std::memcmp(b.BCP->COOKED, a.BCP->COOKED, sizeof(CODESTR)), 0);
    EXPECT_EQ(std::memcmp(b.BCP->BARS, a.BCP->BARS, (a.BCP->BC + 1u) * 2u), 0);
    EXPECT_EQ(b.ANP->ANALOGUE_START, a.ANP->ANALOGUE_START);
    EXPECT_EQ(b.ANP->ANALOGUE_COUNT, a.ANP->ANALOGUE_COUNT);
    // The file holds samples 0 up to start + count, for example 500 + 6000 = 6500 for scan 1, so
    // exactly that many are compared.
    const size_t samples = static_cast<size_t>(a.ANP->ANALOGUE_START + a.ANP->ANALOGUE_COUNT);
    EXPECT_EQ(std::memcmp(b.ANP->MEM, a.ANP->MEM, samples * 2), 0);
    EXPECT_TRUE(std::isnan(b.TSP->CGP[0].N));
    EXPECT_EQ(b.TSP->CGP[0].PATT, 0x80000001u);
  }
  EXPECT_EQ(loaded->SIP[2].ANP->SIZ, 10000u);  // enlarged for the file's profile
  EXPECT_EQ(loaded->SIP[1].BCP->RAW->CW[98], 0x80000000u | (98u << 20) | 0xFFFFFDu);
  EXPECT_EQ(loaded->SIP[1].BCP->COOKED->TEXT[98], 226);
}

TEST_F(ScanFileTest, LegacyFormatsAndResultCodes) {
  const TNEWREADERINFO reader = [] {
    TNEWREADERINFO r{};
    fill_reader(r);
    return r;
  }();
  // Codes pinned by these rows: -1 bad first line, -2 magic, -3 psp, -13 no scans, -11 rip, -12
  // overall cop, tip, aip or app, -5 scan header, -6 bcp, -7 anp, -8 margins, tsp or cgp, -9 asp
  // or cip, -10 scan cop, app or a stray line. Lines before the first scan header are skipped, and
  // a missing extra line still loads.
  run_cases(golden_, {
      {"first line not !?", [](const std::string& t) { return "!x" + t.substr(2); }, -1},
      {"empty file", [](const std::string&) { return std::string(); }, -1},
      {"magic differs", line("Zantor", "Zantor Verifier 2.1 Stored Scan"), -2},
      {"magic cut short", [](const std::string& t) { return t.substr(0, 20); }, -2},
      {"psp of four fields (older files)", line("psp=", "psp=11,1,1 1700000000"), 0,
       [](const POLYSCAN_T& v) { EXPECT_EQ(v.NUMSCANS, 1); }},
      {"psp of five fields", line("psp=", "psp=11,1,1 1700000000 1"), -3},
      {"psp of three fields", line("psp=", "psp=11,1,1"), -3},
      {"psp missing", [](const std::string& t) { return drop_lines(t, "psp="); }, -3},
      {"no scans", line("psp=", "psp=11,0,1 1700000000 1,0"), -13},
      {"rip of 14 fields (older files)",
       line("rip=", "rip=1234,515,48879,17 3,660,-2,8000 3,1 100,60000,0,65280"), 0,
       [](const POLYSCAN_T& v) {
         // A 14-field rip line leaves LASTCAL at -1 while the fields it holds, up to ADMAX, load.
         EXPECT_EQ(v.READER->LASTCAL, -1);
         EXPECT_EQ(v.READER->ADMAX, 65280);
       }},
      {"rip of 13 fields", line("rip=", "rip=1234,515,48879,17 3,660,-2,8000 3,1 100,60000,0"),
       -11},
      {"overall cop of one field", line("cop=", "cop=123.456787"), -12},
      {"overall tip of 6 fields (older files)",
       line("tip=", "tip=0.5,2.75,330.125 0.875 1e-05,250"), 0,
       [](const POLYSCAN_T& v) {
         // With six tip fields, PCSMIN, the seventh field, loads as 0 and NBW, the sixth, keeps
         // 250.
         EXPECT_EQ(v.AVGE[0].TIP->PCSMIN, 0.0f);
         EXPECT_EQ(v.AVGE[0].TIP->NBW, 250.0f);
       }},
      {"overall aip of 11 fields", line("aip=", "aip=5000,60000,55000,30000,32500 0.5,0.1,0.6 2.5,0 10"),
       -12},
      {"overall app of 7 fields", line("app=", "app=4,4,3,3.5,2,4,4"), -12},
      {"scan header out of order", line("[sip0]", "[sip1]"), -5},
      {"scan header missing", [](const std::string& t) { return drop_lines(t, "[sip"); }, -5},
      {"lines before the scan header", line("[sip0]", "junk\r\nmore=junk\r\n[sip0]"), 0},
      {"bcp of 4 fields", line("bcp=", "bcp=6,-186,0 4"), -6},
      {"bcp of 5 fields (older files)", line("bcp=", "bcp=6,-186,0 4,4"), 0,
       [&](const POLYSCAN_T& v) {
         // With five bcp fields, ERRMASK is computed again by decode_checks from the loaded scan
         // and the same reader values. DMASK and DTYPE load as 0.
         EXPECT_EQ(v.SIP[0].BCP->ERRMASK, decode_checks(library_symbologies(), v.SIP[0], reader));
         EXPECT_EQ(v.SIP[0].BCP->DMASK, 0);
         EXPECT_EQ(v.SIP[0].BCP->DTYPE, 0);
       }},
      {"bcp of 6 fields", line("bcp=", "bcp=6,-186,0 4,4 -2147483640"), 0,
       [](const POLYSCAN_T& v) {
         // With six fields, ERRMASK read from -2147483640 keeps the same 32 bits, 0x80000008, and
         // DMASK is still 0.
         EXPECT_EQ(v.SIP[0].BCP->ERRMASK, 0x80000008u);
         EXPECT_EQ(v.SIP[0].BCP->DMASK, 0);
       }},
      {"anp of two fields", line("anp=", "anp=2,12"), -7},
      {"anp sample not hexadecimal", line("anp=", "anp=2,12 14:0000 zz"), -7},
      {"mar of 4 fields (older files)", line("mar=", "mar=10,9.5,3100,0"), 0,
       [](const POLYSCAN_T& v) {
         // The first mar line lacks its fifth field, yet the left LEEWAY is expected as 0.5 and
         // the right margin's 0.25 is untouched.
         EXPECT_EQ(v.SIP[0].TSP->LMAR.LEEWAY, 0.5f);
         EXPECT_EQ(v.SIP[0].TSP->RMAR.LEEWAY, 0.25f);
       }},
      {"mar of 3 fields", line("mar=", "mar=10,9.5,3100", 1), -8},
      {"tsp without its count", line("tsp=", "tsp="), -8},
      {"cgp of 11 fields", line("cgp=", "cgp=6,6,2147483649,11 6,104,6.125,4.875,1100 0.25,nan", 1),
       -8},
      {"asp of 2 fields", line("asp=", "asp=13,2"), -9},
      {"cip of 4 fields (older files)", line("cip=", "cip=0.75,104 11,6"), 0,
       [](const POLYSCAN_T& v) {
         // With four cip fields, WB (the fourth field) is read, while RTB, the element pairs and
         // the E array load as 0.
         const CHARINFO_T& c = v.SIP[0].ASP->CIP[0];
         EXPECT_EQ(c.WB, 6.0f);
         EXPECT_EQ(c.RTB, 0.0f);
         EXPECT_EQ(c.A.WS.C, 0);
         EXPECT_EQ(c.E[1][1], 0.0f);
       }},
      {"cip of 6 fields (older files)", line("cip=", "cip=0.75,104 11,6 1.5 2.5"), 0,
       [](const POLYSCAN_T& v) {
         // Six fields add RTS (2.5), while the element pairs still load as 0.
         const CHARINFO_T& c = v.SIP[0].ASP->CIP[0];
         EXPECT_EQ(c.RTS, 2.5f);
         EXPECT_EQ(c.A.NB.A, 0.0f);
       }},
      {"cip of 5 fields", line("cip=", "cip=0.75,104 11,6 1.5"), -9},
      {"bip lines missing", [](const std::string& t) { return drop_lines(t, "bip="); }, 0,
       [](const POLYSCAN_T& v) {
         // Without bar records BIP stays zero, and the scan's cop line after them is still read,
         // giving UNITSIZE 62.5.
         EXPECT_EQ(v.SIP[0].ASP->BIP[1].START, 0);
         EXPECT_EQ(v.SIP[0].COP->UNITSIZE, 62.5f);
       }},
      {"a stray line among the bip lines", [](const std::string& t) {
         // The fourth bip line becomes a cop line, so a line that does not belong appears among
         // the bar records.
         return replace_line(t, "bip=", "cop=62.5 150", 3);
       }, -10},
      {"scan cop broken", line("cop=", "cop=62.5", 1), -10},
      {"scan app missing", [](const std::string& t) {
         // Everything from the last app line on is cut and an extra line put in its place, so the
         // scan's final block is missing.
         return t.substr(0, t.rfind("app=")) + "extra=0\r\n";
       }, -10},
      {"no extra line", [](const std::string& t) { return drop_lines(t, "extra="); }, 0},
  });
}

TEST_F(ScanFileTest, GarbledFieldsHaveTheirCodes) {
  // The bcp line up to BC, so each row varies only BC and whatever follows it.
  const std::string bcp = "bcp=6,-186,0 4,";
  const std::string psp = "psp=";
  // Rewrites the raw codeword line with v as the first codeword, keeping count 3 and the other two
  // codewords.
  const auto codeword = [](const std::string& v) {
    return line("3:104", "3:" + v + " 2164260863 4294967295 ");
  };
  // Rewrites the overall tip line with v as its first field, GAIN.
  const auto gain = [](const std::string& v) {
    return line("tip=", "tip=" + v + ",2.75,330.125 0.875 1e-05,250 0.8");
  };
  // Checks GAIN and that WNR and PCSMIN, the second and seventh fields, still hold their values.
  // This shows an odd NaN or infinity spelling took exactly one field.
  const auto gain_is = [](float expected) {
    return [expected](const POLYSCAN_T& v) {
      const float g = v.AVGE[0].TIP->GAIN;
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(g));
      else
        EXPECT_EQ(g, expected);
      EXPECT_EQ(v.AVGE[0].TIP->WNR, 2.75f);  // the fields after it stay aligned
      EXPECT_EQ(v.AVGE[0].TIP->PCSMIN, 0.8f);
    };
  };
  // Pads the cgp case below so that its final field comes after 600 blanks; that line is refused
  // with -8.
  const std::string long_blank(600, ' ');
  // BC that is negative, 65535 or more, or 2^31 gives -6, while 4095 passes bcp but fails with -7
  // where the widths run out. A codeword of 2^32 narrows to 0 and 10^20 saturates to BADCHAR.
  // Codeword or text counts of 100, negative or overflowing fail with -7. NaN and infinity
  // spellings from several C libraries all read, and a 1000-character version line gives -99.
  run_cases(golden_, {
      {"BC negative", line("bcp=", bcp + "-1"), -6},
      {"BC 65535", line("bcp=", bcp + "65535"), -6},
      {"BC 65536", line("bcp=", bcp + "65536"), -6},
      {"BC beyond the widths given", line("bcp=", bcp + "4095"), -7},
      {"BC 2^31", line("bcp=", bcp + "2147483648"), -6},
      {"codeword count 100", line("3:104", "100:104"), -7},
      {"codeword count negative", line("3:104", "-1:104"), -7},
      {"codeword count 2^32", line("3:104", "4294967296:104"), -7},
      {"codeword count 10^20", line("3:104", "100000000000000000000:104"), -7},
      {"codeword count missing", line("3:104", ":104"), 0,
       [](const POLYSCAN_T& v) { EXPECT_EQ(v.SIP[0].BCP->RAW->COUNT, 0u); }},
      {"codeword 2^32 narrowed", codeword("4294967296"), 0,
       [](const POLYSCAN_T& v) { EXPECT_EQ(v.SIP[0].BCP->RAW->CW[0], 0u); }},
      {"codeword 2^31", codeword("2147483648"), 0,
       [](const POLYSCAN_T& v) { EXPECT_EQ(v.SIP[0].BCP->RAW->CW[0], 0x80000000u); }},
      {"codeword 10^20 saturates", codeword("100000000000000000000"), 0,
       [](const POLYSCAN_T& v) { EXPECT_EQ(v.SIP[0].BCP->RAW->CW[0], BADCHAR); }},
      {"codeword not a number", codeword("x"), 0,
       [](const POLYSCAN_T& v) {
         // A codeword that is not a number becomes BADCHAR, but the count of 3 and the later
         // codewords stay, and the text after them still loads with length 3.
         const RAWARRAY& raw = *v.SIP[0].BCP->RAW;
         EXPECT_EQ(raw.COUNT, 3u);
         EXPECT_EQ(raw.CW[0], BADCHAR);
         EXPECT_EQ(raw.CW[1], 2164260863u);
         EXPECT_EQ(raw.CW[2], BADCHAR);
         EXPECT_EQ(v.SIP[0].BCP->COOKED->LEN, 3);
       }},
      {"text byte written unsigned", line("3:65", "3:65 66 233 "), 0,
       [](const POLYSCAN_T& v) { EXPECT_EQ(v.SIP[0].BCP->COOKED->TEXT[2], 0xE9); }},
      {"text length 100", line("3:65", "100:65 66 233 "), -7},
      {"NUMSCANS negative", line(psp, "psp=11,-1,1 1700000000 1,0"), -3},
      {"NUMSCANS 65536", line(psp, "psp=11,65536,1 1700000000 1,0"), -3},
      {"NUMSCANS 2^31", line(psp, "psp=11,2147483648,1 1700000000 1,0"), -3},
      {"NUMSCANS above its MAXSCANS", line(psp, "psp=5,11,1 1700000000 1,0"), -3},
      {"NUMSCANS above 1024 slots", line(psp, "psp=2000,1025,1 1700000000 1,0"), -3},
      {"MAXSCANS 2^32 capped at 1024", line(psp, "psp=4294967296,11,1 1700000000 1,0"), -5,
       [](const POLYSCAN_T& v) {
         // MAXSCANS 2^32 is capped at 1024 and NUMSCANS 11 is accepted, but the file has only one
         // scan header, so the load stops with -5.
         EXPECT_EQ(v.MAXSCANS, 1024);
         EXPECT_EQ(v.NUMSCANS, 11);
       }},
      {"WHEN 10^20", line(psp, "psp=11,1,1 100000000000000000000 1,0"), 0,
       [](const POLYSCAN_T& v) { EXPECT_EQ(v.WHEN, -1); }},
      {"ERRMASK written unsigned", line("bcp=", bcp + "4 2147483656 72,20"), 0,
       [](const POLYSCAN_T& v) { EXPECT_EQ(v.SIP[0].BCP->ERRMASK, 0x80000008u); }},
      {"sample size written unsigned",
       line("rip=", "rip=1234,515,48879,17 3,660,4294967294,8000 3,1 100,60000,0,65280 1"), 0,
       [](const POLYSCAN_T& v) { EXPECT_EQ(v.READER->SIZEOFSAMPLE, -2); }},
      {"sample count 10^20", line("anp=", "anp=2,12 100000000000000000000:0000"), -7},
      {"sample count 2^32", line("anp=", "anp=2,12 4294967296:0000"), -7},
      {"sample count negative", line("anp=", "anp=2,12 -1:0000"), -7},
      {"sample count beyond the file", line("anp=", "anp=2,12 100000:0000"), -7},
      {"one sample missing", line("anp=", "anp=2,12 15:0000 1234 2468 369c 48d0 5b04 6d38 7f6c 91a0 a3d4 b608 c83c "), -7},
      {"profile beyond its samples", line("anp=", "anp=3,12 14:0000 1234 2468 369c 48d0 5b04 6d38 7f6c 91a0 a3d4 b608 c83c "), -7},
      {"profile start negative", line("anp=", "anp=-1,12 14:0000 1234 2468 369c 48d0 5b04 6d38 7f6c 91a0 a3d4 b608 c83c "), -7},
      {"profile count 2^31", line("anp=", "anp=2,2147483648 14:0000 1234 2468 369c 48d0 5b04 6d38 7f6c 91a0 a3d4 b608 c83c "), -7},
      {"tsp 101", line("tsp=", "tsp=101"), -8},
      {"tsp 65535", line("tsp=", "tsp=65535"), -8},
      {"tsp negative", line("tsp=", "tsp=-1"), -8},
      {"asp CC 101", line("asp=", "asp=13,101,4"), -9},
      {"asp BC 4096", line("asp=", "asp=13,2,4096"), -9},
      {"asp BC 65535", line("asp=", "asp=13,2,65535"), -9},
      {"nan", gain("nan"), 0, gain_is(kNaN)},
      {"1.#QNAN", gain("1.#QNAN"), 0, gain_is(kNaN)},
      {"-1.#IND", gain("-1.#IND"), 0, gain_is(kNaN)},
      {"1.#INF", gain("1.#INF"), 0, gain_is(kInf)},
      {"1.#INF00", gain("1.#INF00"), 0, gain_is(kInf)},
      {"-nan(ind)", gain("-nan(ind)"), 0, gain_is(kNaN)},
      {"infinity", gain("-Infinity"), 0, gain_is(-kInf)},
      {"1e400", gain("1e400"), 0, gain_is(kInf)},
      {"1e-60", gain("1e-60"), 0, gain_is(0.0f)},
      {"empty float field", line("cop=", "cop=,150"), -12},
      {"over-long line without =", line(psp, std::string(600, 'x') + "\r\npsp=11,1,1 1700000000 1,0"),
       0},
      {"over-long line with = in its second piece",
       line(psp, std::string(550, 'x') + "=\r\npsp=11,1,1 1700000000 1,0"), -3},
      {"over-long cgp line",
       line("cgp=", "cgp=6,6,2147483649,11 6,104,6.125,4.875,1100 0.25,nan," + long_blank + "100"),
       -8},
      {"over-long version line", line("Capture", std::string(1000, 'v')), -99},
  });
}

// The tail after the extra line is copied into the caller's buffer only when there is room for it
// and a terminating zero. Otherwise the bytes that fit are copied and -101 is returned.
TEST_F(ScanFileTest, ExtraDataAndTheBufferCapacity) {
  const std::string tail("ab\r\n\0z", 6);  // raw bytes, line breaks and a zero byte included
  const std::string with_tail = replace_line(golden_, "extra=", "extra=6") + tail;
  struct Case {
    const char* name;
    std::string text;
    size_t capacity;
    bool buffer;
    int32_t code;
    uint32_t read;
    bool terminated;  // a zero byte follows the bytes read
  };
  const Case cases[] = {
      {"tail shorter than the buffer", with_tail, 7, true, 0, 6, true},
      {"tail fills the buffer", with_tail, 6, true, -101, 6, false},
      {"buffer smaller than the tail", with_tail, 3, true, -101, 3, false},
      {"extra=0 leaves the tail unread", replace_line(with_tail, "extra=", "extra=0"), 7, true, 0,
       0, false},
      {"announced but no tail", replace_line(golden_, "extra=", "extra=5"), 1, true, 0, 0, true},
      {"announced, no tail, capacity 0", replace_line(golden_, "extra=", "extra=5"), 0, true, -101,
       0, false},
      {"no extra line", drop_lines(golden_, "extra="), 4, true, 0, 0, false},
      {"no buffer: the tail is skipped", with_tail, 0, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Verification v = make_verification();
    // One byte more than the capacity, filled with '#', so the check on buffer[read] stays in
    // bounds when read equals the capacity and shows whether a zero was written there.
    std::vector<char> buffer(c.capacity + 1, '#');
    uint32_t read = 12345;
    EXPECT_EQ(read_scan_memory(v.get(), c.text, static_cast<uint32_t>(c.capacity),
                               c.buffer ? buffer.data() : nullptr, &read, 0),
              c.code);
    // For example, capacity 6 for the 6-byte tail copies all 6 bytes with no room for the zero,
    // giving -101. Capacity 7 gives 0 with the zero after them.
    EXPECT_EQ(read, c.read);
    if (c.buffer) {
      EXPECT_EQ(std::string(buffer.data(), c.read), tail.substr(0, c.read));
      EXPECT_EQ(buffer[c.read], c.terminated ? '\0' : '#');
    }
  }
}

TEST_F(ScanFileTest, EveryPrefixOfTheGoldenFileIsRefusedSafely) {
  // The four bytes after extra=0 are never read. Every prefix is loaded at recalculation level 3
  // with an 8-byte extra buffer, and each must leave a saveable verification.
  const std::string text = golden_ + "tail";
  for (size_t n = 0; n <= text.size(); ++n) {
    Verification v = make_verification();
    char extra[8] = {};
    uint32_t read = 0;
    const int32_t rc = read_scan_memory(v.get(), std::string_view(text).substr(0, n), sizeof extra,
                                        extra, &read, 3);
    // Only a prefix that has the last scan's app line whole loads.
    if (n < golden_.rfind("app=") + std::string_view("app=4,4,3,3.5,2,4,4 2").size())
      EXPECT_NE(rc, 0) << n;
    else
      EXPECT_EQ(rc, 0) << n;
    expect_saveable(*v);
  }
}

// Sets fields the file does not carry, in the reader, a scan and the averages, then checks that
// the load puts each back to zero, including entries beyond the file's counts.
TEST_F(ScanFileTest, FieldsTheFileDoesNotHoldAreResetAndBarOffsetsDerived) {
  Verification v = make_verification();
  v->READER->GIVENZ = 77;
  v->READER->FACTORYCALWHEN = 5;
  std::strcpy(v->READER->FACTORYCALUSER, "previous");
  SCANINFO_T& s = v->SIP[0];
  s.BCP->BARCODE_START = 5;
  s.BCP->CHKDIGIT[0].ISASCII = 1;
  s.BCP->RAW->CW[50] = 9;
  s.ASP->BIP[2].PEAKPOS = 9;
  // Record 3000 lies far past the five loaded records, so the whole array must be cleared, not
  // only the part the file fills.
  s.ASP->BIP[3000].PEAKPOS = 9;
  s.ROW = 3;
  *v->AVGE[0].SYMP = EAN;
  v->AVGE[0].RAW->COUNT = 5;
  // The file does not fill AVGE[2], yet its OVERALL must still be reset by the load.
  v->AVGE[2].APP->OVERALL = 4.0f;
  ASSERT_EQ(load(v.get(), golden_), 0);
  EXPECT_EQ(v->READER->GIVENZ, 0);
  EXPECT_EQ(v->READER->FACTORYCALWHEN, 0);
  EXPECT_EQ(v->READER->FACTORYCALUSER[0], '\0');
  EXPECT_EQ(s.BCP->BARCODE_START, 0);
  EXPECT_EQ(s.BCP->CHKDIGIT[0].ISASCII, 0);
  EXPECT_EQ(s.BCP->RAW->CW[50], 0u);
  EXPECT_EQ(s.ASP->BIP[2].PEAKPOS, 0);
  EXPECT_EQ(s.ASP->BIP[3000].PEAKPOS, 0);
  EXPECT_EQ(s.ROW, 0);
  EXPECT_EQ(*v->AVGE[0].SYMP, NOSYMB);
  EXPECT_EQ(v->AVGE[0].RAW->COUNT, 0u);
  EXPECT_EQ(v->AVGE[2].APP->OVERALL, 0.0f);
  // Record 1 starts the first bar, the last record the trailing quiet zone.
  EXPECT_EQ(s.ANP->FIRST_BAR_OFFSET, 3);
  // Derived from fill_small_scan's bar records: record 1 starts at 3 and the last, record 4,
  // starts at 11.
  EXPECT_EQ(s.ANP->LAST_BAR_OFFSET, 11);
}

// A file naming 21 slots and 11 scans is loaded into a verification with 11 slots. The load
// rebuilds the slots to 21, takes the file's version text, and formats back to the same text.
TEST_F(ScanFileTest, SlotsAreRebuiltFromTheFile) {
  Verification source = make_verification(21);
  std::strcpy(source->VERSION, "v");
  source->NUMSCANS = 11;
  Verification small = small_verification();
  // copy_scan gives each of the 11 slots the small scan, so the file holds eleven identical scans.
  for (int i = 0; i < 11; ++i) copy_scan(&source->SIP[i], &small->SIP[0]);
  const std::string text = format_scan_file(*source, 0);

  Verification v = make_verification();  // 11 slots, as the core's own
  std::strcpy(v->VERSION, "kept?");
  ASSERT_EQ(load(v.get(), text), 0);
  EXPECT_EQ(v->MAXSCANS, 21);
  EXPECT_EQ(v->NUMSCANS, 11);
  EXPECT_STREQ(v->VERSION, "v");
  EXPECT_EQ(format_scan_file(*v, 0), text);

  Verification big = make_verification(30);  // NUMSCANS below MAXSCANS: not rebuilt
  ASSERT_EQ(load(big.get(), text), 0);
  EXPECT_EQ(big->MAXSCANS, 30);
}

// Each level's load is compared with a level-0 load followed by the steps that level should add.
// Level 1 averages, level 2 regrades each scan's ANSI values first, and level 3 regrades every
// scan in one shared run. Each pair compares the saved text and the overall symbology.
TEST_F(ScanFileTest, RecalculationLevels) {
  const auto loaded_then = [&](const std::string& text, const std::function<void(POLYSCAN_T&)>& f) {
    Verification v = stale_verification();
    EXPECT_EQ(load(v.get(), text, 0), 0);
    f(*v);
    return std::pair(format_scan_file(*v, 0), *v->AVGE[0].SYMP);
  };
  const auto loaded_at = [&](const std::string& text, int32_t level) {
    Verification v = stale_verification();
    EXPECT_EQ(load(v.get(), text, level), 0);
    return std::pair(format_scan_file(*v, 0), *v->AVGE[0].SYMP);
  };
  // The three-scan set gives the grading steps scans that differ from one another.
  const std::string text = format_scan_file(*large_verification(), 0);
  const auto average = [](POLYSCAN_T& v) { average_verification(&v); };
  EXPECT_EQ(loaded_at(text, 0), loaded_then(text, [](POLYSCAN_T&) {}));
  EXPECT_EQ(loaded_at(text, 1), loaded_then(text, average));
  EXPECT_EQ(loaded_at(text, 2), loaded_then(text, [&](POLYSCAN_T& v) {
              for (int i = 0; i < v.NUMSCANS; ++i) {
                const SCANINFO_T& s = v.SIP[i];
                grade_ansi(*s.COP->APP, *s.COP->AIP, s.BCP->ERRMASK);
              }
              average(v);
            }));
  EXPECT_EQ(loaded_at(text, 3), loaded_then(text, [&](POLYSCAN_T& v) {
              AnalysisMemos run;  // the file's scans, graded again as one run
              for (int i = 0; i < v.NUMSCANS; ++i) grade_scan(library_symbologies(), v.SIP[i], *v.READER, run);
              average(v);
            }));
  // An older psp line averages even at level 0.
  const std::string old_psp = replace_line(text, "psp=", "psp=11,3,3 1700000000");
  EXPECT_EQ(loaded_at(old_psp, 0), loaded_then(text, [&](POLYSCAN_T& v) {
              // A four-field psp line leaves the stale NOUNIQUE 7 and FLAGS 9 in place, so the
              // expected side sets them too.
              v.NOUNIQUE = 7;
              v.FLAGS = 9;
              average(v);
            }));
}

// The version text ends at the first line break, loses leading blanks but keeps trailing ones, and
// is cut to 254 characters.
TEST_F(ScanFileTest, VersionTexts) {
  struct Case {
    std::string version;
    std::string stored;
  };
  const Case cases[] = {
      {"", ""},
      {"first line\nsecond line", "first line"},
      {std::string(254, 'v'), std::string(254, 'v')},
      {std::string(255, 'w'), std::string(254, 'w')},  // the line buffer holds 254
      {"  trailing blanks  ", "trailing blanks  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Verification v = small_verification();
    // Zeroing the whole field first ends the copied text with a zero.
    std::memset(v->VERSION, 0, VERSIONLENGTH);
    std::memcpy(v->VERSION, c.version.data(), c.version.size());
    Verification loaded = make_verification();
    ASSERT_EQ(load(loaded.get(), format_scan_file(*v, 0)), 0);
    EXPECT_EQ(std::string(loaded->VERSION), c.stored);
  }
}

// Saves in a child process whose files may not grow beyond `limit` bytes.
int32_t save_with_file_size_limit(POLYSCAN_T* v, const std::string& path, rlim_t limit) {
  // Flushing stdio first stops output buffered in the parent from being written a second time by
  // the child.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child caps its file size. Ignoring SIGXFSZ makes an oversized write fail with an error
    // instead of killing the process, and the negated result code becomes the exit status.
    const rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::signal(SIGXFSZ, SIG_IGN);
    ::_exit(-write_scan_file(v, path.c_str(), 0, nullptr));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Exit statuses run from 0 to 255, so negating back restores codes -1 to -255. A child ended by
  // a signal reports 1, which the caller's check rejects.
  return WIFEXITED(status) ? -WEXITSTATUS(status) : 1;
}

// Names are sorted so the listing compares regardless of directory order, showing that no other
// file was left behind.
std::vector<std::string> folder_entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A directory named a_folder.scn and a path into a missing folder cannot be written (-102), and an
// empty verification is refused (-101). A save that hits the size limit returns -104 or -105 and
// leaves the earlier file as it was.
TEST_F(ScanFileTest, SavingNeverLeavesAPartialFile) {
  const std::string dir = ::testing::TempDir() + "scan_save/";
  fs::remove_all(dir);
  fs::create_directories(dir + "a_folder.scn");
  const std::string path = dir + "kept.scn";
  Verification small = small_verification();
  // Three extra bytes follow the file, announced by extra=3.
  ASSERT_EQ(write_scan_file(small.get(), path.c_str(), 3, "xyz"), 0);
  const std::string earlier = read_bytes(path);
  EXPECT_EQ(earlier, replace_line(golden_, "extra=", "extra=3") + "xyz");

  Verification empty = make_verification();
  EXPECT_EQ(write_scan_file(empty.get(), (dir + "none.scn").c_str(), 0, nullptr), -101);
  EXPECT_EQ(write_scan_file(small.get(), (dir + "a_folder.scn").c_str(), 0, nullptr), -102);
  EXPECT_EQ(write_scan_file(small.get(), (dir + "missing/x.scn").c_str(), 0, nullptr), -102);
  Verification large = large_verification();
  // 4096 bytes is far less than the three-scan file needs, so the write fails partway through.
  const int32_t rc = save_with_file_size_limit(large.get(), path, 4096);
  EXPECT_TRUE(rc == -104 || rc == -105) << rc;
  EXPECT_EQ(read_bytes(path), earlier);
  EXPECT_EQ(folder_entries(dir), (std::vector<std::string>{"a_folder.scn", "kept.scn"}));

  // Saving over it with extralen 5 and no extra bytes: the line only.
  ASSERT_EQ(write_scan_file(small.get(), path.c_str(), 5, nullptr), 0);
  EXPECT_EQ(read_bytes(path), replace_line(golden_, "extra=", "extra=5"));
  EXPECT_EQ(folder_entries(dir), (std::vector<std::string>{"a_folder.scn", "kept.scn"}));
}

// Each test starts from a freshly initialised library with the source tree's settings file,
// recalculation level 0 and a temporary file path.
class ScanFileExportTest : public ScanFileTest {
 protected:
  void SetUp() override {
    ScanFileTest::SetUp();
    // Releasing first drops whatever library state an earlier test left, so gradex_init starts
    // clean.
    release_library();
    ASSERT_EQ(gradex_init(GRADEX_SOURCE_DIR "/gradex.ini", nullptr, nullptr, nullptr, nullptr), 0);
    general().recalc = 0;
    path_ = ::testing::TempDir() + "export.scn";
  }
  void TearDown() override { release_library(); }
  testing::PluginScope plugins_;  // no plug-ins, no results; the state before put back after
  std::string path_;
};

// The 36-byte tail is copied to the caller. Plug-in results are built from it only once plug-ins
// are initialised, and a load that fails or does not fit clears them.
TEST_F(ScanFileExportTest, LoadRebuildsOrClearsThePluginResults) {
  const std::string results = "hdr,First,Second\nh=v,ab=1,cd=2\nab=5\n";
  write_bytes(path_, replace_line(golden_, "extra=", "extra=36") + results);
  char buffer[64];
  // length goes in as the buffer's capacity and comes back as the tail's size, 36 here.
  uint32_t length = sizeof buffer;

  // Plug-in mode 0: nothing is kept.
  ASSERT_EQ(gradex_load(path_.c_str(), &length, buffer), 0);
  EXPECT_EQ(length, results.size());
  EXPECT_EQ(gradex_plugin_result_count(), 0);

  // With plug-ins initialised, the same load keeps results, and 2 are expected from the tail.
  ASSERT_EQ(gradex_plugins_init(nullptr, 0), 0);
  length = sizeof buffer;
  ASSERT_EQ(gradex_load(path_.c_str(), &length, buffer), 0);
  EXPECT_EQ(gradex_plugin_result_count(), 2);
  EXPECT_EQ(gradex_data()->SIP[0].BCP->RAW->CW[1], 0x80FFFFFFu);

  // The buffer exactly as large as the tail: -101, results gone.
  length = static_cast<uint32_t>(results.size());
  EXPECT_EQ(gradex_load(path_.c_str(), &length, buffer), -101);
  EXPECT_EQ(length, results.size());
  EXPECT_EQ(gradex_plugin_result_count(), 0);

  // A file that does not load: results gone, length unchanged.
  gradex_add_plugin_result("n", "d", "o", 1);
  length = sizeof buffer;
  EXPECT_EQ(gradex_load((path_ + ".missing").c_str(), &length, buffer), -1);
  EXPECT_EQ(length, sizeof buffer);
  EXPECT_EQ(gradex_plugin_result_count(), 0);

  // No buffer and no length: the tail is skipped.
  EXPECT_EQ(gradex_load(path_.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(gradex_plugin_result_count(), 0);
}

// Loads the golden file through the library, then checks three things. gradex_save writes it
// unchanged, gradex_savepsp appends the given extra bytes, and after gradex_clear a save is
// refused like an empty verification.
TEST_F(ScanFileExportTest, SaveWritesTheCurrentVerification) {
  write_bytes(path_, golden_);
  uint32_t length = 0;
  // A null buffer with length 0 loads the file without copying any tail.
  ASSERT_EQ(gradex_load(path_.c_str(), &length, nullptr), 0);
  const std::string copy = path_ + ".copy";
  ASSERT_EQ(gradex_save(copy.c_str(), 0, nullptr), 0);
  EXPECT_EQ(read_bytes(copy), golden_);
  ASSERT_EQ(gradex_savepsp(gradex_data(), copy.c_str(), 2, "\r\n"), 0);
  EXPECT_EQ(read_bytes(copy), replace_line(golden_, "extra=", "extra=2") + "\r\n");
  ASSERT_EQ(gradex_clear(), 0);
  EXPECT_EQ(gradex_save(copy.c_str(), 0, nullptr), -101);
}

}  // namespace
}  // namespace gradex
