// Multi-row GS1 DataBar symbols measured as a user measures them: the rows
// of zint's stacked symbols rendered as reflectance sweeps and fed one after
// another through gradex_inch / gradex_inwd with the shipped configuration
// (every symbology on).  Each row alone is an incomplete scan that never
// passes; the rows of one symbol, as scans of one verification in any order
// and direction, join into its element string and grade as the symbol.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gradex.h"
#include "rss_test_support.h"
#include "support/decoder_test_support.h"

namespace gradex {
namespace {

using K = synth::Symbology;

std::string text_of(const CODESTR& t) {
  return std::string(reinterpret_cast<const char*>(t.TEXT), t.LEN);
}

bool ends_incomplete(const std::string& t) { return !t.empty() && t.back() == '|'; }

// The element string zint was given, without the brackets around the AIs.
std::string element_string_of(const std::string& gs1) {
  std::string out;
  for (char c : gs1)
    if (c != '[' && c != ']') out += c;
  return out;
}

// How a sweep reaches the library: 8-bit samples through gradex_inch or
// 16-bit samples through gradex_inwd.
enum class Feed { kBytes, kWords };

class RssRowsSweepTest : public testing::GradedEndToEndTest {
 protected:
  // One sweep over a row, 8 samples per module, 10-module quiet zones: the
  // whole sweep, its end, then input enabled again.
  static void sweep_row(const synth::Runs& row, bool reversed, Feed feed) {
    synth::SweepOptions o = testing::ideal_sweep(reversed);
    o.samples_per_module = 8;
    o.print.quiet_before = o.print.quiet_after = 10;
    if (feed == Feed::kBytes) {
      o.light = 0.85 * 255;
      o.dark = 0.05 * 255;
    }
    sweep_row(row, o, feed);
  }
  // One sweep over a row as `o` renders it (light and dark on the scale
  // of the feed).
  static void sweep_row(const synth::Runs& row, const synth::SweepOptions& o, Feed feed) {
    if (feed == Feed::kBytes) {
      const std::vector<uint8_t> s = synth::sweep(row, o).u8();
      gradex_inch(s.data(), static_cast<int32_t>(s.size()), 0, 1);
      gradex_inch(nullptr, 0, 0, 1);
    } else {
      const std::vector<uint16_t> s = synth::sweep(row, o).u16();
      gradex_inwd(s.data(), static_cast<int32_t>(s.size()), 0, 1);
      gradex_inwd(nullptr, 0, 0, 1);
    }
    gradex_thaw();
  }
  // A new verification of n scans.
  static void start_verification(int n) {
    ASSERT_EQ(gradex_scanupto(n), n);
    ASSERT_EQ(gradex_clear(), 0);
  }
  static PSP v() { return gradex_data(); }
  static const SCANINFO_T& newest() { return v()->SIP[v()->NUMSCANS - 1]; }
  static std::string overall_text() { return text_of(*v()->AVGE[0].COOKED); }
  static const ANSIPARM_T& overall() { return *v()->AVGE[0].APP; }
  static bool incomplete() { return (v()->FLAGS & POLYSCAN_FLAGS_INCOMPLETE) != 0; }
};

// The Expanded symbols of the table: data of several lengths and encodation
// methods, so that rows hold from 1 to 4 segment pairs, begin with a bar or
// a space, and the last row is short or full.
const char* const kExpandedData[] = {
    "[01]98898765432106[3202]012345[15]991231",
    "[01]98898765432106",
    "[01]90012345678908[3103]001750",
    "[10]ABC123[21]XYZ",
    "[01]00012345678905[10]ABC123",
    "[21]1234567890123456789",
};

struct RowCase {
  std::string data;
  int pairs;
};

std::vector<RowCase> row_cases() {
  std::vector<RowCase> cases;
  for (const char* d : kExpandedData)
    for (int pairs = 1; pairs <= 4; ++pairs) cases.push_back({d, pairs});
  return cases;
}

// Every data row, both directions: a GS1 DataBar row whose check records
// hold what it can check, incomplete (no decode for the verification) unless
// it is the whole symbol, with the same quiet zones, swapped, either way.
TEST_F(RssRowsSweepTest, EveryRowReadsAsAnIncompleteRowInBothDirections) {
  int rows_read = 0, bar_first = 0;
  for (const RowCase& c : row_cases()) {
    const synth::Symbol s = rss_test::encode(K::kDataBarExpandedStacked, c.data, c.pairs);
    const std::vector<int> rows = s.data_rows();
    for (int row : rows) {
      float forward_left = 0, forward_right = 0;
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(c.data + " pairs " + std::to_string(c.pairs) + " row " + std::to_string(row) +
                     (reversed ? " reversed" : " forward"));
        const synth::Runs runs = synth::runs(s, row);
        bar_first += runs.light_before == 0;
        start_verification(1);
        sweep_row(runs, reversed, reversed ? Feed::kWords : Feed::kBytes);
        ASSERT_EQ(v()->NUMSCANS, 1);
        const BARCODE_T& bc = *newest().BCP;
        const std::string text = text_of(*bc.COOKED);
        ASSERT_EQ(bc.SYMB, RSS) << text;
        EXPECT_EQ(bc.LLVERR, 0) << text;
        for (const CHKDIGIT_T& cd : bc.CHKDIGIT) EXPECT_EQ(cd.CDR, cd.CDC) << text;
        EXPECT_EQ(newest().COP->APP->DECODE, 4) << text;
        if (rows.size() == 1) {
          EXPECT_EQ(rss_test::element_string(text), element_string_of(c.data));
          EXPECT_FALSE(incomplete());
          EXPECT_EQ(overall().DECODE, 4);
          EXPECT_EQ(overall().OVERALL, 4);
        } else {
          EXPECT_EQ(text.rfind("GS1 Databar (Expanded): ", 0), 0u) << text;
          EXPECT_TRUE(ends_incomplete(text)) << text;
          EXPECT_TRUE(incomplete());
          EXPECT_EQ(overall().DECODE, 0);
          EXPECT_EQ(overall().OVERALL, 0);
        }
        // The row's own quiet zones, within half a sample at 8 samples per
        // module; its leading one is swept last in reverse.
        const TRADSCAN_T& ts = *newest().TSP;
        if (!reversed) {
          forward_left = ts.LMAR.MODULES;
          forward_right = ts.RMAR.MODULES;
        } else {
          EXPECT_NEAR(ts.LMAR.MODULES, forward_left, 0.07);
          EXPECT_NEAR(ts.RMAR.MODULES, forward_right, 0.07);
        }
        ++rows_read;
      }
    }
  }
  EXPECT_GT(bar_first, 0);  // the table holds rows that begin with a bar
  EXPECT_GT(rows_read, 60);
}

// The rows of one symbol as the scans of one verification, in symbol order
// and backwards, all swept forwards, all reversed or alternating: incomplete
// until the last row, then the symbol's element string with its check
// character verified and the grades of an ideal symbol.
TEST_F(RssRowsSweepTest, TheRowsOfOneSymbolJoinInAnyOrderAndDirection) {
  enum class Sweeps { kForward, kReversed, kAlternating };
  for (const RowCase& c : row_cases()) {
    const synth::Symbol s = rss_test::encode(K::kDataBarExpandedStacked, c.data, c.pairs);
    const std::vector<int> in_order = s.data_rows();
    if (in_order.size() < 2) continue;
    // Symbol order, backwards, and from the second row on round to the first.
    std::vector<int> backwards(in_order.rbegin(), in_order.rend());
    std::vector<int> rotated(in_order.begin() + 1, in_order.end());
    rotated.push_back(in_order[0]);
    for (const std::vector<int>& rows : {in_order, backwards, rotated}) {
      for (Sweeps how : {Sweeps::kForward, Sweeps::kReversed, Sweeps::kAlternating}) {
        std::string order;
        for (int r : rows) order += " " + std::to_string(r);
        SCOPED_TRACE(c.data + " pairs " + std::to_string(c.pairs) + " rows" + order + " sweeps " +
                     std::to_string(static_cast<int>(how)));
        const int n = static_cast<int>(rows.size());
        start_verification(n);
        for (int k = 0; k < n; ++k) {
          const bool reversed = how == Sweeps::kReversed || (how == Sweeps::kAlternating && k % 2);
          sweep_row(synth::runs(s, rows[k]), reversed, k % 2 ? Feed::kWords : Feed::kBytes);
          ASSERT_EQ(v()->NUMSCANS, k + 1);
          if (k + 1 < n) {
            EXPECT_TRUE(incomplete()) << overall_text();
            EXPECT_TRUE(ends_incomplete(overall_text())) << overall_text();
            EXPECT_EQ(overall().DECODE, 0);
            EXPECT_EQ(overall().OVERALL, 0);
          }
        }
        EXPECT_FALSE(incomplete());
        EXPECT_EQ(rss_test::element_string(overall_text()), element_string_of(c.data));
        const CHKDIGIT_T& parity = v()->AVGE[0].CDP[0];
        EXPECT_NE(parity.CDC, CDNOCHK);
        EXPECT_EQ(parity.CDR, parity.CDC);
        EXPECT_EQ(overall().DECODE, 4);
        EXPECT_EQ(overall().OVERALL, 4);
        EXPECT_EQ(overall().DECODABILITY, 4);
        for (int k = 0; k < n; ++k) EXPECT_EQ(v()->SIP[k].BCP->ERRMASK & ERRMASK_MISMATCH, 0u);
      }
    }
  }
}

// Under the sanitizers (many times slower) the table below is a fixed
// sample of itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSampledTables = true;
#elif defined(__has_feature)
constexpr bool kSampledTables = __has_feature(address_sanitizer);
#else
constexpr bool kSampledTables = false;
#endif

// Element strings of every kind: the compressed methods (GTIN alone, with
// a weight, a price, a date), numeric, alphanumeric and ISO/IEC 646 fields
// of fixed and variable length, from 2 to 22 symbol characters, so that
// with 1 to 4 pairs per row the first row is sometimes a whole finder
// sequence of its own (A1 A2) and rows begin with a bar or a space.
const char* const kShapeData[] = {
    "[01]09501101530003[10]ABC123[17]251231[21]xyz987",
    "[01]98898765432106[3202]012345[15]991231",
    "[01]90012345678908[3103]001750",
    "[01]95012345678903[3103]000123",
    "[01]90012345678908[3922]795",
    "[01]90012345678908[3932]0401234",
    "[01]90012345678908[3103]012233[15]991231",
    "[01]09501101530003",
    "[01]09501101530003[3922]12345",
    "[01]00012345678905[10]ABC123",
    "[01]09501101530003[21]12345678901234567890",
    "[01]09501101530003[3103]000123[15]251231[10]LOT1234567[21]SER12345",
    "[10]ABC123[21]XYZ",
    "[10]1",
    "[10]AB12[21]12[240]Z9",
    "[11]250101[17]251231[10]ABC",
    "[7003]2512311230[10]X",
    "[21]1234567890123456789",
    "[8004]9501101530001234",
    "[00]095011015300031234",
    "[21]A!\"%&'()*+,-./:;<=>?",
    "[90]abcdefghijklmnopqrstuvwxyz",
    "[235]abcdefghij1234567890ABCDEFGH",
    "[400]ORDER-42/a*b[91]XYZ123456",
};

// Print contrasts, with the least overall grade a symbol printed so has
// (the lowest gives a symbol contrast of 20 %, graded 0).
struct Contrast {
  const char* name;
  double light;
  double dark;
  float least_overall;
};
constexpr Contrast kContrasts[] = {
    {"ideal", 0.85, 0.05, 4}, {"low", 0.40, 0.15, 1}, {"lowest", 0.45, 0.25, 0}};

struct ShapeCase {
  std::string data;
  int pairs;
  double samples_per_module;
  Contrast contrast;
};

std::vector<ShapeCase> shape_cases() {
  std::vector<ShapeCase> cases;
  int index = 0;
  for (const char* d : kShapeData)
    for (int pairs = 1; pairs <= 4; ++pairs)
      for (double x : {6.0, 8.0, 10.0})
        for (const Contrast& contrast : kContrasts)
          if (!kSampledTables || index++ % 7 == 0) cases.push_back({d, pairs, x, contrast});
  return cases;
}

// Every shape of Expanded Stacked symbol, ideal and at low contrasts, swept
// forwards and reversed: each row, fed through gradex_inch as the next scan
// of a verification of as many scans as the symbol has rows, reads as a
// GS1 DataBar row whose check records hold only what it can check, and
// the rows join into the symbol's element string, every row agreeing, the
// verification graded as its worst row (a symbol without defects grades 4).
class RssShapesTest : public RssRowsSweepTest {
 protected:
  static void verify_symbol(const ShapeCase& c, const synth::Symbol& s, bool reversed) {
    const std::vector<int> rows = s.data_rows();
    const int n = static_cast<int>(rows.size());
    synth::SweepOptions o = testing::ideal_sweep(reversed);
    o.samples_per_module = c.samples_per_module;
    o.print.quiet_before = o.print.quiet_after = 10;
    o.light = c.contrast.light * 255;
    o.dark = c.contrast.dark * 255;
    start_verification(n);
    for (int k = 0; k < n; ++k) {
      SCOPED_TRACE("row " + std::to_string(k));
      sweep_row(synth::runs(s, rows[k]), o, Feed::kBytes);
      ASSERT_EQ(v()->NUMSCANS, k + 1);
      const BARCODE_T& bc = *newest().BCP;
      const std::string text = text_of(*bc.COOKED);
      ASSERT_EQ(bc.SYMB, RSS) << text;
      EXPECT_EQ(bc.LLVERR, 0) << text;
      for (const CHKDIGIT_T& cd : bc.CHKDIGIT) EXPECT_EQ(cd.CDR, cd.CDC) << text;
      EXPECT_EQ(newest().COP->APP->DECODE, 4) << text;
      if (n > 1) {
        EXPECT_TRUE(ends_incomplete(text)) << text;
      }
    }
    EXPECT_FALSE(incomplete()) << overall_text();
    EXPECT_EQ(rss_test::element_string(overall_text()), element_string_of(c.data));
    const CHKDIGIT_T& parity = v()->AVGE[0].CDP[0];
    EXPECT_NE(parity.CDC, CDNOCHK);
    EXPECT_EQ(parity.CDR, parity.CDC);
    float worst = 4;
    for (int k = 0; k < n; ++k) {
      const SCANINFO_T& scan = v()->SIP[k];
      EXPECT_EQ(scan.BCP->ERRMASK & ERRMASK_MISMATCH, 0u) << k;
      EXPECT_EQ(scan.COP->APP->DECODE, 4) << k;
      worst = std::min(worst, scan.COP->APP->OVERALL);
    }
    EXPECT_EQ(overall().DECODE, 4);
    EXPECT_EQ(overall().OVERALL, worst);
    EXPECT_GE(worst, c.contrast.least_overall);
  }
};

TEST_F(RssShapesTest, EveryShapeOfExpandedStackedReadsRowByRowAndJoinsWhole) {
  int symbols = 0;
  for (const ShapeCase& c : shape_cases()) {
    const synth::Symbol s = rss_test::encode(K::kDataBarExpandedStacked, c.data, c.pairs);
    ASSERT_TRUE(s.ok()) << c.data;
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(c.data + " pairs " + std::to_string(c.pairs) + " X " +
                   std::to_string(c.samples_per_module) + " " + c.contrast.name +
                   (reversed ? " reversed" : " forward"));
      verify_symbol(c, s, reversed);
      ++symbols;
    }
  }
  EXPECT_GT(symbols, kSampledTables ? 50 : 1000);
}

// Stacked omnidirectional rows keep joining; one row alone is no pass.
TEST_F(RssRowsSweepTest, StackedOmnidirectionalRowsJoinAndOneRowAloneIsNoPass) {
  for (K kind : {K::kDataBarStacked, K::kDataBarStackedOmni})
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(synth::name(kind)) + (reversed ? " reversed" : " forward"));
      const synth::Symbol s = rss_test::encode(kind, "0950110153000");
      const std::vector<int> rows = s.data_rows();
      ASSERT_EQ(rows.size(), 2u);
      start_verification(1);
      sweep_row(synth::runs(s, rows[1]), reversed, Feed::kWords);
      ASSERT_EQ(v()->NUMSCANS, 1);
      EXPECT_EQ(overall_text().rfind("GS1 Databar lower, ", 0), 0u) << overall_text();
      EXPECT_TRUE(incomplete());
      EXPECT_EQ(overall().DECODE, 0);
      EXPECT_EQ(overall().OVERALL, 0);
      EXPECT_EQ(newest().COP->APP->DECODE, 4);

      start_verification(2);
      for (int row : {rows[1], rows[0]}) sweep_row(synth::runs(s, row), reversed, Feed::kBytes);
      ASSERT_EQ(v()->NUMSCANS, 2);
      EXPECT_EQ(overall_text(), "09501101530003");
      EXPECT_FALSE(incomplete());
      EXPECT_EQ(overall().DECODE, 4);
      EXPECT_EQ(overall().OVERALL, 4);
    }
}

// An omnidirectional symbol whose right half a spot hides reads as its
// upper half only: the scan keeps its own grades, the verification has no
// decode.
TEST_F(RssRowsSweepTest, AnOmnidirectionalSymbolReadHalfIsNoPass) {
  const synth::Symbol s = rss_test::encode(K::kDataBarOmni, "0950110153000");
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "forward");
    synth::SweepOptions o = testing::ideal_sweep(reversed);
    o.samples_per_module = 8;
    o.marks.push_back({synth::Mark::kSpot, 70, 2, 1});
    const std::vector<uint16_t> samples = synth::sweep(synth::runs(s), o).u16();
    start_verification(1);
    gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inwd(nullptr, 0, 0, 1);
    gradex_thaw();
    ASSERT_EQ(v()->NUMSCANS, 1);
    EXPECT_EQ(text_of(*newest().BCP->COOKED), "GS1 Databar upper, 131:0:203|");
    EXPECT_EQ(newest().COP->APP->DECODE, 4);
    EXPECT_TRUE(incomplete());
    EXPECT_EQ(overall().DECODE, 0);
    EXPECT_EQ(overall().OVERALL, 0);
  }
}

}  // namespace
}  // namespace gradex
