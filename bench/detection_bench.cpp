// Edge detection throughput: one full sweep of 8192 samples across a Code
// 128 symbol, fed through gradex_inwd in reader-sized chunks and closed
// with an end of sweep, for each detection method and for the default
// flags.  The finder and the decoders run on every element, as in live
// capture; every sweep must decode to zint's text.  Reported as samples per
// second.  Beside them, the hostile sweeps of verification_bench through
// detection alone.
#include <benchmark/benchmark.h>
#include <synth/synth.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/settings.h"
#include "capture/capture.h"
#include "capture/detection.h"
#include "capture/element_sink.h"
#include "decoded_text_check.h"
#include "gradex.h"
#include "hostile_sweeps.h"
#include "support/zint_text.h"

namespace {

constexpr int kSweepSamples = ABUFSIZE;
constexpr int kChunk = 256;  // samples per reader data callback

bench::DecodedTextCheck g_check;

// Checks the text and drops the scan, which re-enables input.
TREADERINFOPTR reject_scan(BARCODE_T* bc) {
  g_check.decoded(*bc);
  return nullptr;
}
int32_t keep(char*) { return 0; }
int32_t keep_average(int32_t) { return 0; }
int32_t drop_misscan(BARCODE_T*) { return 0; }

const synth::Symbol& code128_symbol() {
  static const synth::Symbol encoded =
      synth::encode(synth::Symbology::kCode128, "Benchmark 0123456789");
  if (!encoded.ok()) {
    std::fprintf(stderr, "zint: %s\n", encoded.error.c_str());
    std::exit(1);
  }
  return encoded;
}

// A slightly blurred, slightly noisy sweep that spans the whole ring.
std::vector<uint16_t> make_sweep() {
  const synth::Symbol& symbol = code128_symbol();
  const synth::Runs runs = synth::runs(symbol);
  synth::SweepOptions o;
  const double modules = runs.light_before + runs.light_after + symbol.width + 20.0;
  o.samples_per_module = kSweepSamples / (modules + 1.0);
  o.light = 220 * 256;
  o.dark = 25 * 256;
  o.aperture = 0.15;
  o.noise = 100;
  o.print.quiet_before = o.print.quiet_after = 10.0;
  std::vector<uint16_t> samples = synth::sweep(runs, o).u16();
  samples.resize(kSweepSamples, samples.back());
  return samples;
}

const std::vector<uint16_t>& sweep() {
  static const std::vector<uint16_t> samples = make_sweep();
  return samples;
}

void init_core() {
  static bool done = false;
  if (done) return;
  if (gradex_init(GRADEX_INI, reject_scan, keep, keep_average, drop_misscan) != 0) {
    std::fprintf(stderr, "gradex_init failed for %s\n", GRADEX_INI);
    std::exit(1);
  }
  done = true;
}

void feed_sweeps(benchmark::State& state, int32_t dflags, int32_t flags) {
  init_core();
  gradex::general().dflags = dflags;
  const std::vector<uint16_t>& s = sweep();
  g_check.expect(
      gradex::testing::expected_text(synth::Symbology::kCode128, code128_symbol().text));
  for (auto _ : state) {
    gradex_thaw();
    for (int at = 0; at < kSweepSamples; at += kChunk)
      benchmark::DoNotOptimize(gradex_inwd(s.data() + at, kChunk, flags, 1));
    benchmark::DoNotOptimize(gradex_inwd(nullptr, 0, flags, 1));
  }
  state.SetItemsProcessed(state.iterations() * kSweepSamples);
  state.SetLabel("samples");
  g_check.judge(state);
}

void BM_DetectMethod(benchmark::State& state) {
  const auto method = static_cast<int32_t>(state.range(0));
  feed_sweeps(state, 0, 1 << method);
}
BENCHMARK(BM_DetectMethod)->DenseRange(1, 8)->ArgName("method");

void BM_DetectDefaultFlags(benchmark::State& state) { feed_sweeps(state, 114, 0); }
BENCHMARK(BM_DetectDefaultFlags);

// Detection alone over a hostile sweep: the four passes of the default
// flags on a capture of its own, their elements handed to a sink that only
// counts them (nothing is stored, nothing is looked for), as the least that
// such a sweep costs.
class ElementCounter final : public gradex::ElementSink {
 public:
  int64_t elements = 0;
  void begin_sweep(int32_t) override {}
  void begin_streamed_sweep(int32_t) override {}
  int32_t take_element(uint16_t, int32_t, uint8_t, const gradex::PassRecord&) override {
    ++elements;
    return 1;  // nothing found
  }
};

void detect_only(benchmark::State& state, const std::vector<uint16_t>& samples) {
  init_core();
  const int32_t flags = gradex::kDefaultDetectionFlags;
  auto capture = std::make_unique<gradex::Capture>();
  gradex::create_sample_ring(capture->samples);
  ElementCounter counter;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gradex::feed_words(*capture, counter, samples.data(),
                                                static_cast<int32_t>(samples.size()), flags));
    benchmark::DoNotOptimize(gradex::feed_words(*capture, counter, nullptr, 0, flags));
  }
  state.counters["elements"] = benchmark::Counter(static_cast<double>(counter.elements) /
                                                  static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples.size()));
  state.SetLabel("samples");
}
const bool g_hostile = hostile::register_each("BM_DetectHostile", detect_only);

}  // namespace

BENCHMARK_MAIN();
