#include "fixedformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fixedformat {
namespace {

// Exact decimal expansion of a finite value's magnitude with at least
// `decimals` + 1 fractional digits.  A double has at most 1074 fractional
// binary digits, and so exactly as many fractional decimal digits; printing
// that many leaves printf nothing to round.
std::string exact_digits(double magnitude, int decimals) {
  int exponent = 0;
  std::frexp(magnitude, &exponent);
  const int fractional_bits = std::clamp(53 - exponent, 0, 1074);
  const int precision = std::max(decimals + 1, fractional_bits);
  const int length = std::snprintf(nullptr, 0, "%.*f", precision, magnitude);
  std::string digits(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
  std::snprintf(digits.data(), digits.size(), "%.*f", precision, magnitude);
  digits.resize(static_cast<size_t>(std::max(length, 0)));
  return digits;
}

// Adds one unit in the last place to a text of digits and one point.
void increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string FORMATFIXED(double value, int decimals, char decimal_separator) {
  decimals = std::clamp(decimals, 0, 100);
  if (!std::isfinite(value)) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
  }
  std::string digits = exact_digits(std::fabs(value), decimals);
  const size_t point = digits.find('.');
  const size_t cut = point + 1 + static_cast<size_t>(decimals);
  // The first dropped digit decides: 5 or more is half or above, and exact
  // halves round away from zero.
  const bool round_up = digits[cut] >= '5';
  digits.resize(decimals == 0 ? point : cut);
  if (round_up) increment(digits);
  if (decimals > 0) digits[digits.find('.')] = decimal_separator;
  if (std::signbit(value)) digits.insert(digits.begin(), '-');
  return digits;
}

}  // namespace fixedformat
