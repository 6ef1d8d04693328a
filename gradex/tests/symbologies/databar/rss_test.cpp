// GS1 DataBar decoding of symbols encoded by zint: element widths fed
// through the element ring and the finder, forwards and reversed, with edge
// jitter; the value/width arithmetic, finders, check characters, texts,
// validation and character patterns.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <ostream>
#include <string>
#include <vector>

#include "find/finder.h"
#include "rss_test_support.h"
#include "support/mock_symbology.h"
#include "symbologies/databar/rss.h"
#include "symbologies/databar/rss_tables.h"

namespace gradex {
namespace {

using rss_test::RssFeed;
using rss_test::encode;
using rss_test::element_string;
using rss_test::zint_element_string;

// One decode case: the zint symbology and data, whether the elements are fed in reverse order, and
// the print jitter that feed passes to the element generator.
struct KindCase {
  synth::Symbology kind;
  const char* data;
  bool reversed;
  double jitter;
};

// Lets gtest show a failing parameter as symbology, data, direction and jitter instead of raw
// bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << synth::name(c.kind) << " " << c.data << (c.reversed ? " reversed" : "") << " jitter "
      << c.jitter;
}

using K = synth::Symbology;

// RssFeed supplies feed, bc, text and raw; the parameter interface adds one KindCase per
// instantiation.
class RssDecodeTest : public RssFeed, public ::testing::WithParamInterface<KindCase> {};

TEST_P(RssDecodeTest, ReadsZintsSymbolWithItsTextAndCheckCharacter) {
  const KindCase& c = GetParam();
  const synth::Symbol s = encode(c.kind, c.data);
  // ASSERT rather than EXPECT: without a decoded symbol, bc(), RAW and the text hold nothing
  // meaningful to compare.
  ASSERT_EQ(feed(synth::runs(s, 0), c.reversed, c.jitter), FIND_DECODED);
  EXPECT_EQ(bc().SYMB, RSS);
  EXPECT_EQ(bc().FORMERR, 0);
  // rss_validate answers 0 for a well-formed codeword list, and a negative code otherwise, as
  // RssValidate pins.
  EXPECT_EQ(rss_validate(view(*bc().RAW)), 0);
  // Expanded texts carry FNC1 separators and AI digits, so both sides are reduced to element
  // strings; other kinds compare the 14-digit GTIN after zint's first ')'.
  if (c.kind == K::kDataBarExpanded)
    EXPECT_EQ(element_string(text()), zint_element_string(s.text));
  else
    EXPECT_EQ(text(), rss_test::zint_gtin(s.text));
  // The symbol's own check value agrees with the one calculated.
  EXPECT_NE(bc().CHKDIGIT[0].CDC, CDNOCHK);
  // CHKDIGIT[0] holds the symbol check: CDR as read from the finders, CDC as calculated from the
  // characters.
  EXPECT_EQ(bc().CHKDIGIT[0].CDR, bc().CHKDIGIT[0].CDC);
  // The GTIN check digit zint printed is the one read.
  EXPECT_EQ(bc().CHKDIGIT[1].CDR, bc().CHKDIGIT[1].CDC);
}

// Passed as the print jitter of every jittered case, with feed's default seed 7, so each run sees
// the same edges.
constexpr double kJitter = 0.08;

// Each kind is run forwards and reversed, with and without jitter. Omni and Limited include
// all-zero and all-nine data; Expanded spans several AI combinations, alphanumeric and punctuation
// data, and long data.
INSTANTIATE_TEST_SUITE_P(
    Zint, RssDecodeTest,
    ::testing::Values(
        KindCase{K::kDataBarOmni, "0950110153000", false, 0}, KindCase{K::kDataBarOmni, "0950110153000", true, 0},
        KindCase{K::kDataBarOmni, "0950110153000", false, kJitter},
        KindCase{K::kDataBarOmni, "0950110153000", true, kJitter},
        KindCase{K::kDataBarOmni, "2001234567890", false, kJitter},
        KindCase{K::kDataBarOmni, "9999999999999", true, kJitter},
        KindCase{K::kDataBarOmni, "0000000000000", false, kJitter},
        KindCase{K::kDataBarTruncated, "0012345678905", false, kJitter},
        KindCase{K::kDataBarTruncated, "0012345678905", true, kJitter},
        KindCase{K::kDataBarLimited, "1501234567890", false, 0},
        KindCase{K::kDataBarLimited, "1501234567890", true, 0},
        KindCase{K::kDataBarLimited, "0009501101530", false, kJitter},
        KindCase{K::kDataBarLimited, "1999999999999", true, kJitter},
        KindCase{K::kDataBarLimited, "0000000000000", false, kJitter},
        KindCase{K::kDataBarExpanded, "[01]98898765432106[3202]012345[15]991231", false, 0},
        KindCase{K::kDataBarExpanded, "[01]98898765432106[3202]012345[15]991231", true, 0},
        KindCase{K::kDataBarExpanded, "[01]79726793639608", false, kJitter},
        KindCase{K::kDataBarExpanded, "[01]79726793639608", true, kJitter},
        KindCase{K::kDataBarExpanded, "[01]90012345678908[3103]001750", false, kJitter},
        KindCase{K::kDataBarExpanded, "[01]90012345678908[3202]012345", true, kJitter},
        KindCase{K::kDataBarExpanded, "[01]90012345678908[3202]010005", false, kJitter},
        KindCase{K::kDataBarExpanded, "[01]90012345678908[3922]795", false, kJitter},
        KindCase{K::kDataBarExpanded, "[01]90012345678908[3932]0401234", true, kJitter},
        KindCase{K::kDataBarExpanded, "[01]90012345678908[3103]012233[15]991231", false, kJitter},
        KindCase{K::kDataBarExpanded, "[01]90012345678908[3203]001234[11]000101", true, kJitter},
        KindCase{K::kDataBarExpanded, "[01]90012345678908[3100]001234[13]010203", false, kJitter},
        KindCase{K::kDataBarExpanded, "[10]ABC123[21]XYZ-./*,", false, kJitter},
        KindCase{K::kDataBarExpanded, "[90]Xn1tn9", false, 0},
        KindCase{K::kDataBarExpanded, "[90]Xn1tn9", true, kJitter},
        KindCase{K::kDataBarExpanded, "[91]a!b\"c%d&e'f(g)h;i<j=k>l?m_n o", false, kJitter},
        KindCase{K::kDataBarExpanded, "[01]12345678901231[10]1234567890ABCDEFGHIJ", true, kJitter},
        KindCase{K::kDataBarExpanded, "[8006]123456789012310101[21]12", false, kJitter}));

// The forward read is kept and compared with a second, reversed read after reset(); only the
// BARCODE_REVERSED flag may differ.
TEST_F(RssFeed, OmnidirectionalCodewordsForwardAndReversedAreTheSame) {
  const synth::Symbol s = encode(K::kDataBarOmni, "0950110153001");
  ASSERT_EQ(feed(synth::runs(s, 0), false, 0), FIND_DECODED);
  const std::vector<uint32_t> forward = raw();
  EXPECT_EQ(bc().FLAGS & BARCODE_REVERSED, 0);
  // Eight codewords in symbol order: guard, character, finder, character, character, finder,
  // character, guard.
  ASSERT_EQ(forward.size(), 8u);
  EXPECT_EQ(text(), "09501101530010");
  // Guards, the finders (patterns) and bit 30 on the two inside characters.
  EXPECT_EQ(forward[0], rss::kGuard | rss::kParityBit);
  EXPECT_EQ(forward[7], rss::kGuard);
  for (int i : {2, 5}) EXPECT_TRUE(rss::is_pattern(forward[i])) << i;
  // Outside characters 1 and 6 carry neither flag, while inside characters 3 and 4 carry the
  // parity bit.
  for (int i : {1, 6}) EXPECT_EQ(forward[i] & (rss::kParityBit | rss::kPatternBit), 0u) << i;
  for (int i : {3, 4}) EXPECT_NE(forward[i] & rss::kParityBit, 0u) << i;
  // Finder 2 is printed mirrored, character 2 too.
  EXPECT_NE(forward[5] & rss::kReversedBit, 0u);
  EXPECT_NE(forward[3] & rss::kReversedBit, 0u);

  // reset() clears the finder, the raw list and the text and re-enables only RSS, so the second
  // feed starts from nothing the first one left.
  reset();
  ASSERT_EQ(feed(synth::runs(s, 0), true, 0), FIND_DECODED);
  // The reversed sweep must give the same codewords in symbol order, not in sweep order.
  EXPECT_EQ(raw(), forward);
  EXPECT_NE(bc().FLAGS & BARCODE_REVERSED, 0);
}

// Damages one character so it cannot decode. With the default structure setting the symbol is
// refused; with STRUC 0 it decodes with that slot marked undecoded.
TEST_F(RssFeed, StructureSettingsDecideOnUndecodableCharacters) {
  const synth::Symbol s = encode(K::kDataBarOmni, "0950110153000");
  synth::Runs r = synth::runs(s, 0);
  // Character 4 (elements 23..30 after the guard bar) made impossible.
  r.widths[23] += 3;
  r.widths[24] -= 0.5;
  r.widths[25] += 2.0;
  EXPECT_NE(feed(r, false, 0), FIND_DECODED);

  reset();
  // STRUC bit 0 demands every character be decoded, as pack_struc(1, ...) in the widths test
  // shows; clearing it lets an undecodable character through.
  symbconf(RSS).STRUC = 0;
  ASSERT_EQ(feed(r, false, 0), FIND_DECODED);
  const std::vector<uint32_t> c = raw();
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[4], rss::kUndecoded);
  // An undecoded inside character still validates, as the kUndecoded case in RssValidate also
  // shows.
  EXPECT_EQ(rss_validate(view(*bc().RAW)), 0);
}

// --- Arithmetic -----------------------------------------------------------------

struct SetCase {
  // The inputs of rss_widths and rss_value: the set's total modules, its element count, the widest
  // element allowed and the no_narrow flag.
  int32_t modules, n, widest, no_narrow;
};

// Codewords of corrupt lists (found by fuzzing the text building) whose
// values decode to element widths no character has, or to more elements
// than the weights cover: they have no weighted sum, and computing one must
// neither overflow nor read past the weights.
TEST(RssValue, CorruptCodewordsHaveNoWeightedSum) {
  // Each word is tried against four weight tables of different shapes; only the range of the
  // result is checked.
  const uint32_t words[] = {0x80805D80, 0x808080FF, 0x80808080, 0x00018080, 0x19000200, 0x19190000,
                            0x19191923, 0x19191919, 0xCA191919, 0xC8499C1B, 0x19000055, 0x7A191919,
                            0xFF191919, 0x96FFFFFF};
  // 211 * 17 = 3587, times 14 = 50218: the largest weight, times the widest element, times the
  // most elements.
  constexpr int32_t kLargestSum = 211 * 17 * 14;  // weights, element widths, elements
  for (uint32_t w : words) {
    for (const int32_t sum :
         {rss_char_weighted_sum(w, rss::kOmniWeights[3]), rss_char_weighted_sum(w, rss::kLimitedLeftWeights),
          rss_char_weighted_sum(w, rss::kLimitedRightWeights),
          rss_char_weighted_sum(w, rss::kExpandedWeights[5])}) {
      // -1 is the answer for no sum; any other answer must lie in [0, 50218).
      EXPECT_TRUE(sum == -1 || (sum >= 0 && sum < kLargestSum)) << std::hex << w << " " << sum;
    }
  }
  // A Limited character (14 elements) has no sum with the 8 weights of an
  // omnidirectional or Expanded character.
  const uint32_t limited = rss::kLimitedBit | 5;
  EXPECT_GT(rss_char_weighted_sum(limited, rss::kLimitedLeftWeights), 0);
  EXPECT_EQ(rss_char_weighted_sum(limited, rss::kOmniWeights[3]), -1);
}

// Enumerates every value of every set until rss_widths refuses. The widths must sum to the set's
// modules, and rss_value must give the value back. The first refused value is the set's size.
TEST(RssValue, WidthsInvertTheValueOfEverySetOfEveryGroup) {
  using rss::Group;
  // no_narrow is 1 for the first set of outside, inside and Limited groups and 0 for the second;
  // Expanded groups take the opposite.
  std::vector<SetCase> sets;
  for (const Group& g : rss::kOutsideGroups) {
    sets.push_back({g.mod1, 4, g.wide1, 1});
    sets.push_back({g.mod2, 4, g.wide2, 0});
  }
  for (const Group& g : rss::kInsideGroups) {
    sets.push_back({g.mod1, 4, g.wide1, 1});
    sets.push_back({g.mod2, 4, g.wide2, 0});
  }
  for (const Group& g : rss::kExpandedGroups) {
    sets.push_back({g.mod1, 4, g.wide1, 0});
    sets.push_back({g.mod2, 4, g.wide2, 1});
  }
  for (const Group& g : rss::kLimitedGroups) {
    sets.push_back({g.mod1, 7, g.wide1, 1});
    sets.push_back({g.mod2, 7, g.wide2, 0});
  }
  for (const SetCase& c : sets) {
    // Eight slots are enough, since n is 4 or 7 here.
    int32_t w[8];
    int32_t v = 0;
    for (; rss_widths(v, c.modules, c.n, c.widest, c.no_narrow, w); ++v) {
      int32_t sum = 0;
      for (int i = 0; i < c.n; ++i) sum += w[i];
      ASSERT_EQ(sum, c.modules);
      ASSERT_EQ(rss_value(w, c.n, c.widest, c.no_narrow), v);
    }
    // At least value 0 must have widths, or the set never ran.
    EXPECT_GT(v, 0) << c.modules;
  }
}

// Outside, inside and Expanded values must give 8 widths summing to 16, 15 and 17 modules, and
// decode back through rss_char_value. Limited values give 14 widths and are sampled.
TEST(RssValue, EveryCharacterValueGivesWidthsThatDecodeBack) {
  struct Kind {
    uint32_t flags;
    int32_t values;
    int32_t modules;
  };
  for (const Kind k : {Kind{0, rss::kOutsideValues, 16}, Kind{rss::kParityBit, rss::kInsideValues, 15},
                       Kind{rss::kExpandedBit, rss::kExpandedValues, 17}}) {
    for (int32_t v = 0; v < k.values; ++v) {
      // Sized for the 14 widths of a Limited character, although these kinds fill 8.
      int32_t w[14];
      ASSERT_EQ(rss_value_to_widths(k.flags | static_cast<uint32_t>(v), w), 8) << v;
      int32_t sum = 0;
      for (int i = 0; i < 8; ++i) sum += w[i];
      ASSERT_EQ(sum, k.modules);
      // Decode at 100 units per module, the next element 1 module.
      int32_t units[9];
      for (int i = 0; i < 8; ++i) units[i] = 100 * w[i];
      units[8] = 100;
      ASSERT_EQ(rss_char_value(units, k.modules, 1), v) << k.modules;
    }
    // One past the last value must give 0 elements. A null buffer is passed, so the call has to
    // answer before writing any width.
    EXPECT_EQ(rss_value_to_widths(k.flags | static_cast<uint32_t>(k.values), nullptr), 0);
  }
  // Steps of 997 sample the Limited range instead of walking all of it.
  for (int32_t v = 0; v < rss::kLimitedValues; v += 997) {
    int32_t w[14];
    ASSERT_EQ(rss_value_to_widths(rss::kLimitedBit | static_cast<uint32_t>(v), w), 14);
    EXPECT_EQ(rss_limited_char_value(w), v);
  }
}

TEST(RssValue, OutOfRangeValuesAreErrors) {
  int32_t w[16];
  // A negative value and 1 << 30 lie outside any set. Three modules cannot hold 4 elements of at
  // least one module each.
  EXPECT_FALSE(rss_widths(-1, 12, 4, 8, 1, w));
  EXPECT_FALSE(rss_widths(1 << 30, 12, 4, 8, 1, w));
  EXPECT_FALSE(rss_widths(0, 3, 4, 8, 1, w));
  CHARGAIN_T cg{};
  // An unknown codeword gives 0 and leaves SELEM at 0, so callers can detect it.
  EXPECT_EQ(rss_char_modules(cg, 0x00FFFFF0u), 0u);  // no such character
  EXPECT_EQ(cg.SELEM, 0);
  int32_t zero[9] = {};
  // Nine zero widths give no module size, so no value: -1.
  EXPECT_EQ(rss_char_value(zero, 16, 1), -1);
}

TEST(RssFinder, CheckValuesFromFinderPairs) {
  struct Case {
    uint32_t left, right;
    int32_t read;
  };
  // Each case is a left and right finder value with the check value the pair reads; (0,8) and
  // (8,0) read as -1.
  for (const Case c : {Case{0, 8, -1}, Case{8, 0, -1}, Case{8, 8, 78}, Case{1, 0, 8}, Case{0, 0, 0}}) {
    // Only the two finder codewords vary; the characters are zero, and the guards sit where an
    // omnidirectional list has them.
    uint32_t cw[8] = {rss::kGuard, 0, rss::kPatternBit | c.left, 0, 0, rss::kPatternBit | c.right, 0,
                      rss::kGuard};
    EXPECT_EQ(rss_parity_read({cw, 8}, CODESTR{}), c.read) << c.left << "," << c.right;
  }
  // One stacked row: no check.
  uint32_t row[5] = {rss::kGuard, 1, rss::kPatternBit, 2, rss::kGuard};
  // A five-codeword stacked row carries half the finders, so neither a read nor a calculated check
  // exists.
  EXPECT_EQ(rss_parity_read({row, 5}, CODESTR{}), CDNOCHK);
  EXPECT_EQ(rss_parity_calc({row, 5}, CODESTR{}), CDNOCHK);
}

TEST(RssValidate, CodesForEveryShape) {
  using namespace rss;
  // F is a finder, L a Limited character and C a Limited pattern codeword, each with a fixed
  // value.
  const uint32_t F = kPatternBit | 3, L = kLimitedBit | 5, C = kLimitedBit | kPatternBit | 7;
  struct Case {
    std::vector<uint32_t> cw;
    int32_t code;
  };
  // A missing closing guard gives -99, and a finder out of place -188. A mismatched or undecoded
  // leading guard gives -189, an undecoded closing guard -187. An undecoded character is accepted.
  const std::vector<Case> cases = {
      {{kGuard, 1, F, 2, kGuard}, 0},
      {{kGuard, 1, F, 2}, -99},
      {{F, 1, F, 2, kGuard}, -188},
      {{kGuard, 1, 2, F, kGuard}, -188},
      {{kLimitedLeftGuard, L, C, L, kLimitedRightGuard}, 0},
      {{kGuard, L, C, L, kGuard}, -189},
      {{kLimitedLeftGuard, L, C, L, kUndecoded}, -187},
      {{kGuard, 1, F, 2, kUndecoded}, -187},
      {{kUndecoded, 1, F, 2, kGuard}, -189},
      {{kGuard, kUndecoded, F, 2, kGuard | kParityBit}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(rss_validate({c.cw.data(), static_cast<uint32_t>(c.cw.size())}), c.code);
}

TEST(RssCharModules, FindersGuardsAndCharacters) {
  using namespace rss;
  // cg is reused across the calls, so each call must set the fields checked; after the guard's
  // SELEM of 2, kUndecoded must bring it back to 0.
  CHARGAIN_T cg{};
  rss_char_modules(cg, kPatternBit | kExpandedBit | kReversedBit | 0);  // Expanded A reversed
  EXPECT_EQ(cg.COUNT, 5);
  EXPECT_EQ(cg.CMODS, 15);
  // 1,1,4,8,1 modules, dark first: 1 0 1111 00000000 1
  EXPECT_EQ(cg.PATT, 0b101111000000001u);
  rss_char_modules(cg, kLimitedRightGuard);
  // Two elements of the Limited right guard, with pattern bits 10.
  EXPECT_EQ(cg.SELEM, 2);
  EXPECT_EQ(cg.PATT, 2u);
  rss_char_modules(cg, kGuard | kParityBit);
  // The parity bit on a guard does not change its pattern.
  EXPECT_EQ(cg.PATT, 0u);
  rss_char_modules(cg, kUndecoded);
  EXPECT_EQ(cg.SELEM, 0);
  rss_char_modules(cg, kParityBit | 100);  // an inside character
  EXPECT_EQ(cg.CMODS, 15);
  EXPECT_EQ(cg.SELEM, 8);
  // A Limited pattern codeword spans 14 elements over 18 modules.
  rss_char_modules(cg, kLimitedBit | kPatternBit | 88);
  EXPECT_EQ(cg.CMODS, 18);
  EXPECT_EQ(cg.SELEM, 14);
}

}  // namespace
}  // namespace gradex
