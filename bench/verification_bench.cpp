// Full verification of one EAN-13 sweep per iteration: detection, decoding,
// analysis, grading and averaging, as live capture runs them; beside it,
// hostile sweeps of a full sample ring that hold no symbol, whose cost must
// stay a small multiple of the EAN-13's.  Every EAN-13 sweep must decode to
// zint's text, and each hostile sweep must give the same result every time.
#include <benchmark/benchmark.h>
#include <synth/synth.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "decoded_text_check.h"
#include "gradex.h"
#include "hostile_sweeps.h"
#include "support/graded_reader.h"

namespace {

TNEWREADERINFO g_reader = gradex::testing::graded_reader();
bench::DecodedTextCheck g_check;

TREADERINFOPTR accept(BARCODE_T* bc) {
  g_check.decoded(*bc);
  return &g_reader;
}
int32_t keep(char*) { return 0; }
int32_t keep_average(int32_t) { return 0; }
int32_t drop_misscan(BARCODE_T*) { return 0; }

const synth::Symbol& ean13_symbol() {
  static const synth::Symbol symbol = synth::encode(synth::Symbology::kEan13, "590123412345");
  if (!symbol.ok()) {
    std::fprintf(stderr, "zint: %s\n", symbol.error.c_str());
    std::exit(1);
  }
  return symbol;
}

std::vector<uint16_t> ean13_sweep() {
  const synth::Symbol& symbol = ean13_symbol();
  synth::SweepOptions o;
  o.samples_per_module = 10;
  o.light = 0.85 * 65280;
  o.dark = 0.05 * 65280;
  o.aperture = 0.3;
  o.noise = 200;
  o.print.quiet_before = o.print.quiet_after = 15.0;
  return synth::sweep(synth::runs(symbol), o).u16();
}

// Feeds the sweep and ends it once per iteration, as live capture does; the
// check is told beforehand what the sweeps must decode to.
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
  g_check.judge(state);
}

void BM_VerifyEan13Sweep(benchmark::State& state) {
  g_check.expect(gradex::testing::expected_text(synth::Symbology::kEan13, ean13_symbol().text));
  verify_each_iteration(state, ean13_sweep());
}
BENCHMARK(BM_VerifyEan13Sweep);

// The hostile sweeps beside the ideal one; they hold no symbol, and each must
// give the same result every time.
void verify_hostile(benchmark::State& state, const std::vector<uint16_t>& samples) {
  g_check.expect_repeatable();
  verify_each_iteration(state, samples);
}
const bool g_hostile = hostile::register_each("BM_HostileSweep", verify_hostile);

}  // namespace

BENCHMARK_MAIN();
