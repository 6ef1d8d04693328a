// Full verification of one EAN-13 sweep per iteration: detection, decoding,
// analysis, grading and averaging, as live capture runs them; beside it,
// hostile sweeps of a full sample ring that hold no symbol, whose cost must
// stay a small multiple of the EAN-13's.
#include <benchmark/benchmark.h>
#include <synth/synth.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "gradex.h"
#include "support/graded_reader.h"

namespace {

TNEWREADERINFO g_reader = gradex::testing::graded_reader();
int g_accepted = 0;

TREADERINFOPTR accept(BARCODE_T*) {
  ++g_accepted;
  return &g_reader;
}
int32_t keep(char*) { return 0; }
int32_t keep_average(int32_t) { return 0; }
int32_t drop_misscan(BARCODE_T*) { return 0; }

std::vector<uint16_t> ean13_sweep() {
  const synth::Symbol symbol = synth::encode(synth::Symbology::kEan13, "590123412345");
  if (!symbol.ok()) {
    std::fprintf(stderr, "zint: %s\n", symbol.error.c_str());
    std::exit(1);
  }
  synth::SweepOptions o;
  o.samples_per_module = 10;
  o.light = 0.85 * 65280;
  o.dark = 0.05 * 65280;
  o.aperture = 0.3;
  o.noise = 200;
  o.print.quiet_before = o.print.quiet_after = 15.0;
  return synth::sweep(synth::runs(symbol), o).u16();
}

// Feeds the sweep and ends it once per iteration, as live capture does.
void verify_each_iteration(benchmark::State& state, const std::vector<uint16_t>& samples) {
  if (gradex_init(GRADEX_INI, accept, keep, keep_average, drop_misscan) != 0) {
    state.SkipWithError("gradex_init failed");
    return;
  }
  gradex_scanupto(3);
  for (auto _ : state) {
    gradex_thaw();
    benchmark::DoNotOptimize(
        gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1));
    benchmark::DoNotOptimize(gradex_inwd(nullptr, 0, 0, 1));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("sweeps");
}

void BM_VerifyEan13Sweep(benchmark::State& state) {
  g_accepted = 0;
  verify_each_iteration(state, ean13_sweep());
  if (g_accepted != static_cast<int>(state.iterations())) state.SkipWithError("a sweep was not decoded");
}
BENCHMARK(BM_VerifyEan13Sweep);

constexpr int kRingSamples = 8192;
constexpr uint16_t kLight = static_cast<uint16_t>(0.85 * 65280);
constexpr uint16_t kDark = static_cast<uint16_t>(0.05 * 65280);

// Every sample drawn uniformly from the converter's range.
std::vector<uint16_t> white_noise() {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> level(0, 65280);
  std::vector<uint16_t> v(kRingSamples);
  for (uint16_t& s : v) s = static_cast<uint16_t>(level(gen));
  return v;
}

// Bars and spaces of random widths (1 to 40 samples) at clean levels.
std::vector<uint16_t> random_bars() {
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
std::vector<uint16_t> random_modules() {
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
std::vector<uint16_t> random_binary() {
  std::mt19937 gen(13);
  std::bernoulli_distribution dark(0.5);
  std::vector<uint16_t> v(kRingSamples);
  for (uint16_t& s : v) s = dark(gen) ? kDark : kLight;
  return v;
}

// A quiet zone, then narrow bars and spaces of W samples each to the end.
template <int W>
std::vector<uint16_t> narrow_run() {
  std::vector<uint16_t> v(kRingSamples, kLight);
  for (int i = 150; i < kRingSamples; ++i) v[i] = ((i - 150) / W) % 2 == 0 ? kDark : kLight;
  return v;
}

template <std::vector<uint16_t> (*Make)()>
void BM_HostileSweep(benchmark::State& state) {
  verify_each_iteration(state, Make());
}
BENCHMARK(BM_HostileSweep<white_noise>)->Name("BM_HostileSweep/white_noise");
BENCHMARK(BM_HostileSweep<random_bars>)->Name("BM_HostileSweep/random_bars");
BENCHMARK(BM_HostileSweep<random_modules>)->Name("BM_HostileSweep/random_modules");
BENCHMARK(BM_HostileSweep<random_binary>)->Name("BM_HostileSweep/random_binary");
BENCHMARK(BM_HostileSweep<narrow_run<2>>)->Name("BM_HostileSweep/narrow_run_2");
BENCHMARK(BM_HostileSweep<narrow_run<3>>)->Name("BM_HostileSweep/narrow_run_3");
BENCHMARK(BM_HostileSweep<narrow_run<5>>)->Name("BM_HostileSweep/narrow_run_5");
BENCHMARK(BM_HostileSweep<narrow_run<8>>)->Name("BM_HostileSweep/narrow_run_8");

}  // namespace

BENCHMARK_MAIN();
