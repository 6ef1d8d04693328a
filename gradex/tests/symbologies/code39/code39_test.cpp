// Code 39 decoding of symbols encoded by zint: their widths alone read by
// the decoder, and element widths fed through the element ring and the
// finder, forwards and reversed, at several wide-to-narrow ratios; damaged
// symbols, quiet zones, '$' framing, the codeword limit, the profile
// analysis and the character patterns.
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
#include "symbologies/code39/code39.h"
#include "symbologies/decoder_rules.h"

namespace gradex {
namespace {

constexpr double kX = 320.0;  // timer units per narrow element

// One symbol as zint encoded it, re-scaled to a wide-to-narrow ratio.
struct Encoded {
  std::string text;  // zint's text: '*' frame and any check character included
  synth::Runs runs;
};

Encoded encode39(const std::string& data, bool check = false, double ratio = 2.5) {
  synth::EncodeOptions o;
  if (check) o.option_2 = 1;
  const synth::Symbol s = synth::encode(synth::Symbology::kCode39, data, o);
  EXPECT_TRUE(s.ok()) << s.error;
  return {s.text, synth::two_width(synth::runs(s), ratio)};
}

// zint's runs hold nine elements per character and one gap between characters.
constexpr int kPitch = 10;
double* char_element(synth::Runs& r, int character, int element) {
  return &r.widths[character * kPitch + element];
}

std::vector<uint32_t> codes_of(const std::string& text) {
  return std::vector<uint32_t>(text.begin(), text.end());
}

std::vector<uint32_t> raw_of(const RAWARRAY& raw) {
  return std::vector<uint32_t>(raw.CW, raw.CW + raw.COUNT);
}

std::string without_frame(const std::string& text) { return text.substr(1, text.size() - 2); }

class Code39Test : public testing::SingleSymbologyTest {
 protected:
  void SetUp() override { enable_only(C39, 25, kX); }
};

struct DecodeCase {
  const char* data;
  bool check;
  double ratio;
  bool reversed;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.data << (c.check ? " with check" : "") << " ratio " << c.ratio
      << (c.reversed ? " reversed" : "");
}

class Code39DecodeTest : public Code39Test, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Code39DecodeTest, ReadsZintsSymbol) {
  const DecodeCase& c = GetParam();
  const Encoded sym = encode39(c.data, c.check, c.ratio);
  symbconf(C39).CDMTHD[0] = c.check ? 1 : 0;

  ASSERT_EQ(feed(sym.runs, c.reversed), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, C39);
  EXPECT_EQ(raw_of(*bc().RAW), codes_of(sym.text));
  EXPECT_EQ(text(), without_frame(sym.text));
  EXPECT_EQ(bc().FORMERR, 0);
  EXPECT_EQ(code39_validate(view(*bc().RAW)), 0);
  EXPECT_EQ((bc().FLAGS & BARCODE_REVERSED) != 0, c.reversed);
  // The symbol lies between the two quiet zones, the trailing one at the
  // element before the time-out.
  const int32_t leading = 0;
  const int32_t trailing = ring_pos(last_ - 1);
  EXPECT_EQ(bc().BARCODE_START, c.reversed ? trailing : leading);
  EXPECT_EQ(bc().BARCODE_END, c.reversed ? leading : trailing);
  EXPECT_EQ(bc().BC, ring_gap(trailing, leading));
  if (c.check) {
    const int16_t zint_check = static_cast<uint8_t>(sym.text[sym.text.size() - 2]);
    EXPECT_EQ(bc().CHKDIGIT[0].CDR, zint_check);
    EXPECT_EQ(bc().CHKDIGIT[0].CDC, zint_check);
  } else {
    EXPECT_EQ(bc().CHKDIGIT[0].CDR, CDNOCHK);
    EXPECT_EQ(bc().CHKDIGIT[0].CDC, CDNOCHK);
  }
}

constexpr const char* kFullSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

INSTANTIATE_TEST_SUITE_P(
    Zint, Code39DecodeTest,
    ::testing::Values(DecodeCase{"CODE39", false, 2.0, false}, DecodeCase{"CODE39", false, 2.0, true},
                      DecodeCase{"CODE39", false, 2.5, false}, DecodeCase{"CODE39", false, 2.5, true},
                      DecodeCase{"CODE39", false, 3.0, false}, DecodeCase{"CODE39", false, 3.0, true},
                      DecodeCase{"CODE39", true, 2.0, false}, DecodeCase{"CODE39", true, 2.0, true},
                      DecodeCase{"CODE39", true, 2.5, false}, DecodeCase{"CODE39", true, 2.5, true},
                      DecodeCase{"CODE39", true, 3.0, false}, DecodeCase{"CODE39", true, 3.0, true},
                      DecodeCase{kFullSet, false, 2.5, false}, DecodeCase{kFullSet, false, 3.0, true}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) {
      const DecodeCase& c = i.param;
      return std::string(c.data == kFullSet ? "FullSet" : c.data) + (c.check ? "_Mod43" : "") +
             "_Ratio" + std::to_string(static_cast<int>(c.ratio * 10)) +
             (c.reversed ? "_Reversed" : "_Forwards");
    });

// --- The decoder alone, on the widths of one pass ---------------------------

// The default start and structure settings: the first character a start
// character, one following character; a bad character fails the read,
// which ends at the first stop character.
constexpr int32_t kStart = pack_start(0, 3, 1);
constexpr int32_t kStruc = kStrucBadCharFails | kStrucEndAtFirstStop;

TEST(Code39Widths, ReadsZintsSymbolFromItsWidthsAlone) {
  const testing::WidthsCase cases[] = {
      {"CODE39", 2.0, false},
      {"CODE39", 3.0, true},
      {kFullSet, 2.5, false},
      {kFullSet, 2.5, true},
      // A fourth wide element in 'O' (wnnnwnnwn becomes wwnnwnnwn), past
      // what the start test decodes, and in the stop character '*'
      // (nwnnwnwnn becomes wwnnwnwnn).
      {"CODE39", 2.5, false, 2 * kPitch + 1, 2.5},
      {"CODE39", 2.5, true, 2 * kPitch + 1, 2.5},
      {"CODE39", 2.5, false, 7 * kPitch, 2.5},
  };
  for (const testing::WidthsCase& c : cases) {
    SCOPED_TRACE(c.name());
    const Encoded sym = encode39(c.data, false, c.ratio);
    testing::expect_read_from_widths(
        code39_descriptor(), kStart, kStruc, c.damage(sym.runs), kX,
        {c.reversed, c.damaged >= 0, codes_of(sym.text), without_frame(sym.text)});
  }
}

// --- Through the finder ------------------------------------------------------

// A wide element where a narrow one belongs: four wide elements make no
// character in either reading direction.
TEST_F(Code39Test, AnUndecodableCharacterFailsTheRead) {
  Encoded sym = encode39("CODE39");
  *char_element(sym.runs, 2, 1) = 2.5;  // 'O' wnnnwnnwn becomes wwnnwnnwn
  EXPECT_NE(feed(sym.runs), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, NOSYMB);
}

TEST_F(Code39Test, WithoutStrucBit0AnUndecodableCharacterIsKeptAsBad) {
  Encoded sym = encode39("CODE39");
  *char_element(sym.runs, 2, 1) = 2.5;
  symbconf(C39).STRUC = pack_struc(0, 0, 0, 1, 0);
  ASSERT_EQ(feed(sym.runs), FIND_DECODED);
  std::vector<uint32_t> expected = codes_of(sym.text);
  expected[2] = BADCHAR;
  EXPECT_EQ(raw_of(*bc().RAW), expected);
  EXPECT_EQ(code39_validate(view(*bc().RAW)), EBADCHAR);
  EXPECT_EQ(text(), "C\xFF" "DE39");
}

// One character exchanged for another valid one: the read stands and the
// configured modulo-43 check records the mismatch without rejecting it.
TEST_F(Code39Test, AWrongCharacterIsReadAndTheCheckMismatchRecorded) {
  Encoded sym = encode39("CODE39", true);
  const Encoded other = encode39("CXDE39", true);
  for (int e = 0; e < 9; ++e) *char_element(sym.runs, 2, e) = other.runs.widths[2 * kPitch + e];
  symbconf(C39).CDMTHD[0] = 1;

  ASSERT_EQ(feed(sym.runs), FIND_DECODED);
  std::string expected = sym.text;
  expected[2] = 'X';
  EXPECT_EQ(raw_of(*bc().RAW), codes_of(expected));
  EXPECT_EQ(bc().CHKDIGIT[0].CDR, static_cast<uint8_t>(sym.text[sym.text.size() - 2]));
  EXPECT_EQ(bc().CHKDIGIT[0].CDC, static_cast<uint8_t>(other.text[other.text.size() - 2]));
  EXPECT_NE(bc().CHKDIGIT[0].CDR, bc().CHKDIGIT[0].CDC);
}

using testing::QuietCase;

class Code39QuietZoneTest : public Code39Test, public ::testing::WithParamInterface<QuietCase> {};

// At ratio 2.5 a character is 13.5 X wide: mode 2 asks for 5/16 of it
// (4.2 X), mode 3 for 5/8 (8.4 X); trailing mode 1 for the two elements
// before the zone (a narrow space and a narrow bar: 2 X).
TEST_P(Code39QuietZoneTest, ATooSmallQuietZoneFailsPerMode) {
  const QuietCase& c = GetParam();
  const Encoded sym = encode39("CODE39");
  synth::Print print;
  if (c.leading) {
    symbconf(C39).START = pack_start(c.mode, 3, 1);
    print.quiet_before = c.modules;
  } else {
    symbconf(C39).STRUC = pack_struc(1, 0, 0, 1, c.mode);
    print.quiet_after = c.modules;
  }
  EXPECT_EQ(feed(sym.runs, false, print) == FIND_DECODED, c.decodes);
  EXPECT_EQ(bc().SYMB, c.decodes ? C39 : NOSYMB);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Code39QuietZoneTest,
    ::testing::Values(QuietCase{true, 2, 4.0, false}, QuietCase{true, 2, 4.5, true},
                      QuietCase{true, 3, 8.0, false}, QuietCase{true, 3, 9.0, true},
                      QuietCase{false, 1, 1.5, false}, QuietCase{false, 1, 2.5, true},
                      QuietCase{false, 2, 4.0, false}, QuietCase{false, 2, 4.5, true},
                      QuietCase{false, 3, 8.0, false}, QuietCase{false, 3, 9.0, true}),
    testing::quiet_case_name);

// '$'-framed symbols (Trioptic): zint's "*$AB$*" without its '*' characters.
TEST_F(Code39Test, DollarFramedSymbolsAreReadAndValidatedByFlag) {
  Encoded sym = encode39("$AB$");
  synth::Runs& r = sym.runs;
  r.widths.erase(r.widths.end() - kPitch, r.widths.end());
  r.widths.erase(r.widths.begin(), r.widths.begin() + kPitch);

  ASSERT_EQ(feed(r), FIND_DECODED);
  EXPECT_EQ(raw_of(*bc().RAW), codes_of("$AB$"));
  EXPECT_EQ(text(), "$AB$");
  EXPECT_EQ(code39_validate(view(*bc().RAW)), ESTART);
  symbconf(C39).FLAGS = 1;
  EXPECT_EQ(code39_validate(view(*bc().RAW)), 0);
}

// zint's longest symbol stretched with more copies of one character.
synth::Runs symbol_of_length(int characters) {
  const Encoded sym = encode39("AAAAA");
  synth::Runs r = sym.runs;
  const std::vector<double> a(r.widths.begin() + kPitch, r.widths.begin() + 2 * kPitch);
  for (int n = 7; n < characters; ++n) r.widths.insert(r.widths.begin() + kPitch, a.begin(), a.end());
  return r;
}

// A run of 'A' holds the pattern of '*' starting with a space, so the start
// test asks for a quiet zone here.
TEST_F(Code39Test, ReadsUpTo99Characters) {
  symbconf(C39).START = pack_start(2, 3, 1);
  ASSERT_EQ(feed(symbol_of_length(99)), FIND_DECODED);
  EXPECT_EQ(bc().RAW->COUNT, 99u);
  EXPECT_EQ(text(), std::string(97, 'A'));
}

TEST_F(Code39Test, AHundredCharactersFailTheRead) {
  symbconf(C39).START = pack_start(2, 3, 1);
  EXPECT_NE(feed(symbol_of_length(100)), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, NOSYMB);
}

// The reader never looks past its limit: a limit too close for a start and
// a stop character fails the read at once.
TEST(Code39Read, TheReadStaysBeforeItsLimit) {
  const Encoded sym = encode39("CODE39");
  ElementRing ring;
  DecoderMemos memos;
  // Quiet zone at 1, eight characters from 2 to 80, trailing quiet zone at 81.
  ASSERT_EQ(testing::store_symbol_pass(ring, sym.runs, kX).end, 81);
  std::vector<uint32_t> words(kWorkCodewords);
  CodewordList list{0, kWorkCodewords, words.data()};
  int32_t direction = 1;
  EXPECT_EQ(code39_read({ring, memos}, list, 1, 20, &direction, kStruc), 1);
  EXPECT_EQ(code39_read({ring, memos}, list, 1, 82, &direction, kStruc), 81);
  EXPECT_EQ(list.count, 8u);
}

using testing::Analysed;
using testing::profile_of;

TEST(Code39Analysis, ProfileWidthsGiveCharactersRatioAndDecodability) {
  Encoded sym = encode39("CODE39", false, 3.0);
  Analysed a(profile_of(sym.runs, 10.0, 0.2));
  ASSERT_EQ(code39_analyse_chars(&a.scan, &a.info, nullptr, a.memos), 8);
  EXPECT_EQ(a.scan.CC, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a.chars[i].C, static_cast<uint8_t>(sym.text[i])) << i;
    EXPECT_GT(a.chars[i].V, 0.5f) << i;
    EXPECT_LT(a.chars[i].V, 1.0f) << i;
  }
  EXPECT_FLOAT_EQ(a.info.Z, 10.0f);  // bars 1.2 X, spaces 0.8 X
  EXPECT_NEAR(a.info.N, 3.0f, 1e-5);
  EXPECT_NEAR(a.info.G, 0.2f, 1e-5);
  EXPECT_EQ(a.info.S, 0.0f);

  // A character with four wide elements is not decoded and scores 0.
  *char_element(sym.runs, 2, 1) = 3.0;
  Analysed damaged(profile_of(sym.runs, 10.0));
  ASSERT_EQ(code39_analyse_chars(&damaged.scan, &damaged.info, nullptr, damaged.memos), 8);
  EXPECT_EQ(damaged.chars[2].C, BADCHAR);
  EXPECT_EQ(damaged.chars[2].V, 0.0f);
  EXPECT_EQ(damaged.chars[3].C, static_cast<uint8_t>('D'));
}

TEST(Code39Analysis, TooFewElementsAnalyseNothing) {
  Analysed a(std::vector<BARINFO_T>(12));
  a.scan.BC = 11;
  a.scan.CC = 5;
  a.info.Z = 7.0f;
  EXPECT_EQ(code39_analyse_chars(&a.scan, &a.info, nullptr, a.memos), 0);
  EXPECT_EQ(a.scan.CC, 0);
  EXPECT_EQ(a.info.Z, 7.0f);
}

// Every character's pattern as zint draws it: one bit per element, the first
// in bit 8, 1 = wide.
TEST(Code39Patterns, CharModulesGiveZintsPatterns) {
  const Encoded sym = encode39(kFullSet);
  for (std::size_t k = 0; k < sym.text.size(); ++k) {
    uint32_t expected = 0;
    for (int e = 0; e < 9; ++e) expected = expected * 2 + (sym.runs.widths[k * kPitch + e] > 1 ? 1 : 0);
    CHARGAIN_T cg{};
    EXPECT_EQ(code39_char_modules(cg, static_cast<uint8_t>(sym.text[k])), expected) << sym.text[k];
    EXPECT_EQ(cg.PATT, expected);
    EXPECT_EQ(cg.COUNT, 10);
    EXPECT_EQ(cg.SELEM, 9);
    EXPECT_EQ(cg.CMODS, 9);
  }
  CHARGAIN_T cg{};
  cg.PATT = 7;
  EXPECT_EQ(code39_char_modules(cg, BADCHAR), 0u);
  EXPECT_EQ(cg.COUNT, 10);
  EXPECT_EQ(cg.SELEM, 0);
  EXPECT_EQ(cg.PATT, 0u);
}


// From samples to a verification: a sweep rendered from zint's symbol is fed
// through gradex_inwd and decoded by edge detection, the finder and this
// decoder; the host sees the decode and the verification holds it.
using testing::EndToEndHost;

class Code39EndToEnd : public testing::EndToEndTest {
 protected:
  void SetUp() override { start_library(); }
};

TEST_P(Code39EndToEnd, SamplesDecodeIntoTheVerification) {
  const Encoded sym = encode39("CODE39", true, 2.5);
  sweep(sym.runs, GetParam());
  EXPECT_EQ(EndToEndHost::decodes, 1);
  const PSP psp = gradex_data();
  ASSERT_EQ(psp->NUMSCANS, 1);
  const BARCODE_T& bc = *psp->SIP[0].BCP;
  EXPECT_EQ(bc.SYMB, C39);
  EXPECT_EQ(raw_of(*bc.RAW), codes_of(sym.text));
  EXPECT_EQ(testing::text_of(*bc.COOKED), without_frame(sym.text));
  EXPECT_EQ((bc.FLAGS & BARCODE_REVERSED) != 0, GetParam());
  EXPECT_EQ(gradex_inwd(nullptr, 0, 0, 0), -1);  // frozen after the decode
}

INSTANTIATE_TEST_SUITE_P(Sweep, Code39EndToEnd, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Reversed" : "Forwards";
                         });

}  // namespace
}  // namespace gradex
