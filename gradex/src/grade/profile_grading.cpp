#include "grade/profile_grading.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"
#include "grade/decode_checks.h"
#include "grade/profile_edges.h"
#include "grade/quiet_zones.h"

namespace gradex {

namespace {

// trunc(x) as a sample count, 0 for a NaN or anything not above 0.
int64_t whole(float x, int64_t limit) {
  if (!(x > 0.0f)) return 0;
  if (x >= static_cast<float>(limit)) return limit;
  return static_cast<int64_t>(x);
}

// Eight samples in one vector register (a GCC and Clang extension; both
// lower it to SSE2 on x86-64).
constexpr int kSampleLanes = 8;
using SampleLanes = uint16_t __attribute__((vector_size(2 * kSampleLanes)));

struct Extremes {
  uint16_t low = 65535;
  uint16_t high = 0;
  bool measured = false;
};

// Lowest and highest value over the symbol and its nominal quiet zones.
Extremes reflectance_extremes(const ANALOGUE_T& profile, float quiet_left, float quiet_right) {
  Extremes e;
  const int64_t n = profile_samples(profile);
  const int64_t first = std::clamp<int64_t>(profile.FIRST_BAR_OFFSET, 0, n);
  const int64_t last = std::clamp<int64_t>(profile.LAST_BAR_OFFSET, 0, n);
  const int64_t from = std::max<int64_t>(0, first - whole(quiet_left, n));
  const int64_t to = std::min<int64_t>(n, last + whole(quiet_right, n));
  const uint16_t* mem = profile.MEM + from;
  const int64_t count = to - from;
  // Eight samples side by side in vector lanes, then the lanes and the
  // rest (the order of taking minima and maxima does not change them).
  SampleLanes low, high;
  for (int k = 0; k < kSampleLanes; ++k) {
    low[k] = 65535;
    high[k] = 0;
  }
  int64_t s = 0;
  for (; s + kSampleLanes <= count; s += kSampleLanes) {
    SampleLanes v;
    std::memcpy(&v, mem + s, sizeof v);
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  for (int k = 0; k < kSampleLanes; ++k) {
    e.low = std::min<uint16_t>(e.low, low[k]);
    e.high = std::max<uint16_t>(e.high, high[k]);
  }
  for (; s < count; ++s) {
    e.low = std::min(e.low, mem[s]);
    e.high = std::max(e.high, mem[s]);
  }
  e.measured = from < to;
  return e;
}

int32_t percent(uint16_t v) { return static_cast<int32_t>(v) * 100 / 65280; }

// The ladders compare single-precision measurements with single-precision
// constants: a modulation of exactly 0.7f is a 4.
float ladder_at_least(float v, float g4, float g3, float g2, float g1) {
  if (v >= g4) return 4;
  if (v >= g3) return 3;
  if (v >= g2) return 2;
  if (v >= g1) return 1;
  return 0;  // also a NaN
}

float ladder_at_most(float v, float g4, float g3, float g2, float g1) {
  if (v <= g4) return 4;
  if (v <= g3) return 3;
  if (v <= g2) return 2;
  if (v <= g1) return 1;
  return 0;  // also a NaN
}

}  // namespace

void contrast_and_defects(ANSIINFO_T& info, const BARINFO_T* records, int32_t last,
                          bool measured) {
  int32_t ec = 65535;
  uint16_t ern = 0;
  for (int32_t b = 0; b <= last; ++b) {
    ern = std::max(ern, records[b].ERN);
    if (b > 0) ec = std::min(ec, std::abs(records[b].PEAK - records[b - 1].PEAK));
  }
  // Without a single edge, or without a sample to measure, there is no
  // edge contrast to speak of.
  const bool has_edges = measured && last > 0;
  info.EC = has_edges ? static_cast<uint16_t>(ec) : 0;
  if (info.SC != 0) {
    info.MODULATION = has_edges ? static_cast<float>(info.EC) / static_cast<float>(info.SC) : 0.0f;
    info.DEF = static_cast<float>(ern) / static_cast<float>(info.SC);
  } else {
    info.MODULATION = 0.0f;
    info.EC = 0;
    info.DEF = 1.0f;
  }
}

int32_t analyse_profile(SCANINFO_T& scan) {
  const GeneralSettings& g = general();
  const ANALOGUE_T& profile = *scan.ANP;
  ANSISCAN_T& as = *scan.ASP;
  ANSIINFO_T& info = *scan.COP->AIP;
  const TRADSCAN_T& ts = *scan.TSP;
  const BARCODE_T& bc = *scan.BCP;

  const auto timerdiv = static_cast<float>(g.timerdiv);
  EdgeSearch search;
  search.quiet_left = left_module_width(ts) * static_cast<float>(ts.LMAR.NOMINAL) / timerdiv;
  search.quiet_right = right_module_width(ts) * static_cast<float>(ts.RMAR.NOMINAL) / timerdiv;
  search.lead_dark = (bc.FLAGS & BARCODE_LMDARK) != 0;
  search.trail_dark = ((bc.BC & 1) != 0) != search.lead_dark;

  // 1-2. Extremes, symbol contrast, global threshold.
  const Extremes e = reflectance_extremes(profile, search.quiet_left, search.quiet_right);
  info.RMIN = e.low;
  info.RMAX = e.high;
  info.SC = static_cast<uint16_t>(info.RMAX - info.RMIN);
  info.TH = static_cast<uint16_t>(info.RMIN + info.SC * 0.5);

  // 3. Element records at the global threshold.
  const int32_t capacity = std::min<int32_t>(scan.DATASIZE, kMaxElementRecords);
  auto segment = [&](uint16_t th) {
    search.threshold = th;
    info.TH = th;
    EdgeResult r = find_profile_edges(as.BIP, capacity, profile, search);
    as.BC = static_cast<uint16_t>(r.last);
    return r;
  };
  EdgeResult r = segment(info.TH);

  // 4. Too few elements: search other thresholds.
  const int32_t wanted = bc.BC;
  int32_t too_few = 0;
  if (r.last < wanted && r.last >= g.minbars) {
    too_few = 1;
    if (g.varth != 0 && bc.LLVERR != EDECFAIL) {
      const std::vector<uint16_t> c =
          threshold_candidates(profile, wanted, search.lead_dark, search.trail_dark);
      if (!c.empty()) {
        const size_t middle = (c.size() + 1) / 2 - 1;
        r = segment(c[middle]);
        for (size_t t = 0; r.last != wanted && c.size() > 1 && t < c.size(); ++t)
          if (t != middle) r = segment(c[t]);
      }
    }
  }

  // 5. Quiet zones, contrast and defects at the last threshold.
  measure_quiet_zones(scan, r.quiet_before, r.quiet_after);
  judge_quiet_zones(scan, r.left_edge, r.right_edge);
  contrast_and_defects(info, as.BIP, as.BC, e.measured);
  return too_few;
}

float decode_grade(uint32_t errmask) { return (errmask & ~kToleratedBits) == 0 ? 4.0f : 0.0f; }

// The scan grade is the lowest of its parameters' grades (ISO/IEC
// 15416:2016, scan reflectance profile grading).
float overall_grade(const ANSIPARM_T& p) {
  const float first_seven[] = {p.RMIN,         p.SYMBOLCONTRAST, p.EDGECONTRAST, p.MODULATION,
                               p.DECODABILITY, p.DEFECTS,        p.DECODE};
  float lowest = 4.0f;
  for (float v : first_seven) lowest = (v >= lowest) ? lowest : (v == v ? v : 0.0f);
  return lowest;
}

// The scan reflectance profile grades of ISO/IEC 15416:2016 (scan
// reflectance profile grading): Rmin at most half of Rmax; symbol contrast
// 70, 55, 40 and 20 % for 4 to 1; minimum edge contrast 15 %; modulation
// 0.70, 0.60, 0.50 and 0.40; decodability 0.62, 0.50, 0.37 and 0.25;
// defects at most 0.15, 0.20, 0.25 and 0.30.  A decode is 4 or 0.
void grade_ansi(ANSIPARM_T& grades, const ANSIINFO_T& info, uint32_t errmask) {
  grades.RMIN = info.RMIN <= info.RMAX / 2 ? 4.0f : 0.0f;
  const int32_t sc = percent(info.SC);
  grades.SYMBOLCONTRAST = sc >= 70 ? 4.0f : sc >= 55 ? 3.0f : sc >= 40 ? 2.0f : sc >= 20 ? 1.0f : 0.0f;
  grades.EDGECONTRAST = percent(info.EC) >= 15 ? 4.0f : 0.0f;
  grades.MODULATION = ladder_at_least(info.MODULATION, 0.7f, 0.6f, 0.5f, 0.4f);
  grades.DECODABILITY = ladder_at_least(info.DEC, 0.62f, 0.5f, 0.37f, 0.25f);
  grades.DEFECTS = ladder_at_most(info.DEF, 0.15f, 0.2f, 0.25f, 0.3f);
  grades.DECODE = decode_grade(errmask);
  grades.OVERALL = overall_grade(grades);
}

}  // namespace gradex
