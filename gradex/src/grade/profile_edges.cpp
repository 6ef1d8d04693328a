#include "grade/profile_edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/settings.h"
#include "grade/unit_steps.h"

namespace gradex {

namespace {

constexpr float kFullScale = 65280.0f;

int sign(int32_t v) { return (v > 0) - (v < 0); }

// trunc(x) as a sample count: 0 for a NaN or anything not above 0, at most
// `limit`.
int32_t whole_samples(float x, int32_t limit) {
  if (!(x > 0.0f)) return 0;
  if (x >= static_cast<float>(limit)) return limit;
  return static_cast<int32_t>(x);
}

float fraction(int32_t num, int32_t den) {
  return den == 0 ? 0.0f : static_cast<float>(num) / static_cast<float>(den);
}

// Walks outwards from the symbol through its first (last) bar and then
// through the quiet zone; answers where the quiet zone ends and whether a
// mark of the other polarity bounds it inside the profile.  A bar that runs
// to the profile's end leaves no sample of its quiet zone (the sweep began
// or ended within a sample of it): the zone is empty, and no mark bounds it.
struct Bound {
  int32_t at;
  bool edge;
  bool empty = false;
};

// Whether a light quiet zone can be empty: the profile crosses th at all (a
// profile wholly on the bars' side has no bar of its own).  A dark margin
// (a negative image, or a decode whose element count makes its trailing
// margin dark) is never taken as empty: a light stretch running to the
// profile's end is far likelier the light quiet zone itself.
bool may_be_empty(const uint16_t* mem, int32_t n, uint16_t th, bool dark) {
  return !dark && std::any_of(mem, mem + n, [&](uint16_t v) { return v > th; });
}

Bound leading_bound(const uint16_t* mem, int32_t n, int32_t i, uint16_t th, bool dark) {
  auto bar = [&](uint16_t v) { return dark ? v >= th : v <= th; };
  while (i > 0 && bar(mem[i])) --i;
  if (bar(mem[i]) && mem[i] != th && may_be_empty(mem, n, th, dark)) return {0, false, true};
  while (i > 0 && !bar(mem[i])) --i;
  if (!bar(mem[i])) return {i, false};
  return {i < n - 1 ? i + 1 : i, true};
}

Bound trailing_bound(const uint16_t* mem, int32_t n, int32_t j, uint16_t th, bool dark) {
  auto bar = [&](uint16_t v) { return dark ? v >= th : v <= th; };
  // A last bar said to run to the profile's end whose end the samples show
  // (a method that reports edges late saw none before the sweep ended): its
  // quiet zone is the light those samples end in.
  if (j == n - 1 && !bar(mem[j]))
    while (j > 0 && !bar(mem[j - 1])) --j;
  while (j < n - 1 && bar(mem[j])) ++j;
  // (The walk over the elements ends before the last sample, so a quiet
  // zone of that sample alone would be lost in the bar: it counts as empty.)
  if (j == n - 1 && mem[j] != th && may_be_empty(mem, n, th, dark)) return {n - 1, false, true};
  while (j < n - 1 && !bar(mem[j])) ++j;  // stops at the profile's last sample
  if (!bar(mem[j])) return {j, false};
  return {j > 0 ? j - 1 : j, true};
}

// An empty quiet zone's record: no width, and the extreme of the nearest
// element of its polarity, so that it adds no edge of its own to the
// contrast measures.
BARINFO_T empty_quiet_zone(int32_t at, const BARINFO_T& like) {
  BARINFO_T b{};
  b.START = at;
  b.PEAK = like.PEAK;
  b.INFLECTION = like.PEAK;
  b.PEAKPOS = at;
  return b;
}

// A sample exactly at the threshold ends the current element only when the
// profile goes on to the other side after the run of threshold samples it
// starts; otherwise the run belongs to the element it continues.  Samples
// after the first of such a run never end an element.
bool threshold_run_crosses(const uint16_t* mem, int32_t l, int32_t end, uint16_t th, bool dark) {
  if (mem[l - 1] == th) return false;
  int32_t t = l + 1;
  while (t < end && mem[t] == th) ++t;
  if (t >= end) return false;
  return dark ? mem[t] > th : mem[t] < th;
}

// The pass-1 state of the element being walked.  The slope runs on across
// elements; the extremes belong to the current one.
struct ElementWalk {
  int slope = 0;          // sign of the last non-zero step
  uint16_t peak = 0;      // darkest (lightest) sample so far
  uint16_t inner = 0;     // most extreme opposite turning value so far
  int32_t peak_pos = 0;
};

// Walks one dark (light) element from sample l on: every sample updates the
// turning values, and the samples that do not end the element its peak.
// Answers the sample that ends it, or j when none before j does.
template <bool kDark>
int32_t walk_element(const uint16_t* mem, int32_t l, int32_t j, uint16_t th, ElementWalk& w) {
  bool rising = w.slope > 0;
  uint16_t peak = w.peak;
  uint16_t inner = w.inner;
  int32_t peak_pos = w.peak_pos;
  for (; l < j; ++l) {
    const int32_t prev = mem[l - 1];
    const int32_t cur = mem[l];
    // Turning points and peaks are selected without branches: on a noisy
    // profile they follow the noise.  The slope is never 0 (it starts at
    // -1 or 1 and takes only non-zero steps), so a step turns exactly when
    // it goes against it, and the slope is then the step's.
    const bool turns = rising ? cur < prev : cur > prev;
    const auto turning = static_cast<uint16_t>(prev);
    const uint16_t more_inner = kDark ? std::max(inner, turning) : std::min(inner, turning);
    inner = turns ? more_inner : inner;
    rising = rising != turns;
    if (kDark ? cur >= th : cur <= th) {
      if (cur != th || threshold_run_crosses(mem, l, j, th, kDark)) break;
    }
    const bool beyond = kDark ? cur < peak : cur > peak;
    peak = beyond ? static_cast<uint16_t>(cur) : peak;
    peak_pos = beyond ? l : peak_pos;
  }
  w.slope = rising ? 1 : -1;
  w.peak = peak;
  w.inner = inner;
  w.peak_pos = peak_pos;
  return l;
}

// Pass 2: the first sample between the two peaks where the profile passes
// the value midway between them, with the edge's fractional position.
template <bool kRising>
bool midway_edge(const uint16_t* mem, int32_t n, int32_t from, int32_t to, int32_t mid,
                 float& edge) {
  from = std::max(from, 1);
  to = std::min(to, n - 1);
  for (int32_t g = from; g <= to; ++g) {
    const int32_t prev = mem[g - 1];
    const int32_t cur = mem[g];
    const bool passes = kRising ? (prev < mid && cur >= mid) : (prev > mid && cur <= mid);
    if (passes) {
      edge = static_cast<float>(g - 1) + fraction(mid - prev, cur - prev);
      return true;
    }
  }
  return false;
}

struct TurningPoint {
  uint16_t value;
  bool maximum;
  float left;  // rise above (fall below) the extreme opposite point before it
};
// The core runs on one thread; an element has at most a profile's samples.
std::array<TurningPoint, ABUFSIZE> g_turning;

}  // namespace

int32_t profile_samples(const ANALOGUE_T& profile) {
  if (profile.MEM == nullptr || profile.ANALOGUE_COUNT <= 0) return 0;
  return static_cast<int32_t>(
      std::min<int64_t>(profile.ANALOGUE_COUNT, static_cast<int64_t>(profile.SIZ)));
}

uint16_t turning_point_ern(const uint16_t* samples, int32_t count, bool dark, float weight,
                           uint16_t fallback) {
  count = std::clamp<int32_t>(count, 0, ABUFSIZE);
  int32_t points = 0;
  int slope = 0;
  for (int32_t t = 1; t < count; ++t) {
    const int d = sign(static_cast<int32_t>(samples[t]) - samples[t - 1]);
    if (d == 0) continue;
    if (slope != 0 && d != slope && points < ABUFSIZE)
      g_turning[static_cast<size_t>(points++)] = {samples[t - 1], slope > 0, 0.0f};
    slope = d;
  }
  if (points < 2) return fallback;

  // A dark element's inner points are its maxima, measured against its
  // lowest minima; a light element's the other way round.
  const bool inner_is_max = dark;
  auto depth = [&](uint16_t inner, uint16_t opposite) {
    return dark ? static_cast<float>(inner) - opposite : static_cast<float>(opposite) - inner;
  };
  auto more_extreme = [&](uint16_t a, uint16_t b) { return dark ? a < b : a > b; };

  bool have = false;
  uint16_t extreme = 0;
  for (int32_t p = 0; p < points; ++p) {
    TurningPoint& tp = g_turning[static_cast<size_t>(p)];
    if (tp.maximum == inner_is_max) {
      tp.left = have ? depth(tp.value, extreme) : 0.0f;
    } else if (!have || more_extreme(tp.value, extreme)) {
      extreme = tp.value;
      have = true;
    }
  }
  const float reference = weight * kFullScale;
  float best = 0.0f;
  have = false;
  for (int32_t p = points - 1; p >= 0; --p) {
    const TurningPoint& tp = g_turning[static_cast<size_t>(p)];
    if (tp.maximum != inner_is_max) {
      if (!have || more_extreme(tp.value, extreme)) {
        extreme = tp.value;
        have = true;
      }
      continue;
    }
    const float right = have ? depth(tp.value, extreme) : 0.0f;
    const float larger = std::max(tp.left, right);
    const float smaller = std::min(tp.left, right);
    const float scale = reference > 0.0f ? std::min(1.0f, smaller / reference)
                                         : (smaller > 0.0f ? 1.0f : 0.0f);
    best = std::max(best, larger * scale);
  }
  return static_cast<uint16_t>(std::min(best, 65535.0f));
}

EdgeResult find_profile_edges(BARINFO_T* records, int32_t capacity, const ANALOGUE_T& profile,
                              const EdgeSearch& search) {
  EdgeResult result;
  capacity = std::min(capacity, kMaxElementRecords);
  if (records == nullptr || capacity <= 0) return result;
  const int32_t n = profile_samples(profile);
  if (n == 0) {
    records[0] = BARINFO_T{};
    return result;
  }
  const uint16_t* mem = profile.MEM;
  const uint16_t th = search.threshold;
  const int32_t first = std::clamp(profile.FIRST_BAR_OFFSET, 0, n - 1);
  const int32_t last = std::clamp(profile.LAST_BAR_OFFSET, first, n - 1);

  // 1. Quiet-zone bounds; the quiet zones are analysed over at most their
  // nominal extent, the L and R samples beyond still count into their widths.
  const Bound lead = leading_bound(mem, n, first, th, search.lead_dark);
  const Bound trail = trailing_bound(mem, n, last, th, search.trail_dark);
  result.left_edge = lead.edge;
  result.right_edge = trail.edge;
  records[0] = BARINFO_T{};
  records[0].START = lead.at;
  const int32_t skip_left =
      lead.empty ? 0 : whole_samples(static_cast<float>(first - lead.at) - search.quiet_left, n);
  const int32_t skip_right =
      trail.empty ? 0 : whole_samples(static_cast<float>(trail.at - last) - search.quiet_right, n);
  const int32_t i = lead.at + skip_left;
  const int32_t j = std::max(trail.at - skip_right, i);

  // 2. Segmentation at the threshold (pass 1).
  bool dark = !(mem[i] >= th);
  ElementWalk w;
  w.peak = mem[i];
  w.peak_pos = i + 1;
  w.inner = dark ? 0 : 65535;
  w.slope = dark ? -1 : 1;
  float u = static_cast<float>(skip_left);
  // An empty leading quiet zone is record 0; the walk begins in the bar.
  int32_t k = lead.empty && capacity > 1 ? 1 : 0;
  if (k == 1) {
    records[1] = BARINFO_T{};
    records[1].START = lead.at;
  }
  bool stopped = false;
  for (int32_t l = i + 1;; ++l) {
    const int32_t from = l;
    l = dark ? walk_element<true>(mem, l, j, th, w) : walk_element<false>(mem, l, j, th, w);
    // Each sample the element kept adds a whole sample to its width.
    u = add_unit_steps(u, l - from);
    if (l >= j) break;
    const int32_t prev = mem[l - 1];
    const int32_t cur = mem[l];
    u += fraction(th - prev, cur - prev);
    BARINFO_T& b = records[k];
    b.WIDTH = u;
    b.PEAK = w.peak;
    b.INFLECTION = w.inner;
    b.ERN = static_cast<uint16_t>(std::abs(w.peak - w.inner));
    b.PEAKPOS = w.peak_pos;
    u = fraction(cur - th, cur - prev);
    if (++k == capacity) {
      stopped = true;
      break;
    }
    dark = !dark;
    records[k] = BARINFO_T{};
    records[k].START = l;
    w.peak = static_cast<uint16_t>(cur);
    w.peak_pos = l;
    w.inner = dark ? 0 : 65535;
  }
  const uint16_t peak = w.peak;
  uint16_t inner = w.inner;

  // 3. The last record.
  if (stopped) {
    k = capacity - 1;
  } else {
    if ((dark && peak > inner) || (!dark && peak < inner)) inner = peak;
    BARINFO_T& b = records[k];
    b.WIDTH = u;
    b.PEAK = peak;
    b.INFLECTION = inner;
    b.ERN = static_cast<uint16_t>(std::abs(peak - inner));
    b.PEAKPOS = j;
  }
  // Empty quiet zones take the extremes of the nearest spaces (bars of a
  // negative image).
  const bool lead_empty = lead.empty && k > 0;
  if (lead_empty) records[0] = empty_quiet_zone(lead.at, records[std::min(k, 2)]);
  const bool trail_empty = trail.empty && !stopped && k > 0 && k + 1 < capacity;
  if (trail_empty) {
    ++k;
    records[k] = empty_quiet_zone(j, records[std::max(k - 2, 0)]);
  }

  // 4. Edge placement (pass 2).  The pass-1 edges are the running sums of
  // the pass-1 widths from record 0's start; a boundary where the midway
  // value is never passed keeps its pass-1 edge, so that no stretch of the
  // profile is counted in two records.
  const GeneralSettings& g = general();
  const bool global_edges = g.useglobth != 0;
  const float ern_weight = static_cast<float>(g.ernA) / 1000.0f;
  double pass1_edge = records[0].START;
  float last_edge = static_cast<float>(records[0].START);
  const float quiet_before = records[0].WIDTH;  // up to the first threshold crossing
  for (int32_t m = 0; m < k; ++m) {
    BARINFO_T& b = records[m];
    const BARINFO_T& next = records[m + 1];
    pass1_edge += b.WIDTH;
    const int32_t mid = (b.PEAK + next.PEAK) / 2;
    float edge = 0.0f;
    // The edge of an empty quiet zone is the profile's end.
    const bool at_empty_zone = (m == 0 && lead_empty) || (m == k - 1 && trail_empty);
    const bool found =
        !at_empty_zone &&
        (next.PEAK >= b.PEAK ? midway_edge<true>(mem, n, b.PEAKPOS, next.PEAKPOS, mid, edge)
                             : midway_edge<false>(mem, n, b.PEAKPOS, next.PEAKPOS, mid, edge));
    if (!found)
      edge = static_cast<float>(pass1_edge);
    if (!global_edges) {
      b.WIDTH = edge - last_edge;
      // The next element starts at this edge.  (Adding the width to this
      // element's truncated start would lose up to a sample per element.)
      records[m + 1].START = static_cast<int32_t>(edge);
    }
    if (g.newern != 0) {
      const int32_t begin = std::clamp(b.START, 0, n);
      const int32_t count = whole_samples(b.WIDTH, n - begin);
      b.ERN = turning_point_ern(mem + begin, count, b.PEAK < mid, ern_weight, b.ERN);
    }
    last_edge = global_edges ? static_cast<float>(pass1_edge) : edge;
  }

  // 5. The last record runs to the end of the analysed stretch.
  records[k].WIDTH = static_cast<float>(j) - last_edge + static_cast<float>(skip_right);
  // Edges are placed between sample indices, where sample l stands for the
  // middle of its interval [l, l + 1); the outer ends of the quiet zones are
  // interval bounds (the start of record 0's first sample, the end of the
  // last sample analysed), so each quiet zone gains the half sample between.
  result.quiet_before = k > 0 ? quiet_before : records[0].WIDTH;
  result.quiet_after =
      k > 0 ? static_cast<float>(j - pass1_edge + skip_right) : records[k].WIDTH;
  if (k > 0) {
    auto gain_half_sample = [](float& width, bool empty) { width = empty ? 0.0f : width + 0.5f; };
    gain_half_sample(records[0].WIDTH, lead_empty);
    gain_half_sample(records[k].WIDTH, trail_empty);
    gain_half_sample(result.quiet_before, lead_empty);
    gain_half_sample(result.quiet_after, trail_empty);
  }
  result.last = k;
  return result;
}

}  // namespace gradex
