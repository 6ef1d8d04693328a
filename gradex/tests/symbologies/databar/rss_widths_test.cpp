// The GS1 DataBar decoder on its own: the widths of zint's symbols stored
// as one pass in a fresh ring, the start test taken at the leading quiet
// zone and the read run from there to the pass's end, in both sweep
// directions; damaged symbols must not read.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/element_ring.h"
#include "base/settings.h"
#include "rss_test_support.h"
#include "support/process_state.h"
#include "symbologies/databar/rss.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/symbology.h"

namespace gradex {
namespace {

using K = synth::Symbology;

constexpr uint16_t kModule = 10;
constexpr uint16_t kQuiet = 12 * kModule;
// Every character must be decoded (STRUC bit 0).
constexpr int32_t kEveryCharacter = pack_struc(1, 0, 0, 0, 0);

// A change to one element of the symbol (index into zint's runs, bars at
// even indices): its width in modules added.
struct Damage {
  int element = -1;
  double modules = 0;
};

struct WidthsCase {
  const char* name;
  K kind;
  const char* data;
  int row;             // among the symbol's data rows
  uint32_t codewords;  // the list's length
  bool whole;          // a whole symbol, whose text is zint's
  Damage damage;       // a damaged symbol must not read as a whole one
};

void PrintTo(const WidthsCase& c, std::ostream* os) { *os << c.name; }

// The widths of a pass over the row, swept forwards or from its end: the
// leading quiet zone (with the row's own light margin), then the row's
// runs; the trailing zone is the pass's scan-end element.
std::vector<uint16_t> pass_widths(const synth::Runs& runs, bool reversed) {
  std::vector<double> modules = runs.widths;
  if (reversed) std::reverse(modules.begin(), modules.end());
  const double margin = reversed ? runs.light_after : runs.light_before;
  std::vector<uint16_t> widths{static_cast<uint16_t>(kQuiet + margin * kModule)};
  for (double m : modules) widths.push_back(static_cast<uint16_t>(std::lround(m * kModule)));
  return widths;
}

struct Read {
  int32_t start = 0;  // the start test's answer at the quiet zone
  int32_t end = 0;
  int32_t quiet = 0;  // the quiet zone's position
  int32_t direction = 0;
  std::vector<uint32_t> codes;
};

// A fresh ring and memos for each read: nothing is carried from another.
Read read_pass(const std::vector<uint16_t>& widths, int32_t struc) {
  auto ring = std::make_unique<ElementRing>();
  DecoderMemos memos;
  const PassOfWidths pass = store_pass_of_widths(*ring, widths.data(),
                                                 static_cast<int32_t>(widths.size()), ELEM_LIGHT,
                                                 kQuiet);
  const SweepInput in{*ring, memos};
  Read r;
  r.quiet = ring_pos(pass.start + 1);
  r.start = rss_test_start(in, r.quiet, symbconf(RSS).START);
  std::vector<uint32_t> words(kWorkCodewords);
  CodewordList list{0, kWorkCodewords, words.data()};
  r.direction = r.start;
  r.end = rss_read(in, list, r.quiet, pass.end, &r.direction, struc);
  r.codes.assign(list.items, list.items + list.count);
  return r;
}

struct Text {
  int32_t code = 0;
  std::string chars;
};
Text build_text(const std::vector<uint32_t>& codes) {
  std::vector<uint8_t> chars(kWorkText);
  TextBuffer text{0, kWorkText, chars.data()};
  Text t;
  t.code = rss_build_text(text, Codewords{codes.data(), static_cast<uint32_t>(codes.size())});
  t.chars.assign(chars.begin(), chars.begin() + text.count);
  return t;
}
int32_t build_text_code(const std::vector<uint32_t>& codes) { return build_text(codes).code; }
std::string text_of(const std::vector<uint32_t>& codes) { return build_text(codes).chars; }

class RssWidthsTest : public ::testing::TestWithParam<WidthsCase> {
 protected:
  testing::SettingsScope settings_;  // the default configuration, restored after the test
};

TEST_P(RssWidthsTest, ReadsTheSameCodewordsInBothDirectionsOrNothingWhenDamaged) {
  const WidthsCase& c = GetParam();
  const synth::Symbol symbol = rss_test::encode(c.kind, c.data);
  synth::Runs runs = synth::runs(symbol, symbol.data_rows().at(static_cast<size_t>(c.row)));
  if (c.damage.element >= 0) runs.widths[static_cast<size_t>(c.damage.element)] += c.damage.modules;
  std::vector<uint32_t> forward;
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "forward");
    const std::vector<uint16_t> widths = pass_widths(runs, reversed);
    const Read r = read_pass(widths, kEveryCharacter);
    if (c.damage.element >= 0) {
      // Nothing is read, or (Expanded, whose rows are read segment by
      // segment from either end) only the segments before the damage, a
      // piece whose text says it is no whole symbol.
      const bool piece = c.kind == K::kDataBarExpanded && r.end != r.quiet;
      EXPECT_TRUE(r.end == r.quiet || piece);
      if (piece) {
        EXPECT_NE(build_text_code(r.codes), 0);
      }
      continue;
    }
    ASSERT_NE(r.start, 0);
    ASSERT_NE(r.end, r.quiet);
    EXPECT_EQ(r.direction, reversed ? 2 : 1);
    ASSERT_EQ(r.codes.size(), c.codewords);
    // Symbol order whatever the sweep: the reversed read is the forward one.
    if (reversed)
      EXPECT_EQ(r.codes, forward);
    else
      forward = r.codes;
    if (!c.whole) continue;
    EXPECT_EQ(rss_validate(Codewords{r.codes.data(), c.codewords}), 0);
    if (c.kind == K::kDataBarExpanded)
      EXPECT_EQ(rss_test::element_string(text_of(r.codes)),
                rss_test::zint_element_string(symbol.text));
    else
      EXPECT_EQ(text_of(r.codes), rss_test::zint_gtin(symbol.text));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Zint, RssWidthsTest,
    ::testing::Values(
        WidthsCase{"Omnidirectional", K::kDataBarOmni, "0950110153000", 0, 8, true, {}},
        WidthsCase{"OmnidirectionalAllNines", K::kDataBarOmni, "9999999999999", 0, 8, true, {}},
        WidthsCase{"Truncated", K::kDataBarTruncated, "0012345678905", 0, 8, true, {}},
        // The rows of a stacked symbol read on their own, as a row.
        WidthsCase{"StackedUpperRow", K::kDataBarStackedOmni, "0950110153000", 0, 5, false, {}},
        WidthsCase{"StackedLowerRow", K::kDataBarStackedOmni, "0950110153000", 1, 5, false, {}},
        WidthsCase{"Limited", K::kDataBarLimited, "1501234567890", 0, 5, true, {}},
        WidthsCase{"Expanded", K::kDataBarExpanded, "[01]98898765432106[3202]012345[15]991231",
                   0, 14, true, {}},
        WidthsCase{"ExpandedText", K::kDataBarExpanded, "[10]ABC123[21]XYZ-./*,", 0, 19, true, {}},
        // Element 24 lies in the inside character after the first finder,
        // element 20 in the Limited check character, element 12 in the
        // first Expanded finder.
        WidthsCase{"OmnidirectionalDamagedCharacter", K::kDataBarOmni, "0950110153000", 0, 0,
                   true, {24, 3.0}},
        WidthsCase{"LimitedDamagedCheck", K::kDataBarLimited, "1501234567890", 0, 0, true,
                   {20, 2.0}},
        WidthsCase{"ExpandedDamagedFinder", K::kDataBarExpanded, "[01]98898765432106", 0, 0,
                   true, {12, 4.0}}),
    [](const ::testing::TestParamInfo<WidthsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gradex
