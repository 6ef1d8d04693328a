// MSI decoding of symbols encoded by zint: element widths fed through the
// element ring and the finder, forwards and reversed, at several wide-to-
// narrow ratios and print gains; every check-digit variant zint makes,
// damaged digits, quiet zones, the structure check, the profile analysis
// and the digit patterns.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/core_state.h"
#include "base/element_ring.h"
#include "find/finder.h"
#include "support/decoder_test_support.h"
#include "support/mock_symbology.h"
#include "support/width_pass.h"
#include "symbologies/msi/msi.h"

namespace gradex {
namespace {

constexpr double kX = 320.0;
constexpr int kStartElements = 2;
constexpr int kDigit = 8;

struct Encoded {
  std::string text;  // zint's digits and the check digits it added
  synth::Runs runs;
};

// The digits zint encoded, read from its bars: each bit is a bar and a
// space, a 1 starting with the wide bar.  zint's text does not show the
// check digits it adds.
std::string zint_digits(const synth::Runs& r) {
  std::string digits;
  for (std::size_t p = 2; p + 3 < r.widths.size(); p += 8) {
    int v = 0;
    for (int i = 0; i < 4; ++i) v = v * 2 + (r.widths[p + 2 * i] > r.widths[p + 2 * i + 1] ? 1 : 0);
    digits.push_back(static_cast<char>('0' + v));
  }
  return digits;
}

// option_2 selects zint's check digits.
Encoded encode_msi(const std::string& data, int variant = 1, double ratio = 2.0) {
  synth::EncodeOptions o;
  o.option_2 = variant;
  const synth::Symbol s = synth::encode(synth::Symbology::kMsi, data, o);
  EXPECT_TRUE(s.ok()) << s.error;
  const synth::Runs runs = synth::two_width(synth::runs(s), ratio);
  const std::string digits = zint_digits(runs);
  EXPECT_EQ(digits.substr(0, s.text.size()), s.text);
  return {digits, runs};
}

std::vector<uint32_t> codes_of(const std::string& digits) {
  std::vector<uint32_t> codes{123};
  for (char d : digits) codes.push_back(static_cast<uint32_t>(d - '0'));
  codes.push_back(125);
  return codes;
}

std::vector<uint32_t> raw_of(const RAWARRAY& raw) {
  return std::vector<uint32_t>(raw.CW, raw.CW + raw.COUNT);
}

int digit_at(int k) { return kStartElements + k * kDigit; }

// The read of a symbol alone in a fresh ring, laid down as feed lays it
// (closed by a time-out), from the leading quiet zone at position 0.
int32_t read_alone(const synth::Runs& runs) {
  testing::FreshRing sweep;
  const int32_t last = testing::load_elements(
      *sweep.ring, synth::elements(runs, {.x = kX, .last = synth::Last::kTimeout}));
  std::vector<uint32_t> words(kWorkCodewords);
  CodewordList list{0, kWorkCodewords, words.data()};
  int32_t direction = 1;
  return msi_read(sweep.input(), list, 0, last, &direction, symbconf(MSI).STRUC);
}

class MsiTest : public testing::SingleSymbologyTest {
 protected:
  void SetUp() override { enable_only(MSI, 25, kX); }
  // MSI has no strong start pattern: once the symbol itself fails, the
  // finder may still read the digits behind a bit that looks like a start.
  bool read_clean(const Encoded& sym) const {
    return bc().SYMB == MSI && raw_of(*bc().RAW) == codes_of(sym.text);
  }
};

struct DecodeCase {
  int variant;  // zint's option_2: 0 none, 1 mod 10, 2 mod 10 twice, 3 mod 11, 4 mod 11 and
                // mod 10, 5 mod 11 (NCR), 6 mod 11 (NCR) and mod 10
  double ratio;
  double gain;
  bool reversed;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << "variant " << c.variant << " ratio " << c.ratio << " gain " << c.gain
      << (c.reversed ? " reversed" : "");
}

class MsiDecodeTest : public MsiTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(MsiDecodeTest, Reads1234InEveryCheckVariant) {
  const DecodeCase& c = GetParam();
  const Encoded sym = encode_msi("1234", c.variant, c.ratio);
  symbconf(MSI).CDMTHD[1] = 1;
  synth::Print print;
  print.gain = c.gain;

  ASSERT_EQ(feed(sym.runs, c.reversed, print), FIND_DECODED) << sym.text;
  EXPECT_EQ(bc().SYMB, MSI);
  EXPECT_EQ(raw_of(*bc().RAW), codes_of(sym.text));
  EXPECT_EQ(text(), sym.text.substr(0, sym.text.size() - 1));  // without the last digit
  EXPECT_EQ(msi_validate(view(*bc().RAW)), 0);
  EXPECT_EQ((bc().FLAGS & BARCODE_REVERSED) != 0, c.reversed);
  // The modulo-10 digit is always read from the last digit; it matches
  // where zint's last check digit is one.  A configured modulo-11 check
  // reads the digit before it and only records a mismatch.
  const int16_t last = static_cast<int16_t>(sym.text.back() - '0');
  const bool ends_in_mod10 = c.variant == 1 || c.variant == 2 || c.variant == 4 || c.variant == 6;
  EXPECT_EQ(bc().CHKDIGIT[0].CDR, last);
  EXPECT_EQ(bc().CHKDIGIT[0].CDC == last, ends_in_mod10);
  const int16_t before_last = static_cast<int16_t>(sym.text[sym.text.size() - 2] - '0');
  EXPECT_EQ(bc().CHKDIGIT[1].CDR, before_last);
  if (c.variant == 4) {
    EXPECT_EQ(bc().CHKDIGIT[1].CDC, before_last);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Zint, MsiDecodeTest,
    ::testing::Values(DecodeCase{0, 2.0, 0, false}, DecodeCase{0, 2.0, 0, true},
                      DecodeCase{1, 2.0, 0, false}, DecodeCase{1, 2.0, 0, true},
                      DecodeCase{2, 2.5, 0, false}, DecodeCase{2, 2.5, 0, true},
                      DecodeCase{3, 3.0, 0, false}, DecodeCase{3, 3.0, 0, true},
                      DecodeCase{4, 2.0, 0.2, false}, DecodeCase{4, 2.0, -0.2, true},
                      DecodeCase{5, 2.5, 0, false}, DecodeCase{5, 2.5, 0, true},
                      DecodeCase{6, 2.0, 0, false}, DecodeCase{6, 2.0, 0, true}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) {
      const DecodeCase& c = i.param;
      return "Variant" + std::to_string(c.variant) + "_Ratio" +
             std::to_string(static_cast<int>(c.ratio * 10)) + "_Gain" +
             std::to_string(static_cast<int>(c.gain * 10 + 10)) +
             (c.reversed ? "_Reversed" : "_Forwards");
    });

// The modulo-10 check digit is always carried: configured, a symbol without
// it is rejected.
TEST_F(MsiTest, AConfiguredModulo10CheckRejectsASymbolWithoutIt) {
  symbconf(MSI).CDMTHD[0] = 1;
  EXPECT_EQ(feed(encode_msi("1234", 1).runs), FIND_DECODED);
  SetUp();
  symbconf(MSI).CDMTHD[0] = 1;
  const Encoded plain = encode_msi("1234", 0);
  feed(plain.runs);
  EXPECT_FALSE(read_clean(plain));
}

// Digit '3' with its first bit pair made equal: the pair is undecided.
Encoded damaged_symbol() {
  Encoded sym = encode_msi("123456", 1);
  sym.runs.widths[digit_at(2) + 0] = 1.5;
  sym.runs.widths[digit_at(2) + 1] = 1.5;
  return sym;
}

TEST_F(MsiTest, AnUndecodableDigitFailsTheReadOrIsKeptAsBad) {
  feed(damaged_symbol().runs);
  EXPECT_FALSE(read_clean(damaged_symbol()));
  EXPECT_EQ(read_alone(damaged_symbol().runs), 0);

  SetUp();
  symbconf(MSI).STRUC = pack_struc(0, 0, 0, 1, 0);
  const Encoded sym = damaged_symbol();
  ASSERT_EQ(feed(sym.runs), FIND_DECODED);
  std::vector<uint32_t> expected = codes_of(sym.text);
  expected[3] = BADCHAR;
  EXPECT_EQ(raw_of(*bc().RAW), expected);
  EXPECT_EQ(msi_validate(view(*bc().RAW)), EBADCHAR);
  EXPECT_EQ(text(), "12\xFF" "456");
}

// A digit whose bits are 10 .. 15: stored and reported, or with STRUC bit 1
// a failed read.
TEST_F(MsiTest, AValueAboveNineIsStoredOrFailsTheRead) {
  Encoded sym = encode_msi("1234", 0);
  // '2' 0010 becomes 1010: its first bit pair becomes wide bar, narrow space.
  std::swap(sym.runs.widths[digit_at(1)], sym.runs.widths[digit_at(1) + 1]);
  ASSERT_EQ(feed(sym.runs), FIND_DECODED);
  EXPECT_EQ(raw_of(*bc().RAW), (std::vector<uint32_t>{123, 1, 10, 3, 4, 125}));
  EXPECT_EQ(msi_validate(view(*bc().RAW)), ENDIGIT);
  EXPECT_EQ(text(), "1:3");

  SetUp();
  symbconf(MSI).STRUC = pack_struc(1, 1, 0, 1, 0);
  feed(sym.runs);
  EXPECT_NE(raw_of(*bc().RAW), (std::vector<uint32_t>{123, 1, 10, 3, 4, 125}));
  EXPECT_EQ(read_alone(sym.runs), 0);
}

// Elements after the symbol before the time-out: the stop is taken for a
// digit position and the read fails.
TEST_F(MsiTest, ASymbolMustEndRightBeforeTheTimeOut) {
  Encoded sym = encode_msi("1234", 1);
  sym.runs.widths.insert(sym.runs.widths.end(), {12.0, 1.0, 1.0, 2.0, 1.0, 1.0, 2.0, 1.0});
  feed(sym.runs);
  EXPECT_FALSE(read_clean(sym));
  EXPECT_EQ(read_alone(sym.runs), 0);
}

TEST_F(MsiTest, ATimeOutCandidateNeverStartsASymbol) {
  const Encoded sym = encode_msi("1234", 1);
  testing::FreshRing plain;
  testing::load_elements(*plain.ring, synth::elements(sym.runs, {.x = kX}));
  EXPECT_EQ(msi_test_start(plain.input(), 0, symbconf(MSI).START), 1);
  std::vector<synth::Element> after_timeout = {{8192, ELEM_TIMEOUT}};
  for (const synth::Element& el : synth::elements(sym.runs, {.x = kX, .print = {.quiet_before = 0}}))
    after_timeout.push_back(el);
  testing::FreshRing timed_out;
  testing::load_elements(*timed_out.ring, after_timeout);
  EXPECT_EQ(msi_test_start(timed_out.input(), 0, symbconf(MSI).START), 0);
}

using testing::QuietCase;

class MsiQuietZoneTest : public MsiTest, public ::testing::WithParamInterface<QuietCase> {};

// At ratio 2 a bit is 3 X: mode 2 asks for one and a half bits (4.5 X),
// mode 3 for three (9 X); mode 1 tests nothing.
TEST_P(MsiQuietZoneTest, ATooSmallQuietZoneFailsPerMode) {
  const QuietCase& c = GetParam();
  const Encoded sym = encode_msi("1234", 1, 2.0);
  synth::Print print;
  if (c.leading) {
    symbconf(MSI).START = pack_start(c.mode, 3, 2);
    print.quiet_before = c.modules - sym.runs.light_before;
  } else {
    symbconf(MSI).STRUC = pack_struc(1, 0, 0, 1, c.mode);
    print.quiet_after = c.modules - sym.runs.light_after;
  }
  feed(sym.runs, false, print);
  EXPECT_EQ(read_clean(sym), c.decodes);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MsiQuietZoneTest,
    ::testing::Values(QuietCase{true, 2, 4.0, false}, QuietCase{true, 2, 5.0, true},
                      QuietCase{true, 3, 8.5, false}, QuietCase{true, 3, 9.5, true},
                      QuietCase{false, 1, 1.0, true}, QuietCase{false, 2, 4.0, false},
                      QuietCase{false, 2, 5.0, true}, QuietCase{false, 3, 8.5, false},
                      QuietCase{false, 3, 9.5, true}),
    testing::quiet_case_name);

// With no following digits to test, the leading quiet zone is measured
// against the first digit.
TEST_F(MsiTest, NoFollowingDigitsMeasureTheQuietZoneAgainstTheFirst) {
  const Encoded sym = encode_msi("1234", 1, 2.0);
  for (double quiet : {4.0, 5.0}) {
    synth::ElementOptions o{.x = kX};
    o.print.quiet_before = quiet;
    testing::FreshRing sweep;
    testing::load_elements(*sweep.ring, synth::elements(sym.runs, o));
    EXPECT_EQ(msi_test_start(sweep.input(), 0, pack_start(2, 3, 0)), quiet < 4.5 ? 0 : 1) << quiet;
  }
}

TEST(MsiCodewords, ValidateAndText) {
  struct Case {
    std::vector<uint32_t> codes;
    int32_t error;
    std::string text;
  } cases[] = {
      {{123, 1, 2, 3, 4, 0, 125}, 0, "1234"},
      {{}, ENOCHARS, ""},
      {{123, 1, BADCHAR, 3, 125}, EBADCHAR, "1\xFF"},
      {{123, 1, 12, 3, 125}, ENDIGIT, "1<"},
      {{124, 1, 2, 125}, ESTART, "1"},
      {{123, 1, 2, 124}, ESTOP, "1"},
      {{123, 1, 125}, ETOOSHORT, ""},
  };
  for (const Case& c : cases) {
    const Codewords cw{c.codes.data(), static_cast<uint32_t>(c.codes.size())};
    EXPECT_EQ(msi_validate(cw), c.error) << ::testing::PrintToString(c.codes);
    uint8_t buf[32];
    TextBuffer t{0, sizeof buf, buf};
    EXPECT_EQ(msi_build_text(t, cw), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), t.count), c.text);
  }
}

using testing::Analysed;
using testing::profile_of;

TEST(MsiAnalysis, ProfileWidthsGiveDigitsRatioAndDecodability) {
  Encoded sym = encode_msi("1234", 1, 2.5);
  Analysed a(profile_of(sym.runs, 10.0, 0.1));
  const std::vector<uint32_t> expected = codes_of(sym.text);
  ASSERT_EQ(msi_analyse_chars(&a.scan, &a.info, nullptr, a.memos), 7);
  EXPECT_EQ(a.scan.CC, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(a.chars[i].C, expected[i]) << i;
    EXPECT_GT(a.chars[i].V, 0.2f) << i;
    EXPECT_LE(a.chars[i].V, 1.0f) << i;
  }
  EXPECT_FLOAT_EQ(a.info.Z, 10.0f);
  EXPECT_NEAR(a.info.N, 2.5f, 1e-5);
  EXPECT_NEAR(a.info.G, 0.1f, 1e-5);

  // A bit with two wide elements: the digit is not decoded and scores 0.
  sym.runs.widths[digit_at(1) + 0] = 2.5;  // '2' 0010: its first bit, wide and wide
  Analysed damaged(profile_of(sym.runs, 10.0));
  msi_analyse_chars(&damaged.scan, &damaged.info, nullptr, damaged.memos);
  EXPECT_EQ(damaged.chars[2].C, BADCHAR);
  EXPECT_EQ(damaged.chars[2].V, 0.0f);
  EXPECT_EQ(damaged.chars[3].C, expected[3]);

  Analysed few(std::vector<BARINFO_T>(15));
  few.scan.BC = 14;
  EXPECT_EQ(msi_analyse_chars(&few.scan, &few.info, nullptr, few.memos), 0);
  EXPECT_EQ(few.scan.CC, 0);
}

// Each digit's pattern as zint draws it, one bit per element, 1 = wide.
TEST(MsiPatterns, CharModulesGiveZintsPatterns) {
  const Encoded sym = encode_msi("0123456789", 0);
  for (int k = 0; k < 10; ++k) {
    uint32_t expected = 0;
    for (int e = 0; e < kDigit; ++e) expected = expected * 2 + (sym.runs.widths[digit_at(k) + e] > 1 ? 1 : 0);
    CHARGAIN_T cg{};
    EXPECT_EQ(msi_char_modules(cg, static_cast<uint32_t>(k)), expected) << k;
    EXPECT_EQ(cg.SELEM, 8);
    EXPECT_EQ(cg.CMODS, 8);
  }
  CHARGAIN_T cg{};
  msi_char_modules(cg, 123);
  EXPECT_EQ(cg.SELEM, 2);
  EXPECT_EQ(cg.PATT, 2u);
  msi_char_modules(cg, 125);
  EXPECT_EQ(cg.SELEM, 3);
  EXPECT_EQ(cg.PATT, 2u);
  cg.CMODS = 77;
  EXPECT_EQ(msi_char_modules(cg, BADCHAR), 0u);
  EXPECT_EQ(cg.SELEM, 0);
  EXPECT_EQ(cg.CMODS, 8);
}

// --- Reads from widths alone ----------------------------------------------------

// zint's "1234" with a digit's worth of bars and spaces after its stop.
synth::Runs overrun_symbol() {
  Encoded sym = encode_msi("1234", 1);
  sym.runs.widths.insert(sym.runs.widths.end(), {12.0, 1.0, 1.0, 2.0, 1.0, 1.0, 2.0, 1.0});
  return sym.runs;
}

synth::Runs undecodable_symbol() { return damaged_symbol().runs; }

// The start test at the leading zone, then the read from there to the end
// of the pass, with the settings gradex.ini ships.  A damaged symbol is read
// in the direction it lies in: the read must still refuse it.
TEST(MsiWidths, ReadsZintsSymbolsFromTheirWidthsAlone) {
  constexpr int32_t kStart = pack_start(0, 3, 2);
  constexpr int32_t kStruc = pack_struc(1, 0, 0, 1, 0);
  struct Case {
    const char* data;
    int variant;   // zint's check digits (option_2)
    double ratio;  // wide to narrow
    synth::Runs (*damaged)();  // null: zint's symbol as it is, which must read
  } cases[] = {
      {"1234", 1, 2.0, nullptr},
      {"0123456789", 0, 3.0, nullptr},
      {"907", 4, 2.5, nullptr},
      {"123456", 1, 2.0, undecodable_symbol},
      {"1234", 1, 2.0, overrun_symbol},
  };
  for (const Case& c : cases) {
    const Encoded sym = encode_msi(c.data, c.variant, c.ratio);
    const synth::Runs runs = c.damaged != nullptr ? c.damaged() : sym.runs;
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.data) + (c.damaged ? " damaged" : "") +
                   (reversed ? " reversed" : " forwards"));
      testing::expect_read_from_widths(
          msi_descriptor(), kStart, kStruc, runs, kX,
          {reversed, c.damaged != nullptr, codes_of(sym.text),
           sym.text.substr(0, sym.text.size() - 1), 0, c.damaged == nullptr});
    }
  }
}

// --- Whole verifications through the public API ------------------------------

using testing::EndToEndHost;

class MsiEndToEnd : public testing::GradedEndToEndTest {};

TEST_P(MsiEndToEnd, SamplesDecodeAndGrade) {
  const Encoded sym = encode_msi("1234567", 1, 2.5);
  sweep(sym.runs, GetParam());
  ASSERT_EQ(EndToEndHost::decodes, 1);
  ASSERT_EQ(gradex_data()->NUMSCANS, 1);
  const BARCODE_T& bc = *scan().BCP;
  EXPECT_EQ(bc.SYMB, MSI);
  EXPECT_EQ(raw_of(*bc.RAW), codes_of(sym.text));
  EXPECT_EQ(testing::text_of(*bc.COOKED), "1234567");
  EXPECT_EQ((bc.FLAGS & BARCODE_REVERSED) != 0, GetParam());
  EXPECT_EQ(scan().ASP->CC, 10);
  EXPECT_EQ(grades().DECODABILITY, 4);
  EXPECT_EQ(grades().OVERALL, 4);
}

INSTANTIATE_TEST_SUITE_P(Sweep, MsiEndToEnd, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Reversed" : "Forwards";
                         });

}  // namespace
}  // namespace gradex
