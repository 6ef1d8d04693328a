// Full verification of one EAN-13 sweep per iteration: detection, decoding,
// analysis, grading and averaging, as live capture runs them.
#include <benchmark/benchmark.h>
#include <synth/synth.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gradex.h"

namespace {

TNEWREADERINFO g_reader = [] {
  TNEWREADERINFO r{};
  r.SIZEOFSAMPLE = 33000;
  r.RESOLUTION = 1;
  r.WAVELENGTH = 660;
  r.CALMAX = 65280;
  r.ADMAX = 65280;
  return r;
}();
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

void BM_VerifyEan13Sweep(benchmark::State& state) {
  if (gradex_init(GRADEX_INI, accept, keep, keep_average, drop_misscan) != 0) {
    state.SkipWithError("gradex_init failed");
    return;
  }
  gradex_scanupto(3);
  const std::vector<uint16_t> samples = ean13_sweep();
  g_accepted = 0;
  for (auto _ : state) {
    gradex_thaw();
    benchmark::DoNotOptimize(
        gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1));
    benchmark::DoNotOptimize(gradex_inwd(nullptr, 0, 0, 1));
  }
  if (g_accepted != static_cast<int>(state.iterations())) state.SkipWithError("a sweep was not decoded");
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("sweeps");
}
BENCHMARK(BM_VerifyEan13Sweep);

}  // namespace

BENCHMARK_MAIN();
