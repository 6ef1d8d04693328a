// Hostile sweeps: a full sample ring (8192 samples) that holds no symbol,
// as the benchmarks measure what such sweeps cost and the pipeline tests
// feed them among symbols.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace hostile {

inline constexpr int kRingSamples = 8192;
inline constexpr uint16_t kLight = static_cast<uint16_t>(0.85 * 65280);
inline constexpr uint16_t kDark = static_cast<uint16_t>(0.05 * 65280);

// Every sample drawn uniformly from the converter's range.
inline std::vector<uint16_t> white_noise() {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> level(0, 65280);
  std::vector<uint16_t> v(kRingSamples);
  for (uint16_t& s : v) s = static_cast<uint16_t>(level(gen));
  return v;
}

// Bars and spaces of random widths (1 to 40 samples) at clean levels.
inline std::vector<uint16_t> random_bars() {
  std::mt19937 gen(12);
  std::uniform_int_distribution<int> width(1, 40);
  std::vector<uint16_t> v;
  bool dark = false;
  while (v.size() < kRingSamples) {
    v.insert(v.end(), width(gen), dark ? kDark : kLight);
    dark = !dark;
  }
  v.resize(kRingSamples);
  return v;
}

// Bars and spaces of 1 to 4 modules of 8 samples, with a 10-module light
// stretch now and then, as if symbols of no symbology followed each other.
inline std::vector<uint16_t> random_modules() {
  std::mt19937 gen(14);
  std::uniform_int_distribution<int> modules(1, 4);
  std::uniform_int_distribution<int> quiet(0, 30);
  std::vector<uint16_t> v;
  bool dark = false;
  while (v.size() < kRingSamples) {
    const int m = !dark && quiet(gen) == 0 ? 10 : modules(gen);
    v.insert(v.end(), 8 * m, dark ? kDark : kLight);
    dark = !dark;
  }
  v.resize(kRingSamples);
  return v;
}

// Every sample light or dark at random.
inline std::vector<uint16_t> random_binary() {
  std::mt19937 gen(13);
  std::bernoulli_distribution dark(0.5);
  std::vector<uint16_t> v(kRingSamples);
  for (uint16_t& s : v) s = dark(gen) ? kDark : kLight;
  return v;
}

// A quiet zone, then narrow bars and spaces of W samples each to the end.
template <int W>
inline std::vector<uint16_t> narrow_run() {
  std::vector<uint16_t> v(kRingSamples, kLight);
  for (int i = 150; i < kRingSamples; ++i) v[i] = ((i - 150) / W) % 2 == 0 ? kDark : kLight;
  return v;
}

struct Sweep {
  const char* name;
  std::vector<uint16_t> (*make)();
};
inline constexpr Sweep kSweeps[] = {
    {"white_noise", white_noise},      {"random_bars", random_bars},
    {"random_modules", random_modules}, {"random_binary", random_binary},
    {"narrow_run_2", narrow_run<2>},   {"narrow_run_3", narrow_run<3>},
    {"narrow_run_5", narrow_run<5>},   {"narrow_run_8", narrow_run<8>},
};

}  // namespace hostile
