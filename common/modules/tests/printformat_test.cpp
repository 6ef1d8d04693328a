#include "printformat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace printformat {
namespace {

TEST(PrintFormat, TextLongerThanTheBufferIsCutNotOverread) {
  EXPECT_EQ(FORMATBOUNDED("C{%d}", 42), "C{42}");
  EXPECT_EQ(FORMATBOUNDED("%s", ""), "");
  const std::string long_text(300, 'x');
  EXPECT_EQ(FORMATBOUNDED("%s", long_text.c_str()), std::string(CAPACITY - 1, 'x'));
  // 1e300 has 301 digits; the text is cut after CAPACITY - 1 of them.  The
  // value is read at run time, as a measured value would be.
  const double value = std::strtod("1e300", nullptr);
  const std::string huge = FORMATBOUNDED("%03.0f", value);
  EXPECT_EQ(huge.size(), CAPACITY - 1);
  EXPECT_EQ(huge.substr(0, 3), "100");
}

}  // namespace
}  // namespace printformat
