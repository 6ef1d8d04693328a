// EAN/UPC character patterns for the traditional parameters and the
// per-character ISO/ANSI analysis of the profile's element records: each
// character decoded again by the reference decode algorithm of ISO/IEC
// 15420:2009 and its decodability graded as ISO/IEC 15416:2016 asks
// (decodability against the symbology's reference thresholds).
#include <algorithm>
#include <array>
#include <cmath>

#include "symbologies/char_decode.h"
#include "symbologies/ean/ean.h"
#include "symbologies/ean/ean_tables.h"

namespace gradex {

using namespace ean;

namespace {

// --- Digit patterns of the character records ---------------------------------

struct DigitModules {
  uint32_t patt;  // 1 = light module, first module in bit 6
  float dktot;
};

// Indexed by the codeword's set bits (0x00, 0x10, 0x20, 0x30 as 0..3) and digit.
using DigitModuleTable = std::array<std::array<DigitModules, 10>, 4>;

constexpr int light_count(uint32_t bits) {
  int n = 0;
  for (int i = 0; i < 7; ++i) n += (bits >> i) & 1u;
  return n;
}

constexpr DigitModuleTable build_digit_modules() {
  DigitModuleTable t{};
  for (size_t set = 0; set < 4; ++set) {
    for (size_t d = 0; d < 10; ++d) {
      const uint32_t a = kSetABits[d];
      const uint32_t reversed = reverse_bits(a, 7);
      uint32_t patt = 0;
      float e = 0;
      switch (set) {
        case 0:  // set B, left half
          patt = reversed;
          e = 1.0f / 13;
          break;
        case 1:  // set A
          patt = a ^ 0x7F;
          e = -1.0f / 13;
          break;
        case 2:  // right half, wrong parity
          patt = reversed ^ 0x7F;
          e = -1.0f / 13;
          break;
        default:  // set C
          patt = a;
          e = 1.0f / 13;
          break;
      }
      float dark = static_cast<float>(7 - light_count(patt));
      // Digits 1, 2, 7 and 8 are printed with bars 1/13 of a module narrower
      // or wider in every set (ISO/IEC 15420:2009, number sets A, B and C).
      if (d == 1 || d == 2) dark += 2 * e;
      if (d == 7 || d == 8) dark -= 2 * e;
      t[set][d] = {patt, dark};
    }
  }
  return t;
}

constexpr DigitModuleTable kDigitModules = build_digit_modules();
// Set A 0 is 0001101 dark, so light 1110010; set C 0 is its complement.
static_assert(kDigitModules[1][0].patt == 0x72 && kDigitModules[3][0].patt == 0x0D);

bool is_digit_codeword(uint32_t c) { return (c & ~0x3Fu) == 0 && (c & 0x0F) <= 9; }

// --- Analysis layouts -----------------------------------------------------------

struct Layout {
  uint16_t min_elements;  // ANSISCAN_T.BC from which the layout applies
  MainSymbol main;
  int8_t addon;
  int8_t characters;
};

// By the element count alone, in ascending order: the main symbol's
// elements and those of its add-on (ISO/IEC 15420:2009, symbol structure
// and add-on symbols).
constexpr std::array<Layout, 9> kLayouts = {{
    {34, MainSymbol::kUpcE, 0, 8},
    {44, MainSymbol::kEan8, 0, 11},
    {48, MainSymbol::kUpcE, 2, 12},
    {58, MainSymbol::kEan8, 2, 15},
    {60, MainSymbol::kEan13, 0, 15},
    {66, MainSymbol::kUpcE, 5, 18},
    {74, MainSymbol::kEan13, 2, 19},
    {76, MainSymbol::kEan8, 5, 21},
    {92, MainSymbol::kEan13, 5, 25},
}};

// Characters of each layout: guards, digits, add-on guard and delimiters.
constexpr int layout_characters(MainSymbol main, int addon) {
  const int main_chars = main == MainSymbol::kEan13 ? 15 : main == MainSymbol::kEan8 ? 11 : 8;
  return main_chars + (addon == 0 ? 0 : 1 + addon + (addon - 1));
}
constexpr bool layouts_consistent() {
  for (const Layout& l : kLayouts)
    if (layout_characters(l.main, l.addon) != l.characters) return false;
  return true;
}
static_assert(layouts_consistent());

const Layout* layout_for(uint16_t bc) {
  const Layout* chosen = nullptr;
  for (const Layout& l : kLayouts)
    if (bc >= l.min_elements) chosen = &l;
  return chosen;
}

// --- One analysis ----------------------------------------------------------------

class Analysis {
 public:
  Analysis(const BARINFO_T* elems, CHARINFO_T* chars) : el_(elems), ci_(chars) {}

  int characters() const { return n_; }

  void digit(int first, bool shifted) {
    CHARINFO_T& c = ci_[n_++];
    float rt[5] = {};
    float tn[2] = {};
    uint16_t ti[2] = {};
    c.RT = rt;
    c.TN = tn;
    c.TI = ti;
    decode_similar_edges(c, &el_[first], 2, 5, 7, shifted, ean_digit_mapper);
    if (!shifted && c.C != BADCHAR) c.C ^= kSetC;
    c.V = ean_digit_decodability(c);
    // The scratch arrays end with this digit.
    c.RT = nullptr;
    c.TN = nullptr;
    c.TI = nullptr;
  }

  void start_guard(int first) {
    CHARINFO_T& c = guard(first, 3, kStartGuard, false);
    const float d = width(first + 1) + width(first + 2);
    c.V = guard_decodability(&d, 1, digit_width(first + 3));
  }

  void end_guard(int first) {
    CHARINFO_T& c = guard(first, 3, kEndGuard, false);
    const float d = width(first) + width(first + 1);
    c.V = guard_decodability(&d, 1, digit_width(first - 4));
  }

  void centre_guard(int first) {
    CHARINFO_T& c = guard(first, 5, kCentreGuard, true);
    float d[4];
    distances(first, d, 4);
    c.V = std::min(guard_decodability(d, 3, digit_width(first - 4)),
                   guard_decodability(d + 1, 3, digit_width(first + 5)));
  }

  void upce_end_guard(int first) {
    CHARINFO_T& c = guard(first, 6, kUpceEndGuard, true);
    float d[4];
    distances(first, d, 4);
    c.V = guard_decodability(d, 4, digit_width(first - 4));
  }

  void addon_guard(int first) { guard(first, 3, kAddonGuard, false).V = 1; }
  void delimiter(int first) { guard(first, 2, kAddonDelimiter, true).V = 1; }

 private:
  float width(int i) const { return el_[i].WIDTH; }
  float digit_width(int first) const { return sum_widths(&el_[first], 4); }

  void distances(int first, float* d, int count) const {
    for (int i = 0; i < count; ++i) d[i] = width(first + i) + width(first + i + 1);
  }

  CHARINFO_T& guard(int first, int elements, uint32_t code, bool starts_light) {
    CHARINFO_T& c = ci_[n_++];
    c.C = code;
    c.S = sum_widths(&el_[first], elements);
    c.WB = starts_light ? sum_bar_widths(&el_[first + 1], elements - 1) : sum_bar_widths(&el_[first], elements);
    return c;
  }

  const BARINFO_T* el_;
  CHARINFO_T* ci_;
  int n_ = 0;
};

// Digits from element `first` on, `count` of them, shifted (beginning with a
// space) or not; answers the element after them.
int digits(Analysis& a, int first, int count, bool shifted) {
  for (int i = 0; i < count; ++i) a.digit(first + 4 * i, shifted);
  return first + 4 * count;
}

}  // namespace

uint32_t ean_char_modules(CHARGAIN_T& cg, uint32_t codeword) {
  for (const GuardModules& g : kGuardModules) {
    if (g.codeword != codeword) continue;
    cg.COUNT = g.count;
    cg.SELEM = g.selem;
    cg.CMODS = g.cmods;
    cg.PATT = g.patt;
    cg.DKTOT = g.dktot;
    return cg.PATT;
  }
  if (codeword == kFiller) {
    cg.COUNT = 0;
    cg.SELEM = 0;
    cg.CMODS = 0;
    cg.PATT = 0;
    cg.DKTOT = 0;
    return 0;
  }
  if (!is_digit_codeword(codeword)) {
    // -1, or a value no reader writes: four elements without a pattern.
    cg.COUNT = 4;
    cg.SELEM = 0;
    return cg.PATT;
  }
  const DigitModules& m = kDigitModules[(codeword >> 4) & 3][codeword & 0x0F];
  cg.COUNT = 4;
  cg.SELEM = 4;
  cg.CMODS = 7;
  cg.PATT = m.patt;
  cg.DKTOT = m.dktot;
  return cg.PATT;
}

int32_t ean_digit_mapper(const uint16_t* classes, float bar_modules) {
  const int t1 = classes[0];
  const int t2 = classes[1];
  if (t1 < 2 || t1 > 5 || t2 < 2 || t2 > 5) return -1;
  const DigitCell& cell = ean_digit_table[static_cast<size_t>(cell_index(t1, t2))];
  int32_t digit = cell.low;
  if (cell.high >= 0) {
    const float mid = cell.threshold_modules();
    if (t1 == 3)
      digit = bar_modules > mid ? cell.high : cell.low;
    else
      digit = bar_modules < mid ? cell.low : cell.high;
  }
  if ((t1 + t2) & 1) digit |= static_cast<int32_t>(kOddParity);
  return digit;
}

float ean_digit_decodability(const CHARINFO_T& ci) {
  if (ci.S <= 0) return 0;
  const float margin = threshold_margin(ci.TN, ci.RT, 2, 5);
  const float a = margin * 7 * 2 / ci.S;
  float b = 1;
  const uint32_t d = ci.C & 0x0F;
  if (d == 1 || d == 2 || d == 7 || d == 8) {
    const float k = ((ci.TI[0] + ci.TI[1]) & 1) ? 4.0f : 3.0f;
    b = 0.8666667f * std::fabs(7 * ci.WB / ci.S - k);
  }
  return std::min(a, b);
}

float guard_decodability(const float* distances, int count, float d) {
  if (d == 0) return 0;
  const float rt[2] = {1.5f * d / 7, 2.5f * d / 7};
  const float margin = threshold_margin(distances, rt, count, 2);
  return std::min(margin * 2 * 7 / d, 1.0f);
}

int32_t ean_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T*, AnalysisMemos&) {
  if (aip != nullptr) aip->S = 0;
  int32_t count = 0;
  const Layout* layout = asp != nullptr && asp->BIP != nullptr && asp->CIP != nullptr ? layout_for(asp->BC) : nullptr;
  if (layout != nullptr) {
    Analysis a(asp->BIP, asp->CIP);
    a.start_guard(1);
    int gap = 0;
    switch (layout->main) {
      case MainSymbol::kEan13:
        digits(a, 4, 6, true);
        a.centre_guard(28);
        digits(a, 33, 6, false);
        a.end_guard(57);
        gap = 60;
        break;
      case MainSymbol::kEan8:
        digits(a, 4, 4, true);
        a.centre_guard(20);
        digits(a, 25, 4, false);
        a.end_guard(41);
        gap = 44;
        break;
      case MainSymbol::kUpcE:
        digits(a, 4, 6, true);
        a.upce_end_guard(28);
        gap = 34;
        break;
    }
    if (layout->addon > 0) {
      a.addon_guard(gap + 1);
      int q = gap + 4;
      for (int i = 0; i < layout->addon; ++i) {
        if (i > 0) {
          a.delimiter(q);
          q += 2;
        }
        q = digits(a, q, 1, true);
      }
    }
    count = a.characters();
    asp->CC = static_cast<uint16_t>(count);
  } else if (asp != nullptr) {
    asp->CC = 0;
  }
  if (aip != nullptr) {
    aip->N = 0;
    aip->G = 0;
    aip->Z = 0;
  }
  return count;
}

}  // namespace gradex
