// Detection's gain on a sweep of low contrast: which sweeps are stretched,
// and how their samples map onto full scale (only the sweep's own places
// of the ring are written).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/sample_ring.h"
#include "capture/contrast.h"

namespace gradex {
namespace {

struct BandCase {
  int32_t low;
  int32_t high;
  bool stretched;
};

TEST(ContrastTest, SweepsBelowFortyPercentOfFullScaleAreStretched) {
  const int32_t forty = kFullScale * 40 / 100;  // 26112
  for (const BandCase& c : {BandCase{1000, 1000, false},            // one level: nothing to stretch
                            BandCase{30000, 30001, true},
                            BandCase{20000, 20000 + forty - 1, true},
                            BandCase{20000, 20000 + forty, false},  // 40 % itself grades C
                            BandCase{0, kFullScale, false}})
    EXPECT_EQ(needs_stretch(SampleBand{c.low, c.high}), c.stretched) << c.low << ".." << c.high;
}

// The band of sweeps of every length up to a few lanes, starting at every
// offset from a lane's start and running across the ring's end, against
// the plain lowest and highest sample (top bits set and clear among them).
TEST(ContrastTest, BandIsTheSweepsLowestAndHighestSample) {
  std::mt19937 rng(15416);
  std::uniform_int_distribution<int> level(0, 65535);
  SampleRing ring;
  std::vector<uint16_t> all(kSampleRingSize + 64);
  for (uint16_t& v : all) v = static_cast<uint16_t>(level(rng));
  ring_put_words(ring, all.data(), static_cast<int32_t>(all.size()));  // wraps the ring
  for (uint64_t first = ring.written - 70; first < ring.written - 30; ++first)
    for (int32_t count = 1; count <= 30; ++count) {
      const auto from = all.begin() + static_cast<std::ptrdiff_t>(first - (ring.written - all.size()));
      const auto [lo, hi] = std::minmax_element(from, from + count);
      const SampleBand band = sample_band(ring, first, count);
      ASSERT_EQ(band.low, *lo) << "sample " << first << ", " << count << " samples";
      ASSERT_EQ(band.high, *hi) << "sample " << first << ", " << count << " samples";
    }
}

TEST(ContrastTest, StretchMapsTheSweepsBandOntoFullScaleInItsOwnPlaces) {
  SampleRing ring;
  const std::vector<uint16_t> sweep = {30000, 36000, 42000, 39000};
  ring_put_words(ring, std::vector<uint16_t>(kSampleRingSize - 2, 5).data(), kSampleRingSize - 2);
  ring_put_words(ring, sweep.data(), static_cast<int32_t>(sweep.size()));  // wraps the ring's end
  const uint64_t first = kSampleRingSize - 2;
  const SampleBand band = sample_band(ring, first, 4);
  EXPECT_EQ(band.low, 30000);
  EXPECT_EQ(band.high, 42000);

  SampleRing out;
  out.samples[2] = 777;  // beyond the sweep: left alone
  stretch_samples(ring, first, 4, band, out);
  EXPECT_EQ(out.at_number(first), 0);
  EXPECT_EQ(out.at_number(first + 1), kFullScale / 2);
  EXPECT_EQ(out.at_number(first + 2), kFullScale);
  EXPECT_EQ(out.at_number(first + 3), kFullScale / 4 * 3);
  EXPECT_EQ(out.samples[2], 777);
}

}  // namespace
}  // namespace gradex
