// The shared library, called as outside programs call it.
#include <gtest/gtest.h>

#include "gradex.h"

// Defined in the C test file with C linkage; it answers 1 only when all three record sizes match.
extern "C" int gradex_c_header_sizes_ok(void);

TEST(SharedLibrary, CHeaderAndSizes) { EXPECT_EQ(gradex_c_header_sizes_ok(), 1); }

TEST(SharedLibrary, InitWithTheShippedConfiguration) {
  ASSERT_EQ(gradex_init(GRADEX_SOURCE_DIR "/gradex.ini", nullptr, nullptr, nullptr, nullptr), 0);
  PSP psp = gradex_data();
  ASSERT_NE(psp, nullptr);
  // The initialised data is expected to report one more than the header's MAXSCANS constant.
  EXPECT_EQ(psp->MAXSCANS, MAXSCANS + 1);
  EXPECT_EQ(gradex_scanupto(2), 2);
  EXPECT_STREQ(gradex_errmsg(-184), "Invalidly structured barcode");
}
