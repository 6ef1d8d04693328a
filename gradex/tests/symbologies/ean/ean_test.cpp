// EAN/UPC decoding of symbols encoded by zint: element widths read from the
// element ring forwards and reversed, with and without add-ons and print
// gain; damaged symbols, wrong parity, quiet zones, the finder's check-digit
// and UPC-E quiet-zone rules, the profile analysis and whole sweeps fed
// through gradex_inwd.  Expected codewords and texts come from zint: its
// human-readable text and the parity of the digits as it printed them.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "find/finder.h"
#include "support/decoder_test_support.h"
#include "support/mock_symbology.h"
#include "support/process_state.h"
#include "support/test_sweep.h"
#include "support/width_pass.h"
#include "symbologies/ean/ean.h"

namespace gradex {
namespace {

constexpr double kX = 320.0;  // timer units per module
constexpr int32_t kStruc = 9;  // defaults: a -1 fails the read, 3- or 4-digit add-ons kept
constexpr uint32_t kBadWord = 0xFFFFFFFFu;

enum class Main { kEan13, kUpcA, kEan8, kUpcE };

struct Kind {
  const char* label;
  synth::Symbology symbology;
  Main main;
  const char* data;
};

constexpr Kind kKinds[] = {
    {"EAN-13", synth::Symbology::kEan13, Main::kEan13, "5901234123457"},
    {"UPC-A", synth::Symbology::kUpcA, Main::kUpcA, "01234567890"},
    {"EAN-8", synth::Symbology::kEan8, Main::kEan8, "1234567"},
    {"UPC-E ns 0", synth::Symbology::kUpcE, Main::kUpcE, "0123456"},
    {"UPC-E ns 1", synth::Symbology::kUpcE, Main::kUpcE, "1234567"},
};

// UPC-A digits of a UPC-E text (number system, six digits, check digit), by
// the GS1 zero-suppression rules.
std::string upca_of_upce(const std::string& e) {
  const std::string m = e.substr(1, 6);
  const char last = m[5];
  std::string body;
  if (last <= '2')
    body = m.substr(0, 2) + last + "0000" + m.substr(2, 3);
  else if (last == '3')
    body = m.substr(0, 3) + "00000" + m.substr(3, 2);
  else if (last == '4')
    body = m.substr(0, 4) + "00000" + m.substr(4, 1);
  else
    body = m.substr(0, 5) + "0000" + last;
  return e.substr(0, 1) + body + e.substr(7, 1);
}

// A symbol as zint printed it and what the decoder must make of it.
struct Expected {
  synth::Runs runs;
  std::vector<uint32_t> codes;
  std::string text;
  int32_t text_error = 0;
  std::string main_text;  // zint's text of the main symbol
  std::string addon;      // zint's add-on digits
};

// Odd parity: an odd number of dark modules among the digit's seven.
uint32_t parity_of(const std::vector<bool>& row, int at) {
  int dark = 0;
  for (int i = 0; i < 7; ++i) dark += row[static_cast<size_t>(at + i)] ? 1 : 0;
  return (dark & 1) ? 0x10 : 0x00;
}

Expected expect(const Kind& k, const std::string& addon_data) {
  const std::string data = addon_data.empty() ? k.data : std::string(k.data) + "+" + addon_data;
  const synth::Symbol s = synth::encode(k.symbology, data);
  EXPECT_TRUE(s.ok()) << s.error;
  Expected x;
  x.runs = synth::runs(s);
  const size_t plus = s.text.find('+');
  x.main_text = s.text.substr(0, plus);
  if (plus != std::string::npos) x.addon = s.text.substr(plus + 1);
  const std::vector<bool>& row = s.rows[0];
  int first = 0;
  while (!row[static_cast<size_t>(first)]) ++first;

  auto digit = [&](char c, uint32_t sets) { return static_cast<uint32_t>(c - '0') | sets; };
  std::string digits;  // the digits the symbol encodes, in order
  int left = 6, right = 6, width = 95;
  switch (k.main) {
    case Main::kEan13:
      digits = x.main_text.substr(1);
      x.text = x.main_text;
      break;
    case Main::kUpcA:
      digits = x.main_text;
      x.text = "0" + x.main_text;
      break;
    case Main::kEan8:
      digits = x.main_text;
      x.text = x.main_text;
      left = right = 4;
      width = 67;
      break;
    case Main::kUpcE:
      digits = x.main_text.substr(1, 6);
      x.text = "0" + upca_of_upce(x.main_text);
      right = 0;
      width = 51;
      break;
  }
  x.codes.push_back(42);
  for (int i = 0; i < left; ++i)
    x.codes.push_back(digit(digits[static_cast<size_t>(i)], parity_of(row, first + 3 + 7 * i)));
  if (k.main == Main::kUpcE) {
    x.codes.push_back(45);
  } else {
    x.codes.push_back(43);
    for (int i = 0; i < right; ++i) x.codes.push_back(digit(digits[static_cast<size_t>(left + i)], 0x30));
    x.codes.push_back(44);
  }
  if (!x.addon.empty()) {
    int start = first + width;
    while (!row[static_cast<size_t>(start)]) ++start;
    while (x.codes.size() < 15) x.codes.push_back(58);
    x.codes.push_back(46);
    for (size_t i = 0; i < x.addon.size(); ++i) {
      if (i > 0) x.codes.push_back(47);
      x.codes.push_back(digit(x.addon[i], parity_of(row, start + 4 + 9 * static_cast<int>(i))));
    }
    x.text += " " + x.addon;
    if (k.main == Main::kEan8) x.text_error = EUADDON;
  }
  return x;
}

std::vector<synth::Element> elements_of(const synth::Runs& runs, bool reversed, synth::Print print = {}) {
  synth::ElementOptions o;
  o.x = kX;
  o.print = print;
  o.reversed = reversed;
  o.last = synth::Last::kTimeout;
  return synth::elements(runs, o);
}

// What ean_read made of elements loaded into the ring from position 0.
struct ReadResult {
  int32_t start = 0;  // the start test's answer at the leading quiet zone
  int32_t end = 0;    // ean_read's answer
  int32_t limit = 0;  // the closing time-out element
  int32_t direction = 0;
  uint32_t candidates = 0;
  std::vector<uint32_t> codes;
};

// The start test at s and the read from s to e that it leads to, as the
// finder makes them: the start result goes to the read as its direction.
ReadResult start_and_read(SweepInput in, int32_t s, int32_t e, int32_t struc, int32_t start) {
  ReadResult r;
  r.limit = e;
  r.start = ean_test_start(in, s, start);
  r.candidates = ean_candidates(in.ring, r.start, s, e, struc);
  std::vector<uint32_t> words(kWorkCodewords);
  CodewordList list{0, kWorkCodewords, words.data()};
  list.clear();
  r.direction = r.start;
  r.end = ean_read(in, list, s, e, &r.direction, struc);
  r.codes.assign(words.begin(), words.begin() + list.count);
  return r;
}

std::string build_text(const std::vector<uint32_t>& codes, int32_t* err) {
  uint8_t chars[64] = {};
  TextBuffer t{0, sizeof chars, chars};
  *err = ean_build_text(t, Codewords{codes.data(), static_cast<uint32_t>(codes.size())});
  return std::string(reinterpret_cast<const char*>(chars), t.count);
}

int32_t validate(const std::vector<uint32_t>& codes) {
  return ean_validate(Codewords{codes.data(), static_cast<uint32_t>(codes.size())});
}

// The variant reader expected to read a symbol (bit of the candidate set).
int expected_variant(Main main, size_t addon_digits, bool reversed) {
  const bool upce = main == Main::kUpcE, ean8 = main == Main::kEan8;
  if (!reversed || addon_digits == 0) return upce ? (reversed ? 9 : 8) : ean8 ? 0 : 1;
  const int five = addon_digits == 5 ? 1 : 0;
  return (upce ? 2 : ean8 ? 4 : 6) + five;
}

// Each test hands the decoder a ring and memos of its own, as a sweep holds
// them; only the settings are the library's.
class EanTest : public ::testing::Test {
 protected:
  testing::SettingsScope settings_;  // the default configuration, restored after the test

  SweepInput input() { return {ring_, memos_}; }
  // An empty ring; the memos stay, as a sweep's do while its ring is refilled.
  void empty_ring() { ring_ = ElementRing{}; }
  // The elements in an empty ring from position 0 on.
  void load(const std::vector<synth::Element>& elements) {
    testing::load_elements(ring_, elements);
  }
  // Plain widths from position 0 on, all of one element type or, by
  // default, bars and spaces in turn from a bar.
  void load_widths(std::initializer_list<uint16_t> widths, int type = -1) {
    testing::load_widths(ring_, widths, type);
  }
  // The elements loaded and read from the leading quiet zone to the
  // closing time-out.
  ReadResult read_elements(const std::vector<synth::Element>& elements, int32_t struc = kStruc,
                           int32_t start = 0x4C) {
    load(elements);
    return start_and_read(input(), 0, static_cast<int32_t>(elements.size()) - 1, struc, start);
  }

  ElementRing ring_;
  DecoderMemos memos_;
};

// --- Every kind, both directions, with and without add-ons, with print gain ----

struct SymbolCase {
  const Kind* kind;
  const char* addon;
  bool reversed;
  double gain;
};

void PrintTo(const SymbolCase& c, std::ostream* os) {
  *os << c.kind->label << " " << c.kind->data << (*c.addon ? "+" : "") << c.addon
      << (c.reversed ? " reversed" : " forward") << " gain " << c.gain;
}

std::vector<SymbolCase> all_symbol_cases() {
  std::vector<SymbolCase> cases;
  for (const Kind& k : kKinds)
    for (const char* addon : {"", "12", "12345"})
      for (bool reversed : {false, true})
        for (double gain : {0.0, 0.25, -0.25}) cases.push_back({&k, addon, reversed, gain});
  return cases;
}

class EanSymbolTest : public EanTest, public ::testing::WithParamInterface<SymbolCase> {};

TEST_P(EanSymbolTest, ReadsZintsSymbol) {
  const SymbolCase& c = GetParam();
  const Expected x = expect(*c.kind, c.addon);
  synth::Print print;
  print.gain = c.gain;
  const ReadResult r = read_elements(elements_of(x.runs, c.reversed, print));

  ASSERT_NE(r.start, 0);
  EXPECT_NE(r.candidates & (1u << expected_variant(c.kind->main, x.addon.size(), c.reversed)), 0u)
      << "start " << r.start << " candidates " << r.candidates;
  ASSERT_EQ(r.end, r.limit - 1) << "the read ends at the far quiet zone";
  EXPECT_EQ(r.direction, c.reversed ? 2 : 1);
  EXPECT_EQ(r.codes, x.codes);
  int32_t err = 0;
  EXPECT_EQ(build_text(r.codes, &err), x.text);
  EXPECT_EQ(err, x.text_error);
  EXPECT_EQ(validate(r.codes), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EanSymbolTest, ::testing::ValuesIn(all_symbol_cases()));

// Reversed add-ons are read with the ink correction of every other reversed
// run: with bars 0.3X wider they still decode as they do forwards.
TEST_F(EanTest, AddOnsReadUnderBarGainInBothDirections) {
  const Kind& ean13 = kKinds[0];
  for (const char* addon : {"28", "71", "12", "12345", "90210"}) {
    const Expected x = expect(ean13, addon);
    for (bool reversed : {false, true}) {
      for (double gain : {0.0, 0.15, 0.25, 0.3}) {
        SCOPED_TRACE(std::string(addon) + (reversed ? " reversed" : " forward") +
                     " gain " + std::to_string(gain));
        synth::Print print;
        print.gain = gain;
        const ReadResult r = read_elements(elements_of(x.runs, reversed, print));
        ASSERT_EQ(r.end, r.limit - 1);
        EXPECT_EQ(r.codes, x.codes);
        int32_t err = 0;
        EXPECT_EQ(build_text(r.codes, &err), x.text);
      }
    }
  }
}

// --- Start test ------------------------------------------------------------------

TEST_F(EanTest, StartResultTellsTheVariantsApart) {
  struct Case {
    const Kind* kind;
    bool reversed;
    const char* addon;
    int32_t forward;   // the forward test's bits (0x0F), -1 not looked at
    int32_t required;  // bits of the other tests that must be set
  };
  // EAN-13 "5901234123457" has left parity odd-even-even-odd..., UPC-A all
  // odd, EAN-8 all odd; UPC-E ns 0 begins even, ns 1 odd then mixed.
  const Case cases[] = {
      {&kKinds[0], false, "", 12, 0},      {&kKinds[1], false, "", 3, 0},
      {&kKinds[2], false, "", 3, 0},       {&kKinds[3], false, "", 8, 0},
      {&kKinds[4], false, "", 12, 0},      {&kKinds[0], true, "", 3, 0},
      {&kKinds[3], true, "", -1, 0x80},    {&kKinds[0], true, "12", -1, 0x20},
      {&kKinds[3], true, "12", -1, 0x10},  {&kKinds[2], true, "12345", -1, 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind->label) + (c.reversed ? " reversed +" : " forward +") + c.addon);
    const Expected x = expect(*c.kind, c.addon);
    load(elements_of(x.runs, c.reversed));
    const int32_t start = ean_test_start(input(), 0, 0x4C);
    if (c.forward >= 0) {
      EXPECT_EQ(start & 0x0F, c.forward);
    }
    EXPECT_EQ(start & c.required, c.required) << start;
  }
}

// --- Damage, wrong parity and the error codes ---------------------------------------

// Makes the digit whose four elements start at runs index i undecodable:
// same width in all, but no edge distance near a whole number of modules.
void damage_digit(synth::Runs& r, size_t i) {
  const double w[4] = {0.5, 0.5, 5.5, 0.5};
  for (int k = 0; k < 4; ++k) r.widths[i + static_cast<size_t>(k)] = w[k];
}

TEST_F(EanTest, DamagedDigitFailsTheReadOrIsReportedAsBad) {
  const Expected x = expect(kKinds[0], "");
  synth::Runs r = x.runs;
  damage_digit(r, 15);  // left digit 4 (entry 5), odd parity: runs 3-6 digit 1, 7-10 digit 2, ...
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "forward");
    const std::vector<synth::Element> el = elements_of(r, reversed);
    const ReadResult strict = read_elements(el, 9);
    EXPECT_EQ(strict.end, 0) << "STRUC bit 0: a -1 fails the read";

    const ReadResult lenient = read_elements(el, 8, pack_start(0, 1, 0));
    ASSERT_EQ(lenient.end, lenient.limit - 1);
    std::vector<uint32_t> want = x.codes;
    want[4] = kBadWord;
    EXPECT_EQ(lenient.codes, want);
    EXPECT_EQ(validate(lenient.codes), EBADCHAR);
    int32_t err = 0;
    std::string text = x.text;
    text[4] = '\xFF';
    EXPECT_EQ(build_text(lenient.codes, &err), text);
  }
}

// A digit whose module estimate jumps by more than 1.5 from its neighbour's
// is stored as -1 without being decoded.
TEST_F(EanTest, ModuleJumpMarksTheDigitBad) {
  const Expected x = expect(kKinds[0], "");
  synth::Runs r = x.runs;
  for (size_t i = 36; i < 40; ++i) r.widths[i] *= 1.6;  // right digit 2 (entry 10)
  const ReadResult lenient = read_elements(elements_of(r, false), 8);
  ASSERT_EQ(lenient.end, lenient.limit - 1);
  std::vector<uint32_t> want = x.codes;
  want[9] = kBadWord;
  want[10] = kBadWord;  // the next digit's estimate jumps back
  EXPECT_EQ(lenient.codes, want);
}

// Reversing its four element widths prints a left digit in the other set.
void print_even(synth::Runs& r, size_t i) {
  std::swap(r.widths[i], r.widths[i + 3]);
  std::swap(r.widths[i + 1], r.widths[i + 2]);
}

// A left digit printed with the other parity changes the parity pattern: the
// first digit of the text cannot be formed (-200).
TEST_F(EanTest, FlippedLeftParityIsReported) {
  const Expected x = expect(kKinds[0], "");  // 5901234123457: left parity O E E O O E
  synth::Runs r = x.runs;
  print_even(r, 23);  // left digit 6 (entry 7): even becomes odd
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "forward");
    const ReadResult got = read_elements(elements_of(r, reversed));
    ASSERT_EQ(got.end, got.limit - 1);
    std::vector<uint32_t> want = x.codes;
    want[6] ^= 0x10;
    EXPECT_EQ(got.codes, want);
    int32_t err = 0;
    const std::string text = build_text(got.codes, &err);
    EXPECT_EQ(err, EPARITY);
    EXPECT_EQ(text, "\xFF" + x.text.substr(1));
    EXPECT_EQ(validate(got.codes), 0);
  }
  // With the parity and set checks (STRUC bit 1) an EAN-8 left digit read
  // with even parity fails the read; the start test lets it through only
  // when it checks no digits.
  const Expected e8 = expect(kKinds[2], "");
  synth::Runs r8 = e8.runs;
  print_even(r8, 11);  // left digit 3
  const int32_t start = pack_start(0, 3, 0);
  const ReadResult unchecked = read_elements(elements_of(r8, false), 9, start);
  ASSERT_EQ(unchecked.end, unchecked.limit - 1);
  EXPECT_EQ(validate(unchecked.codes), EPARITY);
  EXPECT_EQ(read_elements(elements_of(r8, false), 11, start).end, 0);
}

// --- Add-on damage (a -1 in the add-on obeys STRUC bit 0) -----------------------------

TEST_F(EanTest, DamagedAddOnFailsTheReadUnderStrucBit0) {
  struct Case {
    const char* label;
    const char* addon;
    size_t digit;  // add-on digit damaged (0 = first)
    bool reversed;
    size_t bad_entry;  // 1-based entry that holds the -1
  };
  const Case cases[] = {
      {"first of two", "12", 0, false, 17},   {"second of two", "12", 1, false, 19},
      {"third of five", "12345", 2, false, 21}, {"fifth of five", "12345", 4, false, 25},
      // Swept in reverse the first printed digit is the last one seen, the
      // only one the start test does not decode.
      {"first of five, reversed", "12345", 0, true, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Expected x = expect(kKinds[0], c.addon);
    synth::Runs r = x.runs;
    damage_digit(r, 59 + 4 + 6 * c.digit);  // gap 59, guard 60-62, digits every 6 runs
    const std::vector<synth::Element> el = elements_of(r, c.reversed);
    EXPECT_EQ(read_elements(el, 9).end, 0);

    const ReadResult lenient = read_elements(el, 8);
    ASSERT_EQ(lenient.end, lenient.limit - 1);
    std::vector<uint32_t> want = x.codes;
    want[c.bad_entry - 1] = kBadWord;
    EXPECT_EQ(lenient.codes, want);
    EXPECT_EQ(validate(lenient.codes), EPARITY);  // -1 carries bit 0x20
  }
}

TEST_F(EanTest, NoAddOnGuardReadsTheMainSymbolAlone) {
  // A bar after the gap that is no add-on guard: a single wide bar.
  const Expected x = expect(kKinds[0], "");
  synth::Runs r = x.runs;
  for (double w : {9, 4, 1, 1, 1, 1, 1, 1, 1, 1}) r.widths.push_back(w);  // gap, then bars
  const ReadResult got = read_elements(elements_of(r, false));
  EXPECT_EQ(got.end, 60);
  EXPECT_EQ(got.codes, x.codes);
}

// With STRUC bit 3 clear, an add-on of three digits is cut back to two.
TEST_F(EanTest, ThreeDigitAddOnKeptOrCut) {
  const Expected x = expect(kKinds[0], "12345");
  synth::Runs r = x.runs;
  r.widths.resize(59 + 1 + 3 + 4 + 2 * 6);  // main, gap, guard, three digits
  const std::vector<synth::Element> el = elements_of(r, false);
  const ReadResult kept = read_elements(el, 9);
  EXPECT_EQ(kept.codes.size(), 21u);
  EXPECT_EQ(validate(kept.codes), EADDLEN);
  const ReadResult cut = read_elements(el, 1);
  ASSERT_EQ(cut.codes.size(), 19u);
  EXPECT_EQ(cut.end, 1 + 59 + 1 + 3 + 4 + 6);  // after the second digit
  EXPECT_EQ(std::vector<uint32_t>(cut.codes.begin(), cut.codes.end()),
            std::vector<uint32_t>(x.codes.begin(), x.codes.begin() + 19));
}

// --- Quiet zones ---------------------------------------------------------------------

TEST_F(EanTest, QuietZoneModesOfTheStartTestAndTheRead) {
  struct Case {
    int32_t mode;
    double quiet;  // modules
    bool passes;
  };
  // Before the start guard: mode 1 wants the guard's first bar and space
  // (2X), mode 2 half of 7 modules, mode 3 all 7.
  const Case leading[] = {{0, 0.5, true}, {1, 1.5, false}, {1, 2.5, true}, {2, 3.0, false},
                          {2, 4.0, true}, {3, 6.5, false}, {3, 7.5, true}};
  const Expected x = expect(kKinds[0], "");
  for (const Case& c : leading) {
    SCOPED_TRACE("leading, mode " + std::to_string(c.mode) + ", " + std::to_string(c.quiet) + "X");
    synth::ElementOptions o;
    o.x = kX;
    o.print.quiet_before = c.quiet;
    o.last = synth::Last::kTimeout;
    load(synth::elements(x.runs, o));
    EXPECT_EQ((ean_test_start(input(), 0, pack_start(c.mode, 3, 4)) & 0x0F) != 0, c.passes);
  }
  // After the symbol (STRUC bits 4-5): n 7 for an EAN-13 read forwards, 11
  // for the leading zone of an EAN-13 swept in reverse.
  struct ReadCase {
    const Kind* kind;
    bool reversed;
    int32_t mode;
    double quiet;
    bool passes;
  };
  const ReadCase trailing[] = {
      {&kKinds[0], false, 0, 0.5, true},  {&kKinds[0], false, 1, 1.5, false},
      {&kKinds[0], false, 1, 2.5, true},  {&kKinds[0], false, 2, 3.0, false},
      {&kKinds[0], false, 2, 4.0, true},  {&kKinds[0], false, 3, 6.5, false},
      {&kKinds[0], false, 3, 7.0, true},  {&kKinds[0], true, 3, 10.5, false},
      {&kKinds[0], true, 3, 11.0, true},  {&kKinds[2], false, 3, 6.5, false},
      {&kKinds[2], false, 3, 7.0, true},  {&kKinds[3], false, 3, 6.5, false},
      {&kKinds[3], false, 3, 7.0, true},  {&kKinds[3], false, 0, 1.5, false},
      {&kKinds[3], true, 3, 8.5, false},  {&kKinds[3], true, 3, 9.0, true},
      {&kKinds[3], true, 0, 1.5, false},
  };
  for (const ReadCase& c : trailing) {
    SCOPED_TRACE(std::string(c.kind->label) + (c.reversed ? " reversed" : " forward") + ", mode " +
                 std::to_string(c.mode) + ", " + std::to_string(c.quiet) + "X");
    const Expected e = expect(*c.kind, "");
    synth::ElementOptions o;
    o.x = kX;
    o.reversed = c.reversed;
    (c.reversed ? o.print.quiet_before : o.print.quiet_after) = c.quiet;
    o.last = synth::Last::kTimeout;
    const ReadResult got = read_elements(synth::elements(e.runs, o), pack_struc(1, 0, 0, 1, c.mode));
    EXPECT_EQ(got.end != 0, c.passes);
  }
}

// An element as wide as the time-out passes every quiet-zone test.
TEST_F(EanTest, TimeoutWideElementIsAlwaysAQuietZone) {
  load_widths({100, 8192});
  for (int32_t mode = 0; mode < 4; ++mode) {
    EXPECT_TRUE(ean_quiet_zone(ring_, 1, 4, QuietSide::kAfter, 7, mode));
    EXPECT_TRUE(ean_quiet_zone(ring_, 1, -8, QuietSide::kBefore, 11, mode));
  }
  general().timeout = 9000;
  EXPECT_FALSE(ean_quiet_zone(ring_, 1, -1, QuietSide::kBefore, 7, 3)) << "below 7 x (100 + 8192) / 7";
}

// --- Digit decoding at the edges of the table ---------------------------------------

TEST_F(EanTest, DigitTableBoundaries) {
  // Module 16: T1 = 48/16 = 3, T2 = 64/16 = 4, bars exactly 64 sixteenths.
  load_widths({24, 40, 24, 24}, ELEM_LIGHT);
  EXPECT_EQ(ean_decode_digit(ring_, 0, 1, false, 0), 0x11u);
  EXPECT_EQ(ean_decode_digit(ring_, 0, 1, false, 1), 0x17u);
  // Read as a digit swept in reverse (d = 2): the parity bit flips.
  EXPECT_EQ(ean_decode_digit(ring_, 0, 2, false, 0), 0x01u);
  // A class outside 2..5 and an empty digit give -1.
  load_widths({16, 16, 16, 64}, ELEM_LIGHT);
  EXPECT_EQ(ean_decode_digit(ring_, 0, 1, false, 0), 0x16u);  // T1 5, T2 2: a 6
  load_widths({8, 8, 88, 8}, ELEM_LIGHT);
  EXPECT_EQ(ean_decode_digit(ring_, 0, 1, false, 0), kBadWord);  // T2 6
  load_widths({0, 0, 0, 0, 0, 0, 0, 0}, ELEM_LIGHT);
  EXPECT_EQ(ean_decode_digit(ring_, 0, 1, false, 0), kBadWord);
  EXPECT_EQ(ink_correction(ring_, 2, -2, -1, 1, 2), 0) << "zero width sum";
}

TEST_F(EanTest, InkCorrectionSense) {
  load_widths({100, 300, 340, 300, 340}, ELEM_LIGHT);
  // (300 - 340 + 300 - 340) * 32 / 1280 = -2
  EXPECT_EQ(ink_correction(ring_, 0, 1, 2, 3, 4), -2);
  EXPECT_EQ(ink_correction(ring_, 0, 2, 1, 4, 3), 2);
}

// A start test's answer depends on the widths it looks at alone, not on the
// symbols tested before at the same positions: every kind, forwards and
// reversed, with and without an add-on, answers the same at every element
// whether it is tested after all the others or before them.
TEST_F(EanTest, StartTestsDoNotDependOnEarlierOnes) {
  std::vector<std::vector<synth::Element>> sweeps;
  for (const Kind& k : kKinds)
    for (const char* addon : {"", "12", "12345"})
      for (bool reversed : {false, true}) sweeps.push_back(elements_of(expect(k, addon).runs, reversed));
  const auto answers = [this](const std::vector<synth::Element>& el) {
    load(el);
    std::vector<int32_t> a;
    for (int32_t start : {0x4C, 0x7D})
      for (int32_t p = 0; p < static_cast<int32_t>(el.size()); ++p) a.push_back(ean_test_start(input(), p, start));
    return a;
  };
  std::vector<std::vector<int32_t>> in_order;
  for (const auto& el : sweeps) in_order.push_back(answers(el));
  for (size_t i = sweeps.size(); i-- > 0;) EXPECT_EQ(answers(sweeps[i]), in_order[i]) << "sweep " << i;
}

// Start tests and reads take the widths from a window that runs on past the
// ring's end: a symbol stored across the end answers at every position as
// the same symbol stored from position 0, under strict and lenient reads
// and start modes with quiet-zone tests and seven digits.
TEST_F(EanTest, SymbolAcrossTheRingsEndReadsAsFromTheStart) {
  struct Outcome {
    std::vector<int32_t> starts;  // start test at every element, per start mode
    std::vector<int32_t> ends;    // ean_read's end (from the symbol's start), direction, per STRUC
    std::vector<uint32_t> codes;
  };
  constexpr int32_t kStarts[] = {0x4C, 0x7D, 0x43, 0x4E};
  constexpr int32_t kStrucs[] = {kStruc, 8};
  const auto outcome = [&](int32_t first, int32_t limit) {
    Outcome o;
    for (int32_t start : kStarts)
      for (int32_t p = 0; p <= limit; ++p) o.starts.push_back(ean_test_start(input(), first + p, start));
    for (int32_t struc : kStrucs) {
      const ReadResult r = start_and_read(input(), first, ring_pos(first + limit), struc, 0x4C);
      o.ends.push_back(ring_gap(r.end, first));
      o.ends.push_back(r.direction);
      o.codes.insert(o.codes.end(), r.codes.begin(), r.codes.end());
    }
    return o;
  };
  for (const char* addon : {"", "12", "12345"}) {
    const Expected x = expect(kKinds[0], addon);
    for (bool reversed : {false, true}) {
      std::vector<synth::Element> el = elements_of(x.runs, reversed);
      const int32_t limit = static_cast<int32_t>(el.size()) - 1;
      // The same entries after the symbol in both places, as far as the
      // start tests near its end look: copies of the leading quiet zone.
      const synth::Element quiet = el.front();
      el.insert(el.end(), kRingWindow, quiet);
      load(el);
      const Outcome from_start = outcome(0, limit);
      ASSERT_EQ(from_start.ends[0], limit - 1) << "the symbol reads";
      for (int32_t before_end : {1, 2, 17, 40, 63, 64, 90}) {
        SCOPED_TRACE(std::string(addon) + (reversed ? " reversed" : " forward") + ", " +
                     std::to_string(before_end) + " elements before the ring's end");
        empty_ring();
        const int32_t first = kRingSize - before_end;
        for (int32_t i = 0; i < first; ++i) push_element(ring_, quiet.width, 0, quiet.type);
        for (const synth::Element& e : el) push_element(ring_, e.width, 0, e.type);
        const Outcome across = outcome(first, limit);
        EXPECT_EQ(across.starts, from_start.starts);
        EXPECT_EQ(across.ends, from_start.ends);
        EXPECT_EQ(across.codes, from_start.codes);
      }
    }
  }
}

TEST_F(EanTest, FewerThan33ElementsTryNoVariant) {
  const Expected x = expect(kKinds[3], "");
  load(elements_of(x.runs, false));
  EXPECT_EQ(ean_candidates(ring_, 0xFF, 0, 32, 0), 0u);
  EXPECT_NE(ean_candidates(ring_, 0xFF, 0, 35, 0), 0u);
}

// --- Through the finder: check digit, UPC-E quiet zones ------------------------------

class EanFinderTest : public EanTest, public testing::TestSweep {
 protected:
  void TearDown() override { testing::reset_finding(); }
  void SetUp() override {
    testing::reset_finding();
    general().minbars = 25;
    for (int i = 0; i < kSymbologies; ++i) symbconf(i).ENABLE = i == EAN;
  }
  int32_t feed(const std::vector<synth::Element>& elements) {
    int32_t answer = FIND_NOTHING;
    for (const synth::Element& el : elements)
      answer = find_symbol(&barcode_.bc, push_element(el.width, 0, el.type), 0);
    return answer;
  }
  std::string text() const { return testing::text_of(barcode_.text); }
  testing::OwnedBarcode barcode_;
};

// A right-half digit swapped for another of the same parity (spliced from a
// second zint symbol): the check digit no longer fits.  Recorded by default,
// rejected when the check method is configured.
TEST_F(EanFinderTest, CheckDigitMismatchAcceptedOrRejectedByCdmthd) {
  const Expected a = expect(kKinds[0], "");  // 5901234123457
  const synth::Symbol other = synth::encode(synth::Symbology::kEan13, "590123412346");
  ASSERT_TRUE(other.ok());
  const synth::Runs b = synth::runs(other);
  synth::Runs spliced = a.runs;
  for (size_t i = 48; i < 52; ++i) spliced.widths[i] = b.widths[i];  // right digit 5
  std::string want = a.text;
  want[11] = other.text[11];

  for (int32_t cdmthd : {0, 1}) {
    SCOPED_TRACE("cdmthd " + std::to_string(cdmthd));
    SetUp();
    symbconf(EAN).CDMTHD[0] = cdmthd;
    const int32_t answer = feed(elements_of(spliced, false));
    if (cdmthd == 0) {
      ASSERT_EQ(answer, FIND_DECODED);
      EXPECT_EQ(text(), want);
      EXPECT_EQ(barcode_.bc.CHKDIGIT[0].CDR, '7');
      EXPECT_NE(barcode_.bc.CHKDIGIT[0].CDC, barcode_.bc.CHKDIGIT[0].CDR);
    } else {
      EXPECT_NE(answer, FIND_DECODED);
    }
  }
  // The unspliced symbol passes the configured check.
  SetUp();
  symbconf(EAN).CDMTHD[0] = 1;
  ASSERT_EQ(feed(elements_of(a.runs, false)), FIND_DECODED);
  EXPECT_EQ(text(), a.text);
  EXPECT_EQ(barcode_.bc.CHKDIGIT[0].CDC, barcode_.bc.CHKDIGIT[0].CDR);
}

// The finder's UPC-E quiet-zone rule, for a UPC-E swept in reverse with its
// standard quiet zones (9X before it, 7X after it in print).
TEST_F(EanFinderTest, ReversedUpcEWithStandardQuietZonesStands) {
  for (const Kind* k : {&kKinds[3], &kKinds[4]}) {
    SCOPED_TRACE(k->label);
    SetUp();
    const Expected x = expect(*k, "");
    synth::ElementOptions o;
    o.x = kX;
    o.print.quiet_before = 9;
    o.print.quiet_after = 7;
    o.reversed = true;
    o.last = synth::Last::kTimeout;
    const std::vector<synth::Element> el = synth::elements(x.runs, o);
    ASSERT_EQ(feed(el), FIND_DECODED);
    EXPECT_EQ(text(), x.text);
    EXPECT_NE(barcode_.bc.FLAGS & BARCODE_REVERSED, 0);
    // The sums the rule compares with: 4/7 of the digit next to each quiet
    // zone.  r is the printed left quiet zone, s the printed right one.
    const int32_t s = barcode_.bc.BARCODE_END, r = barcode_.bc.BARCODE_START;
    const uint16_t left = element_width(sweep.elements, r), right = element_width(sweep.elements, s);
    const uint16_t adjacent_left = ring_width_sum(sweep.elements, r - 7, 4), adjacent_right = ring_width_sum(sweep.elements, s + 7, 4);
    EXPECT_GT(left, adjacent_left * 4 / 7);
    EXPECT_GT(right, adjacent_right * 4 / 7);
    EXPECT_GT(left, ring_width_sum(sweep.elements, r - 5, 4) * 4 / 7) << "the rule's own sum";
  }
}

TEST_F(EanFinderTest, SymbolsWithAddOnsDecodeThroughTheFinder) {
  for (const Kind& k : kKinds) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(k.label) + (reversed ? " reversed" : " forward"));
      SetUp();
      const Expected x = expect(k, "12345");
      ASSERT_EQ(feed(elements_of(x.runs, reversed)), FIND_DECODED);
      EXPECT_EQ(barcode_.bc.SYMB, EAN);
      EXPECT_EQ(text(), x.text);
      EXPECT_EQ(barcode_.bc.FORMERR, x.text_error);
      EXPECT_EQ((barcode_.bc.FLAGS & BARCODE_REVERSED) != 0, reversed);
      EXPECT_EQ(std::vector<uint32_t>(barcode_.raw.CW, barcode_.raw.CW + barcode_.raw.COUNT), x.codes);
    }
  }
}

// --- Character analysis on the profile's element records -------------------------------

std::vector<BARINFO_T> element_records(const synth::Runs& runs, double gain = 0) {
  std::vector<BARINFO_T> el(1);
  el[0].WIDTH = 10;
  for (size_t i = 0; i < runs.widths.size(); ++i) {
    BARINFO_T b{};
    b.WIDTH = static_cast<float>(runs.widths[i] + ((i % 2 == 0) ? gain : -gain));
    el.push_back(b);
  }
  BARINFO_T q{};
  q.WIDTH = 10;
  el.push_back(q);
  return el;
}

struct Analysed {
  int32_t count;
  std::vector<CHARINFO_T> chars;
  ANSIINFO_T info;
};

Analysed analyse(std::vector<BARINFO_T>& el) {
  Analysed a{0, std::vector<CHARINFO_T>(CODESIZE), {}};
  a.info.S = 5;
  a.info.N = a.info.G = a.info.Z = 1;
  ANSISCAN_T scan{};
  AnalysisMemos memos;
  scan.CIP = a.chars.data();
  scan.BIP = el.data();
  scan.BC = static_cast<uint16_t>(el.size() - 1);
  a.count = ean_analyse_chars(&scan, &a.info, nullptr, memos);
  EXPECT_EQ(scan.CC, a.count);
  return a;
}

TEST_F(EanTest, AnalysisDecodesEveryCharacterAgain) {
  for (const Kind& k : kKinds) {
    for (const char* addon : {"", "12", "12345"}) {
      for (double gain : {0.0, 0.15}) {
        SCOPED_TRACE(std::string(k.label) + " +" + addon + " gain " + std::to_string(gain));
        const Expected x = expect(k, addon);
        std::vector<BARINFO_T> el = element_records(x.runs, gain);
        const Analysed a = analyse(el);
        std::vector<uint32_t> want;
        for (uint32_t c : x.codes)
          if (c != 58) want.push_back(c);
        ASSERT_EQ(a.count, static_cast<int32_t>(want.size()));
        for (int32_t i = 0; i < a.count; ++i) {
          EXPECT_EQ(a.chars[static_cast<size_t>(i)].C, want[static_cast<size_t>(i)]) << "character " << i;
          EXPECT_GT(a.chars[static_cast<size_t>(i)].V, 0.5f) << "character " << i;
          EXPECT_LE(a.chars[static_cast<size_t>(i)].V, 1.0f);
          EXPECT_EQ(a.chars[static_cast<size_t>(i)].RT, nullptr);
        }
        EXPECT_EQ(a.info.S, 0);
        EXPECT_EQ(a.info.N, 0);
        EXPECT_EQ(a.info.G, 0);
        EXPECT_EQ(a.info.Z, 0);
      }
    }
  }
}

TEST_F(EanTest, AnalysisLayoutByElementCount) {
  const Expected x = expect(kKinds[0], "");
  struct Case {
    uint16_t bc;
    int32_t characters;
  };
  const Case cases[] = {{33, 0}, {34, 8}, {44, 11}, {48, 12}, {58, 15}, {59, 15},
                        {60, 15}, {66, 18}, {74, 19}, {76, 21}, {92, 25}, {120, 25}};
  for (const Case& c : cases) {
    std::vector<BARINFO_T> el = element_records(x.runs);
    el.resize(std::max<size_t>(el.size(), c.bc + 1u));
    for (BARINFO_T& b : el)
      if (b.WIDTH == 0) b.WIDTH = 1;
    std::vector<CHARINFO_T> chars(CODESIZE);
    ANSIINFO_T info{};
    ANSISCAN_T scan{};
    AnalysisMemos memos;
    scan.CIP = chars.data();
    scan.BIP = el.data();
    scan.BC = c.bc;
    EXPECT_EQ(ean_analyse_chars(&scan, &info, nullptr, memos), c.characters) << "BC " << c.bc;
  }
}

// An undecodable right-half digit keeps the value -1 (no set bits toggled
// into it) and gets the decodability of its edge margins.
TEST_F(EanTest, AnalysisKeepsAnUndecodableDigitAtMinusOne) {
  const Expected x = expect(kKinds[0], "");
  synth::Runs r = x.runs;
  damage_digit(r, 36);  // right digit 2
  std::vector<BARINFO_T> el = element_records(r);
  const Analysed a = analyse(el);
  EXPECT_EQ(a.chars[9].C, kBadWord);
  EXPECT_EQ(a.chars[8].C, x.codes[8]);
  EXPECT_EQ(a.chars[10].C, x.codes[10]);
}

TEST_F(EanTest, DigitMapperRejectsClassOne) {
  for (uint16_t t2 = 1; t2 <= 5; ++t2) {
    const uint16_t classes[2] = {1, t2};
    EXPECT_EQ(ean_digit_mapper(classes, 3.5f), -1) << "T2 " << t2;
  }
  const uint16_t ones[2] = {3, 4};
  EXPECT_EQ(ean_digit_mapper(ones, 3.0f), 0x11);  // set A 1: bars 3 modules
  EXPECT_EQ(ean_digit_mapper(ones, 5.0f), 0x17);
  const uint16_t twos[2] = {4, 3};
  EXPECT_EQ(ean_digit_mapper(twos, 3.0f), 0x12);
  EXPECT_EQ(ean_digit_mapper(twos, 4.0f), 0x18);
}

TEST_F(EanTest, GuardDecodability) {
  const float two = 2.0f;
  EXPECT_FLOAT_EQ(guard_decodability(&two, 1, 7.0f), 1.0f);
  const float off = 2.3f;  // 0.2 modules from the 2.5 threshold
  EXPECT_NEAR(guard_decodability(&off, 1, 7.0f), 0.4f, 1e-6);
  EXPECT_EQ(guard_decodability(&two, 1, 0.0f), 0.0f);
}

// --- Whole sweeps through gradex_inwd ----------------------------------------------

struct Decoded {
  int calls = 0;
  std::string text;
  int32_t symb = -1;
  uint16_t flags = 0;
};
Decoded g_decoded;

TREADERINFOPTR record_decode(BARCODE_T* bc) {
  if (g_decoded.calls++ > 0) return nullptr;
  g_decoded.text = testing::text_of(*bc->COOKED);
  g_decoded.symb = bc->SYMB;
  g_decoded.flags = bc->FLAGS;
  return nullptr;  // nothing to grade: input is enabled again
}

class EanSweepTest : public EanTest {
 protected:
  void SetUp() override {
    testing::reset_finding();
    ASSERT_EQ(gradex_init(GRADEX_SOURCE_DIR "/gradex.ini", record_decode, nullptr, nullptr, nullptr), 0);
    g_decoded = Decoded{};
  }
  void TearDown() override {
    release_library();
    testing::reset_finding();
  }
};

TEST_F(EanSweepTest, SweepsDecodeThroughTheApi) {
  struct Case {
    const Kind* kind;
    const char* addon;
    bool reversed;
  };
  const Case cases[] = {
      {&kKinds[0], "", false}, {&kKinds[0], "12", true}, {&kKinds[1], "12345", false},
      {&kKinds[2], "", true},  {&kKinds[3], "12", false}, {&kKinds[4], "12345", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind->label) + " +" + c.addon + (c.reversed ? " reversed" : " forward"));
    g_decoded = Decoded{};
    const Expected x = expect(*c.kind, c.addon);
    synth::SweepOptions o;
    o.samples_per_module = 10;
    o.light = 230 * 256;
    o.dark = 20 * 256;
    o.aperture = 0.3;
    o.reversed = c.reversed;
    const std::vector<uint16_t> words = synth::sweep(x.runs, o).u16();
    ASSERT_EQ(gradex_inwd(words.data(), static_cast<int32_t>(words.size()), 0, 0), 0);
    gradex_inwd(nullptr, 0, 0, 0);
    ASSERT_GE(g_decoded.calls, 1);
    EXPECT_EQ(g_decoded.symb, EAN);
    EXPECT_EQ(g_decoded.text, x.text);
    EXPECT_EQ((g_decoded.flags & BARCODE_REVERSED) != 0, c.reversed);
  }
}

}  // namespace
}  // namespace gradex
