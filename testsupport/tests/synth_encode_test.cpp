// Encoding through zint and reading rows as runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "synth/synth.h"

namespace synth {
namespace {

// The second form sums count values starting at index first.
double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }
double sum(const std::vector<double>& v, std::size_t first, std::size_t count) {
  return std::accumulate(v.begin() + first, v.begin() + first + count, 0.0);
}

// data_rows is the expected number of rows reported by Symbol::data_rows, which skips rows of
// height 1.
struct Case {
  Symbology symbology;
  const char* data;
  EncodeOptions options;
  std::size_t data_rows;
};

// Covers each Symbology value, with add-ons for the EAN and UPC codes and option_2 values 0 to 4
// for MSI.
const Case kEveryDecodedSymbology[] = {
    {Symbology::kEan13, "590123412345", {}, 1},
    {Symbology::kEan13, "590123412345+12", {}, 1},
    {Symbology::kEan13, "5901234123457+12345", {}, 1},
    {Symbology::kEan8, "5901234", {}, 1},
    {Symbology::kEan8, "5901234+12", {}, 1},
    {Symbology::kUpcA, "01234567890", {}, 1},
    {Symbology::kUpcA, "01234567890+12345", {}, 1},
    {Symbology::kUpcE, "0123456", {}, 1},
    {Symbology::kUpcE, "0123456+12", {}, 1},
    {Symbology::kCode39, "CODE39", {}, 1},
    {Symbology::kCode39, "CODE39", {.option_2 = 1}, 1},
    {Symbology::kItf, "123456", {}, 1},
    {Symbology::kItf14, "1234567890123", {}, 1},
    {Symbology::kCodabar, "A12345B", {}, 1},
    {Symbology::kCode128, "Hello World", {}, 1},
    {Symbology::kGs1_128, "[01]98898765432106[10]ABC", {}, 1},
    {Symbology::kCode93, "TEST93", {}, 1},
    {Symbology::kMsi, "1234567", {.option_2 = 0}, 1},
    {Symbology::kMsi, "1234567", {.option_2 = 1}, 1},
    {Symbology::kMsi, "1234567", {.option_2 = 2}, 1},
    {Symbology::kMsi, "1234567", {.option_2 = 3}, 1},
    {Symbology::kMsi, "1234567", {.option_2 = 4}, 1},
    {Symbology::kDataBarOmni, "1234567890123", {}, 1},
    {Symbology::kDataBarTruncated, "1234567890123", {}, 1},
    {Symbology::kDataBarStacked, "1234567890123", {}, 2},
    {Symbology::kDataBarStackedOmni, "1234567890123", {}, 2},
    {Symbology::kDataBarLimited, "1501234567890", {}, 1},
    {Symbology::kDataBarExpanded, "[01]98898765432106[3202]012345", {}, 1},
    {Symbology::kDataBarExpandedStacked,
     "[01]98898765432106[3202]012345[15]991231",
     {.option_2 = 2},
     2},
};

TEST(SynthEncode, EveryDecodedSymbologyGivesRowsWhoseRunsSpanZintsWidth) {
  for (const Case& c : kEveryDecodedSymbology) {
    SCOPED_TRACE(std::string(name(c.symbology)) + " " + c.data);
    const Symbol symbol = encode(c.symbology, c.data, c.options);
    ASSERT_TRUE(symbol.ok()) << symbol.error;
    ASSERT_EQ(symbol.data_rows().size(), c.data_rows);
    for (int row : symbol.data_rows()) {
      const Runs r = runs(symbol, row);
      EXPECT_EQ(r.widths.size() % 2, 1u);
      // Runs plus both light margins must add up to zint's width, so no module is lost in reading
      // a row.
      EXPECT_EQ(sum(r.widths) + r.light_before + r.light_after, symbol.width);
    }
  }
}

TEST(SynthEncode, Ean13HasZintsCheckDigitAndItsGuardStructure) {
  const Symbol symbol = encode(Symbology::kEan13, "590123412345");
  ASSERT_TRUE(symbol.ok()) << symbol.error;
  // zint appends the check digit 7.
  EXPECT_EQ(symbol.text, "5901234123457");
  EXPECT_EQ(symbol.width, 95);
  const Runs r = runs(symbol);
  EXPECT_EQ(r.light_before, 0);
  EXPECT_EQ(r.light_after, 0);
  // Start guard, six digits of four elements, centre guard, six digits, end guard.
  ASSERT_EQ(r.widths.size(), 3u + 24u + 5u + 24u + 3u);
  EXPECT_EQ(sum(r.widths, 0, 3), 3);
  EXPECT_EQ(sum(r.widths, 3, 24), 42);
  EXPECT_EQ(sum(r.widths, 27, 5), 5);
  EXPECT_EQ(sum(r.widths, 32, 24), 42);
  EXPECT_EQ(sum(r.widths, 56, 3), 3);
  // Start, centre and end guard elements are all one module wide.
  for (std::size_t guard : {0u, 1u, 2u, 27u, 28u, 29u, 30u, 31u, 56u, 57u, 58u}) {
    EXPECT_EQ(r.widths[guard], 1) << "guard element " << guard;
  }
}

TEST(SynthEncode, AddOnFollowsZintsGapAsOneSpace) {
  const Symbol symbol = encode(Symbology::kEan13, "590123412345+12");
  ASSERT_TRUE(symbol.ok()) << symbol.error;
  EXPECT_EQ(symbol.text, "5901234123457+12");
  const Runs r = runs(symbol);
  // The 95-module symbol (59 runs), zint's gap, then the 20-module EAN-2 add-on.
  ASSERT_GT(r.widths.size(), 60u);
  EXPECT_EQ(sum(r.widths, 0, 59), 95);
  // Because widths and margins together span the symbol's width, this equality also requires both
  // light margins of the row to be zero.
  EXPECT_EQ(r.widths[59], symbol.width - 95 - 20);
  EXPECT_GE(r.widths[59], 7);
  EXPECT_EQ(sum(r.widths, 60, r.widths.size() - 60), 20);
}

// Rows of height 1 are separators and are left out: Stacked keeps rows 0 and 2, and Stacked
// Omnidirectional rows 0 and 4.
TEST(SynthEncode, StackedDataBarSkipsSeparatorRows) {
  const Symbol stacked = encode(Symbology::kDataBarStacked, "1234567890123");
  ASSERT_TRUE(stacked.ok()) << stacked.error;
  EXPECT_EQ(stacked.data_rows(), (std::vector<int>{0, 2}));
  const Symbol omni = encode(Symbology::kDataBarStackedOmni, "1234567890123");
  ASSERT_TRUE(omni.ok()) << omni.error;
  EXPECT_EQ(omni.data_rows(), (std::vector<int>{0, 4}));
}

// Wrong digit counts for EAN and empty data are refused in encode before zint sees them; the other
// cases are refused by zint. A refused symbol has no rows, so runs() throws out_of_range for row
// 0.
TEST(SynthEncode, RefusedDataReportsAnErrorAndHasNoRows) {
  const struct {
    Symbology symbology;
    const char* data;
  } refused[] = {
      {Symbology::kEan13, "5901234123458"},  // wrong check digit
      {Symbology::kEan13, "5901234"},        // would be an EAN-8
      {Symbology::kEan8, "590123412345"},    // would be an EAN-13
      {Symbology::kEan13, "123"},            // would be a lone add-on
      {Symbology::kItf, "12A4"},
      {Symbology::kCode39, ""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.data);
    const Symbol symbol = encode(c.symbology, c.data);
    EXPECT_FALSE(symbol.ok());
    EXPECT_FALSE(symbol.error.empty());
    EXPECT_TRUE(symbol.rows.empty());
    EXPECT_THROW(runs(symbol, 0), std::out_of_range);
  }
}

TEST(SynthEncode, RowOutsideTheSymbolThrows) {
  const Symbol symbol = encode(Symbology::kCode128, "A");
  // Code 128 gives one row, so rows 1 and -1 both lie outside it.
  EXPECT_THROW(runs(symbol, 1), std::out_of_range);
  EXPECT_THROW(runs(symbol, -1), std::out_of_range);
}

TEST(SynthTwoWidth, RescalesNarrowToOneAndWideToTheRatio) {
  // Code 39 draws three wide elements of nine per character; ITF two wide of five per digit.
  const Symbol code39 = encode(Symbology::kCode39, "AB");  // *AB*: 4 characters
  ASSERT_TRUE(code39.ok()) << code39.error;
  const Runs r39 = two_width(runs(code39), 2.5);
  // The asterisks add two characters: four characters of nine elements, plus three narrow
  // inter-character spaces, make 39 runs. Of these, 12 are wide and 27 narrow.
  EXPECT_EQ(r39.widths.size(), 4u * 9u + 3u);
  EXPECT_EQ(std::count(r39.widths.begin(), r39.widths.end(), 2.5), 4 * 3);
  EXPECT_EQ(std::count(r39.widths.begin(), r39.widths.end(), 1.0), 4 * 6 + 3);

  const Symbol itf = encode(Symbology::kItf, "1234");
  ASSERT_TRUE(itf.ok()) << itf.error;
  const Runs ri = two_width(runs(itf), 2.0);
  // Start (four narrow), four digits, stop (wide bar, narrow space, narrow bar).
  ASSERT_EQ(ri.widths.size(), 4u + 4u * 5u + 3u);
  EXPECT_EQ(std::count(ri.widths.begin(), ri.widths.end(), 2.0), 4 * 2 + 1);
  // Start 4, four digits of three narrow and two wide each, then the stop's wide bar and two
  // narrow elements: 4 + 28 + 4 = 36.
  EXPECT_EQ(sum(ri.widths), 4 + 4 * (3 + 2 * 2.0) + 2.0 + 2);
}

// Code 128 uses more than two element widths and is refused, while MSI has exactly two. A ratio of
// 1 is refused for any row.
TEST(SynthTwoWidth, RefusesManyWidthsAndRatiosNotAboveOne) {
  const Runs code128 = runs(encode(Symbology::kCode128, "Hello"));
  EXPECT_THROW(two_width(code128, 2.5), std::invalid_argument);
  const Runs msi = runs(encode(Symbology::kMsi, "1234"));
  EXPECT_NO_THROW(two_width(msi, 2.5));
  EXPECT_THROW(two_width(msi, 1.0), std::invalid_argument);
}

}  // namespace
}  // namespace synth
