// Traditional parameters: module and two-width statistics, NBW, tolerance
// and their averaging.  Symbols come from zint through the synthesiser; the
// character records' nominal patterns are read off zint's module runs, and
// the expected gain, module width and ratio are the ones printed into the
// element widths.
#include "grade/traditional.h"

#include <gtest/gtest.h>

#include <synth/synth.h>

#include <cmath>
#include <vector>

#include "base/settings.h"
#include "support/grading_fixture.h"
#include "symbologies/pattern_table.h"

namespace gradex {
namespace {

using testing::DefaultSettings;
using testing::g_char_table;
using testing::ScanFixture;
using testing::TableSymbology;

constexpr float kX = 320.0f;  // timer units per module (10 samples at divisor 32)

static_assert(dark_module_count(0b0001101, 7) == 4.0f);
static_assert(dark_module_count(0xFFFFFFFF, 32) == 0.0f);
static_assert(dark_module_count(0b100, 4) == 3.0f);

// One character of a test symbol: its elements in the run list (`lead`
// elements before its own that it also occupies, or `trail` after them).
struct Char {
  uint32_t codeword;
  size_t first;  // index in the run list of its first own element
  int own;
  int lead = 0;
  int trail = 0;
};

// Nominal module pattern of a character, read off the runs: one bit per
// module, first module highest, 1 = light.  Run i is a bar for even i.
CHARGAIN_T module_record(const std::vector<double>& runs, const Char& c) {
  CHARGAIN_T r{};
  uint32_t patt = 0;
  int modules = 0, dark = 0;
  for (size_t e = c.first; e < c.first + c.own; ++e) {
    const int w = static_cast<int>(std::lround(runs[e]));
    const bool bar = e % 2 == 0;
    for (int m = 0; m < w; ++m) patt = (patt << 1) | (bar ? 0u : 1u);
    modules += w;
    dark += bar ? w : 0;
  }
  r.COUNT = static_cast<uint16_t>(c.own + c.lead + c.trail);
  r.SELEM = static_cast<uint16_t>(c.own);
  r.PATT = patt;
  r.CMODS = static_cast<uint16_t>(modules);
  r.DKTOT = static_cast<float>(dark);
  return r;
}

// Two-width pattern: one bit per element, first element highest, 1 = wide.
CHARGAIN_T two_width_record(const std::vector<double>& runs, const Char& c) {
  CHARGAIN_T r{};
  for (size_t e = c.first; e < c.first + c.own; ++e) r.PATT = (r.PATT << 1) | (runs[e] > 1.5 ? 1u : 0u);
  r.COUNT = static_cast<uint16_t>(c.own + c.lead + c.trail);
  r.SELEM = static_cast<uint16_t>(c.own);
  r.CMODS = static_cast<uint16_t>(c.own);
  return r;
}

// Element widths in timer units: bars `gain` modules wider, spaces as much
// narrower, with 10-module quiet zones.  `scale[i]` scales run i.
std::vector<uint16_t> printed(const std::vector<double>& runs, double gain,
                              const std::vector<double>& scale = {}) {
  std::vector<uint16_t> w{static_cast<uint16_t>(10 * kX)};
  for (size_t i = 0; i < runs.size(); ++i) {
    const double s = i < scale.size() ? scale[i] : 1.0;
    const double modules = runs[i] + (i % 2 == 0 ? gain : -gain);
    w.push_back(static_cast<uint16_t>(std::lround(modules * kX * s)));
  }
  w.push_back(static_cast<uint16_t>(10 * kX));
  return w;
}

// EAN-13 with a 2-digit add-on: start guard, six digits, centre guard, six
// digits, end guard; then the add-on guard (occupying the gap before it),
// digit, delimiter, digit.
std::vector<Char> ean13_add_on_layout() {
  std::vector<Char> c;
  size_t e = 0;
  auto add = [&](int own, int lead = 0) {
    const uint32_t cw = 1000 + static_cast<uint32_t>(c.size());
    c.push_back({cw, e + lead, own, lead, 0});
    e += own + lead;
  };
  add(3);
  for (int i = 0; i < 6; ++i) add(4);
  add(5);
  for (int i = 0; i < 6; ++i) add(4);
  add(3);
  add(3, 1);  // the add-on guard and the gap before it
  c.back().codeword = 46;
  add(4);
  add(2);
  add(4);
  return c;
}

struct EanAddOn {
  std::vector<double> runs;
  std::vector<Char> layout = ean13_add_on_layout();
  EanAddOn() {
    runs = synth::runs(synth::encode(synth::Symbology::kEan13, "5901234123457+12")).widths;
  }
  void install(ScanFixture& f, double gain, double add_on_scale = 1.0) const {
    std::vector<uint32_t> cw;
    for (const Char& c : layout) {
      g_char_table[c.codeword] = module_record(runs, c);
      cw.push_back(c.codeword);
    }
    std::vector<double> scale(runs.size(), 1.0);
    for (size_t i = 59; i < runs.size(); ++i) scale[i] = add_on_scale;
    f.bc.SYMB = EAN;
    f.set_codewords(cw);
    f.set_bars(printed(runs, gain, scale));
  }
};

TEST(ModuleStatistics, PrintGainRecoveredAsGainAndZ) {
  DefaultSettings settings;
  TableSymbology table(EAN);
  EanAddOn symbol;
  ASSERT_EQ(symbol.runs.size(), 73u);
  for (double gain : {0.0, 0.25, -0.125}) {
    ScanFixture f;
    symbol.install(f, gain);
    traditional_parameters(table.symbologies, f.scan, 1031.25f, 0);  // 320 timer units = 330 micrometres
    ASSERT_EQ(f.ts.CC, 19);
    EXPECT_NEAR(f.ti.GAIN, gain, 1e-5) << "gain " << gain;
    EXPECT_NEAR(f.ti.Z, kX, 1e-3);
    EXPECT_EQ(f.ti.WNR, 0.0f);
    EXPECT_NEAR(f.ti.NBW, 330.0f, 1e-3);
    EXPECT_NEAR(f.ti.TOL, 0.305f, 1e-6);
    EXPECT_EQ(f.bc.ERRMASK & ERRMASK_EUADDON, 0u);
    // Every window, also those holding the add-on guard whose own elements
    // follow the gap (two bars, one space), sees the same gain.
    for (int j = 0; j < f.ts.CC; ++j) {
      EXPECT_NEAR(f.cgp[j].G, gain, 1e-5) << "character " << j;
      EXPECT_NEAR(f.cgp[j].Z, kX, 1e-3) << "character " << j;
    }
  }
}

TEST(ModuleStatistics, CharacterRecordsTakeTheirOwnElements) {
  DefaultSettings settings;
  TableSymbology table(EAN);
  EanAddOn symbol;
  ScanFixture f;
  symbol.install(f, 0.25);
  traditional_parameters(table.symbologies, f.scan, 1.0f, 0);
  const CHARGAIN_T& guard = f.cgp[15];
  EXPECT_EQ(guard.C, 46u);
  EXPECT_EQ(guard.ACTSP, 60);                   // the gap is element 60
  EXPECT_FLOAT_EQ(guard.ACTDT, (3 + 0.5) * kX);  // bars 1 + 2 modules
  EXPECT_FLOAT_EQ(guard.ACTLT, (1 - 0.25) * kX);
  EXPECT_EQ(f.cgp[16].ACTSP, 64);
  EXPECT_EQ(f.cgp[0].ACTSP, 1);
  EXPECT_FLOAT_EQ(f.cgp[0].ACTDT, (2 + 0.5) * kX);
}

TEST(ModuleStatistics, AddOnAtAnotherModuleWidthIsFlagged) {
  DefaultSettings settings;
  TableSymbology table(EAN);
  EanAddOn symbol;
  const struct {
    double scale;
    bool flagged;
  } cases[] = {{1.0, false}, {1.05, false}, {0.95, false}, {1.12, true}, {0.88, true}};
  for (const auto& c : cases) {
    ScanFixture f;
    symbol.install(f, 0.0, c.scale);
    traditional_parameters(table.symbologies, f.scan, 1.0f, 0);
    EXPECT_EQ((f.bc.ERRMASK & ERRMASK_EUADDON) != 0, c.flagged) << "add-on scale " << c.scale;
    // The main symbol's X (its last window reaches into the add-on guard).
    EXPECT_NEAR(f.ti.NBW, kX * 0.001f, kX * 0.001f * 0.01f);
  }
}

// Ten characters of one pattern, character j printed at module width x[j]:
// a window's Z is the mean module width of the characters it spans.
struct UniformCharacters {
  std::vector<float> x;
  ScanFixture f;
  explicit UniformCharacters(int n) {
    // The Code 128 character 0: bar 2, space 1, bar 2, space 2, bar 2, space 2.
    const std::vector<double> runs{2, 1, 2, 2, 2, 2};
    g_char_table[7] = module_record(runs, {7, 0, 6});
    std::vector<uint16_t> w{3200};
    for (int j = 0; j < n; ++j) {
      x.push_back(static_cast<float>(100 + 30 * j * j));
      for (double r : runs) w.push_back(static_cast<uint16_t>(r * x.back()));
    }
    w.push_back(3200);
    f.bc.SYMB = C128;
    f.set_codewords(std::vector<uint32_t>(static_cast<size_t>(n), 7));
    f.set_bars(w);
  }
  float mean_x(int from, int to) const {
    float s = 0;
    for (int j = from; j <= to; ++j) s += x[static_cast<size_t>(j)];
    return s / static_cast<float>(to - from + 1);
  }
};

TEST(ModuleStatistics, MovingWindowOverAverageCharacters) {
  DefaultSettings settings;
  TableSymbology table(C128);
  const struct {
    int average;
    int character;
    int from, to;
  } cases[] = {
      {3, 0, 0, 2}, {3, 1, 0, 2}, {3, 5, 4, 6}, {3, 8, 7, 9}, {3, 9, 8, 9},
      {4, 0, 0, 3}, {4, 5, 3, 6}, {4, 7, 5, 8}, {4, 8, 6, 9}, {4, 9, 7, 9},
      {1, 4, 4, 4}, {0, 4, 4, 4}, {-3, 5, 4, 6},
  };
  for (const auto& c : cases) {
    UniformCharacters u(10);
    general().average = c.average;
    traditional_parameters(table.symbologies, u.f.scan, 1.0f, 0);
    EXPECT_NEAR(u.f.cgp[c.character].Z, u.mean_x(c.from, c.to), 1e-2)
        << "average " << c.average << " character " << c.character;
    EXPECT_NEAR(u.f.cgp[c.character].G, 0.0f, 1e-5);
  }
}

TEST(ModuleStatistics, NegativeAverageWeighsTheCharacterValues) {
  DefaultSettings settings;
  TableSymbology table(C128);
  UniformCharacters u(5);
  general().average = -1;  // each character alone
  traditional_parameters(table.symbologies, u.f.scan, 1.0f, 0);
  EXPECT_NEAR(u.f.ti.Z, u.mean_x(0, 4), 1e-2);  // equal CMODS: the plain mean
  EXPECT_NEAR(u.f.ti.GAIN, 0.0f, 1e-5);
  general().average = 3;
  traditional_parameters(table.symbologies, u.f.scan, 1.0f, 0);
  // Over all characters at once: total dark width over dark modules.
  EXPECT_NEAR(u.f.ti.Z, u.mean_x(0, 4), 1e-2);
}

TEST(ModuleStatistics, UndecodableCharacterKeepsTheOthersAligned) {
  DefaultSettings settings;
  TableSymbology table(C128);
  UniformCharacters u(6);
  g_char_table[0xFFFFFFFF] = CHARGAIN_T{6, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0};
  u.f.set_codewords({7, 7, 0xFFFFFFFF, 7, 7, 7});
  general().average = 1;
  traditional_parameters(table.symbologies, u.f.scan, 1.0f, 0);
  ASSERT_EQ(u.f.ts.CC, 5);
  EXPECT_EQ(u.f.cgp[2].ACTSP, 19);  // character 3 of the symbol
  for (int r = 0; r < 5; ++r) {
    const int symbol_char = r < 2 ? r : r + 1;
    EXPECT_NEAR(u.f.cgp[r].Z, u.x[static_cast<size_t>(symbol_char)], 1e-2) << "record " << r;
  }
}

TEST(ModuleStatistics, RecordsReachingPastTheDecodeReadNothingBeyondIt) {
  DefaultSettings settings;
  TableSymbology table(C128);
  UniformCharacters u(2);
  u.f.set_codewords({7, 7, 7, 7, 7});  // three more characters than elements
  general().average = 1;
  traditional_parameters(table.symbologies, u.f.scan, 1.0f, 0);
  ASSERT_EQ(u.f.ts.CC, 5);
  EXPECT_FLOAT_EQ(u.f.cgp[2].ACTDT, 0.0f);
  EXPECT_FLOAT_EQ(u.f.cgp[4].ACTLT, 0.0f);
  EXPECT_NEAR(u.f.cgp[1].Z, u.x[1], 1e-2);
}

// Two-width symbols: narrow 1 X, wide `ratio` X, bars `gain` X wider.
struct TwoWidthSymbol {
  std::vector<double> runs;
  std::vector<Char> chars;
  void install(ScanFixture& f, SYMB_E symb, double gain) {
    std::vector<uint32_t> cw;
    for (const Char& c : chars) {
      g_char_table[c.codeword] = two_width_record(runs, c);
      cw.push_back(c.codeword);
    }
    f.bc.SYMB = symb;
    f.set_codewords(cw);
    f.set_bars(printed(runs, gain));
  }
};

TEST(TwoWidthStatistics, Code39GainRatioAndNarrowWidth) {
  DefaultSettings settings;
  TableSymbology table(C39);
  TwoWidthSymbol s;
  s.runs = synth::two_width(synth::runs(synth::encode(synth::Symbology::kCode39, "AB1")), 2.5)
               .widths;
  ASSERT_EQ(s.runs.size(), 49u);
  for (uint32_t i = 0; i < 5; ++i) s.chars.push_back({i, 10 * i, 9, 0, 1});  // gap after each
  ScanFixture f;
  s.install(f, C39, 0.2);
  traditional_parameters(table.symbologies, f.scan, 1.0f, 0);
  ASSERT_EQ(f.ts.CC, 5);
  EXPECT_NEAR(f.ti.WNR, 2.5f, 1e-5);
  EXPECT_NEAR(f.ti.Z, kX, 1e-3);
  EXPECT_NEAR(f.ti.GAIN, 0.2f, 1e-5);
  EXPECT_NEAR(f.ti.TOL, 22.0f / 81, 1e-6);
  EXPECT_EQ(f.cgp[4].COUNT, 9);  // no gap after the stop character
  for (int j = 0; j < 5; ++j) {
    EXPECT_NEAR(f.cgp[j].N, 2.5f, 1e-5) << j;
    EXPECT_NEAR(f.cgp[j].Z, kX, 1e-3) << j;
    EXPECT_NEAR(f.cgp[j].G, 0.2f, 1e-5) << j;
    EXPECT_EQ(f.cgp[j].ACTSP, 1 + 10 * j);
    EXPECT_EQ(f.cgp[j].DKTOT, 0.0f);
  }
}

TEST(TwoWidthStatistics, ItfStopCharacterTakesTheSymbolsRatio) {
  DefaultSettings settings;
  TableSymbology table(ITF);
  TwoWidthSymbol s;
  s.runs = synth::two_width(synth::runs(synth::encode(synth::Symbology::kItf, "1234")), 3.0)
               .widths;
  ASSERT_EQ(s.runs.size(), 27u);
  s.chars = {{10, 0, 4}, {12, 4, 10}, {34, 14, 10}, {11, 24, 3}};
  ScanFixture f;
  s.install(f, ITF, 0.2);
  ASSERT_EQ(g_char_table[10].PATT, 0u);  // the start is all narrow
  ASSERT_EQ(g_char_table[11].PATT, 4u);  // wide bar, narrow space, narrow bar
  traditional_parameters(table.symbologies, f.scan, 1.0f, 0);
  EXPECT_NEAR(f.ti.WNR, 3.0f, 1e-5);
  EXPECT_NEAR(f.ti.Z, kX, 1e-3);
  EXPECT_NEAR(f.ti.GAIN, 0.2f, 1e-5);
  EXPECT_NEAR(f.ti.TOL, (18 * 3.0f - 21) / 80, 1e-6);
  EXPECT_FLOAT_EQ(f.cgp[3].N, f.ti.WNR);  // on its own it would be 3.2
  EXPECT_NEAR(f.cgp[1].N, 3.0f, 1e-5);
}

TEST(TraditionalParameters, DecodeWithoutCodewordsIsZeroed) {
  DefaultSettings settings;
  ScanFixture f;
  f.bc.SYMB = C39;
  f.set_bars({3200, 320, 3200});
  f.ti = TRADINFO_T{1, 2, 3, 4, 5, 6, 7};  // what a previous scan left
  f.ts.CC = 9;
  traditional_parameters(library_symbologies(), f.scan, 1.0f, 250);
  EXPECT_EQ(f.ts.CC, 0);
  EXPECT_EQ(f.ti.GAIN, 0.0f);
  EXPECT_EQ(f.ti.Z, 0.0f);
  EXPECT_EQ(f.ti.NBW, 0.0f);
  EXPECT_EQ(f.ti.TOL, 0.0f);
  EXPECT_EQ(f.ti.PCSMIN, 0.0f);
}

TEST(TraditionalParameters, WithoutUnitSizeNbwIsTheReadersGivenZ) {
  DefaultSettings settings;
  TableSymbology table(C128);
  UniformCharacters u(3);
  traditional_parameters(table.symbologies, u.f.scan, 0.0f, 330);
  EXPECT_EQ(u.f.ti.NBW, 330.0f);
  EXPECT_FLOAT_EQ(u.f.ti.TOL, 0.33f);
}

TEST(Tolerance, PerSymbologyAtKnownXAndRatio) {
  const struct {
    SYMB_E symb;
    float x;
    float wnr;
    float tol;
  } cases[] = {
      {EAN, 330.0f, 0, 0.305f},
      {EAN, 264.0f, 0, 1 - 900.0f / 1040},
      {EAN, 660.0f, 0, 0.47f - 216.0f / 2600},
      {EAN, 231.0f, 0, 1 - 900.0f / 910},   // 70 %
      {EAN, 229.0f, 0, 0},                   // 69.4 % rounds to 69
      {EAN, 326.7f, 0, 1 - 900.0f / 1287},   // 99 %
      {EAN, 333.3f, 0, 0.47f - 216.0f / 1313},  // 101 %
      {C39, 250, 2.5f, 22.0f / 81},
      {C39, 250, 3.4f, 28.0f / 81},
      {C39, 250, 0.5f, 0},  // implausible ratios give no tolerance, not a negative one
      {ITF, 250, 2.5f, 24.0f / 80},
      {ITF, 250, 1.0f, 0},
      {CBAR, 250, 2.5f, 4.5f / 20},
      {CBAR, 250, 1.5f, 0},
      {C128, 100, 0, 0.33f},
      {RSS, 100, 0, 0.33f},
      {MSI, 200, 0, 0.1875f},
      {MSI, 400, 0, 0.25f},
      {MSI, 500, 0, 0.3f},
      {MSI, 501, 0, 1.0f / 3},
      {C93, 190, 0, (85.5f - 25) / 190},
      {C93, 189.9f, 0, 0.3f},
      {NOSYMB, 300, 2.5f, 0},
  };
  for (const auto& c : cases) {
    TRADINFO_T t{};
    t.WNR = c.wnr;
    EXPECT_NEAR(tolerance(library_symbologies(), t, c.symb, c.x), c.tol, 1e-5) << "symbology " << c.symb << " x " << c.x;
  }
}

struct Averaged {
  std::vector<SYMB_E> symb;
  std::vector<TRADINFO_T> t;
  std::vector<CODEINFO_T> co;
  std::vector<const CODEINFO_T*> list;
  explicit Averaged(std::vector<std::pair<SYMB_E, TRADINFO_T>> scans) {
    for (auto& [s, ti] : scans) {
      symb.push_back(s);
      t.push_back(ti);
    }
    co.resize(symb.size());
    for (size_t i = 0; i < symb.size(); ++i) {
      co[i].SYMP = &symb[i];
      co[i].TIP = &t[i];
      list.push_back(&co[i]);
    }
  }
};

TEST(AverageTradinfo, MeansSmallestPcsminOfTheSymbologyAndTolerance) {
  Averaged a({{C39, {0.1f, 2.0f, 300, 0.8f, 0, 250, 0.8f}},
              {C128, {0.2f, 3.0f, 330, 0.7f, 0, 260, 0.6f}},
              {C39, {0.3f, 2.5f, 360, 0.9f, 0, 270, 0.7f}}});
  TRADINFO_T d{};
  average_tradinfo(library_symbologies(), d, a.list.data(), 3);
  EXPECT_NEAR(d.GAIN, 0.2f, 1e-6);
  EXPECT_NEAR(d.WNR, 2.5f, 1e-6);
  EXPECT_NEAR(d.Z, 330.0f, 1e-4);
  EXPECT_NEAR(d.PCS, 0.8f, 1e-6);
  EXPECT_NEAR(d.NBW, 260.0f, 1e-4);
  EXPECT_FLOAT_EQ(d.PCSMIN, 0.7f);
  EXPECT_NEAR(d.TOL, 22.0f / 81, 1e-6);

  Averaged one({{MSI, {0, 0, 0, 0, 0, 0, 1.5f}}});
  average_tradinfo(library_symbologies(), d, one.list.data(), 1);
  EXPECT_FLOAT_EQ(d.PCSMIN, 1.0f);  // never above 1
  EXPECT_FLOAT_EQ(d.TOL, 0.1875f);
}

}  // namespace
}  // namespace gradex
