// A sweep's result depends on its own samples only: every sweep of a table
// (good symbols of several families, symbols cut short that leave an
// incomplete scan, noise, random bars and the other hostile sweeps; with
// the configured detection flags and with every method selected; salvaged
// scans kept and dropped) gives, fed after any sweep of the table, what it
// gives fed first to a fresh library.
#include <gtest/gtest.h>
#include <synth/synth.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gradex.h"
#include "support/graded_reader.h"
#include "support/hostile_samples.h"
#include "support/sweep_record.h"

namespace gradex {
namespace {

// Under the sanitizers (many times slower) the table is a fixed sample of
// itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSampledTables = true;
#elif defined(__has_feature)
constexpr bool kSampledTables = __has_feature(address_sanitizer);
#else
constexpr bool kSampledTables = false;
#endif

// A host that accepts every decode and keeps or drops salvaged scans as
// the sweep asks, noting what each callback was given.
struct RecordingHost {
  static inline TNEWREADERINFO reader = testing::graded_reader();
  static inline bool keep_misscans = false;
  static inline std::ostringstream calls;
  static TREADERINFOPTR decode(BARCODE_T* bc) {
    calls << "decode symb " << bc->SYMB << " elements " << bc->BC << "\n";
    return &reader;
  }
  static int32_t analyse(char*) { return 0; }
  static int32_t average(int32_t) { return 0; }
  static int32_t misscan(BARCODE_T* bc) {
    calls << "misscan symb " << bc->SYMB << " elements " << bc->BC << " flags " << bc->FLAGS
          << " text " << int{bc->COOKED->LEN} << "\n";
    return keep_misscans ? 1 : 0;
  }
};

struct SweepCase {
  std::string label;
  std::vector<uint8_t> samples;
  int32_t flags;
  bool keep_misscans;
};

// Fed as the capture tool feeds a sweep: one scan per verification, the
// whole sweep, its end, thaw.  Answers the feeding calls' answers, the
// callbacks and what the verification holds.
std::string feed(const SweepCase& c) {
  RecordingHost::keep_misscans = c.keep_misscans;
  RecordingHost::calls.str("");
  gradex_scanupto(1);
  gradex_clear();
  const int32_t fed = gradex_inch(c.samples.data(), static_cast<int32_t>(c.samples.size()), c.flags, 1);
  const int32_t ended = gradex_inch(nullptr, 0, c.flags, 1);
  gradex_thaw();
  std::ostringstream out;
  out << "answers " << fed << ' ' << ended << "\n" << RecordingHost::calls.str() << testing::result_record();
  return out.str();
}

void start_fresh() {
  testing::start_fresh_library(RecordingHost::decode, RecordingHost::analyse, RecordingHost::average,
                               RecordingHost::misscan);
}

struct SymbolSweep {
  synth::Symbology symbology;
  const char* data;
  double ratio;   // two-width ratio; 0 for the other symbologies
  double kept;    // the part of the symbol's elements swept (1: all of it)
  bool reversed;
};

const SymbolSweep kSymbols[] = {
    {synth::Symbology::kEan13, "590123412345", 0, 1, false},
    {synth::Symbology::kEan13, "590123412345", 0, 1, true},
    {synth::Symbology::kUpcE, "1234567", 0, 1, false},
    {synth::Symbology::kCode39, "CODE39", 3.0, 1, true},
    {synth::Symbology::kItf, "5612", 2.5, 1, false},
    {synth::Symbology::kCodabar, "A40156B", 3.0, 1, false},
    {synth::Symbology::kCode128, "Code 128", 0, 1, false},
    {synth::Symbology::kCode93, "CODE93", 0, 1, true},
    {synth::Symbology::kDataBarOmni, "0950110153000", 0, 1, false},
    {synth::Symbology::kDataBarExpanded, "[01]98898765432106[3202]012345", 0, 1, true},
    // Cut short behind a whole start pattern: incomplete scans to salvage.
    {synth::Symbology::kEan13, "590123412345", 0, 0.5, false},
    {synth::Symbology::kCode39, "CODE39", 3.0, 0.6, false},
    {synth::Symbology::kCode128, "Code 128", 0, 0.5, true},
};

std::vector<uint8_t> symbol_samples(const SymbolSweep& s) {
  const synth::Symbol symbol = synth::encode(s.symbology, s.data);
  EXPECT_TRUE(symbol.ok()) << symbol.error;
  synth::Runs runs = synth::runs(symbol);
  if (s.ratio > 0) runs = synth::two_width(runs, s.ratio);
  if (s.kept < 1) {
    // An odd number of elements, so that the cut symbol ends with a bar.
    const auto n = static_cast<std::size_t>(static_cast<double>(runs.widths.size()) * s.kept) | 1;
    runs.widths.resize(n);
  }
  synth::SweepOptions o;
  o.samples_per_module = 8;
  o.light = 0.85 * 255;
  o.dark = 0.05 * 255;
  o.print.quiet_before = 11;
  o.print.quiet_after = 11;
  o.reversed = s.reversed;
  return synth::sweep(runs, o).u8();
}

std::string symbol_label(const SymbolSweep& s) {
  std::ostringstream out;
  out << synth::name(s.symbology) << ' ' << s.data << (s.reversed ? " reversed" : " forward");
  if (s.kept < 1) out << " cut to " << s.kept;
  return out.str();
}

// Short sweeps of no symbol as the survey draws them: white noise, then
// random bars of 1 to 40 samples.
std::vector<std::pair<std::string, std::vector<uint8_t>>> short_random_sweeps() {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> level(0, 255);
  std::vector<uint8_t> noise(500);
  for (uint8_t& s : noise) s = static_cast<uint8_t>(level(gen));
  std::uniform_int_distribution<int> width(1, 40);
  std::vector<uint8_t> bars;
  for (bool dark = false; bars.size() < 500; dark = !dark) bars.insert(bars.end(), width(gen), dark ? 13 : 217);
  bars.resize(500);
  return {{"white noise 500", noise}, {"random bars 500", bars}};
}

std::vector<uint8_t> bytes_of(const std::vector<uint16_t>& words) {
  std::vector<uint8_t> out(words.size());
  std::transform(words.begin(), words.end(), out.begin(), [](uint16_t w) { return static_cast<uint8_t>(w >> 8); });
  return out;
}

std::vector<SweepCase> sweep_table() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> samples;
  for (const SymbolSweep& s : kSymbols) samples.emplace_back(symbol_label(s), symbol_samples(s));
  for (auto& r : short_random_sweeps()) samples.push_back(std::move(r));
  // Of the hostile sweeps those that leave the most behind: a ring's worth
  // of elements, pending starts, candidates that give no read.
  for (const hostile::Sweep& h : hostile::kSweeps) {
    const std::string name = h.name;
    if (name == "white_noise" || name == "random_bars" || name == "random_modules")
      samples.emplace_back(name, bytes_of(h.make()));
  }
  std::vector<SweepCase> table;
  int index = 0;
  for (const auto& [label, v] : samples)
    for (int32_t flags : {0, 0xFF})
      for (bool keep : {false, true}) {
        if (kSampledTables && index++ % 5 != 0) continue;
        table.push_back({label + (flags == 0 ? " default flags" : " all methods") +
                             (keep ? " salvage kept" : " salvage dropped"),
                         v, flags, keep});
      }
  return table;
}

// A walk over the table that feeds every sweep right after every sweep
// (itself included), each ordered pair once: an Euler circuit of the
// complete graph with loops.
std::vector<int> every_pair_in_turn(int n) {
  std::vector<int> next(n, 0), stack{0}, walk;
  while (!stack.empty()) {
    const int v = stack.back();
    if (next[v] < n) {
      stack.push_back(next[v]++);
    } else {
      walk.push_back(v);
      stack.pop_back();
    }
  }
  std::reverse(walk.begin(), walk.end());
  return walk;
}

TEST(SweepHistoryTest, EverySweepGivesWhatItGivesFedFirst) {
  const std::vector<SweepCase> table = sweep_table();
  const int n = static_cast<int>(table.size());
  std::vector<std::string> fresh;
  for (const SweepCase& c : table) {
    start_fresh();
    fresh.push_back(feed(c));
  }
  // The table holds decodes, kept salvaged scans and sweeps that leave
  // nothing, so that each of them is tried before each of the others.
  const auto holding = [&](const char* what) {
    return std::count_if(fresh.begin(), fresh.end(), [what](const std::string& r) {
      return r.find(what) != std::string::npos;
    });
  };
  EXPECT_GT(holding("decode symb 0"), 0);
  EXPECT_GT(holding("misscan"), 0);
  EXPECT_GT(holding("scans 0"), 0);

  start_fresh();
  const std::vector<int> walk = every_pair_in_turn(n);
  ASSERT_EQ(walk.size(), static_cast<std::size_t>(n) * n + 1);
  std::vector<std::string> differing;
  std::string first_difference;
  feed(table[walk[0]]);
  for (std::size_t k = 1; k < walk.size(); ++k) {
    const int before = walk[k - 1], now = walk[k];
    const std::string result = feed(table[now]);
    if (result == fresh[now]) continue;
    differing.push_back(table[now].label + " after " + table[before].label);
    if (first_difference.empty()) first_difference = "fed first:\n" + fresh[now] + "\nfed after:\n" + result;
  }
  std::ostringstream report;
  for (std::size_t i = 0; i < differing.size() && i < 20; ++i) report << differing[i] << "\n";
  EXPECT_TRUE(differing.empty()) << differing.size() << " of " << walk.size() - 1
                                 << " sweeps differ from their fresh result, e.g.\n"
                                 << report.str() << first_difference;
}

}  // namespace
}  // namespace gradex
