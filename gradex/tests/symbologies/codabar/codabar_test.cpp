// Codabar decoding of symbols encoded by zint: their widths alone read by
// the decoder, and element widths fed through the element ring and the
// finder, forwards and reversed, at several wide-to-narrow ratios and print
// gains; the check character, damaged symbols, quiet zones, the structure
// check, the profile analysis and the patterns.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/core_state.h"
#include "find/finder.h"
#include "support/decoder_test_support.h"
#include "support/mock_symbology.h"
#include "support/width_pass.h"
#include "symbologies/codabar/codabar.h"
#include "symbologies/decoder_rules.h"

namespace gradex {
namespace {

constexpr double kX = 320.0;  // timer units per narrow element
constexpr int kPitch = 8;     // zint's runs: seven elements and a gap per character

struct Encoded {
  std::string text;  // zint's text, start, stop and any check character included
  synth::Runs runs;
};

// option_2 2 makes zint add its modulo-16 check character and show it.
Encoded encode_codabar(const std::string& data, bool check = false, double ratio = 2.5) {
  synth::EncodeOptions o;
  if (check) o.option_2 = 2;
  const synth::Symbol s = synth::encode(synth::Symbology::kCodabar, data, o);
  EXPECT_TRUE(s.ok()) << s.error;
  return {s.text, synth::two_width(synth::runs(s), ratio)};
}

std::vector<uint32_t> codes_of(const std::string& text) {
  return std::vector<uint32_t>(text.begin(), text.end());
}

std::vector<uint32_t> raw_of(const RAWARRAY& raw) {
  return std::vector<uint32_t>(raw.CW, raw.CW + raw.COUNT);
}

// --- The decoder alone, on the widths of one pass ---------------------------

// The default start and structure settings: the first character a start
// character, two following characters; a bad character fails the read,
// which ends at the first stop character.
constexpr int32_t kStart = pack_start(0, 3, 2);
constexpr int32_t kStruc = kStrucBadCharFails | kStrucEndAtFirstStop;

TEST(CodabarWidths, ReadsZintsSymbolFromItsWidthsAlone) {
  const testing::WidthsCase cases[] = {
      {"A37859B", 2.5, false},
      {"A37859B", 2.5, true},
      {"C0123456789-$:/.+D", 3.0, false},
      {"D0123456789-$:/.+C", 2.0, true},
      // A second wide bar in '3', past the characters the start test decodes.
      {"A12345B", 2.5, false, 3 * kPitch + 6, 2.5},
      {"A12345B", 2.5, true, 3 * kPitch + 6, 2.5},
      // A gap wider than the characters beside it.
      {"A123B", 2.5, false, 2 * kPitch + 7, 20.0},
  };
  for (const testing::WidthsCase& c : cases) {
    SCOPED_TRACE(c.name());
    const Encoded sym = encode_codabar(c.data, false, c.ratio);
    testing::expect_read_from_widths(codabar_descriptor(), kStart, kStruc, c.damage(sym.runs), kX,
                                     {c.reversed, c.damaged >= 0, codes_of(sym.text), sym.text});
  }
}

// --- Through the finder ------------------------------------------------------

class CodabarTest : public testing::SingleSymbologyTest {
 protected:
  void SetUp() override { enable_only(CBAR, 25, kX); }

  // The symbol's read fails with the default structure setting; with bad
  // characters kept it decodes with character `bad` marked bad.
  void expect_bad_char_fails_or_is_kept(const Encoded& sym, size_t bad) {
    EXPECT_NE(feed(sym.runs), FIND_DECODED);
    EXPECT_EQ(bc().SYMB, NOSYMB);

    testing::reset_finding();
    SetUp();
    symbconf(CBAR).STRUC = pack_struc(0, 0, 0, 1, 0);
    ASSERT_EQ(feed(sym.runs), FIND_DECODED);
    std::vector<uint32_t> expected = codes_of(sym.text);
    expected[bad] = BADCHAR;
    EXPECT_EQ(raw_of(*bc().RAW), expected);
  }
};

struct DecodeCase {
  const char* data;
  bool check;
  double ratio;
  double gain;
  bool reversed;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.data << (c.check ? " with check" : "") << " ratio " << c.ratio << " gain " << c.gain
      << (c.reversed ? " reversed" : "");
}

class CodabarDecodeTest : public CodabarTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(CodabarDecodeTest, ReadsZintsSymbol) {
  const DecodeCase& c = GetParam();
  const Encoded sym = encode_codabar(c.data, c.check, c.ratio);
  symbconf(CBAR).CDMTHD[0] = 1;  // evaluated, and recorded when it mismatches
  synth::Print print;
  print.gain = c.gain;

  ASSERT_EQ(feed(sym.runs, c.reversed, print), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, CBAR);
  EXPECT_EQ(raw_of(*bc().RAW), codes_of(sym.text));
  EXPECT_EQ(text(), sym.text);
  EXPECT_EQ(bc().FORMERR, 0);
  EXPECT_EQ(codabar_validate(view(*bc().RAW)), 0);
  EXPECT_EQ((bc().FLAGS & BARCODE_REVERSED) != 0, c.reversed);
  const int32_t leading = 0;
  const int32_t trailing = ring_pos(last_ - 1);
  EXPECT_EQ(bc().BARCODE_START, c.reversed ? trailing : leading);
  EXPECT_EQ(bc().BARCODE_END, c.reversed ? leading : trailing);
  const int16_t before_stop = static_cast<uint8_t>(sym.text[sym.text.size() - 2]);
  EXPECT_EQ(bc().CHKDIGIT[0].CDR, before_stop);
  EXPECT_EQ(bc().CHKDIGIT[0].CDC == before_stop, c.check);
}

INSTANTIATE_TEST_SUITE_P(
    Zint, CodabarDecodeTest,
    ::testing::Values(DecodeCase{"A123B", false, 2.0, 0, false}, DecodeCase{"A123B", false, 2.0, 0, true},
                      DecodeCase{"A123B", false, 3.0, 0, false}, DecodeCase{"A123B", false, 3.0, 0, true},
                      DecodeCase{"A37859B", false, 2.5, 0, false},
                      DecodeCase{"A37859B", false, 2.5, 0, true},
                      DecodeCase{"A37859B", true, 2.5, 0, false}, DecodeCase{"A37859B", true, 2.5, 0, true},
                      DecodeCase{"A37859B", true, 2.25, 0.3, false},
                      DecodeCase{"A37859B", true, 3.0, -0.3, true},
                      DecodeCase{"C0123456789-$:/.+D", false, 2.5, 0, false},
                      DecodeCase{"D0123456789-$:/.+C", false, 3.0, 0.2, true}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) {
      const DecodeCase& c = i.param;
      std::string name = c.data[0] == 'A' ? c.data : std::string("FullSet") + c.data[0];
      return name + (c.check ? "_Check" : "") + "_Ratio" +
             std::to_string(static_cast<int>(c.ratio * 100)) + "_Gain" +
             std::to_string(static_cast<int>(c.gain * 10 + 10)) +
             (c.reversed ? "_Reversed" : "_Forwards");
    });

// A character with a second wide bar is no character.
TEST_F(CodabarTest, AnUndecodableCharacterFailsTheReadOrIsKeptAsBad) {
  Encoded sym = encode_codabar("A12345B");
  sym.runs.widths[3 * kPitch + 6] = 2.5;  // '3' wwnnnnn: past the characters the start test decodes
  expect_bad_char_fails_or_is_kept(sym, 3);
  EXPECT_EQ(codabar_validate(view(*bc().RAW)), EBADCHAR);
  EXPECT_EQ(text(), "A12\xFF" "45B");
}

// Three wide bars need every space at least 3/8 of the widest one.
TEST_F(CodabarTest, ThreeWideBarsWithAThinSpaceAreUndecodable) {
  Encoded sym = encode_codabar("A12:3B");
  sym.runs.widths[3 * kPitch + 1] = 2.8;  // ':' wnnnwnw: widest space 2.8 X ...
  sym.runs.widths[3 * kPitch + 3] = 1.0;  // ... the others 1 X, below 3/8 of it
  sym.runs.widths[3 * kPitch + 5] = 1.0;
  symbconf(CBAR).STRUC = pack_struc(0, 0, 0, 1, 0);
  ASSERT_EQ(feed(sym.runs), FIND_DECODED);
  EXPECT_EQ(bc().RAW->CW[3], BADCHAR);
}

// At one or two samples a module a wide bar can measure a sample short
// beside narrow bars a sample long: '6' (nwnnnnw) with its wide bar at
// 1.5 X beside narrow bars of 1 X has four bars past 5/8 of its widest, no
// shape; against a sixth of its width it is '6'.  (The start test keeps
// the split against the widest elements: the character lies beyond the
// ones it decodes from either end.)
TEST_F(CodabarTest, ACharacterWithoutShapeIsReadAgainstItsWidth) {
  for (bool reversed : {false, true}) {
    testing::reset_finding();
    SetUp();
    Encoded sym = encode_codabar("A1234567890B", false, 2.0);
    sym.runs.widths[6 * kPitch + 6] = 1.5;
    ASSERT_EQ(feed(sym.runs, reversed), FIND_DECODED) << (reversed ? "reversed" : "forwards");
    EXPECT_EQ(text(), "A1234567890B");
    EXPECT_EQ(codabar_validate(view(*bc().RAW)), 0);
  }
}

// Once one character needed its width, the read is of a symbol sampled too
// coarsely to trust the split against the widest elements alone: a '3'
// whose widths give '/' against its widest elements and 'A' against its
// width is bad, not a '/' (that read would be "A12/456B", a misread).
TEST_F(CodabarTest, ACoarseReadTakesNoCharacterItsWidthReadsOtherwise) {
  Encoded sym = encode_codabar("A123456B", false, 2.0);
  sym.runs.widths[6 * kPitch + 6] = 1.5;
  const double ambiguous[] = {1, 1, 1.5, 1.5, 0.5, 2, 1};
  for (int i = 0; i < 7; ++i) sym.runs.widths[3 * kPitch + i] = ambiguous[i];
  expect_bad_char_fails_or_is_kept(sym, 3);
}

// Neighbouring characters more than 4:3 apart in width, and a gap wider than
// a character, end the read with a failure.
TEST_F(CodabarTest, WidthAndGapConsistencyFailTheRead) {
  Encoded wide = encode_codabar("A123B");
  for (int e = 0; e < 7; ++e) wide.runs.widths[2 * kPitch + e] *= 1.4;
  EXPECT_NE(feed(wide.runs), FIND_DECODED);

  testing::reset_finding();
  SetUp();
  Encoded gap = encode_codabar("A123B");
  gap.runs.widths[2 * kPitch + 7] = 20.0;
  EXPECT_NE(feed(gap.runs), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, NOSYMB);
}

using testing::QuietCase;

class CodabarQuietZoneTest : public CodabarTest, public ::testing::WithParamInterface<QuietCase> {};

// At ratio 3 the start and stop characters of "A37859B" (three wide
// elements) are 13 X wide: mode 2 asks for 5/13 of one (5 X), mode 3 for
// 10 X; trailing mode 1 for the two elements before the zone ('B' ends
// with a narrow space and a wide bar: 4 X).
TEST_P(CodabarQuietZoneTest, ATooSmallQuietZoneFailsPerMode) {
  const QuietCase& c = GetParam();
  const Encoded sym = encode_codabar("A37859B", false, 3.0);
  synth::Print print;
  if (c.leading) {
    symbconf(CBAR).START = pack_start(c.mode, 3, 2);
    print.quiet_before = c.modules;
  } else {
    symbconf(CBAR).STRUC = pack_struc(1, 0, 0, 1, c.mode);
    print.quiet_after = c.modules - sym.runs.light_after;  // zint ends its row with a gap
  }
  EXPECT_EQ(feed(sym.runs, false, print) == FIND_DECODED, c.decodes);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CodabarQuietZoneTest,
    ::testing::Values(QuietCase{true, 2, 4.5, false}, QuietCase{true, 2, 5.5, true},
                      QuietCase{true, 3, 9.5, false}, QuietCase{true, 3, 10.5, true},
                      QuietCase{false, 1, 3.5, false}, QuietCase{false, 1, 4.5, true},
                      QuietCase{false, 2, 4.5, false}, QuietCase{false, 2, 5.5, true},
                      QuietCase{false, 3, 9.5, false}, QuietCase{false, 3, 10.5, true}),
    testing::quiet_case_name);

// Start-character test modes: with m = 3 a first character that reads
// forwards as a data character is no start; with m = 0 and one following
// character nothing after the first is decoded.
TEST(CodabarStart, StartTestModes) {
  DecoderMemos memos;
  Encoded sym = encode_codabar("A123B");
  synth::Runs from_data = sym.runs;  // the symbol without its start character
  from_data.widths.erase(from_data.widths.begin(), from_data.widths.begin() + kPitch);
  ElementRing data_first;
  const int32_t p = testing::store_symbol_pass(data_first, from_data, kX).start + 1;
  EXPECT_EQ(codabar_test_start({data_first, memos}, p, pack_start(0, 3, 2)), 0);
  EXPECT_EQ(codabar_test_start({data_first, memos}, p, pack_start(0, 2, 2)), 1);
  // Only the first character is decoded: damage the second.
  sym.runs.widths[1 * kPitch + 6] = 2.5;
  ElementRing damaged;
  testing::store_symbol_pass(damaged, sym.runs, kX);
  EXPECT_EQ(codabar_test_start({damaged, memos}, p, pack_start(0, 0, 1)), 1);
  EXPECT_EQ(codabar_test_start({damaged, memos}, p, pack_start(0, 0, 0)), 1);
  EXPECT_EQ(codabar_test_start({damaged, memos}, p, pack_start(0, 3, 1)), 0);
}

// Widths whose 5/8 would not fit 16 bits still decode.
TEST(CodabarDecode, WideElementsDecode) {
  const Encoded sym = encode_codabar("A1B", false, 3.0);
  ElementRing ring;
  for (int e = 0; e < 7; ++e) {
    push_element(ring, static_cast<uint16_t>(sym.runs.widths[e] * 7000), 0, e % 2);
  }
  EXPECT_EQ(decode_codabar_char(ring, 0, 1), 'A');
}

TEST(CodabarValidate, StructureErrors) {
  struct Case {
    std::string codes;
    int32_t expected;
  } cases[] = {{"AB", ENOCHARS},  {"A1B", 0},      {"11B", ESTART},
               {"A11", ESTOP},    {"A1C1D", EUSS}, {"D12A", 0}};
  for (const Case& c : cases) {
    const std::vector<uint32_t> w = codes_of(c.codes);
    EXPECT_EQ(codabar_validate({w.data(), static_cast<uint32_t>(w.size())}), c.expected) << c.codes;
  }
  const std::vector<uint32_t> bad = {'A', BADCHAR, 'B'};
  EXPECT_EQ(codabar_validate({bad.data(), 3}), EBADCHAR);
}

using testing::Analysed;
using testing::profile_of;

TEST(CodabarAnalysis, ProfileWidthsGiveCharactersRatioAndDecodability) {
  Encoded sym = encode_codabar("A37859B", false, 3.0);
  Analysed a(profile_of(sym.runs, 10.0, 0.2));
  ASSERT_EQ(codabar_analyse_chars(&a.scan, &a.info, nullptr, a.memos), 7);
  EXPECT_EQ(a.scan.CC, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(a.chars[i].C, static_cast<uint8_t>(sym.text[i])) << i;
    EXPECT_GT(a.chars[i].V, 0.3f) << i;
    EXPECT_LE(a.chars[i].V, 1.0f) << i;
  }
  EXPECT_FLOAT_EQ(a.info.Z, 10.0f);  // bars 1.2 X, spaces 0.8 X
  EXPECT_NEAR(a.info.N, 3.0f, 1e-5);
  EXPECT_NEAR(a.info.G, 0.2f, 1e-5);
  EXPECT_EQ(a.info.S, 0.0f);

  // Two wide bars: not decoded, decodability 0; its neighbours stand.
  sym.runs.widths[2 * kPitch + 0] = 3.0;
  Analysed damaged(profile_of(sym.runs, 10.0));
  ASSERT_EQ(codabar_analyse_chars(&damaged.scan, &damaged.info, nullptr, damaged.memos), 7);
  EXPECT_EQ(damaged.chars[2].C, BADCHAR);
  EXPECT_EQ(damaged.chars[2].V, 0.0f);
  EXPECT_EQ(damaged.chars[3].C, static_cast<uint8_t>(sym.text[3]));
}

// The analysis splits a character as the read does: the '6' whose wide bar
// measures 1.5 X beside narrow bars of 1 X against a sixth of its width,
// with a decodability above 0.
TEST(CodabarAnalysis, ACharacterWithoutShapeIsSplitAgainstItsWidth) {
  Encoded sym = encode_codabar("A123456B", false, 2.0);
  sym.runs.widths[6 * kPitch + 6] = 1.5;
  Analysed a(profile_of(sym.runs, 10.0));
  ASSERT_EQ(codabar_analyse_chars(&a.scan, &a.info, nullptr, a.memos), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.chars[i].C, static_cast<uint8_t>(sym.text[i])) << i;
  EXPECT_GT(a.chars[6].V, 0.0f);
}

// ':' has three wide bars and equal spaces: the narrow-space margin is full.
TEST(CodabarAnalysis, ThreeWideBarsWithEqualSpaces) {
  Encoded sym = encode_codabar("A:B", false, 3.0);
  Analysed a(profile_of(sym.runs, 10.0));
  ASSERT_EQ(codabar_analyse_chars(&a.scan, &a.info, nullptr, a.memos), 3);
  EXPECT_EQ(a.chars[1].C, static_cast<uint32_t>(':'));
  EXPECT_GT(a.chars[1].V, 0.0f);

  Analysed few(std::vector<BARINFO_T>(10));
  few.scan.BC = 9;
  few.info.Z = 7.0f;
  EXPECT_EQ(codabar_analyse_chars(&few.scan, &few.info, nullptr, few.memos), 0);
  EXPECT_EQ(few.scan.CC, 0);
  EXPECT_EQ(few.info.Z, 7.0f);
}

// Every character's pattern as zint draws it: one bit per element, the first
// in bit 6, 1 = wide.
TEST(CodabarPatterns, CharModulesGiveZintsPatterns) {
  for (const char* data : {"A0123456789B", "C-$:/.+D"}) {
  const Encoded sym = encode_codabar(data);
  for (std::size_t k = 0; k < sym.text.size(); ++k) {
    uint32_t expected = 0;
    for (int e = 0; e < 7; ++e) expected = expected * 2 + (sym.runs.widths[k * kPitch + e] > 1 ? 1 : 0);
    CHARGAIN_T cg{};
    EXPECT_EQ(codabar_char_modules(cg, static_cast<uint8_t>(sym.text[k])), expected) << sym.text[k];
    EXPECT_EQ(cg.COUNT, 8);
    EXPECT_EQ(cg.SELEM, 7);
    EXPECT_EQ(cg.CMODS, 7);
  }
  }
  CHARGAIN_T cg{};
  EXPECT_EQ(codabar_char_modules(cg, BADCHAR), 0u);
  EXPECT_EQ(cg.COUNT, 8);
  EXPECT_EQ(cg.SELEM, 0);
}

// --- Whole verifications through the public API ------------------------------

using testing::EndToEndHost;

class CodabarEndToEnd : public testing::GradedEndToEndTest {};

TEST_P(CodabarEndToEnd, SamplesDecodeAndGrade) {
  const Encoded sym = encode_codabar("A37859B", true, 3.0);
  sweep(sym.runs, GetParam());
  ASSERT_EQ(EndToEndHost::decodes, 1);
  ASSERT_EQ(gradex_data()->NUMSCANS, 1);
  const BARCODE_T& bc = *scan().BCP;
  EXPECT_EQ(bc.SYMB, CBAR);
  EXPECT_EQ(raw_of(*bc.RAW), codes_of(sym.text));
  EXPECT_EQ(testing::text_of(*bc.COOKED), sym.text);
  EXPECT_EQ((bc.FLAGS & BARCODE_REVERSED) != 0, GetParam());
  EXPECT_EQ(scan().ASP->CC, sym.text.size());
  EXPECT_EQ(grades().DECODABILITY, 4);
  EXPECT_EQ(grades().OVERALL, 4);
}

INSTANTIATE_TEST_SUITE_P(Sweep, CodabarEndToEnd, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Reversed" : "Forwards";
                         });

}  // namespace
}  // namespace gradex
