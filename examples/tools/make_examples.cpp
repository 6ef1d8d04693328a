// Makes the example scan files: symbols encoded by zint, rendered by the
// synthesiser into reader sweeps, captured live through the core's public
// API, collected into a verification of our own and saved as scan files.
// Every input is fixed (data, print, sweep and noise seeds, reader record,
// time stamp), so the same core makes the same files.
//
//   make_examples <gradex.ini> <output folder>
#include <synth/synth.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gradex.h"

namespace {

// A fixed moment for every example (2026-03-02 10:30:00 UTC) and a fixed
// reader: 33 micrometre samples, calibration range on the full scale.
constexpr int32_t kWhen = 1772447400;

TNEWREADERINFO example_reader() {
  TNEWREADERINFO r{};
  r.SERIALNUMBER = 0x2A17;
  r.FIRMWAREVERS = 0x0203;
  r.RESOLUTION = 1;
  r.WAVELENGTH = 660;
  r.SIZEOFSAMPLE = 33000;
  r.NUMOFSAMPLES = 8000;
  r.READERTYPE = RTLASER;
  r.MOTIVEPOWER = MPMOTOR;
  r.CALMIN = 0;
  r.CALMAX = 65280;
  r.ADMIN = 0;
  r.ADMAX = 65280;
  r.LASTCAL = kWhen - 14 * 86400;
  return r;
}

TNEWREADERINFO g_reader = example_reader();

TREADERINFOPTR accept_decode(BARCODE_T*) { return &g_reader; }
int32_t name_program(char* version) {
  std::strcpy(version, "make_examples 1.0");
  return 0;
}
int32_t keep_scan(int32_t) { return 0; }
int32_t drop_salvaged(BARCODE_T*) { return 0; }

// One sweep of a print: how it was printed and how it was swept.
struct Pass {
  double gain;        // print gain, X
  double noise;       // reflectance noise, fraction of full scale
  double aperture;    // blur, X
  bool reversed;
  std::uint32_t seed;
};

struct Example {
  const char* file;
  synth::Symbology symbology;
  const char* data;
  double light, dark;  // reflectances, fraction of full scale
  std::vector<Pass> passes;
  const char* plugin_text;  // plug-in results to store with it, or null
};

std::vector<uint16_t> render(const synth::Symbol& symbol, const Example& ex, const Pass& p) {
  synth::SweepOptions o;
  o.samples_per_module = 10;
  o.light = ex.light * 65280;
  o.dark = ex.dark * 65280;
  o.aperture = p.aperture;
  o.noise = p.noise * 65280;
  o.print.quiet_before = 15;
  o.print.quiet_after = 15;
  o.print.gain = p.gain;
  o.print.jitter = 0.03;
  o.print.seed = p.seed;
  o.reversed = p.reversed;
  return synth::sweep(synth::runs(symbol), o).u16();
}

// Captures every pass of the example into the core's verification.
bool capture(const Example& ex) {
  const synth::Symbol symbol = synth::encode(ex.symbology, ex.data);
  if (!symbol.ok()) {
    std::fprintf(stderr, "%s: zint refused %s (%s)\n", ex.file, ex.data, symbol.error.c_str());
    return false;
  }
  gradex_clear();
  gradex_scanupto(static_cast<int32_t>(ex.passes.size()));
  for (const Pass& p : ex.passes) {
    const std::vector<uint16_t> samples = render(symbol, ex, p);
    gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inwd(nullptr, 0, 0, 1);
    gradex_thaw();
  }
  const PSP live = gradex_data();
  if (live->NUMSCANS != ex.passes.size()) {
    std::fprintf(stderr, "%s: %u of %zu sweeps decoded\n", ex.file, live->NUMSCANS,
                 ex.passes.size());
    return false;
  }
  return true;
}

// The plug-in results text of the core's results table, one column per result.
std::string plugin_results_text() {
  std::string descs = "Description", pairs = "Plugin=Output", values;
  for (int32_t i = 0; i < gradex_plugin_result_count(); ++i) {
    const char *name, *desc, *output;
    int32_t result;
    gradex_plugin_result(i, &name, &desc, &output, &result);
    descs += std::string(",\"") + desc + "\"";
    pairs += std::string(",\"") + name + "=" + output + "\"";
    values += std::string(values.empty() ? "" : ",") + name + "=" + std::to_string(result);
  }
  return descs + "\r\n" + pairs + "\r\n" + values + "\r\n";
}

// Copies the core's verification into one of our own with the fixed time
// stamp and saves it.
bool save(const Example& ex, const std::string& folder) {
  const PSP live = gradex_data();
  const int32_t n = live->NUMSCANS;
  PSP own = gradex_newpolyscan(n + 1);
  for (int32_t i = 0; i < n; ++i) gradex_copyscaninfo(&own->SIP[i], &live->SIP[i]);
  own->NUMSCANS = static_cast<uint16_t>(n);
  own->SCANUPTO = static_cast<uint16_t>(n);
  *own->READER = *live->READER;
  std::memcpy(own->VERSION, live->VERSION, VERSIONLENGTH);
  gradex_average(own);
  // The run's measuring aperture goes with the scans, as the capture tool
  // hands it on.
  own->AVGE[0].APERTURE = live->AVGE[0].APERTURE;
  own->WHEN = kWhen;
  std::string extra;
  if (ex.plugin_text != nullptr) {
    // Results added through the core's table, stored as its results text.
    gradex_add_plugin_result("EAN check", "Digit count and check digit", ex.plugin_text, 1);
    gradex_add_plugin_result("Contrast", "Symbol contrast at least 70 %", "62 %", -1);
    extra = plugin_results_text();
  }
  const std::string path = folder + "/" + ex.file;
  const int32_t rc = gradex_savepsp(own, path.c_str(), static_cast<uint32_t>(extra.size()),
                                    extra.empty() ? nullptr : extra.data());
  gradex_freepolyscan(own);
  if (rc != 0) std::fprintf(stderr, "%s: save failed (%d)\n", path.c_str(), rc);
  return rc == 0;
}

const std::vector<Example>& examples() {
  static const std::vector<Example> list = {
      {"ean13.scn", synth::Symbology::kEan13, "401234567890", 0.82, 0.06,
       {{0.00, 0.002, 0.3, false, 11},
        {0.10, 0.004, 0.4, true, 12},
        {0.05, 0.003, 0.3, false, 13},
        {0.15, 0.006, 0.5, true, 14},
        {0.08, 0.004, 0.4, false, 15}},
       nullptr},
      {"code128.scn", synth::Symbology::kCode128, "TALLIO-2026/03", 0.78, 0.10,
       {{0.05, 0.003, 0.3, false, 21}, {0.12, 0.005, 0.4, true, 22}, {0.08, 0.004, 0.3, false, 23}},
       nullptr},
      {"databar.scn", synth::Symbology::kDataBarOmni, "0950110153001", 0.80, 0.08,
       {{0.04, 0.003, 0.3, false, 31}, {0.09, 0.004, 0.4, true, 32}}, nullptr},
      {"ean13-plugin.scn", synth::Symbology::kEan13, "501234567890", 0.55, 0.12,
       {{0.20, 0.006, 0.5, false, 41}, {0.25, 0.008, 0.6, true, 42}},
       "13 digits, check digit 0"},
  };
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_examples <gradex.ini> <output folder>\n");
    return 1;
  }
  if (gradex_init(argv[1], accept_decode, name_program, keep_scan, drop_salvaged) != 0) {
    std::fprintf(stderr, "gradex_init(\"%s\") failed\n", argv[1]);
    return 2;
  }
  gradex_plugins_init(nullptr, 0);
  for (const Example& ex : examples()) {
    if (!capture(ex) || !save(ex, argv[2])) return 3;
  }
  return 0;
}
