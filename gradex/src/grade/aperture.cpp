#include "grade/aperture.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/sample_ring.h"
#include "base/settings.h"
#include "symbologies/symbology.h"

namespace gradex {

namespace {

// Apertures (micrometres) that 1, 2, 3 ... averaged samples give on the
// readers we know (this system's own reader data); the list whose first
// entry is the reader's RESOLUTION applies.
constexpr float kList100[] = {100,   125,    150, 175,    200,   225,    250, 281.25,
                              312.5, 343.75, 375, 406.25, 437.5, 468.75, 500};
constexpr float kList75[] = {75,    100,    125, 150,    175,   200,    250, 281.25,
                             312.5, 343.75, 375, 406.25, 437.5, 468.75, 500};
constexpr float kList125[] = {125, 150, 250, 375, 500};
constexpr float kList200[] = {200, 250, 375, 500};
constexpr float kList150[] = {150, 250, 333, 416, 500};

constexpr std::span<const float> kReaderLists[] = {kList100, kList75, kList125, kList200, kList150};

std::span<const float> reader_list(uint16_t resolution) {
  for (auto list : kReaderLists)
    if (list.front() == static_cast<float>(resolution)) return list;
  return {};
}

// A computed tap count as a valid filter length: NaN and anything below 1
// give 1 (no filter), anything above the table gives the table's length.
int32_t valid_taps(double n) {
  if (!(n >= 1.0)) return 1;
  if (n >= kMaxFilterTaps) return kMaxFilterTaps;
  return static_cast<int32_t>(n);
}

float x_dimension(const CODEINFO_T& scan) {
  if (scan.TIP == nullptr) return 0.0f;
  return static_cast<float>(scan.TIP->Z * scan.UNITSIZE * 0.001);
}

uint16_t truncated_aperture(float a) {
  if (!(a > 0.0f)) return 0;
  if (a >= 65535.0f) return 65535;
  return static_cast<uint16_t>(a);
}

// The samples a profile filter reads, its end samples repeated beyond both
// ends.  The core runs on one thread.
std::array<uint16_t, kSampleRingSize + 2 * kMaxFilterTaps> g_padded;

// The plain mean of n taps over count samples in place (count at most the
// ring's size): the running sum of the window of w = 2 (n / 2) + 1
// originals, the two outermost at half weight when n is even.
template <bool kEven>
void moving_mean(uint16_t* mem, int32_t count, int32_t n) {
  const int32_t h = n / 2;
  const int32_t w = 2 * h + 1;
  uint16_t* padded = g_padded.data();  // padded[t + h] is original t
  std::fill_n(padded, h, mem[0]);
  std::copy_n(mem, count, padded + h);
  std::fill_n(padded + h + count, h, mem[count - 1]);
  const UnitDivisor divide(static_cast<uint32_t>(n));
  uint32_t total = 0;  // the sum of the window's samples
  for (int32_t k = 0; k < w - 1; ++k) total += padded[k];
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t* window = padded + i;  // originals i - h .. i + h
    total += window[w - 1];
    const uint32_t ends = kEven ? uint32_t{window[0]} + window[w - 1] : 0;
    mem[i] = static_cast<uint16_t>(divide(total - ends + ends / 2));
    total -= window[0];
  }
}

}  // namespace

// ISO/IEC 15416:2016 (measuring aperture): 0.075 mm for X from 0.100 to
// 0.180 mm, 0.125 to 0.330, 0.250 to 0.635 and 0.500 beyond; below 0.100
// none (this system's own).
uint16_t aperture_for_x(float x) {
  if (!(x >= 100)) return 0;  // also X <= 0 and a NaN
  if (x < 180) return 75;
  if (x < 330) return 125;
  if (x < 635) return 250;
  return 500;
}

uint16_t reference_aperture(const SymbologyTable& symbologies, const CODEINFO_T& scan) {
  const GradingRules* rules = grading_rules(symbologies, scan.SYMP != nullptr ? *scan.SYMP : NOSYMB);
  if (rules == nullptr) return 0;
  const float x = x_dimension(scan);
  const uint16_t shared = aperture_for_x(x);
  return rules->aperture != nullptr ? rules->aperture(x, scan.COOKED, shared) : shared;
}

int32_t filter_length(const TNEWREADERINFO& r, float target) {
  const int32_t nfilt = general().nfilt;
  if (nfilt > 0) return std::min(nfilt, kMaxFilterTaps);
  if (!(target == target)) return 1;  // NaN: no aperture to emulate

  auto list = reader_list(r.RESOLUTION);
  if (!list.empty()) {
    for (size_t i = 0; i < list.size(); ++i)
      if (target <= list[i]) return static_cast<int32_t>(i + 1);
    // Beyond the list, one more tap per sample pitch.  The pitch is taken in
    // whole micrometres; a reader finer than that uses its exact pitch.
    double pitch = r.SIZEOFSAMPLE / 1000;
    if (pitch <= 0) pitch = r.SIZEOFSAMPLE * 0.001;
    if (!(pitch > 0)) return 1;
    return valid_taps(static_cast<double>(list.size()) + std::ceil((target - list.back()) / pitch) +
                      1);
  }
  const double pitch = r.SIZEOFSAMPLE * 0.001;
  if (!(pitch > 0)) return 1;
  return valid_taps(std::trunc(std::ceil((target - r.RESOLUTION) / pitch) + 1));
}

float effective_aperture(uint16_t res, float s, int32_t n) {
  if (n < 1) n = 1;
  auto list = reader_list(res);
  if (!list.empty()) {
    const auto len = static_cast<int32_t>(list.size());
    if (n <= len) return list[static_cast<size_t>(n - 1)];
    return static_cast<float>(n - len) * s + list.back();
  }
  const float nf = static_cast<float>(n);
  return (static_cast<float>(res) - s) / std::sqrt(nf) + nf * s;
}

void filter_profile(ANALOGUE_T& profile, const int16_t* coef, int32_t n) {
  if (n < 2 || coef == nullptr || profile.MEM == nullptr) return;
  n = std::min(n, kMaxFilterTaps);
  const int64_t count =
      std::clamp<int64_t>(profile.ANALOGUE_COUNT, 0, static_cast<int64_t>(profile.SIZ));
  if (count == 0) return;

  // The window is centred on the sample it replaces, so that filtering
  // moves no edge: h samples on each side, the two outermost at half
  // weight when n is even.  Beyond the profile's ends the end samples
  // repeat.  Samples ahead of the current one are still unfiltered in
  // place; the window of originals is kept twice over in a ring of 2w, so
  // that it always lies in one piece (slot j and slot j + w hold the same
  // sample).
  const int32_t h = n / 2;
  const int32_t w = 2 * h + 1;
  const bool even = n % 2 == 0;
  uint16_t* mem = profile.MEM;
  std::array<int32_t, kMaxFilterTaps + 1> weights;
  for (int32_t k = 0; k < w; ++k) weights[static_cast<size_t>(k)] = coef[std::min(k, n - 1)];
  // Weights of 1.0 (the filter's plain mean) weigh each sample exactly, so
  // the window's sum can run along instead of being summed again.  (Beyond
  // a ring's worth of samples the weighted sums below give the same means.)
  bool unit_weights = true;
  for (int32_t k = 0; k < w; ++k)
    unit_weights = unit_weights && weights[static_cast<size_t>(k)] == 16384;
  if (unit_weights && count <= kSampleRingSize) {
    if (even)
      moving_mean<true>(mem, static_cast<int32_t>(count), n);
    else
      moving_mean<false>(mem, static_cast<int32_t>(count), n);
    return;
  }
  std::array<uint16_t, 2 * (kMaxFilterTaps + 1)> ring;
  int32_t next = 0;  // the slot the next sample goes to; afterwards the oldest
  const auto push = [&](uint16_t v) {
    ring[static_cast<size_t>(next)] = ring[static_cast<size_t>(next + w)] = v;
    next = next + 1 == w ? 0 : next + 1;
  };
  const auto original = [&](int64_t j) { return mem[std::clamp<int64_t>(j, 0, count - 1)]; };
  for (int32_t t = -h; t < h; ++t) push(original(t));
  const int32_t inner_first = even ? 1 : 0;
  const int32_t inner_last = even ? w - 2 : w - 1;
  for (int64_t i = 0; i < count; ++i) {
    push(original(i + h));
    const uint16_t* window = ring.data() + next;
    uint32_t sum = 0;
    for (int32_t k = inner_first; k <= inner_last; ++k)
      sum += static_cast<uint32_t>((weights[static_cast<size_t>(k)] * window[k]) >> 14);
    uint32_t ends = 0;
    if (even) {
      ends = static_cast<uint32_t>((weights[0] * window[0]) >> 14) +
             static_cast<uint32_t>((weights[static_cast<size_t>(w - 1)] * window[w - 1]) >> 14);
    }
    mem[i] = static_cast<uint16_t>((sum + ends / 2) / static_cast<uint32_t>(n));
  }
}

int32_t run_filter_taps(RunFilter& run, const TNEWREADERINFO& r, uint16_t reference,
                        bool follow_on, uint16_t& run_aperture, bool measured_x,
                        bool* chosen_now) {
  if (chosen_now != nullptr) *chosen_now = false;
  if (r.SIZEOFSAMPLE <= 0) {
    run_aperture = r.RESOLUTION;
    run = RunFilter{true, run_aperture, r.RESOLUTION, r.SIZEOFSAMPLE, 1, true};
    return 1;
  }
  // A later scan of a run reuses the run's tap count once a scan with an X
  // dimension chose it; until then every scan chooses its own, and the
  // first with an X chooses for the run.
  if (follow_on && run.valid && run.chosen) {
    // The tap count goes with the run; the stored aperture is truncated and
    // would not always give the same count again.
    if (run.aperture == run_aperture && run.resolution == r.RESOLUTION &&
        run.sample_size == r.SIZEOFSAMPLE)
      return run.taps;
    return filter_length(r, run_aperture);
  }
  if (follow_on && !run.valid) return filter_length(r, run_aperture);
  const int32_t n = filter_length(r, reference);
  const auto s = static_cast<float>(r.SIZEOFSAMPLE * 0.001);
  run_aperture = truncated_aperture(effective_aperture(r.RESOLUTION, s, n));
  run = RunFilter{true, run_aperture, r.RESOLUTION, r.SIZEOFSAMPLE, n, measured_x};
  if (chosen_now != nullptr) *chosen_now = follow_on && measured_x;
  return n;
}

}  // namespace gradex
