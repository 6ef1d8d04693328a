// The shortcuts the grading takes against the plain arithmetic they stand
// for: whole-sample steps of a width, the divisor of the profile filter and
// the filter itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "grade/aperture.h"
#include "grade/unit_steps.h"
#include "support/grading_fixture.h"

namespace gradex {
namespace {

// Deterministic pseudo-random numbers (a plain LCG), so that every run
// tests the same values.
struct Lcg {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
};

// add_unit_steps(start, count) for count 0 .. max_count against the sums
// one addition at a time, bit for bit.
void check_counts(float start, int32_t max_count) {
  float plain = start;
  for (int32_t count = 0; count <= max_count; ++count) {
    const float fast = add_unit_steps(start, count);
    if (std::bit_cast<uint32_t>(fast) != std::bit_cast<uint32_t>(plain)) {
      ADD_FAILURE() << "start " << std::hexfloat << start << " count " << count << ": " << fast
                    << " instead of " << plain;
      return;
    }
    plain += 1.0f;
  }
}

// Every count from 0 to 70000 against that many additions of 1.0f one
// after another, bit for bit: fractions whose low bits tie at one power of
// two or another, the ends of [0, 1], whole numbers, and odd values that
// take the plain path.
TEST(UnitSteps, EqualTheAdditionsOneAfterAnother) {
  std::vector<float> starts = {0.0f,
                               1.0f,
                               0.5f,
                               0.25f,
                               0.75f,
                               std::nextafter(1.0f, 0.0f),
                               std::nextafter(0.0f, 1.0f),
                               0x1.0p-24f,
                               0x1.8p-23f,
                               0x1.fffffep-2f,
                               0.1f,
                               0.3f,
                               0.7f,
                               0.999f,
                               37.0f,
                               8191.0f};
  Lcg lcg{12345};
  for (int i = 0; i < 24; ++i)
    starts.push_back(std::bit_cast<float>(0x3f800000u | (lcg.next() >> 9)) - 1.0f);
  // Odd starts take every addition on its own: fewer counts.
  const std::vector<float> odd_starts = {1.5f, -0.25f, 4194300.5f, 16777215.0f};
  for (float start : starts) check_counts(start, 70000);
  for (float start : odd_starts) check_counts(start, 3000);
}

// The quotient is exact where it rounds most easily: at each multiple of
// the divisor and one below it, for every sum the filter can form.
TEST(UnitDivisor, TruncatesLikeDivisionForEveryTapCount) {
  constexpr uint32_t kLimit = 1u << 22;
  for (uint32_t d = 1; d <= 32; ++d) {
    const UnitDivisor divide(d);
    uint32_t wrong = 0;
    for (uint32_t m = d; m < kLimit; m += d) {
      wrong += divide(m) != m / d;
      wrong += divide(m - 1) != (m - 1) / d;
    }
    wrong += divide(kLimit - 1) != (kLimit - 1) / d;
    EXPECT_EQ(wrong, 0u) << "divisor " << d;
  }
}

// The filter as its description says: the mean of the n samples centred on
// each one (n + 1 with half-weight ends when n is even), the end samples
// repeated beyond the profile.
std::vector<uint16_t> centred_means(const std::vector<uint16_t>& x, int32_t n) {
  const auto count = static_cast<int32_t>(x.size());
  const int32_t h = n / 2;
  const bool even = n % 2 == 0;
  auto at = [&](int32_t t) { return uint32_t{x[static_cast<size_t>(std::clamp(t, 0, count - 1))]}; };
  std::vector<uint16_t> out(x.size());
  for (int32_t i = 0; i < count; ++i) {
    uint32_t sum = 0;
    for (int32_t t = i - h + (even ? 1 : 0); t <= i + h - (even ? 1 : 0); ++t) sum += at(t);
    const uint32_t ends = even ? at(i - h) + at(i + h) : 0;
    out[static_cast<size_t>(i)] = static_cast<uint16_t>((sum + ends / 2) / static_cast<uint32_t>(n));
  }
  return out;
}

// Profiles shorter than the window, a whole ring's worth, and one sample
// more (which the filter takes another way), with full-scale noise and
// plateaus, for every tap count.
TEST(FilterProfile, EqualsTheCentredMeanForEveryLengthAndTapCount) {
  Lcg lcg{777};
  for (const int32_t length : {1, 2, 3, 15, 40, 333, 8192, 8193}) {
    std::vector<uint16_t> samples(static_cast<size_t>(length));
    for (auto& v : samples) v = static_cast<uint16_t>(lcg.next() >> 16);
    for (int32_t i = 0; i + 20 < length; i += 60)
      std::fill_n(samples.begin() + i, 20, static_cast<uint16_t>(i % 2 ? 65535 : 0));
    for (int32_t n = 2; n <= 32; n += (length > 1000 ? 5 : 1)) {
      testing::ScanFixture f;
      f.set_profile(samples, 0, 0);
      filter_profile(f.an, kFilterCoefficients.data(), n);
      EXPECT_EQ(f.mem, centred_means(samples, n)) << length << " samples, " << n << " taps";
    }
  }
}

}  // namespace
}  // namespace gradex
