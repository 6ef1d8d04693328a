// Code 93 decoding of symbols encoded by zint: element widths fed through
// the element ring and the finder, forwards and reversed, at several module
// widths and print gains; both check characters, full-ASCII shifts, damaged
// symbols, quiet zones, the structure check, the profile analysis and the
// module patterns.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/core_state.h"
#include "base/element_ring.h"
#include "find/finder.h"
#include "support/decoder_test_support.h"
#include "support/mock_symbology.h"
#include "support/width_pass.h"
#include "symbologies/char_decode.h"
#include "symbologies/random_width_rings.h"
#include "symbologies/code93/code93.h"
#include "symbologies/code93/code93_tables.h"

namespace gradex {
namespace {

constexpr double kX = 320.0;  // timer units per module

constexpr int kPitch = 6;
// The Code 93 character set in value order (the shifts follow at 43 to 46).
constexpr const char* kCharacterSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

uint32_t value_of(char c) {
  return static_cast<uint32_t>(std::string(kCharacterSet).find(c));
}

struct Encoded {
  std::string text;  // zint's text, with the check characters when shown
  synth::Runs runs;
};

// option_2 1 makes zint show its check characters C and K.
Encoded encode93(const std::string& data, bool show_checks = false) {
  synth::EncodeOptions o;
  if (show_checks) o.option_2 = 1;
  const synth::Symbol s = synth::encode(synth::Symbology::kCode93, data, o);
  EXPECT_TRUE(s.ok()) << s.error;
  return {s.text, synth::runs(s)};
}

std::vector<uint32_t> raw_of(const RAWARRAY& raw) {
  return std::vector<uint32_t>(raw.CW, raw.CW + raw.COUNT);
}

class Code93Test : public testing::SingleSymbologyTest {
 protected:
  void SetUp() override { enable_only(C93, 25, kX); }
  int32_t feed(const synth::Runs& runs, bool reversed = false, synth::Print print = {},
               double x = kX) {
    x_ = x;
    return SingleSymbologyTest::feed(runs, reversed, print);
  }

};

struct DecodeCase {
  double x;
  double gain;
  bool reversed;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << "x " << c.x << " gain " << c.gain << (c.reversed ? " reversed" : "");
}

class Code93DecodeTest : public Code93Test, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Code93DecodeTest, ReadsTest) {
  const DecodeCase& c = GetParam();
  const Encoded sym = encode93("TEST");
  synth::Print print;
  print.gain = c.gain;
  ASSERT_EQ(feed(sym.runs, c.reversed, print, c.x), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, C93);
  EXPECT_EQ(raw_of(*bc().RAW), (std::vector<uint32_t>{47, 29, 14, 28, 29, 8, 22, 48}));
  EXPECT_EQ(text(), "TEST");
  EXPECT_EQ(code93_validate(view(*bc().RAW)), 0);
  EXPECT_EQ((bc().FLAGS & BARCODE_REVERSED) != 0, c.reversed);
  const int32_t leading = 0;
  const int32_t trailing = ring_pos(last_ - 1);
  EXPECT_EQ(bc().BARCODE_START, c.reversed ? trailing : leading);
  EXPECT_EQ(bc().BARCODE_END, c.reversed ? leading : trailing);
}

INSTANTIATE_TEST_SUITE_P(Zint, Code93DecodeTest,
                         ::testing::Values(DecodeCase{320, 0, false}, DecodeCase{320, 0, true},
                                           DecodeCase{97, 0.25, false}, DecodeCase{97, 0.25, true},
                                           DecodeCase{1000, -0.3, false},
                                           DecodeCase{1000, -0.3, true}),
                         [](const ::testing::TestParamInfo<DecodeCase>& i) {
                           const DecodeCase& c = i.param;
                           return "X" + std::to_string(static_cast<int>(c.x)) + "_Gain" +
                                  std::to_string(static_cast<int>(c.gain * 10 + 10)) +
                                  (c.reversed ? "_Reversed" : "_Forwards");
                         });

// Further bars beyond each quiet zone: the read ends at the far frame
// character in both directions, the start read backwards included.
TEST_F(Code93Test, TheReadEndsAtTheFarFrameCharacterInBothDirections) {
  synth::Runs r = encode93("TEST").runs;
  const std::vector<double> lead{1, 1, 2, 1, 1, 1, 1, 12};
  r.widths.insert(r.widths.begin(), lead.begin(), lead.end());
  r.widths.insert(r.widths.end(), lead.rbegin(), lead.rend());
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    SetUp();
    feed(r, reversed);
    ASSERT_EQ(bc().SYMB, C93);
    EXPECT_EQ(raw_of(*bc().RAW), (std::vector<uint32_t>{47, 29, 14, 28, 29, 8, 22, 48}));
    EXPECT_EQ(text(), "TEST");
  }
}

// Both check characters are always carried: checked, they must match zint's.
TEST_F(Code93Test, BothCheckCharactersAreReadAndChecked) {
  const Encoded sym = encode93("TEST93", true);
  ASSERT_EQ(sym.text.size(), 8u);
  const uint32_t c_value = value_of(sym.text[6]);
  const uint32_t k_value = value_of(sym.text[7]);
  symbconf(C93).CDMTHD[0] = symbconf(C93).CDMTHD[1] = 1;
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    SetUp();
    symbconf(C93).CDMTHD[0] = symbconf(C93).CDMTHD[1] = 1;
    ASSERT_EQ(feed(sym.runs, reversed), FIND_DECODED);
    EXPECT_EQ(text(), "TEST93");
    EXPECT_EQ(bc().CHKDIGIT[0].CDR, static_cast<int16_t>(c_value));
    EXPECT_EQ(bc().CHKDIGIT[0].CDC, static_cast<int16_t>(c_value));
    EXPECT_EQ(bc().CHKDIGIT[1].CDR, static_cast<int16_t>(k_value));
    EXPECT_EQ(bc().CHKDIGIT[1].CDC, static_cast<int16_t>(k_value));
  }
}

// zint writes lower case, control and punctuation characters as shift
// pairs; the text gives them back.
TEST_F(Code93Test, FullAsciiShiftPairsGiveTheirCharacters) {
  const std::string data = "a\x01`:@~z\x7f";
  const Encoded sym = encode93(data);
  ASSERT_EQ(feed(sym.runs), FIND_DECODED);
  EXPECT_EQ(text(), data);
}

// '0' 131112 printed as 411111: distances 5, 2, 2, 2 form no character.
synth::Runs damaged_symbol() {
  Encoded sym = encode93("TE0ST");
  sym.runs.widths[3 * kPitch + 0] = 4;
  sym.runs.widths[3 * kPitch + 1] = 1;
  sym.runs.widths[3 * kPitch + 5] = 1;
  return sym.runs;
}

TEST_F(Code93Test, AnUndecodableCharacterFailsTheReadOrIsKeptAsBad) {
  EXPECT_NE(feed(damaged_symbol()), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, NOSYMB);

  SetUp();
  symbconf(C93).STRUC = pack_struc(0, 0, 0, 1, 0);
  ASSERT_EQ(feed(damaged_symbol()), FIND_DECODED);
  ASSERT_EQ(bc().RAW->COUNT, 9u);
  EXPECT_EQ(bc().RAW->CW[3], BADCHAR);
  EXPECT_EQ(code93_validate(view(*bc().RAW)), EBADCHAR);
  EXPECT_EQ(text(), "TE\xFFST");
}

using testing::QuietCase;

class Code93QuietZoneTest : public Code93Test, public ::testing::WithParamInterface<QuietCase> {};

// Mode 2 asks for 5 modules, mode 3 for 10; mode 1 for the two elements
// next to the zone (2 modules: a bar and a space, or the termination bar
// and the stop's last space).
TEST_P(Code93QuietZoneTest, ATooSmallQuietZoneFailsPerMode) {
  const QuietCase& c = GetParam();
  const Encoded sym = encode93("TEST");
  synth::Print print;
  if (c.leading) {
    symbconf(C93).START = pack_start(c.mode, 3, 2);
    print.quiet_before = c.modules - sym.runs.light_before;
  } else {
    symbconf(C93).STRUC = pack_struc(1, 0, 0, 1, c.mode);
    print.quiet_after = c.modules - sym.runs.light_after;
  }
  EXPECT_EQ(feed(sym.runs, false, print) == FIND_DECODED, c.decodes);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Code93QuietZoneTest,
    ::testing::Values(QuietCase{true, 2, 4.5, false}, QuietCase{true, 2, 5.5, true},
                      QuietCase{true, 3, 9.5, false}, QuietCase{true, 3, 10.5, true},
                      QuietCase{false, 1, 1.5, false}, QuietCase{false, 1, 2.5, true},
                      QuietCase{false, 2, 4.5, false}, QuietCase{false, 2, 5.5, true},
                      QuietCase{false, 3, 9.5, false}, QuietCase{false, 3, 10.5, true}),
    testing::quiet_case_name);

TEST(Code93Codewords, ValidateAndText) {
  struct Case {
    std::vector<uint32_t> codes;
    int32_t error;
    std::string text;
  } cases[] = {
      {{47, 29, 14, 28, 29, 8, 22, 48}, 0, "TEST"},
      {{47, 43, 10, 1, 2, 48}, 0, "\x01"},        // ($) A
      {{47, 46, 10, 1, 2, 48}, 0, "a"},           // (+) A
      {{47, 44, 32, 1, 2, 48}, 0, "`"},           // (%) W
      {{47, 45, 35, 1, 2, 48}, 0, ":"},           // (/) Z
      {{47, 44, 30, 1, 2, 48}, 0, std::string(1, '\0')},  // (%) U
      {{47, 43, 5, 1, 2, 48}, 0, "\xFF"},         // a shift and a digit
      {{47, 1, 46, 12, 2, 48}, 0, "1c"},          // the last shift takes C along
      {{47, 1, 48}, ETOOSHORT, ""},
      {{47, 1, 47, 2, 3, 48}, EUSS, "1\xFF"},
      {{1, 2, 3, 4, 48}, ESTART, "2"},
      {{47, 2, 3, 4, 5}, ESTOP, "2"},
      {{47, 2, BADCHAR, 4, 5, 48}, EBADCHAR, "2\xFF"},
      {{}, ESTOP, ""},
  };
  for (const Case& c : cases) {
    const Codewords cw{c.codes.data(), static_cast<uint32_t>(c.codes.size())};
    EXPECT_EQ(code93_validate(cw), c.error) << ::testing::PrintToString(c.codes);
    uint8_t buf[32];
    TextBuffer t{0, sizeof buf, buf};
    EXPECT_EQ(code93_build_text(t, cw), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), t.count), c.text)
        << ::testing::PrintToString(c.codes);
  }
}

// Test mode 3 takes a first character only when it is the start/stop
// character (read forwards) or the stop laid down backwards, as
// decode_code93_char reads it.  The two frame characters' widths at several
// module widths (up to sums past 16 bits), each width nudged across the
// class bounds around it, and widths of no character at all.
TEST(Code93StartTest, Mode3TakesExactlyTheFramesDecodeReads) {
  struct Frame {
    uint16_t modules[6];
  };
  // The start/stop character, and the termination bar with the stop laid
  // down backwards after it.
  const Frame frames[] = {{{1, 1, 1, 1, 4, 1}}, {{1, 1, 4, 1, 1, 1}}};
  const uint16_t module_widths[] = {1, 2, 9, 100, 2000, 10000, 16383};
  const int32_t mode3 = pack_start(0, 3, 0);
  int found[3] = {0, 0, 0};
  for (const Frame& f : frames) {
    for (const uint16_t x : module_widths) {
      const int32_t nudge[3] = {-x / 2 - 1, 0, x / 2};
      for (int combo = 0; combo < 729; ++combo) {
        testing::FreshRing fresh;
        push_element(*fresh.ring, 30000, 0, ELEM_LIGHT);  // the candidate
        for (int i = 0, c = combo; i < 6; ++i, c /= 3) {
          const int32_t w = std::clamp<int32_t>(f.modules[i] * x + nudge[c % 3], 0, UINT16_MAX);
          push_element(*fresh.ring, static_cast<uint16_t>(w), 0,
                       i % 2 == 0 ? ELEM_DARK : ELEM_LIGHT);
        }
        const int32_t first = decode_code93_char(*fresh.ring, 1, 1);
        const int32_t expected = first == 47 ? 1 : first == 48 ? 2 : 0;
        ASSERT_EQ(code93_test_start(fresh.input(), 0, mode3), expected)
            << "module " << x << " nudges " << combo;
        ++found[expected];
      }
    }
  }
  EXPECT_GT(found[0], 0);
  EXPECT_GT(found[1], 0);
  EXPECT_GT(found[2], 0);
}

// decode_code93_char against its plain definition (ANSI/AIM BC5-1995,
// reference decode algorithm, with this decoder's class bounds): each of
// the four pairs read in the direction classed by module_class against h
// and m of the character's width, the classes looked up.  At every
// position of rings of widths of up to four modules of several sizes,
// each jittered across the class bounds, slivers among them, and of widths
// of any size, whose pair sums pass 16 bits.
TEST(Code93Decode, ClassesEveryPairAsThePlainDefinition) {
  const auto plain = [](const uint16_t* w, int32_t direction) {
    const int32_t width = (w[0] + w[1] + w[2] + w[3] + w[4] + w[5]) & 0xFFFF;
    const int32_t h = 3 * width / 18;
    const int32_t m = width / 9;
    if (m == 0) return -1;
    uint32_t slot = 0;
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t a = direction == 2 ? 4 - i : i;
      const int32_t cls =
          module_class<code93::kLeastClass, code93::kGreatestClass>(w[a] + w[a + 1] - h, m);
      if (cls < 0) return -1;
      slot = slot * code93::kClassRange + static_cast<uint32_t>(cls - code93::kLeastClass);
    }
    return static_cast<int32_t>(code93::kValueBySlot[slot]);
  };
  const int decoded = testing::decodes_as_plain_definition(
      93, {1, 3, 40, 7000, 0},
      [](const ElementRing& ring, int32_t p, int32_t direction) {
        return decode_code93_char(ring, p, direction);
      },
      plain);
  EXPECT_GT(decoded, 100);
}

using testing::Analysed;
using testing::profile_of;

TEST(Code93Analysis, ProfileWidthsGiveCharactersAndDecodability) {
  Encoded sym = encode93("TEST");
  Analysed a(profile_of(sym.runs, 10.0, 0.2));
  const std::vector<uint32_t> expected{47, 29, 14, 28, 29, 8, 22, 48};
  ASSERT_EQ(code93_analyse_chars(&a.scan, &a.info, nullptr, a.memos), 8);
  EXPECT_EQ(a.scan.CC, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a.chars[i].C, expected[i]) << i;
    // Distances sit a whole module between thresholds: half a module each side.
    EXPECT_NEAR(a.chars[i].V, 1.0f, 1e-4) << i;
  }
  EXPECT_FLOAT_EQ(a.chars[7].S, 102.0f);  // the stop with its termination bar (1.2 X)
  EXPECT_FLOAT_EQ(a.chars[7].WB, 78.0f);
  EXPECT_NEAR(a.info.S, 7 * 90.0f + 102.0f, 1e-3);
  EXPECT_EQ(a.info.Z, 0.0f);

  // A distance half a module off: decodability 0 and class 1 or a wrong one.
  sym.runs.widths[2 * kPitch + 1] += 0.5;
  sym.runs.widths[2 * kPitch + 2] -= 0.5;
  Analysed off(profile_of(sym.runs, 10.0));
  code93_analyse_chars(&off.scan, &off.info, nullptr, off.memos);
  EXPECT_NEAR(off.chars[2].V, 0.0f, 1e-4);
}

TEST(Code93Analysis, TooFewRecordsAnalyseNoStop) {
  Analysed few(std::vector<BARINFO_T>(6));
  few.scan.BC = 5;
  EXPECT_EQ(code93_analyse_chars(&few.scan, &few.info, nullptr, few.memos), 0);
  EXPECT_EQ(few.scan.CC, 0);
}

// Each character's modules as zint draws them (1 = light), the stop with its
// termination bar.
TEST(Code93Patterns, CharModulesGiveZintsModules) {
  synth::EncodeOptions o;
  o.option_2 = 1;
  const synth::Symbol s = synth::encode(synth::Symbology::kCode93, "TEST93", o);
  const std::vector<bool>& row = s.rows[0];
  const synth::Runs runs = synth::runs(s);
  const std::size_t first = static_cast<std::size_t>(runs.light_before);
  std::vector<uint32_t> values{47};
  for (char c : s.text) values.push_back(value_of(c));
  for (std::size_t k = 0; k <= values.size(); ++k) {
    const bool stop = k == values.size();
    const int modules = stop ? 10 : 9;
    uint32_t expected = 0;
    for (int m = 0; m < modules; ++m) expected = expected * 2 + (row[first + 9 * k + m] ? 0 : 1);
    CHARGAIN_T cg{};
    EXPECT_EQ(code93_char_modules(cg, stop ? 48 : values[k]), expected) << k;
    EXPECT_EQ(cg.CMODS, modules);
    EXPECT_EQ(cg.SELEM, stop ? 7 : 6);
    int dark = 0;
    for (int m = 0; m < modules; ++m) dark += (expected >> m) & 1 ? 0 : 1;
    EXPECT_EQ(cg.DKTOT, static_cast<float>(dark));
  }
  CHARGAIN_T cg{};
  EXPECT_EQ(code93_char_modules(cg, BADCHAR), 0u);
  EXPECT_EQ(cg.SELEM, 0);
  EXPECT_EQ(cg.CMODS, 9);
}

// --- Reads from widths alone ----------------------------------------------------

// The codewords of a symbol of plain characters: the start, the values of
// the data and of the check characters C and K, the stop.
std::vector<uint32_t> codes_of(const std::string& with_checks) {
  std::vector<uint32_t> codes{47};
  for (char c : with_checks) codes.push_back(value_of(c));
  codes.push_back(48);
  return codes;
}

// zint's "A" without its check characters C and K: too short to read.
synth::Runs unchecked_symbol() {
  synth::Runs r = encode93("A").runs;
  r.widths.erase(r.widths.begin() + 2 * kPitch, r.widths.begin() + 4 * kPitch);
  return r;
}

// The start test at the leading zone, then the read from there to the end
// of the pass, with the settings gradex.ini ships.  A damaged symbol is read
// in the direction it lies in: the read must still refuse it.
TEST(Code93Widths, ReadsZintsSymbolsFromTheirWidthsAlone) {
  constexpr int32_t kStart = pack_start(0, 3, 2);
  constexpr int32_t kStruc = pack_struc(1, 0, 0, 1, 0);
  struct Case {
    const char* data;
    synth::Runs (*damaged)();  // null: zint's symbol as it is, which must read
  } cases[] = {
      {"TEST", nullptr},
      {"CODE 93", nullptr},
      {"-. $/+%", nullptr},
      {"TE0ST", damaged_symbol},
      {"A", unchecked_symbol},
  };
  for (const Case& c : cases) {
    const Encoded sym = encode93(c.data, true);
    const synth::Runs runs = c.damaged != nullptr ? c.damaged() : sym.runs;
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.data) + (c.damaged ? " damaged" : "") +
                   (reversed ? " reversed" : " forwards"));
      testing::expect_read_from_widths(
          code93_descriptor(), kStart, kStruc, runs, kX,
          {reversed, c.damaged != nullptr, codes_of(sym.text), c.data, 0, c.damaged == nullptr});
    }
  }
}

// --- Whole verifications through the public API ------------------------------

using testing::EndToEndHost;

class Code93EndToEnd : public testing::GradedEndToEndTest {};

TEST_P(Code93EndToEnd, SamplesDecodeAndGrade) {
  const Encoded sym = encode93("TEST93", true);
  sweep(sym.runs, GetParam());
  ASSERT_EQ(EndToEndHost::decodes, 1);
  ASSERT_EQ(gradex_data()->NUMSCANS, 1);
  const BARCODE_T& bc = *scan().BCP;
  EXPECT_EQ(bc.SYMB, C93);
  EXPECT_EQ(testing::text_of(*bc.COOKED), "TEST93");
  EXPECT_EQ(bc.CHKDIGIT[1].CDR, static_cast<int16_t>(value_of(sym.text[7])));
  EXPECT_EQ((bc.FLAGS & BARCODE_REVERSED) != 0, GetParam());
  EXPECT_EQ(scan().ASP->CC, 10);
  EXPECT_EQ(grades().DECODABILITY, 4);
  EXPECT_EQ(grades().OVERALL, 4);
}

INSTANTIATE_TEST_SUITE_P(Sweep, Code93EndToEnd, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Reversed" : "Forwards";
                         });

}  // namespace
}  // namespace gradex
