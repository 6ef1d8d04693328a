// Code 128 decoding of symbols encoded by zint (its codewords taken from its
// debug output): element widths fed through the element ring and the finder,
// forwards and reversed; the packing check, damaged symbols, quiet zones,
// the codeword limit, the special short mode, the profile analysis and the
// character modules.
#include <gtest/gtest.h>

#include <synth/synth.h>
#include <zint.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "api/library.h"
#include "base/codestr.h"
#include "base/core_state.h"
#include "base/element_ring.h"
#include "base/records.h"
#include "find/finder.h"
#include "support/decoder_test_support.h"
#include "support/mock_symbology.h"
#include "support/process_state.h"
#include "support/width_pass.h"
#include "symbologies/char_decode.h"
#include "symbologies/random_width_rings.h"
#include "symbologies/code128/code128.h"
#include "symbologies/code128/code128_tables.h"

namespace gradex {
namespace {

constexpr double kX = 320.0;  // timer units per module

// A symbol as zint encodes it: its modules, the codewords it chose and its
// text.
struct Zint128 {
  synth::Symbol symbol;
  std::vector<uint32_t> codewords;
  synth::Runs runs;
  uint32_t check() const { return codewords[codewords.size() - 2]; }
};

// zint prints its codewords ("Codewords: 104 35 ... 106 (10)") when asked to debug.
std::vector<uint32_t> parse_codewords(const std::string& debug) {
  std::vector<uint32_t> words;
  const std::size_t at = debug.find("Codewords:");
  if (at == std::string::npos) return words;
  std::istringstream line(debug.substr(at + 10, debug.find('(', at) - at - 10));
  for (uint32_t w; line >> w;) words.push_back(w);
  return words;
}

Zint128 encode128(const std::string& data, int zint_symbology = BARCODE_CODE128) {
  Zint128 out;
  std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> z(ZBarcode_Create(), ZBarcode_Delete);
  z->symbology = zint_symbology;
  if (zint_symbology == BARCODE_GS1_128) z->input_mode = GS1_MODE;
  z->debug = ZINT_DEBUG_PRINT;
  ::testing::internal::CaptureStdout();
  const int rc = ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                 static_cast<int>(data.size()));
  std::fflush(stdout);
  const std::string debug = ::testing::internal::GetCapturedStdout();
  EXPECT_LT(rc, ZINT_ERROR) << z->errtxt;
  out.codewords = parse_codewords(debug);
  EXPECT_FALSE(out.codewords.empty()) << debug;
  synth::Symbol& s = out.symbol;
  s.text = reinterpret_cast<const char*>(z->text);
  s.width = z->width;
  s.rows.assign(1, std::vector<bool>(z->width));
  s.row_heights.assign(1, 0.0f);
  for (int m = 0; m < z->width; ++m) s.rows[0][m] = (z->encoded_data[0][m / 8] >> (m % 8)) & 1;
  out.runs = synth::runs(s);
  return out;
}

constexpr int kCharElements = 6;
double* char_element(synth::Runs& r, int character, int element) {
  return &r.widths[character * kCharElements + element];
}

std::vector<uint32_t> raw_of(const RAWARRAY& raw) {
  return std::vector<uint32_t>(raw.CW, raw.CW + raw.COUNT);
}

std::string digits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

class Code128Test : public testing::SingleSymbologyTest {
 protected:
  void SetUp() override { enable_only(C128, 25, kX); }
};

struct DecodeCase {
  const char* label;
  std::string data;
  int zint_symbology;
  std::string text;  // as the decoder gives it: control characters, FNC1 as 0x80
  bool reversed;
  int32_t flags = 0;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.label << (c.reversed ? " reversed" : "");
}

class Code128DecodeTest : public Code128Test, public ::testing::WithParamInterface<DecodeCase> {};

// c128_decode_char against the reference decode algorithm of ISO/IEC
// 15417:2007 as this decoder takes it: each of the four distances read in
// the direction classed by module_class against h and m of the
// character's width, the classes looked up, the bars within 1.75 modules of
// the value's.  At every position of rings of widths of up to four modules
// of several sizes, each jittered across the class bounds, slivers among
// them, and of widths of any size, whose pair sums pass 16 bits.
TEST(Code128Decode, ClassesEveryPairAsTheReferenceDecode) {
  const auto reference = [](const uint16_t* w, int32_t direction) {
    const bool forwards = direction == 1;
    const int32_t m = ((w[0] + w[1] + w[2] + w[3] + w[4] + w[5]) & 0xFFFF) / code128::kCharModules;
    if (m == 0) return -1;
    const int32_t h = m + m / 2;
    uint32_t key = 0;
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t t = forwards ? w[i] + w[i + 1] : w[4 - i] + w[5 - i];
      const int32_t e = module_class<2, 7>(t - h, m);
      if (e < 0) return -1;
      key = key * 8 + static_cast<uint32_t>(e);
    }
    const int32_t value = code128::kValueByEdgeKey[key];
    if (value < 0) return -1;
    const int32_t bars = forwards ? w[0] + w[2] + w[4] : w[1] + w[3] + w[5];
    const int32_t nominal = code128::kBarModules[value] * m;
    const int32_t tolerance = 7 * m / 4;
    return bars < nominal - tolerance || bars > nominal + tolerance ? -1 : value;
  };
  const int decoded = testing::decodes_as_plain_definition(
      128, {1, 3, 40, 5000, 0},
      [](const ElementRing& ring, int32_t p, int32_t direction) {
        return c128_decode_char(ring, p, direction);
      },
      reference);
  EXPECT_GT(decoded, 100);
}

TEST_P(Code128DecodeTest, ReadsZintsSymbol) {
  const DecodeCase& c = GetParam();
  const Zint128 sym = encode128(c.data, c.zint_symbology);
  symbconf(C128).FLAGS = c.flags;

  ASSERT_EQ(feed(sym.runs, c.reversed), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, C128);
  EXPECT_EQ(raw_of(*bc().RAW), sym.codewords);
  EXPECT_EQ(text(), c.text.substr(0, 99));
  EXPECT_EQ(bc().FORMERR, 0);
  EXPECT_EQ(c128_validate(view(*bc().RAW)), 0);
  EXPECT_EQ((bc().FLAGS & BARCODE_REVERSED) != 0, c.reversed);
  const int32_t leading = 0;
  const int32_t trailing = ring_pos(last_ - 1);
  EXPECT_EQ(bc().BARCODE_START, c.reversed ? trailing : leading);
  EXPECT_EQ(bc().BARCODE_END, c.reversed ? leading : trailing);
  EXPECT_EQ(bc().CHKDIGIT[0].CDR, static_cast<int16_t>(sym.check()));
  EXPECT_EQ(bc().CHKDIGIT[0].CDC, static_cast<int16_t>(sym.check()));
  EXPECT_EQ(bc().CHKDIGIT[1].CDC, CDNOCHK);
}

const std::string kGs1Text = "\x80" "0109501101530003";

INSTANTIATE_TEST_SUITE_P(
    Zint, Code128DecodeTest,
    ::testing::Values(
        DecodeCase{"Digits", "1234", BARCODE_CODE128, "1234", false},
        DecodeCase{"Digits", "1234", BARCODE_CODE128, "1234", true},
        DecodeCase{"Mixed", "Code128", BARCODE_CODE128, "Code128", false},
        DecodeCase{"Mixed", "Code128", BARCODE_CODE128, "Code128", true},
        DecodeCase{"Shift", "a\x01" "b", BARCODE_CODE128, "a\x01" "b", false},
        DecodeCase{"Shift", "a\x01" "b", BARCODE_CODE128, "a\x01" "b", true},
        DecodeCase{"SetsAB", "AB\x01\x02" "cd", BARCODE_CODE128, "AB\x01\x02" "cd", false},
        DecodeCase{"Gs1", "[01]09501101530003", BARCODE_GS1_128, kGs1Text, false},
        DecodeCase{"Gs1", "[01]09501101530003", BARCODE_GS1_128, kGs1Text, true},
        DecodeCase{"LongSetC", digits(110), BARCODE_CODE128, digits(110), false},
        DecodeCase{"LongSetC", digits(110), BARCODE_CODE128, digits(110), true},
        DecodeCase{"SpecialModeOn", "Code128", BARCODE_CODE128, "Code128", false, 4},
        DecodeCase{"SpecialModeOn", "Code128", BARCODE_CODE128, "Code128", true, 4}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) {
      return std::string(i.param.label) + (i.param.reversed ? "_Reversed" : "_Forwards");
    });

// "1234" in set B takes 7 codewords where set C needs 5.
TEST_F(Code128Test, SetBDigitsAreSubOptimallyPacked) {
  const Zint128 sym = encode128("1234", BARCODE_CODE128B);
  ASSERT_EQ(sym.codewords.size(), 7u);
  ASSERT_EQ(feed(sym.runs), FIND_DECODED);
  EXPECT_EQ(raw_of(*bc().RAW), sym.codewords);
  EXPECT_EQ(text(), "1234");
  EXPECT_EQ(bc().FORMERR, ESUBOPTIMALPACK);
}

TEST_F(Code128Test, SubOptimalPackingIsRejectedWithFmterr) {
  symbconf(C128).FMTERR = 1;
  EXPECT_NE(feed(encode128("1234", BARCODE_CODE128B).runs), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, NOSYMB);
}

TEST_F(Code128Test, FlagsBit1TurnsThePackingCheckOff) {
  symbconf(C128).FLAGS = 2;
  ASSERT_EQ(feed(encode128("1234", BARCODE_CODE128B).runs), FIND_DECODED);
  EXPECT_EQ(bc().FORMERR, 0);
}

// "Code128" with its 'o' (codeword 2) drawn as 1 1 1 1 1 6: pairs of two
// modules only, which no character has.
synth::Runs damaged_code128() {
  Zint128 sym = encode128("Code128");
  const double unassigned[kCharElements] = {1, 1, 1, 1, 1, 6};
  for (int e = 0; e < kCharElements; ++e) *char_element(sym.runs, 2, e) = unassigned[e];
  return sym.runs;
}

TEST_F(Code128Test, AnUnassignedPatternFailsTheRead) {
  EXPECT_NE(feed(damaged_code128()), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, NOSYMB);
}

TEST_F(Code128Test, WithoutStrucBit0AnUnassignedPatternIsKeptAsBad) {
  symbconf(C128).STRUC = pack_struc(0, 0, 0, 1, 0);
  for (bool reversed : {false, true}) {
    ASSERT_EQ(feed(damaged_code128(), reversed), FIND_DECODED) << reversed;
    std::vector<uint32_t> expected = encode128("Code128").codewords;
    expected[2] = BADCHAR;
    EXPECT_EQ(raw_of(*bc().RAW), expected);
    EXPECT_EQ(c128_validate(view(*bc().RAW)), EBADCHAR);
    EXPECT_EQ(text(), "C\xFF" "de128");
    EXPECT_EQ(bc().FORMERR, 0);
  }
}

// "Code128" with its 'o' replaced by the 'x' of "Cxde128": the check
// character read is that of "Code128", the one calculated that of "Cxde128".
synth::Runs swapped_code128() {
  Zint128 sym = encode128("Code128");
  const Zint128 other = encode128("Cxde128");
  for (int e = 0; e < kCharElements; ++e) {
    *char_element(sym.runs, 2, e) = other.runs.widths[2 * kCharElements + e];
  }
  return sym.runs;
}

TEST_F(Code128Test, AnotherValidCharacterGivesACheckMismatch) {
  ASSERT_EQ(feed(swapped_code128()), FIND_DECODED);
  const Zint128 read = encode128("Code128");
  const Zint128 calculated = encode128("Cxde128");
  EXPECT_EQ(text(), "Cxde128");
  EXPECT_EQ(bc().CHKDIGIT[0].CDR, static_cast<int16_t>(read.check()));
  EXPECT_EQ(bc().CHKDIGIT[0].CDC, static_cast<int16_t>(calculated.check()));
}

TEST_F(Code128Test, AConfiguredCheckRejectsTheMismatch) {
  symbconf(C128).CDMTHD[0] = 1;
  EXPECT_NE(feed(swapped_code128()), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, NOSYMB);
}

using testing::QuietCase;

class Code128QuietZoneTest : public Code128Test, public ::testing::WithParamInterface<QuietCase> {};

// Modes 2 and 3 ask for 5 and 10 modules; trailing mode 1 for the stop's
// last two elements (a space of 1 and a bar of 2 modules).
TEST_P(Code128QuietZoneTest, ATooSmallQuietZoneFailsPerMode) {
  const QuietCase& c = GetParam();
  const Zint128 sym = encode128("Code128");
  synth::Print print;
  if (c.leading) {
    symbconf(C128).START = pack_start(c.mode, 3, 1);
    print.quiet_before = c.modules;
  } else {
    symbconf(C128).STRUC = pack_struc(1, 0, 0, 1, c.mode);
    print.quiet_after = c.modules;
  }
  EXPECT_EQ(feed(sym.runs, false, print) == FIND_DECODED, c.decodes);
  EXPECT_EQ(bc().SYMB, c.decodes ? C128 : NOSYMB);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Code128QuietZoneTest,
    ::testing::Values(QuietCase{true, 2, 4.5, false}, QuietCase{true, 2, 5.0, true},
                      QuietCase{true, 3, 9.5, false}, QuietCase{true, 3, 10.0, true},
                      QuietCase{false, 1, 2.5, false}, QuietCase{false, 1, 3.0, true},
                      QuietCase{false, 2, 4.5, false}, QuietCase{false, 2, 5.0, true},
                      QuietCase{false, 3, 9.5, false}, QuietCase{false, 3, 10.0, true}),
    testing::quiet_case_name);

// zint's "AAAA" in set B stretched with more copies of its first 'A'; the
// check character no longer fits, which is recorded, not enforced.
synth::Runs set_b_symbol_of(int codewords) {
  Zint128 sym = encode128("AAAA", BARCODE_CODE128B);
  synth::Runs r = sym.runs;
  const std::vector<double> a(r.widths.begin() + kCharElements, r.widths.begin() + 2 * kCharElements);
  for (int n = 7; n < codewords; ++n) {
    r.widths.insert(r.widths.begin() + kCharElements, a.begin(), a.end());
  }
  return r;
}

TEST_F(Code128Test, ReadsUpTo99Codewords) {
  ASSERT_EQ(feed(set_b_symbol_of(99)), FIND_DECODED);
  EXPECT_EQ(bc().RAW->COUNT, 99u);
  EXPECT_EQ(text(), std::string(96, 'A'));
}

TEST_F(Code128Test, AHundredCodewordsFailTheRead) {
  EXPECT_NE(feed(set_b_symbol_of(100)), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, NOSYMB);
}

// The special short mode: a one-module bar and space, five characters (here
// zint's 12 34 56 78 and its check character of "12345678") and a two-module
// bar, with quiet zones of 10 modules.
synth::Runs special_symbol(int characters = 5) {
  const Zint128 sym = encode128("12345678");
  synth::Runs r;
  r.widths = {1, 1};
  for (int k = 0; k < characters; ++k) {
    const int from = (1 + k % 5) * kCharElements;
    r.widths.insert(r.widths.end(), sym.runs.widths.begin() + from,
                    sym.runs.widths.begin() + from + kCharElements);
  }
  r.widths.push_back(2);
  return r;
}

std::vector<uint32_t> special_codewords() {
  const std::vector<uint32_t> z = encode128("12345678").codewords;
  return {kC128SpecialStart, z[1], z[2], z[3], z[4], z[5], kC128SpecialStop};
}

TEST_F(Code128Test, TheSpecialModeReadsBothWays) {
  symbconf(C128).FLAGS = 4;
  for (bool reversed : {false, true}) {
    ASSERT_EQ(feed(special_symbol(), reversed), FIND_DECODED) << reversed;
    EXPECT_EQ(raw_of(*bc().RAW), special_codewords());
    EXPECT_EQ(text(), "12345678");
    EXPECT_EQ(bc().FORMERR, 0);
    EXPECT_EQ(c128_validate(view(*bc().RAW)), 0);
    EXPECT_EQ((bc().FLAGS & BARCODE_REVERSED) != 0, reversed);
    EXPECT_EQ(bc().CHKDIGIT[0].CDR, static_cast<int16_t>(special_codewords()[5]));
  }
}

TEST_F(Code128Test, TheSpecialModeNeedsItsFlag) {
  EXPECT_NE(feed(special_symbol()), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, NOSYMB);
}

TEST_F(Code128Test, SixSpecialCharactersNeedFlagsBit4) {
  symbconf(C128).FLAGS = 4;
  EXPECT_NE(feed(special_symbol(6)), FIND_DECODED);
  symbconf(C128).FLAGS = 4 | 16;
  ASSERT_EQ(feed(special_symbol(6)), FIND_DECODED);
  EXPECT_EQ(bc().RAW->COUNT, 8u);
  EXPECT_EQ(c128_validate(view(*bc().RAW)), ETOOSHORT);
}

using testing::profile_of;

// The analysis records with the character values they produced.
struct Analysed : testing::Analysed {
  using testing::Analysed::Analysed;
  std::vector<uint32_t> values() const {
    std::vector<uint32_t> v;
    for (int i = 0; i < scan.CC; ++i) v.push_back(chars[i].C);
    return v;
  }
};

TEST(Code128Analysis, ProfileWidthsGiveTheCodewordsAndTheReversedStop) {
  const Zint128 sym = encode128("Code128");
  Analysed a(profile_of(sym.runs, 10.0, 0.15));
  std::vector<uint32_t> expected = sym.codewords;
  expected.push_back(107);
  ASSERT_EQ(c128_analyse_elements(&a.scan, &a.info, false), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(a.values(), expected);
  for (int i = 0; i < a.scan.CC; ++i) {
    EXPECT_GT(a.chars[i].V, 0.3f) << i;
    EXPECT_LE(a.chars[i].V, 1.0f) << i;
  }
  EXPECT_EQ(a.info.Z, 0.0f);

  // Without gain every pair lies half a module from its thresholds.
  Analysed exact(profile_of(sym.runs, 10.0));
  c128_analyse_elements(&exact.scan, &exact.info, false);
  EXPECT_NEAR(exact.chars[1].V, 1.0f, 1e-5);
  EXPECT_NEAR(exact.info.S, 110.0f, 1e-3);  // the width of 11 modules
}

TEST(Code128Analysis, AnUnassignedPatternScoresZero) {
  Zint128 sym = encode128("Code128");
  const double unassigned[kCharElements] = {1, 1, 1, 1, 1, 6};
  for (int e = 0; e < kCharElements; ++e) *char_element(sym.runs, 2, e) = unassigned[e];
  Analysed a(profile_of(sym.runs, 10.0));
  c128_analyse_elements(&a.scan, &a.info, false);
  EXPECT_EQ(a.chars[2].C, BADCHAR);
  EXPECT_EQ(a.chars[2].V, 0.0f);
  EXPECT_EQ(a.chars[3].C, sym.codewords[3]);
}

// The loop bound is signed: a scan of fewer than seven elements analyses no
// character (only the fixed special start record in the special mode).
TEST(Code128Analysis, TooFewElementsAnalyseNoCharacter) {
  Analysed a(std::vector<BARINFO_T>(8));
  for (uint16_t bc : {0, 3, 6}) {
    a.scan.BC = bc;
    EXPECT_EQ(c128_analyse_elements(&a.scan, &a.info, false), 0) << bc;
    EXPECT_EQ(c128_analyse_elements(&a.scan, &a.info, true), 1) << bc;
    EXPECT_EQ(a.chars[0].C, static_cast<uint32_t>(kC128SpecialStart));
  }
}

// The special mode of a graded scan is the scan's own decode: its first
// codeword 208 decides, whatever start result the finder last kept.
class Code128SpecialScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = core().current;
    psp_ = create_verification(1, 4096);
    core().current = psp_;
  }
  void TearDown() override {
    core().current = saved_;
    free_verification(psp_);
    testing::use_default_settings();
  }
  PSP psp_ = nullptr;
  PSP saved_ = nullptr;
};

TEST_F(Code128SpecialScanTest, ValidationAndAnalysisFollowTheScansFirstCodeword) {
  symbconf(C128).START_RESULT = 1;
  SCANINFO_T& scan = psp_->SIP[0];
  const std::vector<uint32_t> words = special_codewords();
  scan.BCP->RAW->COUNT = static_cast<uint32_t>(words.size());
  std::copy(words.begin(), words.end(), scan.BCP->RAW->CW);
  EXPECT_EQ(c128_validate(view(*scan.BCP->RAW)), 0);

  const std::vector<BARINFO_T> bars = profile_of(special_symbol(), 10.0);
  std::copy(bars.begin(), bars.end(), scan.ASP->BIP);
  scan.ASP->BC = static_cast<uint16_t>(bars.size() - 1);
  ANSIINFO_T& info = *scan.COP->AIP;
  AnalysisMemos memos;
  ASSERT_EQ(c128_analyse_chars(scan.ASP, &info, scan.BCP, memos), 8);
  std::vector<uint32_t> values;
  for (int i = 0; i < 8; ++i) values.push_back(scan.ASP->CIP[i].C);
  std::vector<uint32_t> expected = words;
  expected.push_back(107);
  EXPECT_EQ(values, expected);
  EXPECT_EQ(scan.ASP->CIP[6].S, 20.0f);  // the special stop, two modules
  EXPECT_EQ(scan.ASP->CIP[6].WB, 2.0f);

  // The same list without its special start is a normal symbol gone wrong.
  symbconf(C128).START_RESULT = 5;
  scan.BCP->RAW->CW[0] = 105;
  EXPECT_EQ(c128_validate(view(*scan.BCP->RAW)), ESTOP);
  c128_analyse_chars(scan.ASP, &info, scan.BCP, memos);
  EXPECT_NE(scan.ASP->CIP[0].C, static_cast<uint32_t>(kC128SpecialStart));
}

// A special symbol whose check character is one above the calculated one
// passes the check only when both the special mode and its tolerance are
// configured; other check failures and normal symbols keep the check bit.
TEST(Code128Tolerance, SpecialCheckOneAboveTheCalculationPasses) {
  struct Case {
    int32_t flags;
    uint32_t first;
    int32_t calculated, read;
    bool passes;
  };
  const Case cases[] = {
      {4 | 8, kC128SpecialStart, 40, 41, true},  {4 | 8, kC128SpecialStart, 102, 0, true},
      {4 | 8, kC128SpecialStart, 40, 42, false}, {4 | 8, kC128SpecialStart, 40, 40, false},
      {4 | 8, 104, 40, 41, false},               {4, kC128SpecialStart, 40, 41, false},
      {8, kC128SpecialStart, 40, 41, false},
  };
  testing::use_default_settings();
  for (const Case& c : cases) {
    symbconf(C128).FLAGS = c.flags;
    testing::OwnedBarcode b;
    b.bc.SYMB = C128;
    b.raw.COUNT = 1;
    b.raw.CW[0] = c.first;
    b.bc.CHKDIGIT[0].CDC = c.calculated;
    b.bc.CHKDIGIT[0].CDR = c.read;
    const uint32_t mask = code128_descriptor().tolerate(b.bc, ERRMASK_CD | ERRMASK_MARGIN);
    EXPECT_EQ(mask, c.passes ? ERRMASK_MARGIN : ERRMASK_CD | ERRMASK_MARGIN)
        << "flags " << c.flags << " first " << c.first << " " << c.calculated << "/" << c.read;
  }
  testing::use_default_settings();
}

TEST(Code128Validation, FirstFailingRuleGivesTheCode) {
  struct Case {
    std::vector<uint32_t> words;
    int32_t expected;
  };
  const Case cases[] = {
      {{104, 17, 18, 54, 106}, 0},
      {{104, BADCHAR, 18, 54, 106}, EBADCHAR},
      {{104, 17, 18, 54, 105}, ESTOP},
      {{99, 17, 18, 54, 106}, ESTART},
      {{104, 17, 106, 54, 106}, EUSS},
      {{104, 54, 106}, ETOOSHORT},
      {{208, 1, 2, 3, 4, 5, 106}, ESTOP},
      {{208, 1, 2, 3, 4, 209}, ETOOSHORT},
      {{208, 1, 2, 103, 4, 5, 209}, EUSS},
      {{}, ESTOP},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c128_validate({c.words.data(), static_cast<uint32_t>(c.words.size())}), c.expected)
        << ::testing::PrintToString(c.words);
  }
}

// Every character's module pattern as zint draws it: 11 modules (13 for the
// stop), the first in the highest bit, 1 = light.
TEST(Code128Patterns, CharModulesGiveZintsModules) {
  const Zint128 sym = encode128("Code128");
  const std::vector<bool>& modules = sym.symbol.rows[0];
  std::size_t at = 0;
  for (uint32_t cw : sym.codewords) {
    const int n = cw == 106 ? 13 : 11;
    uint32_t expected = 0;
    int dark = 0;
    for (int m = 0; m < n; ++m) {
      expected = expected * 2 + (modules[at + m] ? 0 : 1);
      dark += modules[at + m];
    }
    at += n;
    CHARGAIN_T cg{};
    EXPECT_EQ(c128_char_modules(cg, cw), expected) << cw;
    EXPECT_EQ(cg.CMODS, n);
    EXPECT_EQ(cg.SELEM, cw == 106 ? 7 : 6);
    EXPECT_EQ(cg.COUNT, cg.SELEM);
    EXPECT_EQ(cg.DKTOT, static_cast<float>(dark));
  }
}

TEST(Code128Patterns, SpecialAndUnknownCodewords) {
  CHARGAIN_T start{};
  EXPECT_EQ(c128_char_modules(start, kC128SpecialStart), 1u);
  EXPECT_EQ(start.COUNT, 2);
  EXPECT_EQ(start.SELEM, 2);
  EXPECT_EQ(start.CMODS, 2);
  EXPECT_EQ(start.DKTOT, 1.0f);
  // The special stop is one bar of two dark modules.
  CHARGAIN_T stop{};
  EXPECT_EQ(c128_char_modules(stop, kC128SpecialStop), 0u);
  EXPECT_EQ(stop.COUNT, 1);
  EXPECT_EQ(stop.SELEM, 1);
  EXPECT_EQ(stop.CMODS, 2);
  EXPECT_EQ(stop.DKTOT, 2.0f);
  CHARGAIN_T bad{};
  bad.PATT = 5;
  EXPECT_EQ(c128_char_modules(bad, BADCHAR), 5u);
  EXPECT_EQ(bad.SELEM, 0);
  EXPECT_EQ(bad.COUNT, 6);
}

// Text building writes no character past the buffer's capacity, two-digit
// set-C codewords included.
TEST(Code128Text, StopsAtTheBuffersCapacity) {
  const std::vector<uint32_t> words = {105, 12, 34, 56, 0, 106};
  uint8_t chars[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  TextBuffer text{0, 3, chars};
  c128_build_text(text, {words.data(), static_cast<uint32_t>(words.size())});
  EXPECT_EQ(text.count, 3u);
  EXPECT_EQ(std::string(chars, chars + 4), std::string("123\0", 4));
}

// The reference encoder against zint's own choice of codewords.
TEST(Code128Packing, ReferenceCountMatchesZint) {
  const std::string texts[] = {"1234", "Code128", "a\x01" "b", "AB\x01\x02" "cd", digits(110),
                               "12345", "ab\x01\x02\x03" "cd", "X1234Y"};
  for (const std::string& t : texts) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(t.data());
    EXPECT_EQ(c128_reference_count(bytes, static_cast<uint32_t>(t.size())),
              static_cast<int32_t>(encode128(t).codewords.size()))
        << t;
  }
  const std::string gs1 = kGs1Text;
  EXPECT_EQ(c128_reference_count(reinterpret_cast<const uint8_t*>(gs1.data()),
                                 static_cast<uint32_t>(gs1.size())),
            static_cast<int32_t>(encode128("[01]09501101530003", BARCODE_GS1_128).codewords.size()));
  EXPECT_EQ(c128_reference_count(nullptr, 0), 0);
}

// --- Reads from widths alone ----------------------------------------------------

// zint's "Code128" with its fourth character drawn half as wide again: it
// still decodes, but out of line with the character before it.
synth::Runs stretched_code128() {
  Zint128 sym = encode128("Code128");
  for (int e = 0; e < kCharElements; ++e) *char_element(sym.runs, 3, e) *= 1.5;
  return sym.runs;
}

// The start test at the leading zone, then the read from there to the end
// of the pass, with the settings gradex.ini ships.
TEST(Code128Widths, ReadsZintsSymbolsFromTheirWidthsAlone) {
  constexpr int32_t kStart = pack_start(0, 3, 1);
  constexpr int32_t kStruc = pack_struc(1, 0, 0, 1, 0);
  struct Case {
    const char* label;
    std::string data;
    int zint_symbology;
    std::string text;       // empty: the read must fail
    synth::Runs (*damaged)();  // null: zint's symbol as it is
  } cases[] = {
      {"digits in set C", "1234", BARCODE_CODE128, "1234", nullptr},
      {"sets B and A", "AB\x01\x02" "cd", BARCODE_CODE128, "AB\x01\x02" "cd", nullptr},
      {"GS1 with FNC1", "[01]09501101530003", BARCODE_GS1_128, kGs1Text, nullptr},
      {"set B digits", "1234", BARCODE_CODE128B, "1234", nullptr},
      {"unassigned pattern", "Code128", BARCODE_CODE128, "", damaged_code128},
      {"character out of line", "Code128", BARCODE_CODE128, "", stretched_code128},
  };
  symbconf(C128).FLAGS = 0;
  for (const Case& c : cases) {
    const Zint128 sym = encode128(c.data, c.zint_symbology);
    const synth::Runs runs = c.damaged != nullptr ? c.damaged() : sym.runs;
    const bool set_b_digits = c.zint_symbology == BARCODE_CODE128B;
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (reversed ? " reversed" : " forwards"));
      testing::expect_read_from_widths(
          code128_descriptor(), kStart, kStruc, runs, kX,
          {reversed, c.text.empty(), sym.codewords, c.text, set_b_digits ? ESUBOPTIMALPACK : 0});
    }
  }
}

// From samples to a verification: a sweep rendered from zint's symbol is fed
// through gradex_inwd and decoded by edge detection, the finder and this
// decoder; the host sees the decode and the verification holds it.
using testing::EndToEndHost;

class Code128EndToEnd : public testing::EndToEndTest {
 protected:
  void SetUp() override { start_library(); }
};

TEST_P(Code128EndToEnd, SamplesDecodeIntoTheVerification) {
  const Zint128 sym = encode128("Code128");
  sweep(sym.runs, GetParam());
  EXPECT_EQ(EndToEndHost::decodes, 1);
  const PSP psp = gradex_data();
  ASSERT_EQ(psp->NUMSCANS, 1);
  const BARCODE_T& bc = *psp->SIP[0].BCP;
  EXPECT_EQ(bc.SYMB, C128);
  EXPECT_EQ(raw_of(*bc.RAW), sym.codewords);
  EXPECT_EQ(testing::text_of(*bc.COOKED), "Code128");
  EXPECT_EQ(bc.CHKDIGIT[0].CDR, static_cast<int16_t>(sym.check()));
  EXPECT_EQ(bc.CHKDIGIT[0].CDC, static_cast<int16_t>(sym.check()));
  EXPECT_EQ((bc.FLAGS & BARCODE_REVERSED) != 0, GetParam());
  EXPECT_EQ(gradex_inwd(nullptr, 0, 0, 0), -1);  // frozen after the decode
}

INSTANTIATE_TEST_SUITE_P(Sweep, Code128EndToEnd, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Reversed" : "Forwards";
                         });

}  // namespace
}  // namespace gradex
