#include "fixedformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fixedformat {
namespace {

TEST(FixedFormat, RoundsTheExactValueHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {42.5, 0, "43"},      // printf gives 42
      {43.5, 0, "44"},
      {-42.5, 0, "-43"},
      {0.5, 0, "1"},
      {2.25, 1, "2.3"},     // exact tie; printf gives 2.2
      {2.35, 1, "2.4"},     // 2.35000000000000008882: above the half
      {0.15, 1, "0.1"},     // 0.14999999999999999445: below the half
      {1.0005, 3, "1.000"}, // 1.00049999999999994493
      {49.99, 0, "50"},
      {99.5, 0, "100"},
      {9.96, 1, "10.0"},
      {0.0, 0, "0"},
      {0.0, 4, "0.0000"},
      {-0.3, 0, "-0"},      // sign kept as printf keeps it
      {0.012992125984251968, 4, "0.0130"},
      {123456789.125, 2, "123456789.13"},
      {1e20, 1, "100000000000000000000.0"},
      {5e-324, 4, "0.0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FORMATFIXED(c.value, c.decimals), c.text) << c.value;
}

TEST(FixedFormat, SingleValuesAreFormattedAtTheirExactWidenedValue) {
  // 0.705f is 0.70499998331069946289: 70 after scaling, not 71.
  EXPECT_EQ(FORMATFIXED(100.0 * 0.705f, 0), "70");
  // 0.25f is exact: 25.5 is a tie.
  EXPECT_EQ(FORMATFIXED(100.0 * 0.25f + 0.5, 0), "26");
}

TEST(FixedFormat, DecimalSeparatorAndValuesThatAreNoNumbers) {
  EXPECT_EQ(FORMATFIXED(3.25, 2, ','), "3,25");
  EXPECT_EQ(FORMATFIXED(3.0, 0, ','), "3");
  EXPECT_EQ(FORMATFIXED(std::numeric_limits<double>::infinity(), 1), "inf");
  EXPECT_EQ(FORMATFIXED(-std::numeric_limits<double>::infinity(), 1), "-inf");
  EXPECT_EQ(FORMATFIXED(std::nan(""), 1), "nan");
  // The largest values give their whole digits, however many.
  EXPECT_EQ(FORMATFIXED(std::numeric_limits<double>::max(), 1).size(), 309u + 2u);
  EXPECT_EQ(FORMATFIXED(1e38, 0), "99999999999999997748809823456034029568");
}

}  // namespace
}  // namespace fixedformat
