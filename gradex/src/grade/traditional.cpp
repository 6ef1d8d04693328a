#include "grade/traditional.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/settings.h"
#include "symbologies/symbology.h"
#include "symbologies/two_width.h"

namespace gradex {

namespace {

// Elements of codewords without a pattern (undecodable characters) that
// come before each kept record: the walks over BARS step over them so that
// the characters after them keep their own elements.
using SkipBefore = std::array<uint16_t, CODESIZE>;

// The decode's bar and space widths; element 0 is the leading quiet zone and
// element BC the trailing one, so characters lie in 1 .. BC - 1.
struct Bars {
  const uint16_t* widths;
  int32_t end;  // first index that is no character element
  bool has(int32_t i) const { return i >= 1 && i < end; }
  float operator[](int32_t i) const { return static_cast<float>(widths[i]); }
};

Bars bars_of(const SCANINFO_T& scan) {
  const BARCODE_T& bc = *scan.BCP;
  if (bc.BARS == nullptr) return {nullptr, 0};
  return {bc.BARS, std::min<int32_t>(bc.BC, scan.DATASIZE)};
}

uint16_t index16(int32_t i) { return static_cast<uint16_t>(std::clamp(i, 0, 65535)); }

int build_records(const SymbologyTable& symbologies, SCANINFO_T& scan, SkipBefore& skip) {
  TRADSCAN_T& ts = *scan.TSP;
  const SYMB_E symb = scan.BCP->SYMB;
  const SYMBDESC_T* desc = (symb >= 0 && symb < kSymbologies) ? &symbologies[symb] : nullptr;
  const Codewords cw = view(*scan.BCP->RAW);
  int cc = 0;
  uint32_t pending = 0;
  for (uint32_t i = 0; i < cw.count && cc < CODESIZE; ++i) {
    CHARGAIN_T& r = ts.CGP[cc];
    r = CHARGAIN_T{};
    if (desc != nullptr && desc->char_modules != nullptr) desc->char_modules(r, cw[i]);
    if (r.SELEM == 0) {
      pending += r.COUNT;
      continue;
    }
    r.C = cw[i];
    skip[static_cast<size_t>(cc)] = static_cast<uint16_t>(std::min<uint32_t>(pending, 65535));
    pending = 0;
    ++cc;
  }
  ts.CC = static_cast<uint16_t>(cc);
  return cc;
}

// ---- Module symbologies (CharacterMeasure::kModules) ----

// A character's own elements are the last SELEM of its COUNT; own element j
// (counted within the character) is a space when (j AND 1) equals the
// character's parity.
struct ModuleFrame {
  int32_t first_own;
  int32_t count;
  int parity;
  bool is_space(int32_t j) const { return (j & 1) == parity; }
};

ModuleFrame module_frame(const CHARGAIN_T& r) {
  const int first_light =
      (r.CMODS >= 1 && r.CMODS <= 32) ? static_cast<int>((r.PATT >> (r.CMODS - 1)) & 1u) : 0;
  const int parity = (first_light == 0 ? 1 : 0) ^ ((r.COUNT ^ r.SELEM) & 1);
  const int32_t first_own = r.COUNT > r.SELEM ? r.COUNT - r.SELEM : 0;
  return {first_own, r.COUNT, parity};
}

struct OwnCounts {
  std::array<uint16_t, CODESIZE> bars{};
  std::array<uint16_t, CODESIZE> spaces{};
};

void measure_module_characters(TRADSCAN_T& ts, int cc, const Bars& bars, const SkipBefore& skip,
                               OwnCounts& own) {
  int32_t pos = 1;
  for (int r = 0; r < cc; ++r) {
    CHARGAIN_T& c = ts.CGP[r];
    pos += skip[static_cast<size_t>(r)];
    const ModuleFrame f = module_frame(c);
    float dark = 0.0f, light = 0.0f;
    uint16_t nb = 0, ns = 0;
    for (int32_t j = f.first_own; j < f.count; ++j) {
      const bool space = f.is_space(j);
      ++(space ? ns : nb);
      if (!bars.has(pos + j)) continue;
      (space ? light : dark) += bars[pos + j];
    }
    c.ACTDT = dark;
    c.ACTLT = light;
    c.ACTSP = index16(pos);
    c.N = 0.0f;
    own.bars[static_cast<size_t>(r)] = nb;
    own.spaces[static_cast<size_t>(r)] = ns;
    pos += c.COUNT;
  }
}

struct Gain {
  float g = 0.0f;
  float z = 0.0f;
};

// Bar gain (modules per bar) and module width of records first .. first + w - 1:
// with the bars printed g modules wider and the spaces g narrower,
// D = (Md + nB g) Z and L = (Ml - nS g) Z.
Gain window_gain(const TRADSCAN_T& ts, const OwnCounts& own, int first, int w) {
  float nb = 0, ns = 0, md = 0, ml = 0, d = 0, l = 0;
  for (int r = first; r < first + w; ++r) {
    const CHARGAIN_T& c = ts.CGP[r];
    nb += own.bars[static_cast<size_t>(r)];
    ns += own.spaces[static_cast<size_t>(r)];
    md += c.DKTOT;
    ml += static_cast<float>(c.CMODS) - c.DKTOT;
    d += c.ACTDT;
    l += c.ACTLT;
  }
  Gain out;
  if (!(d > 0 && l > 0)) return out;
  const float ratio = d / l;
  const float den = ratio * ns + nb;
  if (den == 0) return out;
  out.g = (ratio * ml - md) / den;
  const float zden = nb * out.g + md;
  out.z = zden == 0 ? 0.0f : d / zden;
  if (zden == 0) out.g = 0.0f;
  return out;
}

void module_statistics(SCANINFO_T& scan, int cc, const SkipBefore& skip) {
  TRADSCAN_T& ts = *scan.TSP;
  TRADINFO_T& t = *scan.COP->TIP;
  OwnCounts own;
  measure_module_characters(ts, cc, bars_of(scan), skip, own);

  const int32_t average = general().average;
  const int span = static_cast<int>(std::max<int64_t>(1, std::llabs(static_cast<int64_t>(average))));
  for (int j = 0; j < cc; ++j) {
    int w = std::min<int>(span, CODESIZE);
    const int first = std::max(0, j - w / 2);
    if (first + w >= cc) w = cc - first;
    const Gain g = window_gain(ts, own, first, w);
    ts.CGP[j].G = g.g;
    ts.CGP[j].Z = g.z;
  }

  t.WNR = 0.0f;
  if (average >= 0) {
    const Gain g = window_gain(ts, own, 0, cc);
    t.GAIN = g.g;
    t.Z = g.z;
    return;
  }
  float gs = 0, selem = 0, zs = 0, cmods = 0;
  for (int r = 0; r < cc; ++r) {
    const CHARGAIN_T& c = ts.CGP[r];
    gs += static_cast<float>(c.SELEM) * c.G;
    selem += c.SELEM;
    zs += static_cast<float>(c.CMODS) * c.Z;
    cmods += c.CMODS;
  }
  t.GAIN = selem > 0 ? gs / selem : 0.0f;
  t.Z = cmods > 0 ? zs / cmods : 0.0f;
}

// ---- Two-width symbologies (CharacterMeasure::kTwoWidth) ----

void tally_character(ELEMS_T& e, const CHARGAIN_T& c, int32_t pos, const Bars& bars) {
  const int32_t n = c.SELEM;
  for (int32_t k = n - 1; k >= 0; --k) {
    const int32_t bit = n - 1 - k;  // the last element is bit 0
    const bool wide = bit < 32 && ((c.PATT >> bit) & 1u) != 0;
    if (!bars.has(pos + k)) continue;
    const float w = bars[pos + k];
    const bool bar = (k & 1) == 0;
    tally_add(bar ? (wide ? e.WB : e.NB) : (wide ? e.WS : e.NS), w);
  }
}

void two_width_statistics(SCANINFO_T& scan, int cc, const SkipBefore& skip) {
  TRADSCAN_T& ts = *scan.TSP;
  TRADINFO_T& t = *scan.COP->TIP;
  const Bars bars = bars_of(scan);
  ELEMS_T totals{};
  int32_t pos = 1;
  for (int r = 0; r < cc; ++r) {
    CHARGAIN_T& c = ts.CGP[r];
    pos += skip[static_cast<size_t>(r)];
    c.DKTOT = c.ACTDT = c.ACTLT = 0.0f;
    ELEMS_T own{};
    tally_character(own, c, pos, bars);
    if (c.PATT != 0) elems_merge(totals, own);
    elems_mean(own);
    c.Z = elems_narrow_width(own);
    c.N = elems_ratio(own);
    c.G = elems_gain(own, c.Z);
    c.ACTSP = index16(pos);
    pos += c.SELEM;
    if (c.COUNT > c.SELEM) pos += c.COUNT - c.SELEM;  // the gap after the character
  }
  elems_mean(totals);
  t.WNR = elems_ratio(totals);
  t.Z = elems_narrow_width(totals);
  t.GAIN = elems_gain(totals, t.Z);
}

float mean_z(const TRADSCAN_T& ts, int from, int to) {
  if (to <= from) return 0.0f;
  float sum = 0.0f;
  for (int r = from; r < to; ++r) sum += ts.CGP[r].Z;
  return sum / static_cast<float>(to - from);
}

float micrometres(float z, float unitsize) { return static_cast<float>(z * unitsize * 0.001); }

// NBW of a symbol with an add-on (its first record `guard`, cc when none
// was found) is that of its main symbol; an add-on not found, or printed
// more than 10 % narrower or wider (this system's own limit), is flagged.
void add_on_x(SCANINFO_T& scan, int cc, int guard, float unitsize) {
  const TRADSCAN_T& ts = *scan.TSP;
  const float main_z = mean_z(ts, 0, guard);
  scan.COP->TIP->NBW = micrometres(main_z, unitsize);
  const bool found = guard < cc;
  const float add_on_z = mean_z(ts, guard, cc);
  if (!found || add_on_z < 0.9f * main_z || !(add_on_z <= 1.1f * main_z))
    scan.BCP->ERRMASK |= ERRMASK_EUADDON;
}

// The first record of the decode's add-on, or -1 without one.
int add_on_record(const GradingRules* rules, const SCANINFO_T& scan, int cc) {
  if (rules == nullptr || rules->add_on_record == nullptr) return -1;
  return rules->add_on_record(*scan.TSP, view(*scan.BCP->RAW), cc);
}

}  // namespace

void traditional_parameters(const SymbologyTable& symbologies, SCANINFO_T& scan, float unitsize,
                            uint16_t givenz) {
  TRADSCAN_T& ts = *scan.TSP;
  TRADINFO_T& t = *scan.COP->TIP;
  ts.CC = 0;
  if (view(*scan.BCP->RAW).count == 0) {
    t = TRADINFO_T{};
    return;
  }
  SkipBefore skip{};
  const int cc = build_records(symbologies, scan, skip);
  const SYMB_E symb = scan.BCP->SYMB;
  const GradingRules* rules = grading_rules(symbologies, symb);

  switch (rules != nullptr ? rules->measure : CharacterMeasure::kNone) {
    case CharacterMeasure::kModules:
      module_statistics(scan, cc, skip);
      break;
    case CharacterMeasure::kTwoWidth:
      if (rules->stop_without_gap && cc > 0 && ts.CGP[cc - 1].COUNT > 0) --ts.CGP[cc - 1].COUNT;
      two_width_statistics(scan, cc, skip);
      if (rules->stop_takes_scan_ratio && cc > 0) ts.CGP[cc - 1].N = t.WNR;
      break;
    case CharacterMeasure::kNone:
      t.GAIN = t.WNR = t.Z = 0.0f;
      break;
  }

  if (!(unitsize > 0)) {
    t.NBW = givenz;
  } else {
    const int guard = add_on_record(rules, scan, cc);
    if (guard >= 0)
      add_on_x(scan, cc, guard, unitsize);
    else
      t.NBW = micrometres(t.Z, unitsize);
  }
  t.TOL = tolerance(symbologies, t, symb, t.NBW);
}

float tolerance(const SymbologyTable& symbologies, const TRADINFO_T& t, SYMB_E symb, float x) {
  const GradingRules* rules = grading_rules(symbologies, symb);
  return (rules != nullptr && rules->tolerance != nullptr) ? rules->tolerance(t, x) : 0.0f;
}

void average_tradinfo(const SymbologyTable& symbologies, TRADINFO_T& d,
                      const CODEINFO_T* const* list, int n) {
  TRADINFO_T out{};
  if (list == nullptr || n < 1) {
    d = out;
    return;
  }
  const SYMB_E symb = *list[0]->SYMP;
  out.PCSMIN = 1.0f;
  for (int i = 0; i < n; ++i) {
    const TRADINFO_T& s = *list[i]->TIP;
    out.GAIN += s.GAIN;
    out.WNR += s.WNR;
    out.Z += s.Z;
    out.PCS += s.PCS;
    out.NBW += s.NBW;
    if (*list[i]->SYMP == symb) out.PCSMIN = std::min(out.PCSMIN, s.PCSMIN);
  }
  const auto count = static_cast<float>(n);
  out.GAIN /= count;
  out.WNR /= count;
  out.Z /= count;
  out.PCS /= count;
  out.NBW /= count;
  out.TOL = tolerance(symbologies, out, symb, out.NBW);
  d = out;
}

}  // namespace gradex
