// Survey of whole sweeps fed one after another in one process, as the capture
// tool feeds them: every family, a set of print and reading conditions, both
// directions.  Prints how many decode with zint's text, how many end in a
// partial row, why the others fail, and any misread (another text with no
// decoder, validation or mandatory check error, whatever its grade).  Run by
// hand:
//   sweep_survey [-v]     (-v lists every sweep that is not a good decode)
//   sweep_survey -d       one digest line per sweep of everything it stored
//   sweep_survey -t       the same sweeps, each with what its first scan read
//                         (the scan file, the profile, the element records),
//                         salvaged scans kept, heavy-noise and random sweeps
//                         added: compare the output before and after a change
//                         that must leave every result as it was.
#include <synth/synth.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "gradex.h"
#include "support/graded_reader.h"
#include "support/read_verdict.h"
#include "support/zint_text.h"

namespace {

using gradex::testing::decoded_text;
using gradex::testing::expected_text;
using gradex::testing::incomplete_databar;
using gradex::testing::Verdict;

TNEWREADERINFO g_reader = gradex::testing::graded_reader();

char g_description[] = "survey reader";
int g_decodes = 0;

TREADERINFOPTR on_decode(BARCODE_T*) {
  ++g_decodes;
  return &g_reader;
}
int32_t on_analyse(char* version) {
  std::strcpy(version, g_description);
  return 0;
}
int32_t on_average(int32_t) { return 0; }
bool g_keep_misscans = false;
int32_t on_misscan(BARCODE_T*) { return g_keep_misscans ? 1 : 0; }

struct SymbolCase {
  synth::Symbology symbology;
  const char* data;
  double quiet_before;
  double quiet_after;
  double ratio;  // two-width ratio, 0 for other symbologies
  bool partial;  // one row of a symbol that needs others to be complete
  synth::EncodeOptions options{};
  int row = 0;  // which of the symbol's data rows is swept
};

const std::vector<SymbolCase>& symbols() {
  static const std::vector<SymbolCase> table = {
      {synth::Symbology::kEan13, "590123412345", 11, 7, 0, false},
      {synth::Symbology::kEan8, "9638507", 7, 7, 0, false},
      {synth::Symbology::kUpcA, "03600029145", 9, 9, 0, false},
      {synth::Symbology::kUpcE, "1234567", 9, 7, 0, false},
      {synth::Symbology::kUpcE, "0123456", 9, 7, 0, false},
      {synth::Symbology::kCode39, "CODE39", 10, 10, 3.0, false},
      {synth::Symbology::kItf, "5612", 10, 10, 2.5, false},
      {synth::Symbology::kItf14, "1234567890123", 10, 10, 2.5, false},
      {synth::Symbology::kCodabar, "A40156B", 10, 10, 3.0, false},
      {synth::Symbology::kCode128, "Code 128", 10, 10, 0, false},
      {synth::Symbology::kGs1_128, "[01]98898765432106", 10, 10, 0, false},
      {synth::Symbology::kCode93, "CODE93", 10, 10, 0, false},
      {synth::Symbology::kMsi, "1234567", 12, 12, 2.0, false, {.option_2 = 1}},
      {synth::Symbology::kDataBarOmni, "0950110153000", 2, 2, 0, false},
      {synth::Symbology::kDataBarLimited, "1501234567890", 2, 5, 0, false},
      {synth::Symbology::kDataBarExpanded, "[01]98898765432106[3202]012345", 2, 2, 0, false},
      {synth::Symbology::kDataBarStackedOmni, "0950110153000", 2, 2, 0, true},
      // Expanded Stacked rows of 1 to 4 segment pairs: a first row that is a
      // whole finder sequence of its own (A1 A2), middle and last rows, rows
      // that begin with a bar, ISO/IEC 646 and numeric fields.
      {synth::Symbology::kDataBarExpandedStacked, "[01]09501101530003[10]ABC123[17]251231[21]xyz987",
       10, 10, 0, true, {.option_2 = 2}, 0},
      {synth::Symbology::kDataBarExpandedStacked, "[01]09501101530003[10]ABC123[17]251231[21]xyz987",
       10, 10, 0, true, {.option_2 = 2}, 1},
      {synth::Symbology::kDataBarExpandedStacked, "[01]09501101530003[10]ABC123[17]251231[21]xyz987",
       10, 10, 0, true, {.option_2 = 2}, 3},
      {synth::Symbology::kDataBarExpandedStacked, "[90]abcdefghijklmnopqrstuvwxyz", 10, 10, 0, true,
       {.option_2 = 1}, 4},
      {synth::Symbology::kDataBarExpandedStacked, "[90]abcdefghijklmnopqrstuvwxyz", 10, 10, 0, true,
       {.option_2 = 4}, 0},
      {synth::Symbology::kDataBarExpandedStacked, "[21]1234567890123456789", 10, 10, 0, true,
       {.option_2 = 3}, 1},
      {synth::Symbology::kDataBarExpandedStacked,
       "[01]09501101530003[3103]000123[15]251231[10]LOT1234567[21]SER12345", 10, 10, 0, true,
       {.option_2 = 4}, 2},
      // EAN/UPC with add-ons (5 modules after the add-on).
      {synth::Symbology::kEan13, "501234567890+12", 11, 5, 0, false},
      {synth::Symbology::kEan13, "501234567890+86104", 11, 5, 0, false},
      {synth::Symbology::kEan8, "9638507+12", 7, 5, 0, false},
      {synth::Symbology::kEan8, "9638507+86104", 7, 5, 0, false},
      {synth::Symbology::kUpcA, "03600029145+12", 9, 5, 0, false},
      {synth::Symbology::kUpcA, "03600029145+12345", 9, 5, 0, false},
      {synth::Symbology::kUpcE, "1234567+12", 9, 5, 0, false},
      {synth::Symbology::kUpcE, "1234567+12345", 9, 5, 0, false},
  };
  return table;
}

// The symbol's data, and for a stacked Expanded symbol its segment pairs
// per row and the row swept.
std::string symbol_label(const SymbolCase& s) {
  std::string label = s.data;
  if (s.symbology == synth::Symbology::kDataBarExpandedStacked)
    label += " pairs " + std::to_string(s.options.option_2.value_or(0)) + " row " +
             std::to_string(s.row);
  return label;
}

// kFaint: a print whose samples span an eighth of full scale (detection
// sees them stretched), with some blur and noise.  It comes last, so that
// the sweeps before it keep their places and sample spacing.
enum class Condition { kIdeal, kBlur, kGainPlus, kGainMinus, kNoise, kLowContrast, kVoid, kSpot, kFaint };
constexpr Condition kConditions[] = {Condition::kIdeal,     Condition::kBlur,
                                     Condition::kGainPlus,  Condition::kGainMinus,
                                     Condition::kNoise,     Condition::kLowContrast,
                                     Condition::kVoid,      Condition::kSpot,
                                     Condition::kFaint};
const char* condition_name(Condition c) {
  static const char* names[] = {"ideal", "blur", "gain+", "gain-", "noise", "lowcon", "void", "spot", "faint"};
  return names[static_cast<int>(c)];
}

// The start (in modules from zint's module 0) and width of the widest bar
// (dark) or space of the row's middle third.
std::pair<double, double> widest_element(const synth::Runs& r, bool dark) {
  double total = 0;
  for (double w : r.widths) total += w;
  double at = r.light_before, best_at = 0, best = 0;
  for (std::size_t i = 0; i < r.widths.size(); ++i) {
    const bool is_dark = i % 2 == 0;
    if (is_dark == dark && at > total / 3 && at < 2 * total / 3 && r.widths[i] > best) {
      best = r.widths[i];
      best_at = at;
    }
    at += r.widths[i];
  }
  return {best_at, best};
}

synth::SweepOptions options_for(const SymbolCase& s, const synth::Runs& r, Condition c, int index,
                                bool reversed) {
  synth::SweepOptions o;
  o.samples_per_module = index % 2 == 0 ? 10 : 8;
  o.light = 0.85 * 255;
  o.dark = 0.05 * 255;
  o.print.quiet_before = s.quiet_before;
  o.print.quiet_after = s.quiet_after;
  o.reversed = reversed;
  switch (c) {
    case Condition::kIdeal:
      break;
    case Condition::kBlur:
      o.aperture = 0.6;
      break;
    case Condition::kGainPlus:
      o.print.gain = 0.15;
      break;
    case Condition::kGainMinus:
      o.print.gain = -0.15;
      break;
    case Condition::kNoise:
      o.noise = 0.02 * 255;
      break;
    case Condition::kLowContrast:
      o.light = 0.45 * 255;
      o.dark = 0.25 * 255;
      break;
    case Condition::kFaint:
      o.light = 0.50 * 255;
      o.dark = 0.38 * 255;
      o.aperture = 0.4;
      o.noise = 0.003 * 255;
      break;
    case Condition::kVoid: {
      const auto [at, w] = widest_element(r, true);
      o.marks.push_back({synth::Mark::kVoid, at + w * 0.3, w * 0.4, 0.3});
      break;
    }
    case Condition::kSpot: {
      const auto [at, w] = widest_element(r, false);
      o.marks.push_back({synth::Mark::kSpot, at + w * 0.3, w * 0.4, 0.3});
      break;
    }
  }
  return o;
}


struct Totals {
  int tried = 0, good = 0, partial = 0, misread = 0;
  int quiet_zone = 0, other = 0, no_decode = 0;
  std::map<int, int> decoder_errors;
};

void survey(bool verbose) {
  Totals t;
  int index = 0;
  for (const SymbolCase& s : symbols()) {
    const synth::Symbol symbol = synth::encode(s.symbology, s.data, s.options);
    if (!symbol.ok()) {
      std::fprintf(stderr, "zint refused %s: %s\n", s.data, symbol.error.c_str());
      continue;
    }
    synth::Runs runs = synth::runs(symbol, symbol.data_rows().at(s.row));
    if (s.ratio > 0) runs = synth::two_width(runs, s.ratio);
    for (Condition c : kConditions) {
      for (bool reversed : {false, true}) {
        ++index;
        ++t.tried;
        const std::vector<uint8_t> samples =
            synth::sweep(runs, options_for(s, runs, c, index, reversed)).u8();
        gradex_scanupto(1);
        gradex_clear();
        g_decodes = 0;
        gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
        gradex_inch(nullptr, 0, 0, 1);
        gradex_thaw();

        const POLYSCAN_T& psp = *gradex_data();
        std::string verdict;
        if (g_decodes == 0 || psp.NUMSCANS == 0) {
          ++t.no_decode;
          verdict = "no decode";
        } else {
          const SCANINFO_T& scan = psp.SIP[0];
          const BARCODE_T& bc = *scan.BCP;
          const std::string text = decoded_text(bc);
          const float decode = scan.COP->APP->DECODE;
          const uint32_t mask = bc.ERRMASK & ~(ERRMASK_ETOOSHORT | ERRMASK_ESUBOPTIMALPACK);
          char line[256];
          std::snprintf(line, sizeof line, "symb %d text \"%s\" llverr %d formerr %d mask %#x",
                        static_cast<int>(bc.SYMB), text.c_str(), bc.LLVERR, bc.FORMERR, bc.ERRMASK);
          verdict = line;
          if (gradex::testing::verdict(scan, expected_text(s.symbology, symbol.text)) ==
              Verdict::kMisread) {
            ++t.misread;
            verdict = "MISREAD " + verdict;
          } else if (decode >= 4) {
            if (bc.SYMB == RSS && (s.partial || incomplete_databar(text))) {
              ++t.partial;
            } else {
              ++t.good;
            }
            continue;
          } else if (mask == ERRMASK_MARGIN) {
            ++t.quiet_zone;
            verdict = "quiet zone " + verdict;
          } else if (bc.LLVERR != 0 || (bc.FORMERR != 0 && bc.FORMERR != -91)) {
            ++t.decoder_errors[bc.LLVERR != 0 ? bc.LLVERR : bc.FORMERR];
          } else {
            ++t.other;
          }
        }
        if (verbose)
          std::printf("%-14s %-28s %-6s %-3s X%-2d want \"%s\": %s\n",
                      std::string(synth::name(s.symbology)).c_str(), symbol_label(s).c_str(),
                      condition_name(c),
                      reversed ? "rev" : "fwd", index % 2 == 0 ? 10 : 8, symbol.text.c_str(),
                      verdict.c_str());
      }
    }
  }
  int decoder = 0;
  for (const auto& [code, n] : t.decoder_errors) decoder += n;
  std::printf("sweeps tried %d\n", t.tried);
  std::printf("good decodes with zint's text %d\n", t.good);
  std::printf("partial rows %d\n", t.partial);
  std::printf("failures: quiet zone verdict %d, decoder error %d, no decode %d, other %d\n",
              t.quiet_zone, decoder, t.no_decode, t.other);
  for (const auto& [code, n] : t.decoder_errors) std::printf("  decoder error %d: %d\n", code, n);
  std::printf("misreads %d\n", t.misread);
}

// --- Digest mode ---------------------------------------------------------------

// FNV-1a over bytes.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void add(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
};

// Everything the verification holds after one sweep: its scan file (with
// the time stamp cleared), and of every held scan the profile and the
// element records.
// -t: the digest sweeps print what their first scan read instead.
bool g_texts = false;

uint64_t digest_verification(const std::string& path) {
  Digest d;
  PSP psp = gradex_data();
  psp->WHEN = 0;
  const int32_t saved = gradex_save(path.c_str(), 0, nullptr);
  d.add(&saved, sizeof saved);
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  d.add(file.data(), file.size());
  d.add(&psp->NUMSCANS, sizeof psp->NUMSCANS);
  for (int k = 0; k < psp->NUMSCANS; ++k) {
    const SCANINFO_T& scan = psp->SIP[k];
    const ANALOGUE_T& a = *scan.ANP;
    const uint32_t n = a.ANALOGUE_COUNT > 0 ? std::min<uint32_t>(a.ANALOGUE_COUNT, a.SIZ) : 0;
    d.add(&a.FIRST_BAR_OFFSET, sizeof a.FIRST_BAR_OFFSET);
    d.add(&a.LAST_BAR_OFFSET, sizeof a.LAST_BAR_OFFSET);
    if (a.MEM != nullptr) d.add(a.MEM, n * sizeof(uint16_t));
    const ANSISCAN_T& as = *scan.ASP;
    d.add(&as.BC, sizeof as.BC);
    for (int b = 0; b <= as.BC && b < scan.DATASIZE; ++b) {
      const BARINFO_T& r = as.BIP[b];
      d.add(&r.START, sizeof r.START);
      d.add(&r.WIDTH, sizeof r.WIDTH);
      d.add(&r.PEAK, sizeof r.PEAK);
      d.add(&r.INFLECTION, sizeof r.INFLECTION);
      d.add(&r.ERN, sizeof r.ERN);
      d.add(&r.PEAKPOS, sizeof r.PEAKPOS);
    }
  }
  return d.h;
}

void digest_sweep(const char* label, const std::vector<uint8_t>& samples, int32_t flags,
                  const std::string& path) {
  gradex_scanupto(1);
  gradex_clear();
  g_decodes = 0;
  gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), flags, 1);
  gradex_inch(nullptr, 0, flags, 1);
  gradex_thaw();
  if (!g_texts) {
    std::printf("%-60s decodes %d digest %016llx\n", label, g_decodes,
                static_cast<unsigned long long>(digest_verification(path)));
    return;
  }
  const POLYSCAN_T& psp = *gradex_data();
  std::string read = "no decode";
  if (g_decodes > 0 && psp.NUMSCANS > 0) {
    const BARCODE_T& bc = *psp.SIP[0].BCP;
    char line[256];
    std::snprintf(line, sizeof line, "symb %d text \"%s\" decode %.0f formerr %d mask %#x",
                  static_cast<int>(bc.SYMB), decoded_text(bc).c_str(),
                  psp.SIP[0].COP->APP->DECODE, bc.FORMERR, bc.ERRMASK);
    read = line;
  }
  std::printf("%-60s %s\n", label, read.c_str());
}

// Sweeps of no symbol: noise, random bars, narrow runs.
std::vector<std::pair<std::string, std::vector<uint8_t>>> random_sweeps() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  std::mt19937 gen(5);
  for (int n : {500, 3000, 8192}) {
    std::uniform_int_distribution<int> level(0, 255);
    std::vector<uint8_t> v(n);
    for (uint8_t& s : v) s = static_cast<uint8_t>(level(gen));
    out.emplace_back("white noise " + std::to_string(n), v);
    std::uniform_int_distribution<int> width(1, 40);
    v.clear();
    for (bool dark = false; static_cast<int>(v.size()) < n; dark = !dark)
      v.insert(v.end(), width(gen), dark ? 13 : 217);
    v.resize(n);
    out.emplace_back("random bars " + std::to_string(n), v);
  }
  for (int w : {2, 3, 5, 8}) {
    std::vector<uint8_t> v(8192, 217);
    for (int i = 150; i < 8192; ++i) v[i] = ((i - 150) / w) % 2 == 0 ? 13 : 217;
    out.emplace_back("narrow run " + std::to_string(w), v);
  }
  return out;
}

void digest(const std::string& path) {
  g_keep_misscans = true;
  int index = 0;
  for (const SymbolCase& s : symbols()) {
    const synth::Symbol symbol = synth::encode(s.symbology, s.data, s.options);
    if (!symbol.ok()) continue;
    synth::Runs runs = synth::runs(symbol, symbol.data_rows().at(s.row));
    if (s.ratio > 0) runs = synth::two_width(runs, s.ratio);
    for (Condition c : kConditions) {
      for (bool reversed : {false, true}) {
        ++index;
        const synth::SweepOptions o = options_for(s, runs, c, index, reversed);
        char label[192];
        std::snprintf(label, sizeof label, "%s %s %s %s", std::string(synth::name(s.symbology)).c_str(),
                      symbol_label(s).c_str(), condition_name(c), reversed ? "rev" : "fwd");
        digest_sweep(label, synth::sweep(runs, o).u8(), 0, path);
      }
    }
    // Heavy noise, where spurious edges give many candidates.
    for (double sigma : {0.04, 0.08}) {
      for (bool reversed : {false, true}) {
        synth::SweepOptions o = options_for(s, runs, Condition::kIdeal, index, reversed);
        o.noise = sigma * 255;
        char label[192];
        std::snprintf(label, sizeof label, "%s %s noise %.2f %s",
                      std::string(synth::name(s.symbology)).c_str(), symbol_label(s).c_str(), sigma,
                      reversed ? "rev" : "fwd");
        digest_sweep(label, synth::sweep(runs, o).u8(), 0, path);
      }
    }
  }
  for (const auto& [label, samples] : random_sweeps())
    for (int32_t flags : {0, 0xFF}) {
      const std::string l = label + (flags == 0 ? " default flags" : " all methods");
      digest_sweep(l.c_str(), samples, flags, path);
    }
  std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const bool verbose = argc > 1 && std::strcmp(argv[1], "-v") == 0;
  g_texts = argc > 1 && std::strcmp(argv[1], "-t") == 0;
  const bool digests = g_texts || (argc > 1 && std::strcmp(argv[1], "-d") == 0);
  if (gradex_init(GRADEX_INI, on_decode, on_analyse, on_average, on_misscan) != 0) {
    std::fprintf(stderr, "gradex_init failed\n");
    return 1;
  }
  if (digests) {
    const char* tmp = std::getenv("TMPDIR");
    digest(std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/sweep_survey_digest." +
           std::to_string(getpid()) + ".scan");
  } else {
    survey(verbose);
  }
  return 0;
}
