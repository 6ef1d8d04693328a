// The EAN/UPC start test and digit decoding against their plain
// definitions, element by element, on rings of random two-width elements
// that wrap past the ring's end: every start setting, time-outs, and the
// windows of the last positions read across the ring's end.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

#include "symbologies/ean/ean.h"
#include "symbologies/ean/ean_start_definition.h"
#include "symbologies/start_test_rings.h"

namespace gradex {
namespace {

using testing::ean_definition::expect_digits_agree;
using testing::ean_definition::expected_start;
using testing::ean_definition::kSmallSample;

// Narrow elements of about one module beside wide ones of two or three
// make guards, delimiters and digits of every parity; the time-outs are
// the gaps before add-ons.
TEST(EanStartTest, AgreesWithThePlainDefinitionForEverySettingOnRandomRings) {
  const testing::RandomWidths kWidths[] = {
      {100, 250, 40, 250}, {100, 300, 30, 300}, {100, 200, 50, 200}};
  const size_t sets = kSmallSample ? 1 : std::size(kWidths);
  for (size_t n = 0; n < sets; ++n) {
    const testing::RandomWidths& widths = kWidths[n];
    SCOPED_TRACE(widths.wide);
    testing::expect_start_tests_agree(ean_test_start, expected_start, widths, expect_digits_agree);
  }
}

}  // namespace
}  // namespace gradex
