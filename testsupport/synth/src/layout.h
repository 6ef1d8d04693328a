// Shared by the element and the sample synthesis: where the edges of a printed row lie.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "synth/synth.h"

namespace synth::detail {

// Uniform and normal deviates from std::mt19937, whose output sequence the standard fixes,
// computed here rather than through the library's distributions so that the values depend
// only on the seed.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // Uniform in (0, 1).
  double uniform() { return (static_cast<double>(engine_()) + 0.5) / 4294967296.0; }
  // Uniform in [-a, a].
  double symmetric(double a) { return a * (2.0 * uniform() - 1.0); }
  // Standard normal (Box-Muller).
  double normal() {
    const double r = std::sqrt(-2.0 * std::log(uniform()));
    return r * std::cos(2.0 * std::numbers::pi * uniform());
  }

 private:
  std::mt19937 engine_;
};

// Element boundaries of a printed row, in modules from the start of the leading quiet zone:
// boundaries[0] = 0, then the edge before every bar and after every bar, then the end of
// the trailing quiet zone.  Element k lies between boundaries k and k + 1; element 0 is the
// leading light margin (quiet zone plus zint's light modules), then bar, space, ..., bar,
// and the trailing light margin.  Either margin may have width 0.
struct Layout {
  std::vector<double> boundaries;
  double row_start = 0;  // position of module 0 of zint's row
  double total() const { return boundaries.back(); }
};

Layout lay_out(const Runs& runs, const Print& print);

}  // namespace synth::detail
