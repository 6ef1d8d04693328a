#include "grade/analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/element_ring.h"
#include "base/sample_ring.h"
#include "base/settings.h"
#include "grade/aperture.h"
#include "grade/decode_checks.h"
#include "grade/profile_edges.h"
#include "grade/profile_grading.h"
#include "grade/quiet_zones.h"
#include "grade/traditional.h"
#include "symbologies/symbology.h"

namespace gradex {

namespace {

constexpr uint32_t kFullScale = 65280;

bool has_symbology(const BARCODE_T& bc) { return bc.SYMB >= 0 && bc.SYMB < kSymbologies; }

// The decoded elements in reading order into BARS (BC + 1 widths).
void copy_bar_widths(const ElementRing& ring, BARCODE_T& bc, uint16_t capacity) {
  if (bc.BC == 0) return;
  const int32_t step = (bc.FLAGS & BARCODE_REVERSED) ? -1 : 1;
  const int32_t count = std::min<int32_t>(bc.BC + 1, capacity);
  int32_t pos = bc.BARCODE_START;
  for (int32_t i = 0; i < count; ++i, pos = ring_pos(pos + step)) bc.BARS[i] = element_width(ring, pos);
}

// Samples available beyond element e when walking the ring in direction d,
// at most n.
int32_t samples_beyond(const ElementRing& ring, int32_t e, int32_t d, int32_t n) {
  const int32_t from = element_sample(ring, e);
  if (from < 0) return 0;
  const int32_t write = element_write_position(ring);
  int32_t distance = 0;
  int32_t cur = e;
  for (int32_t steps = 1; steps < kRingSize; ++steps) {
    const int32_t next = ring_pos(cur + d);
    if (next == write) return distance;
    const int32_t s = element_sample(ring, next);
    if (s < 0) return distance;
    distance = d > 0 ? sample_distance(s, from) : sample_distance(from, s);
    const uint8_t type = element_type(ring, next);
    if (type == ELEM_SCAN_START || type == ELEM_SCAN_END) return std::min(distance, n);
    if (distance >= n) return n;
    cur = next;
  }
  return std::min(distance, n);
}

// Samples the quiet-zone extension asks for on one side.  The count is
// rounded: the module width is measured on the sweep's own elements and
// differs in its last bits between a sweep and its mirror, which must not
// move the extension by a sample.
int32_t extension_samples(float module_width, uint16_t nominal, bool plus_one) {
  const GeneralSettings& g = general();
  double n = (nominal + g.marmodex / 100.0) * module_width / g.timerdiv + (plus_one ? 1.0 : 0.0);
  if (!(n > 0)) return 0;
  return n >= kSampleRingSize ? kSampleRingSize : static_cast<int32_t>(std::lround(n));
}

// n samples from in[0], in[step], in[2 step] ... through scale into out;
// blocks of sixteen let the compiler take them side by side.
template <int kStep, typename Scale>
void scale_piece(uint16_t* __restrict out, const uint16_t* __restrict in, int32_t n, Scale scale) {
  int32_t t = 0;
  for (; t + 16 <= n; t += 16)
    for (int32_t q = 0; q < 16; ++q) out[t + q] = scale(in[kStep * (t + q)]);
  for (; t < n; ++t) out[t] = scale(in[kStep * t]);
}

// count samples from ring position `first` on in direction dir into out,
// each through scale: the ring taken in pieces that do not wrap.
template <typename Scale>
void copy_from_ring(const SampleRing& ring, uint16_t* out, int32_t first, int32_t dir, int32_t count,
                    Scale scale) {
  const uint16_t* samples = ring.samples;
  int32_t pos = first;
  for (int32_t i = 0; i < count;) {
    const int32_t piece = std::min(count - i, dir > 0 ? kSampleRingSize - pos : pos + 1);
    if (dir > 0)
      scale_piece<1>(out + i, samples + pos, piece, scale);
    else
      scale_piece<-1>(out + i, samples + pos, piece, scale);
    i += piece;
    pos = dir > 0 ? 0 : kSampleRingSize - 1;
  }
}

void clamp_bar_offsets(ANALOGUE_T& a) {
  a.FIRST_BAR_OFFSET = std::clamp(a.FIRST_BAR_OFFSET, 0, a.ANALOGUE_COUNT);
  if (a.LAST_BAR_OFFSET > a.ANALOGUE_COUNT) a.LAST_BAR_OFFSET = a.ANALOGUE_COUNT;
  if (a.LAST_BAR_OFFSET < a.FIRST_BAR_OFFSET) a.LAST_BAR_OFFSET = a.FIRST_BAR_OFFSET;
  if (a.LAST_BAR_OFFSET < 0) a.LAST_BAR_OFFSET = 0;
}

float smallest_decodability(const ANSISCAN_T& as) {
  const int cc = std::min<int>(as.CC, CODESIZE);
  if (cc == 0) return 0;
  float smallest = INFINITY;
  for (int i = 0; i < cc; ++i)
    if (!std::isnan(as.CIP[i].V)) smallest = std::min(smallest, as.CIP[i].V);
  return (smallest < 0 || std::isinf(smallest)) ? 0 : smallest;
}

float pcs_minimum(const GradingRules* rules, float light, const TNEWREADERINFO& r) {
  if (rules == nullptr || rules->pcs_minimum == nullptr) return kSharedPcsMinimum;
  return rules->pcs_minimum(light, r);
}

// Keeps the `k` values of a list in order: an insert goes before the first
// entry it beats, the last entry dropping out.
template <typename Better>
void insert_ranked(uint16_t* list, int32_t k, uint16_t v, Better better) {
  uint16_t* end = list + k;
  // The list is in order: a value that does not beat the last entry beats
  // none.
  if (!better(v, end[-1])) return;
  uint16_t* at = std::find_if(list, end, [&](uint16_t e) { return better(v, e); });
  if (at == end) return;
  std::copy_backward(at, end - 1, end);
  *at = v;
}

// Room for the ranked peaks without an allocation: a scan has at most
// kMaxElementRecords element records, so at most half as many ranks.
std::array<uint16_t, kMaxElementRecords / 2> g_light_ranks, g_dark_ranks;

}  // namespace

uint16_t scale_sample(uint16_t v, const TNEWREADERINFO& r) {
  if (v <= r.CALMIN) return 0;
  // A zero or inverted range counts as the full scale.
  const uint32_t ad = r.ADMAX > r.ADMIN ? static_cast<uint32_t>(r.ADMAX - r.ADMIN) : kFullScale;
  const uint32_t cal =
      r.CALMAX > r.CALMIN ? static_cast<uint32_t>(r.CALMAX - r.CALMIN) : kFullScale;
  const uint32_t scaled = static_cast<uint32_t>(v - r.CALMIN) * ad / cal;
  return static_cast<uint16_t>(std::min(kFullScale, scaled));
}

void extract_profile(ANALOGUE_T& a, const SCANINFO_T& scan, const TNEWREADERINFO& r,
                     const SweepRecords& sweep) {
  const ElementRing& ring = sweep.elements;
  const BARCODE_T& bc = *scan.BCP;
  const TRADSCAN_T& ts = *scan.TSP;
  const bool reversed = bc.FLAGS & BARCODE_REVERSED;
  const int32_t dir = reversed ? -1 : 1;
  const int32_t first = reversed ? ring_pos(bc.BARCODE_START - 1) : bc.BARCODE_START;
  const int32_t last = reversed ? bc.BARCODE_END : ring_pos(bc.BARCODE_END - 1);

  int32_t k_left = 0, k_right = 0, start = 0, end = 0;
  const float wl = left_module_width(ts);
  if (wl > 0) {
    k_left = samples_beyond(ring, first, -dir, extension_samples(wl, ts.LMAR.NOMINAL, true));
    start = sample_advance(element_sample(ring, first), -dir * k_left);
  } else {
    start = element_sample(ring, ring_pos(first - dir));
  }
  const float wr = right_module_width(ts);
  if (wr > 0) {
    k_right = samples_beyond(ring, last, dir, extension_samples(wr, ts.RMAR.NOMINAL, false));
    end = sample_advance(element_sample(ring, last), dir * k_right);
  } else {
    end = element_sample(ring, ring_pos(last + dir));
  }
  start = sample_pos(start);
  end = sample_pos(end);

  // Forwards the profile is the samples start .. end - 1; reversed it is the
  // same half-open stretch end .. start - 1 read backwards, so that sample
  // pointers (the first sample after an edge in sweep order) bound it alike
  // in both directions and no sample beyond the sweep is taken.
  const int32_t span = reversed ? sample_distance(start, end) : sample_distance(end, start);
  const int32_t count = std::min<int64_t>(span, a.SIZ);
  const int32_t first_sample = reversed ? sample_prev(start) : start;
  // Equal converter and calibration ranges scale nothing but the offset, so
  // the per-sample division is left out (it would give the same values).
  const bool same_ranges = r.CALMAX > r.CALMIN && r.ADMAX - r.ADMIN == r.CALMAX - r.CALMIN;
  if (same_ranges) {
    const uint16_t offset = r.CALMIN;
    copy_from_ring(sweep.samples, a.MEM, first_sample, dir, count, [offset](uint16_t v) {
      return static_cast<uint16_t>(std::min<uint32_t>(kFullScale, v > offset ? v - offset : 0));
    });
  } else {
    copy_from_ring(sweep.samples, a.MEM, first_sample, dir, count, [&r](uint16_t v) { return scale_sample(v, r); });
  }
  a.ANALOGUE_START = 0;
  a.ANALOGUE_COUNT = count;
  a.FIRST_BAR_OFFSET = k_left;
  a.LAST_BAR_OFFSET = count - k_right;
  clamp_bar_offsets(a);
}

void analyse_scan(PSP psp, SCANINFO_T& scan, const TNEWREADERINFO& r, bool follow_on,
                  const SweepRecords& sweep, RunState& run) {
  copy_bar_widths(sweep.elements, *scan.BCP, scan.DATASIZE);
  scan.COP->UNITSIZE = static_cast<float>(r.SIZEOFSAMPLE) / static_cast<float>(general().timerdiv);
  traditional_parameters(sweep.symbologies, scan, scan.COP->UNITSIZE, r.GIVENZ);
  nominal_quiet_zones(sweep.symbologies, scan);
  extract_profile(*scan.ANP, scan, r, sweep);
  scan.COP->APERTURE = reference_aperture(sweep.symbologies, *scan.COP);
  const bool measured_x = scan.COP->TIP->Z > 0;
  bool chosen_now = false;
  const int32_t taps = run_filter_taps(run.filter, r, scan.COP->APERTURE, follow_on,
                                       psp->AVGE[0].APERTURE, measured_x, &chosen_now);
  if (taps > 1) filter_profile(*scan.ANP, kFilterCoefficients.data(), taps);
  if (chosen_now) refilter_earlier_scans(sweep.symbologies, psp, scan, r, taps, run.analysis);
}

void refilter_earlier_scans(const SymbologyTable& symbologies, PSP psp, const SCANINFO_T& chooser,
                            const TNEWREADERINFO& r, int32_t taps, AnalysisMemos& memos) {
  if (taps <= 1) return;
  for (int i = 0; i < psp->NUMSCANS && i < psp->MAXSCANS; ++i) {
    SCANINFO_T& earlier = psp->SIP[i];
    if (earlier.BCP == chooser.BCP) continue;
    if (filter_length(r, earlier.COP->APERTURE) > 1) continue;  // filtered with its own choice
    filter_profile(*earlier.ANP, kFilterCoefficients.data(), taps);
    grade_scan(symbologies, earlier, r, memos);
  }
}

PcsMeans pcs_extremes(const ANSISCAN_T& as, uint16_t threshold) {
  const int32_t k = general().pcsbars;
  if (k <= 0 || as.BC < 2 * k + 2) return {};
  std::vector<uint16_t> spill;  // only for a scan beyond the record limit
  uint16_t* light = g_light_ranks.data();
  uint16_t* dark = g_dark_ranks.data();
  if (static_cast<size_t>(k) > g_light_ranks.size()) {
    spill.resize(2 * static_cast<size_t>(k));
    light = spill.data();
    dark = spill.data() + k;
  }
  std::fill_n(light, k, uint16_t{0});
  std::fill_n(dark, k, uint16_t{65535});
  for (int b = 1; b < as.BC; ++b) {
    const uint16_t peak = as.BIP[b].PEAK;
    if (peak < threshold)
      insert_ranked(dark, k, peak, [](uint16_t v, uint16_t e) { return v < e; });
    else
      insert_ranked(light, k, peak, [](uint16_t v, uint16_t e) { return v > e; });
  }
  PcsMeans m;
  for (int32_t t = 0; t < k; ++t) m.light += light[t];
  for (int32_t t = 0; t < k; ++t) m.dark += dark[t];
  m.light /= static_cast<float>(k);
  m.dark /= static_cast<float>(k);
  return m;
}

void grade_scan(const SymbologyTable& symbologies, SCANINFO_T& scan, const TNEWREADERINFO& r,
                AnalysisMemos& memos) {
  BARCODE_T& bc = *scan.BCP;
  ANSISCAN_T& as = *scan.ASP;
  ANSIINFO_T& info = *scan.COP->AIP;
  const bool symb = has_symbology(bc);
  bc.LLVERR = (symb && !(bc.ERRMASK & ERRMASK_EDECFAIL))
                  ? symbologies[bc.SYMB].validate(view(*bc.RAW))
                  : EDECFAIL;
  if (analyse_profile(scan) != 0) bc.ERRMASK |= ERRMASK_GLOBTHRESH;
  std::memset(as.CIP, 0, CODESIZE * sizeof(CHARINFO_T));
  int32_t cc = symb ? symbologies[bc.SYMB].analyse_chars(&as, &info, &bc, memos) : 0;
  as.CC = static_cast<uint16_t>(std::clamp<int32_t>(cc, 0, CODESIZE));
  info.DEC = smallest_decodability(as);
  bc.ERRMASK |= decode_checks(symbologies, scan, r);
  as.STRU = decode_result(bc.ERRMASK);
  grade_ansi(*scan.COP->APP, info, bc.ERRMASK);
  const PcsMeans m = pcs_extremes(as, info.TH);
  TRADINFO_T& t = *scan.COP->TIP;
  t.PCS = m.light == 0 ? 0.0f : (m.light - m.dark) / m.light;
  t.PCSMIN = pcs_minimum(grading_rules(symbologies, bc.SYMB), m.light, r);
}

}  // namespace gradex
