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
#include "hostile_sweeps.h"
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

// The hostile sweeps beside the ideal one.
const bool g_hostile = hostile::register_each("BM_HostileSweep", verify_each_iteration);

}  // namespace

BENCHMARK_MAIN();
