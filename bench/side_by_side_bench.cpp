// Our full verification and our bare decode of one sweep, side by side with zxing-cpp's
// decode of the same samples.  Each symbol is encoded by zint and rendered once (8 samples
// per module, 10-module quiet zones, light 0.85, dark 0.05); zxing-cpp reads a three-row
// image of the very same samples with its linear readers and no try-harder.  After the
// runs a table gives the median times and the ratios.  DataBar Limited and MSI have no
// zxing-cpp reader, so their ratios are taken against zxing-cpp's EAN-13 decode.  Beside
// them, the full verification of a noisy twin of each sweep (Gaussian noise of 0.02 of
// full scale added to the same rendering) and its ratio to the clean one.  A run of ours
// whose sweeps do not all decode to zint's text reports an error instead of a time.
#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>
#include <synth/synth.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "decoded_text_check.h"
#include "gradex.h"
#include "support/graded_reader.h"
#include "support/zint_text.h"

namespace {

struct Case {
  const char* name;
  synth::Symbology symbology;
  const char* data;
  double ratio;           // wide-to-narrow ratio of a two-width symbology; 0 otherwise
  const char* reference;  // the case whose zxing-cpp time the ratios use
};

const Case kCases[] = {
    {"EAN-13", synth::Symbology::kEan13, "590123412345", 0, "EAN-13"},
    {"Code 128", synth::Symbology::kCode128, "Verification 0123456789", 0, "Code 128"},
    {"Code 39", synth::Symbology::kCode39, "CODE39 1234", 2.5, "Code 39"},
    {"ITF", synth::Symbology::kItf, "12345678901234", 2.5, "ITF"},
    {"Codabar", synth::Symbology::kCodabar, "A37859123B", 2.5, "Codabar"},
    {"Code 93", synth::Symbology::kCode93, "CODE93 TEST", 0, "Code 93"},
    {"DataBar", synth::Symbology::kDataBarOmni, "0950110153000", 0, "DataBar"},
    {"DataBar Expanded", synth::Symbology::kDataBarExpanded,
     "[01]98898765432106[3202]012345[15]991231", 0, "DataBar Expanded"},
    {"DataBar Limited", synth::Symbology::kDataBarLimited, "1501234567890", 0, "EAN-13"},
    {"MSI", synth::Symbology::kMsi, "12345678", 2.5, "EAN-13"},
};

TNEWREADERINFO g_reader = gradex::testing::graded_reader();
bool g_grade = true;  // false: the decode callback drops the scan before grading
bench::DecodedTextCheck g_check;

TREADERINFOPTR on_decode(BARCODE_T* bc) {
  g_check.decoded(*bc);
  return g_grade ? &g_reader : nullptr;
}
int32_t on_analyse(char*) { return 0; }
int32_t on_average(int32_t) { return 0; }
int32_t on_misscan(BARCODE_T*) { return 0; }

synth::Symbol encode(const Case& c) {
  const synth::EncodeOptions encode{.option_2 = c.symbology == synth::Symbology::kMsi
                                                    ? std::optional<int>(1)
                                                    : std::nullopt};
  synth::Symbol symbol = synth::encode(c.symbology, c.data, encode);
  if (!symbol.ok()) {
    std::fprintf(stderr, "zint refused %s: %s\n", c.name, symbol.error.c_str());
    std::exit(1);
  }
  return symbol;
}

std::vector<uint8_t> render(const Case& c, double noise = 0.0) {
  const synth::Symbol symbol = encode(c);
  synth::Runs runs = synth::runs(symbol);
  if (c.ratio > 0) runs = synth::two_width(runs, c.ratio);
  synth::SweepOptions o;
  o.samples_per_module = 8;
  o.light = 0.85 * 255;
  o.dark = 0.05 * 255;
  o.print.quiet_before = o.print.quiet_after = 10.0;
  o.noise = noise * 255;
  return synth::sweep(runs, o).u8();
}

void feed(const std::vector<uint8_t>& samples) {
  gradex_thaw();
  gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
  gradex_inch(nullptr, 0, 0, 1);
}

constexpr double kNoisyTwin = 0.02;

void BM_Ours(benchmark::State& state, const Case* c, bool grade, double noise) {
  const std::vector<uint8_t> samples = render(*c, noise);
  g_grade = grade;
  gradex_scanupto(1);
  gradex_clear();
  g_check.expect(gradex::testing::expected_text(c->symbology, encode(*c).text));
  for (auto _ : state) feed(samples);
  g_check.judge(state);
  state.counters["samples"] = static_cast<double>(samples.size());
}

void BM_Zxing(benchmark::State& state, const Case* c) {
  const std::vector<uint8_t> row = render(*c);
  std::vector<uint8_t> image;
  for (int r = 0; r < 3; ++r) image.insert(image.end(), row.begin(), row.end());
  const ZXing::ImageView view(image.data(), static_cast<int>(row.size()), 3,
                              ZXing::ImageFormat::Lum);
  const auto hints = ZXing::DecodeHints()
                         .setFormats(ZXing::BarcodeFormat::LinearCodes)
                         .setTryHarder(false)
                         .setTryRotate(false)
                         .setTryDownscale(false);
  bool ok = true;
  for (auto _ : state) {
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    ok = ok && result.isValid();
    benchmark::DoNotOptimize(result);
  }
  if (!ok) state.SkipWithError("zxing-cpp did not decode");
}

// Collects the median real time of every run, by name, to print the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || run.run_type == Run::RT_Iteration)
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void print_table() const {
    std::printf("\n%-18s %12s %12s %12s %9s %9s %12s %11s\n", "symbology", "full us",
                "decode us", "zxing us", "full/zx", "dec/zx", "noisy us", "noisy/full");
    for (const Case& c : kCases) {
      const double full = time(std::string("full/") + c.name);
      const double decode = time(std::string("decode/") + c.name);
      const double zxing = time(std::string("zxing/") + c.reference);
      const double noisy = time(std::string("noisy/") + c.name);
      std::printf("%-18s %12.1f %12.1f %12.1f %9.2f %9.2f %12.1f %11.2f\n", c.name, full,
                  decode, zxing, full / zxing, decode / zxing, noisy, noisy / full);
    }
  }

 private:
  double time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  if (gradex_init(GRADEX_INI, on_decode, on_analyse, on_average, on_misscan) != 0) {
    std::fprintf(stderr, "gradex_init failed\n");
    return 1;
  }
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark((std::string("full/") + c.name).c_str(), BM_Ours, &c, true, 0.0)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("decode/") + c.name).c_str(), BM_Ours, &c, false,
                                 0.0)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("noisy/") + c.name).c_str(), BM_Ours, &c, true,
                                 kNoisyTwin)
        ->Unit(benchmark::kMicrosecond);
    if (c.reference == std::string(c.name))
      benchmark::RegisterBenchmark((std::string("zxing/") + c.name).c_str(), BM_Zxing, &c)
          ->Unit(benchmark::kMicrosecond);
  }
  // Interleaved repetitions and their medians unless the caller asks otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=15";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  std::string min_time = "--benchmark_min_time=0.02";
  if (argc == 1)
    for (std::string* a : {&repetitions, &interleave, &aggregates, &min_time})
      args.push_back(a->data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table();
  benchmark::Shutdown();
  return 0;
}
