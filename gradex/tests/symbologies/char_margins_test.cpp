// Each family's character margins, on zint's symbols read from their widths
// alone: clean widths sit well inside the decoder's decision boundaries,
// and one edge moved inside a chosen character brings that character, and
// no other, close to one, whichever way the symbol is swept.
#include <gtest/gtest.h>
#include <synth/synth.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/settings.h"
#include "support/process_state.h"
#include "support/width_pass.h"
#include "symbologies/codabar/codabar.h"
#include "symbologies/code128/code128.h"
#include "symbologies/code39/code39.h"
#include "symbologies/code93/code93.h"
#include "symbologies/databar/rss.h"
#include "symbologies/decoder_rules.h"
#include "symbologies/ean/ean.h"
#include "symbologies/itf/itf.h"
#include "symbologies/msi/msi.h"

namespace gradex {
namespace {

using K = synth::Symbology;

constexpr double kX = 320.0;  // timer units per (narrow) module

struct MarginCase {
  const char* label;
  const SYMBDESC_T& (*decoder)();
  K symbology;
  const char* data;
  double ratio;    // wide-to-narrow ratio of a two-width symbol; 0: zint's modules
  int32_t start;   // the start test's settings
  int32_t struc;   // the read's settings
  uint32_t entry;  // the chosen character's codeword (symbol order)
  int element;     // the element of zint's runs whose trailing edge is moved
  double shift;    // how far, in modules: the narrower of the two elements grows
};

synth::Runs zint_runs(const MarginCase& c) {
  synth::EncodeOptions o;
  if (c.symbology == K::kMsi) o.option_2 = 1;
  const synth::Symbol s = synth::encode(c.symbology, c.data, o);
  EXPECT_TRUE(s.ok()) << c.data << ": " << s.error;
  const synth::Runs runs = synth::runs(s);
  return c.ratio > 0 ? synth::two_width(runs, c.ratio) : runs;
}

// The first element from `from` on whose width differs from the next one's:
// a narrow and a wide element side by side.
int first_unequal(const synth::Runs& runs, int from) {
  int i = from;
  while (static_cast<size_t>(i) + 1 < runs.widths.size() &&
         runs.widths[static_cast<size_t>(i)] == runs.widths[static_cast<size_t>(i) + 1])
    ++i;
  return i;
}

synth::Runs with_edge_moved(synth::Runs runs, int element, double shift) {
  double& a = runs.widths.at(static_cast<size_t>(element));
  double& b = runs.widths.at(static_cast<size_t>(element) + 1);
  const double toward = a <= b ? shift : -shift;
  a += toward;
  b -= toward;
  return runs;
}

// The margins the decoder gives its read of the runs, which must read.
std::vector<float> margins_of(const MarginCase& c, const synth::Runs& runs, bool reversed) {
  const SYMBDESC_T& decoder = c.decoder();
  const testing::WidthPass p = testing::store_width_pass(runs, kX, reversed);
  const int32_t start = p.test_start(decoder, c.start);
  EXPECT_NE(start, 0);
  const testing::PassRead r = p.read(decoder, start, c.struc);
  EXPECT_EQ(r.end, p.pass.end) << "the symbol must read";
  EXPECT_EQ(r.direction, reversed ? 2 : 1);
  CharMargins margins;
  decoder.char_margins(*p.fresh.ring,
                       Codewords{r.codes.data(), static_cast<uint32_t>(r.codes.size())}, p.zone(),
                       r.end, r.direction, margins);
  EXPECT_EQ(margins.count, r.codes.size());
  return {margins.of, margins.of + margins.count};
}

// Clean widths: every character at least `clean` from its boundaries; the
// moved edge: the chosen character within 0.04 .. 0.2 modules of one, the
// others as clean as before.
// With `unequal` the edge moved is the first between a narrow and a wide
// element from c.element on.
void expect_margins(const MarginCase& c, float clean, bool unequal = false) {
  const synth::Runs runs = zint_runs(c);
  const int element = unequal ? first_unequal(runs, c.element) : c.element;
  const synth::Runs moved = with_edge_moved(runs, element, c.shift);
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(std::string(c.label) + (reversed ? " reversed" : " forwards"));
    const std::vector<float> whole = margins_of(c, runs, reversed);
    for (size_t i = 0; i < whole.size(); ++i) EXPECT_GE(whole[i], clean) << "entry " << i;
    const std::vector<float> near = margins_of(c, moved, reversed);
    ASSERT_GT(near.size(), c.entry);
    for (size_t i = 0; i < near.size(); ++i) {
      if (i == c.entry) {
        EXPECT_GT(near[i], 0.04f);
        EXPECT_LT(near[i], 0.2f);
      } else {
        EXPECT_GE(near[i], clean) << "entry " << i;
      }
    }
  }
}

class CharMarginTest : public ::testing::Test {
 protected:
  testing::SettingsScope settings_;  // the default configuration, restored after the test
};

constexpr int32_t kEanStart = pack_start(0, 3, 4);
// The structure settings gradex.ini ships for the families that take them.
constexpr int32_t kShippedStruc = pack_struc(1, 0, 0, 1, 0);
constexpr int32_t kTwoWidthStruc = kStrucBadCharFails | kStrucEndAtFirstStop;

// Edge-to-similar-edge characters: an edge moved 0.4 module brings a pair
// sum 0.1 module from a class boundary.
TEST_F(CharMarginTest, EdgePairsOfEanCode128AndCode93) {
  const MarginCase cases[] = {
      {"EAN-13 left digit", ean_descriptor, K::kEan13, "5901234123457", 0, kEanStart, kShippedStruc,
       2, 8, 0.4},
      {"EAN-13 right digit", ean_descriptor, K::kEan13, "5901234123457", 0, kEanStart,
       kShippedStruc, 10, 41, 0.4},
      {"EAN-8 right digit", ean_descriptor, K::kEan8, "1234567", 0, kEanStart, kShippedStruc, 7, 29,
       0.4},
      {"UPC-E digit", ean_descriptor, K::kUpcE, "0123456", 0, kEanStart, kShippedStruc, 3, 12, 0.4},
      {"EAN-13 add-on digit", ean_descriptor, K::kEan13, "5901234123457+34", 0, kEanStart,
       kShippedStruc, 16, 64, 0.4},
      {"UPC-E 5-digit add-on", ean_descriptor, K::kUpcE, "0123456+90345", 0, kEanStart,
       kShippedStruc, 22, 56, 0.4},
      {"Code 128", code128_descriptor, K::kCode128, "Code128", 0, pack_start(0, 3, 1),
       kShippedStruc, 2, 14, 0.4},
      {"Code 93", code93_descriptor, K::kCode93, "TEST93", 0, pack_start(0, 3, 2), kShippedStruc, 2,
       14, 0.4},
  };
  symbconf(C128).FLAGS = 0;
  for (const MarginCase& c : cases) expect_margins(c, 0.45f);
}

// Two-width characters: an edge moved between a narrow and a wide element
// brings both toward the threshold the decoder splits them at, to about
// 0.1 narrow module from it (a wider shift where the threshold moves with
// the elements' sums).
TEST_F(CharMarginTest, TwoWidthSplitsOfCode39CodabarItfAndMsi) {
  const MarginCase cases[] = {
      {"Code 39", code39_descriptor, K::kCode39, "CODE39", 2.5, pack_start(0, 3, 1), kTwoWidthStruc,
       2, 20, 0.55},
      {"Codabar", codabar_descriptor, K::kCodabar, "A37859B", 2.5, pack_start(0, 3, 2),
       kTwoWidthStruc, 2, 16, 0.45},
      {"ITF", itf_descriptor, K::kItf, "1234567890", 2.5, pack_start(0, 3, 2), kTwoWidthStruc, 2,
       14, 0.8},
      {"MSI", msi_descriptor, K::kMsi, "1234", 2.0, pack_start(0, 3, 2), kShippedStruc, 2, 10, 0.4},
  };
  for (const MarginCase& c : cases) expect_margins(c, 0.45f, true);
}

// GS1 DataBar: an edge moved 0.4 module brings two pair sums 0.1 module
// from the rounding to whole modules.
TEST_F(CharMarginTest, ModuleRoundingOfDataBar) {
  const int32_t start = symbconf(RSS).START;
  constexpr int32_t kStruc = pack_struc(1, 0, 0, 0, 0);
  const MarginCase cases[] = {
      {"Omnidirectional", rss_descriptor, K::kDataBarOmni, "0950110153000", 0, start, kStruc, 1, 3,
       0.4},
      {"Omnidirectional finder", rss_descriptor, K::kDataBarOmni, "0950110153000", 0, start, kStruc,
       2, 10, 0.4},
      {"Limited", rss_descriptor, K::kDataBarLimited, "1501234567890", 0, start, kStruc, 3, 33,
       0.4},
      {"Expanded", rss_descriptor, K::kDataBarExpanded, "[01]98898765432106", 0, start, kStruc, 3,
       16, 0.4},
  };
  for (const MarginCase& c : cases) expect_margins(c, 0.45f);
}

}  // namespace
}  // namespace gradex
