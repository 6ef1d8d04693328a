// ITF decoding of symbols encoded by zint: their widths alone read by the
// decoder, and element widths fed through the element ring and the finder,
// forwards and reversed, at several wide-to-narrow ratios and print gains; ITF-14 with its check digit, symbols whose
// pairs hold stop-like patterns, damaged pairs, quiet zones, the structure
// check, both profile analyses and the pair patterns.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/core_state.h"
#include "find/finder.h"
#include "support/decoder_test_support.h"
#include "support/mock_symbology.h"
#include "support/process_state.h"
#include "support/width_pass.h"
#include "symbologies/decoder_rules.h"
#include "symbologies/itf/itf.h"

namespace gradex {
namespace {

constexpr double kX = 320.0;
constexpr int kStartElements = 4;
constexpr int kPair = 10;

struct Encoded {
  std::string text;  // zint's digits, any check digit included
  synth::Runs runs;
};

Encoded encode_itf(const std::string& data, bool itf14 = false, double ratio = 2.5) {
  const synth::Symbol s =
      synth::encode(itf14 ? synth::Symbology::kItf14 : synth::Symbology::kItf, data);
  EXPECT_TRUE(s.ok()) << s.error;
  return {s.text, synth::two_width(synth::runs(s), ratio)};
}

// Start 10, one codeword per pair of zint's digits, stop 11.
std::vector<uint32_t> codes_of(const std::string& digits) {
  std::vector<uint32_t> codes{10};
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    codes.push_back(static_cast<uint32_t>((digits[i] - '0') * 16 + (digits[i + 1] - '0')));
  }
  codes.push_back(11);
  return codes;
}

std::vector<uint32_t> raw_of(const RAWARRAY& raw) {
  return std::vector<uint32_t>(raw.CW, raw.CW + raw.COUNT);
}

// First element of pair k in zint's runs.
int pair_at(int k) { return kStartElements + k * kPair; }

// --- The decoder alone, on the widths of one pass ---------------------------

// A row of the table: zint's ITF or ITF-14 symbol.
struct ItfWidthsCase {
  bool itf14;
  testing::WidthsCase symbol;
};

// The default start and structure settings: the start pattern tested, two
// following pairs; a bad pair fails the read, which ends at the first stop
// pattern.
constexpr int32_t kStart = pack_start(0, 3, 2);
constexpr int32_t kStruc = kStrucBadCharFails | kStrucEndAtFirstStop;

TEST(ItfWidths, ReadsZintsSymbolFromItsWidthsAlone) {
  const ItfWidthsCase cases[] = {
      {false, {"1234", 2.0, false}},
      {false, {"1234", 3.0, true}},
      {true, {"1234567890123", 2.5, false}},
      {true, {"1234567890123", 2.5, true}},
      // A third wide bar in the pair "56", past the pairs the start test
      // decodes in either direction ('5' wnwnn becomes wnwnw).
      {false, {"1234567890", 2.5, false, pair_at(2) + 8, 2.5}},
      {false, {"1234567890", 2.5, true, pair_at(2) + 8, 2.5}},
      // A third wide space in it ('6' nwwnn becomes wwwnn).
      {false, {"1234567890", 2.5, false, pair_at(2) + 1, 2.5}},
  };
  for (const ItfWidthsCase& row : cases) {
    const testing::WidthsCase& c = row.symbol;
    SCOPED_TRACE(c.name() + (row.itf14 ? " ITF-14" : ""));
    const Encoded sym = encode_itf(c.data, row.itf14, c.ratio);
    testing::expect_read_from_widths(itf_descriptor(), kStart, kStruc, c.damage(sym.runs), kX,
                                     {c.reversed, c.damaged >= 0, codes_of(sym.text), sym.text});
  }
}

// --- Through the finder ------------------------------------------------------

class ItfTest : public testing::SingleSymbologyTest {
 protected:
  void SetUp() override { enable_only(ITF, 25, kX); }
  // ITF has no strong start pattern: once the symbol itself fails, the
  // finder may still read misaligned elements further on.  Such a read
  // never passes for the symbol: validation reports its missing patterns.
  bool read_clean(const Encoded& sym) const {
    return bc().SYMB == ITF && raw_of(*bc().RAW) == codes_of(sym.text) &&
           itf_validate(view(*bc().RAW)) == 0;
  }

};

struct DecodeCase {
  const char* data;
  bool itf14;
  double ratio;
  double gain;
  bool reversed;
  int struc_end_at_first_stop = 1;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.data << (c.itf14 ? " ITF-14" : "") << " ratio " << c.ratio << " gain " << c.gain
      << (c.reversed ? " reversed" : "") << " struc bit 3 " << c.struc_end_at_first_stop;
}

class ItfDecodeTest : public ItfTest, public ::testing::WithParamInterface<DecodeCase> {};

// "5612" and "1234567890123" hold pairs that begin like a stop (or, read
// backwards, like a start): the whole symbol is read all the same.
TEST_P(ItfDecodeTest, ReadsZintsSymbolWhole) {
  const DecodeCase& c = GetParam();
  const Encoded sym = encode_itf(c.data, c.itf14, c.ratio);
  symbconf(ITF).CDMTHD[0] = 1;
  symbconf(ITF).STRUC = pack_struc(1, 0, 0, c.struc_end_at_first_stop, 0);
  synth::Print print;
  print.gain = c.gain;

  ASSERT_EQ(feed(sym.runs, c.reversed, print), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, ITF);
  EXPECT_EQ(raw_of(*bc().RAW), codes_of(sym.text));
  EXPECT_EQ(text(), sym.text);
  EXPECT_EQ(itf_validate(view(*bc().RAW)), 0);
  EXPECT_EQ((bc().FLAGS & BARCODE_REVERSED) != 0, c.reversed);
  const int32_t leading = 0;
  const int32_t trailing = ring_pos(last_ - 1);
  EXPECT_EQ(bc().BARCODE_START, c.reversed ? trailing : leading);
  EXPECT_EQ(bc().BARCODE_END, c.reversed ? leading : trailing);
  // The text check digit: ITF-14's own is right; "1234" ends in a wrong one.
  const int16_t last_digit = static_cast<uint8_t>(sym.text.back());
  EXPECT_EQ(bc().CHKDIGIT[0].CDR, last_digit);
  EXPECT_EQ(bc().CHKDIGIT[0].CDC == last_digit, c.itf14);
}

INSTANTIATE_TEST_SUITE_P(
    Zint, ItfDecodeTest,
    ::testing::Values(DecodeCase{"1234", false, 2.0, 0, false}, DecodeCase{"1234", false, 2.0, 0, true},
                      DecodeCase{"1234", false, 2.5, 0, false}, DecodeCase{"1234", false, 2.5, 0, true},
                      DecodeCase{"1234", false, 3.0, 0, false}, DecodeCase{"1234", false, 3.0, 0, true},
                      DecodeCase{"5612", false, 2.5, 0, false}, DecodeCase{"5612", false, 2.5, 0, true},
                      DecodeCase{"5612", false, 2.5, 0, false, 0},
                      DecodeCase{"5612", false, 2.5, 0, true, 0},
                      DecodeCase{"1234567890123", true, 2.5, 0, false},
                      DecodeCase{"1234567890123", true, 2.5, 0, true},
                      DecodeCase{"1234567890123", true, 2.25, 0.3, false},
                      DecodeCase{"1234567890123", true, 3.0, -0.3, true},
                      DecodeCase{"1234567890123", true, 2.5, 0, true, 0}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) {
      const DecodeCase& c = i.param;
      return std::string(c.itf14 ? "Itf14" : c.data) + "_Ratio" +
             std::to_string(static_cast<int>(c.ratio * 100)) + "_Gain" +
             std::to_string(static_cast<int>(c.gain * 10 + 10)) +
             (c.reversed ? "_Reversed" : "_Forwards") +
             (c.struc_end_at_first_stop ? "" : "_LastStop");
    });

// Pair "56" of "12345678" with a third wide bar.
Encoded damaged_symbol() {
  Encoded sym = encode_itf("12345678");
  sym.runs.widths[pair_at(2) + 8] = 2.5;  // '5' wnwnn becomes wnwnw
  return sym;
}

TEST_F(ItfTest, AnUndecodablePairFailsTheReadWithStrucBit0) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    testing::reset_finding();
    SetUp();
    const Encoded sym = damaged_symbol();
    feed(sym.runs, reversed);
    EXPECT_FALSE(read_clean(sym));
    if (bc().SYMB == ITF) {
      EXPECT_NE(itf_validate(view(*bc().RAW)), 0) << text();
    }
    // Read from its leading quiet zone, the symbol fails.
    const testing::WidthPass pass = testing::store_width_pass(sym.runs, kX, reversed);
    EXPECT_EQ(pass.read(itf_descriptor(), reversed ? 2 : 1, symbconf(ITF).STRUC).end, pass.zone());
  }
}

TEST_F(ItfTest, WithoutStrucBit0AnUndecodablePairIsKeptAsBad) {
  symbconf(ITF).STRUC = pack_struc(0, 0, 0, 1, 0);
  const Encoded sym = damaged_symbol();
  ASSERT_EQ(feed(sym.runs), FIND_DECODED);
  std::vector<uint32_t> expected = codes_of(sym.text);
  expected[3] = BADCHAR;
  EXPECT_EQ(raw_of(*bc().RAW), expected);
  EXPECT_EQ(itf_validate(view(*bc().RAW)), EBADCHAR);
  EXPECT_EQ(text(), "1234\xFF\xFF" "78");
}

// A pair less than half as wide as the one before it counts as undecodable.
TEST_F(ItfTest, APairOfVeryDifferentWidthFailsTheRead) {
  Encoded sym = encode_itf("12345678");
  for (int e = 0; e < kPair; ++e) sym.runs.widths[pair_at(3) + e] *= 0.45;
  feed(sym.runs);
  EXPECT_FALSE(read_clean(sym));
}

using testing::QuietCase;

class ItfQuietZoneTest : public ItfTest, public ::testing::WithParamInterface<QuietCase> {};

// At ratio 2 a pair is 14 X wide: mode 2 asks for 5 X, mode 3 for 10 X;
// trailing mode 1 for the stop's narrow space and narrow bar (2 X).
TEST_P(ItfQuietZoneTest, ATooSmallQuietZoneFailsPerMode) {
  const QuietCase& c = GetParam();
  const Encoded sym = encode_itf("1234", false, 2.0);
  synth::Print print;
  if (c.leading) {
    symbconf(ITF).START = pack_start(c.mode, 3, 2);
    print.quiet_before = c.modules - sym.runs.light_before;
  } else {
    symbconf(ITF).STRUC = pack_struc(1, 0, 0, 1, c.mode);
    print.quiet_after = c.modules - sym.runs.light_after;
  }
  feed(sym.runs, false, print);
  EXPECT_EQ(read_clean(sym), c.decodes);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ItfQuietZoneTest,
    ::testing::Values(QuietCase{true, 2, 4.5, false}, QuietCase{true, 2, 5.5, true},
                      QuietCase{true, 3, 9.5, false}, QuietCase{true, 3, 10.5, true},
                      QuietCase{false, 1, 1.5, false}, QuietCase{false, 1, 2.5, true},
                      QuietCase{false, 2, 4.5, false}, QuietCase{false, 2, 5.5, true},
                      QuietCase{false, 3, 9.5, false}, QuietCase{false, 3, 10.5, true}),
    testing::quiet_case_name);

TEST(ItfCodewords, ValidateAndText) {
  struct Case {
    std::vector<uint32_t> codes;
    int32_t error;
    std::string text;
  } cases[] = {
      {{10, 0x12, 0x34, 11}, 0, "1234"},
      {{10, 11}, ENOCHARS, ""},
      {{11, 0x12, 11}, ESTART, "12"},
      {{10, 0x12, 10}, ESTOP, "12"},
      {{10, BADCHAR, 0x34, 11}, EBADCHAR, "\xFF\xFF" "34"},
      {{10, 0x1A, 11}, ENDIGIT, "1:"},
      {{10, 0xA1, 11}, ENDIGIT, ":1"},
  };
  for (const Case& c : cases) {
    const Codewords cw{c.codes.data(), static_cast<uint32_t>(c.codes.size())};
    EXPECT_EQ(itf_validate(cw), c.error);
    uint8_t buf[32];
    TextBuffer t{0, sizeof buf, buf};
    EXPECT_EQ(itf_build_text(t, cw), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), t.count), c.text);
  }
}

using testing::Analysed;
using testing::profile_of;

class ItfAnalysis : public ::testing::Test {
 protected:
  testing::SettingsScope settings_;  // the default configuration, restored after the test
};

TEST_F(ItfAnalysis, GeneralAnalysisGivesPairsRatioAndDecodability) {
  Encoded sym = encode_itf("12345678", false, 3.0);
  Analysed a(profile_of(sym.runs, 10.0, 0.2));
  const std::vector<uint32_t> expected = codes_of(sym.text);
  ASSERT_EQ(itf_analyse_chars(&a.scan, &a.info, nullptr, a.memos), 6);
  EXPECT_EQ(a.scan.CC, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(a.chars[i].C, expected[i]) << i;
    EXPECT_GT(a.chars[i].V, 0.3f) << i;
    EXPECT_LE(a.chars[i].V, 1.0f) << i;
  }
  EXPECT_FLOAT_EQ(a.info.Z, 10.0f);
  EXPECT_NEAR(a.info.N, 3.0f, 1e-5);
  EXPECT_NEAR(a.info.G, 0.2f, 1e-5);

  // With FLAGS bit 3 the start and stop patterns count as fully decodable.
  symbconf(ITF).FLAGS = 8;
  Analysed flagged(profile_of(sym.runs, 10.0, 0.2));
  ASSERT_EQ(itf_analyse_chars(&flagged.scan, &flagged.info, nullptr, flagged.memos), 6);
  EXPECT_EQ(flagged.chars[0].V, 1.0f);
  EXPECT_EQ(flagged.chars[5].V, 1.0f);

  // A pair with three wide bars is not decoded and scores 0.
  sym.runs.widths[pair_at(1) + 8] = 3.0;  // '3' wwnnn becomes wwnnw
  Analysed damaged(profile_of(sym.runs, 10.0));
  ASSERT_EQ(itf_analyse_chars(&damaged.scan, &damaged.info, nullptr, damaged.memos), 6);
  EXPECT_EQ(damaged.chars[2].C, BADCHAR);
  EXPECT_EQ(damaged.chars[2].V, 0.0f);
  EXPECT_EQ(damaged.chars[3].C, expected[3]);
}

// An ITF-14 symbol has 78 elements: under the GS1 rules (genspec) each
// digit is classed by ranking; FLAGS bit 1 forces the general analysis.
TEST_F(ItfAnalysis, Itf14AnalysisRanksTheWidths) {
  const Encoded sym = encode_itf("1234567890123", true, 2.5);
  const std::vector<uint32_t> expected = codes_of(sym.text);
  Analysed a(profile_of(sym.runs, 10.0, 0.2));
  ASSERT_EQ(a.scan.BC, 78);
  ASSERT_EQ(itf_analyse_chars(&a.scan, &a.info, nullptr, a.memos), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a.chars[i].C, expected[i]) << i;
  EXPECT_EQ(a.chars[0].V, 1.0f);
  EXPECT_EQ(a.chars[8].V, 1.0f);
  for (int i = 1; i < 8; ++i) {
    EXPECT_GT(a.chars[i].V, 0.3f) << i;
    EXPECT_LE(a.chars[i].V, 1.0f) << i;
  }
  EXPECT_EQ(a.info.Z, 0.0f);
  EXPECT_EQ(a.info.N, 0.0f);
  EXPECT_EQ(a.info.G, 0.0f);

  symbconf(ITF).FLAGS = 2;
  Analysed general_one(profile_of(sym.runs, 10.0, 0.2));
  ASSERT_EQ(
      itf_analyse_chars(&general_one.scan, &general_one.info, nullptr, general_one.memos), 9);
  EXPECT_FLOAT_EQ(general_one.info.Z, 10.0f);
  EXPECT_NEAR(general_one.info.N, 2.5f, 1e-5);

  // Without genspec the general analysis runs too; FLAGS bit 2 forces ITF-14.
  symbconf(ITF).FLAGS = 0;
  general().genspec = 0;
  Analysed plain(profile_of(sym.runs, 10.0, 0.2));
  itf_analyse_chars(&plain.scan, &plain.info, nullptr, plain.memos);
  EXPECT_GT(plain.info.Z, 0.0f);
  const Encoded short_one = encode_itf("1234", false, 2.5);
  symbconf(ITF).FLAGS = 4;
  Analysed forced(profile_of(short_one.runs, 10.0));
  ASSERT_EQ(itf_analyse_chars(&forced.scan, &forced.info, nullptr, forced.memos), 4);
  EXPECT_EQ(forced.chars[1].C, 0x12u);
  EXPECT_EQ(forced.info.Z, 0.0f);
}

// Five equally wide bars: nothing is exchanged, positions 3 and 4 count as
// wide, and the bar digit is 7.
TEST_F(ItfAnalysis, Itf14EqualBarsGiveSeven) {
  Encoded sym = encode_itf("1234567890123", true, 2.5);
  for (int e = 0; e < kPair; e += 2) sym.runs.widths[pair_at(0) + e] = 1.0;
  Analysed a(profile_of(sym.runs, 10.0));
  itf_analyse_chars(&a.scan, &a.info, nullptr, a.memos);
  EXPECT_EQ(a.chars[1].C >> 4, 7u);
  EXPECT_EQ(a.chars[1].C & 0x0F, static_cast<uint32_t>(sym.text[1] - '0'));
  EXPECT_LT(a.chars[1].V, 0.0f);
}

// Each pair's pattern as zint draws it: bars in bits 9, 7, ..., spaces in
// bits 8, 6, ..., 1 = wide.
TEST(ItfPatterns, CharModulesGiveZintsPatterns) {
  const Encoded sym = encode_itf("00112233445566778899");
  const std::vector<uint32_t> codes = codes_of(sym.text);
  for (std::size_t k = 1; k + 1 < codes.size(); ++k) {
    uint32_t expected = 0;
    for (int e = 0; e < kPair; ++e) {
      expected = expected * 2 + (sym.runs.widths[pair_at(static_cast<int>(k) - 1) + e] > 1 ? 1 : 0);
    }
    CHARGAIN_T cg{};
    EXPECT_EQ(itf_char_modules(cg, codes[k]), expected) << std::hex << codes[k];
    EXPECT_EQ(cg.COUNT, 10);
    EXPECT_EQ(cg.SELEM, 10);
    EXPECT_EQ(cg.CMODS, 10);
  }
  CHARGAIN_T cg{};
  EXPECT_EQ(itf_char_modules(cg, 10), 0u);
  EXPECT_EQ(cg.SELEM, 4);
  EXPECT_EQ(cg.PATT, 0u);
  EXPECT_EQ(itf_char_modules(cg, 11), 0u);
  EXPECT_EQ(cg.SELEM, 3);
  EXPECT_EQ(cg.PATT, 4u);
  EXPECT_EQ(itf_char_modules(cg, BADCHAR), 10u);
  EXPECT_EQ(cg.SELEM, 0);
  EXPECT_EQ(cg.CMODS, 10);
}

// --- Whole verifications through the public API ------------------------------

using testing::EndToEndHost;

class ItfEndToEnd : public testing::GradedEndToEndTest {};

TEST_P(ItfEndToEnd, SamplesDecodeAndGrade) {
  const Encoded sym = encode_itf("1234567890123", true, 2.5);
  sweep(sym.runs, GetParam());
  ASSERT_EQ(EndToEndHost::decodes, 1);
  ASSERT_EQ(gradex_data()->NUMSCANS, 1);
  const BARCODE_T& bc = *scan().BCP;
  EXPECT_EQ(bc.SYMB, ITF);
  EXPECT_EQ(raw_of(*bc.RAW), codes_of(sym.text));
  EXPECT_EQ(testing::text_of(*bc.COOKED), sym.text);
  EXPECT_EQ((bc.FLAGS & BARCODE_REVERSED) != 0, GetParam());
  EXPECT_EQ(scan().ASP->CC, 9);
  EXPECT_EQ(grades().DECODABILITY, 4);
  EXPECT_EQ(grades().OVERALL, 4);
}

INSTANTIATE_TEST_SUITE_P(Sweep, ItfEndToEnd, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Reversed" : "Forwards";
                         });

}  // namespace
}  // namespace gradex
