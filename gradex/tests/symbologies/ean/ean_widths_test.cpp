// The EAN/UPC decoder on its own, from widths alone: zint's symbols stored as
// one pass in a fresh ring, forwards and reversed, start-tested and read from
// the pass's start to its end with nothing but the ring and memos it is
// handed; and symbols out of shape that must not read.
#include <gtest/gtest.h>
#include <synth/synth.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/ean/ean.h"

namespace gradex {
namespace {

constexpr double kModule = 24;  // timer units per module
constexpr uint16_t kTrailingZone = 10 * 24;
constexpr int32_t kStart = pack_start(0, 3, 4);      // the configured defaults
constexpr int32_t kStruc = pack_struc(1, 0, 0, 1, 0);

// The symbol's widths in timer units, first bar first (reversed: last bar
// first).
std::vector<uint16_t> widths_of(const synth::Runs& runs, bool reversed) {
  std::vector<uint16_t> widths;
  for (const double modules : runs.widths) widths.push_back(static_cast<uint16_t>(modules * kModule));
  if (reversed) std::reverse(widths.begin(), widths.end());
  return widths;
}

// What the decoder made of one pass of widths.
struct PassRead {
  int32_t start = 0;  // the start test's answer at the pass's start
  int32_t end = 0;    // ean_read's answer
  int32_t pass_start = 0;
  int32_t pass_end = 0;
  int32_t direction = 0;
  std::vector<uint32_t> codes;
  std::string text;
  int32_t text_error = 0;
};

// The widths as one pass of a fresh ring: its scan-start element is the
// leading quiet zone (cut by the sweep's edge), its scan-end element the
// trailing one.  The start test's answer goes to the read as the finder
// hands it on.
PassRead read_pass(const std::vector<uint16_t>& widths) {
  auto ring = std::make_unique<ElementRing>();
  DecoderMemos memos;
  const PassOfWidths pass = store_pass_of_widths(*ring, widths.data(), static_cast<int32_t>(widths.size()),
                                                 ELEM_DARK, kTrailingZone);
  const SweepInput in{*ring, memos};
  PassRead r;
  r.pass_start = pass.start;
  r.pass_end = pass.end;
  r.start = ean_test_start(in, pass.start, kStart);
  std::vector<uint32_t> words(kWorkCodewords);
  CodewordList list{0, kWorkCodewords, words.data()};
  list.clear();
  r.direction = r.start;
  r.end = ean_read(in, list, pass.start, pass.end, &r.direction, kStruc);
  r.codes.assign(words.begin(), words.begin() + list.count);
  uint8_t chars[64] = {};
  TextBuffer text{0, sizeof chars, chars};
  r.text_error = ean_build_text(text, Codewords{r.codes.data(), list.count});
  r.text.assign(reinterpret_cast<const char*>(chars), text.count);
  return r;
}

synth::Runs zint_runs(synth::Symbology symbology, const std::string& data) {
  const synth::Symbol s = synth::encode(symbology, data);
  EXPECT_TRUE(s.ok()) << data << ": " << s.error;
  return s.ok() ? synth::runs(s) : synth::Runs{};
}

struct SymbolCase {
  const char* label;
  synth::Symbology symbology;
  const char* data;
  const char* text;     // the decoder's text: EAN-13 digits, UPC-A and UPC-E as EAN-13, add-on after a space
  uint32_t codewords;   // guards, digits, fillers, add-on guard and delimiters
  int32_t text_error;
};

// Each main symbol, and each with an add-on of two and of five digits.
const SymbolCase kSymbols[] = {
    {"EAN-13", synth::Symbology::kEan13, "5901234123457", "5901234123457", 15, 0},
    {"UPC-A", synth::Symbology::kUpcA, "01234567890", "0012345678905", 15, 0},
    {"EAN-8", synth::Symbology::kEan8, "1234567", "12345670", 11, 0},
    {"UPC-E", synth::Symbology::kUpcE, "0123456", "0012345000065", 8, 0},
    {"EAN-13 + 2", synth::Symbology::kEan13, "5901234123457+12", "5901234123457 12", 19, 0},
    {"EAN-13 + 5", synth::Symbology::kEan13, "5901234123457+90210", "5901234123457 90210", 25, 0},
    {"UPC-E + 2", synth::Symbology::kUpcE, "0123456+12", "0012345000065 12", 19, 0},
    // An add-on beside an EAN-8 reads, and its text says it has no place there.
    {"EAN-8 + 5", synth::Symbology::kEan8, "1234567+12345", "12345670 12345", 25, EUADDON},
};

TEST(EanWidthsTest, ZintsSymbolsReadInBothDirections) {
  for (const SymbolCase& c : kSymbols) {
    const synth::Runs runs = zint_runs(c.symbology, c.data);
    std::vector<uint32_t> forward_codes;
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (reversed ? " reversed" : " forward"));
      const PassRead r = read_pass(widths_of(runs, reversed));
      ASSERT_NE(r.start, 0);
      ASSERT_EQ(r.end, r.pass_end) << "the read ends at the trailing quiet zone";
      EXPECT_EQ(r.direction, reversed ? 2 : 1);
      EXPECT_EQ(r.codes.size(), c.codewords);
      EXPECT_EQ(r.text, c.text);
      EXPECT_EQ(r.text_error, c.text_error);
      EXPECT_EQ(ean_validate(Codewords{r.codes.data(), static_cast<uint32_t>(r.codes.size())}), 0);
      // Codewords are in symbol order whichever way the symbol was swept.
      if (reversed) {
        EXPECT_EQ(r.codes, forward_codes);
      } else {
        forward_codes = r.codes;
      }
    }
  }
}

// Left digit 5 of "5901234123457" (runs 19-22) with no edge distance near
// a whole number of modules: beyond the four digits a start test decodes
// from either end.
synth::Runs with_spoilt_digit(synth::Runs runs) {
  const double spoilt[4] = {0.5, 0.5, 5.5, 0.5};
  std::copy(spoilt, spoilt + 4, runs.widths.begin() + 19);
  return runs;
}

// The symbol without its last ten elements (the end guard and two digits).
synth::Runs cut_short(synth::Runs runs) {
  runs.widths.resize(runs.widths.size() - 10);
  return runs;
}

// A centre guard whose bars and spaces are three modules each.
synth::Runs with_wide_centre_guard(synth::Runs runs) {
  std::fill(runs.widths.begin() + 27, runs.widths.begin() + 32, 3.0);
  return runs;
}

// Out of shape, in either direction, a symbol does not read: the read
// answers the pass's start.  Damage inside the symbol passes the start
// test, so that the read itself refuses it.
TEST(EanWidthsTest, DamagedSymbolsDoNotRead) {
  const synth::Runs ean13 = zint_runs(synth::Symbology::kEan13, "5901234123457");
  ASSERT_EQ(ean13.widths.size(), 59u);
  const struct {
    const char* label;
    synth::Runs runs;
    bool inside;  // the damage lies beyond what the start test looks at
  } kDamaged[] = {
      {"a digit out of shape", with_spoilt_digit(ean13), true},
      {"cut short", cut_short(ean13), false},
      {"a centre guard too wide", with_wide_centre_guard(ean13), true},
  };
  for (const auto& d : kDamaged) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(d.label) + (reversed ? " reversed" : " forward"));
      const PassRead r = read_pass(widths_of(d.runs, reversed));
      if (d.inside) {
        EXPECT_NE(r.start, 0);
      }
      EXPECT_EQ(r.end, r.pass_start);
    }
  }
}

}  // namespace
}  // namespace gradex
