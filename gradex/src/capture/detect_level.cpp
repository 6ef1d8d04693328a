// Methods 4 and 5, adaptive level: an edge is where the samples cross a
// level that follows the last highs and lows.  Method 4 uses the last
// extremes only; method 5 averages them over `avgedecay` extremes and, once
// both sides are averaged, puts both levels at their midpoint.
#include <algorithm>

#include "base/settings.h"
#include "capture/detection_methods.h"

namespace gradex {

namespace {

constexpr double kLevelCap = 65280.0;
// Levels beyond the sample range behave alike (they are never crossed), so
// out-of-range settings are held here before the conversion to integer.
constexpr double kLevelLimit = 65536.0;

// The scale of the current settings, worked out again only when the
// settings it comes from changed.  Inline, as every element handed on takes
// the settings afresh.
[[gnu::always_inline]] inline LevelScale level_scale(LevelScaleCache& cache) {
  const GeneralSettings& g = general();
  if (!cache.known || g.factor != cache.factor || g.offset != cache.offset) [[unlikely]]
    cache = {true, g.factor, g.offset, {g.factor / 100.0, g.offset * 652.8}};
  return cache.scale;
}

[[gnu::always_inline]] inline int32_t truncate_level(double level) {
  return static_cast<int32_t>(std::clamp(level, -kLevelLimit, kLevelLimit));
}

[[gnu::always_inline]] inline int32_t level_up(int32_t v, const LevelScale& k) {
  const double up = k.factor * (v + k.offset);
  return up < kLevelCap ? truncate_level(up) : static_cast<int32_t>(kLevelCap);
}

[[gnu::always_inline]] inline int32_t level_down(int32_t v, const LevelScale& k) {
  const double c = k.offset;
  return v > c ? truncate_level((v - c) / k.factor) : 0;
}

// average := (h (n - k) + k average) / n; k counts up to n - 1.  While k
// is 0 that is h n / n, h itself: at every edge of method 4 (n = 1), whose
// levels follow the last extremes only.
[[gnu::always_inline]] inline void average_in(int32_t value, const DecayDivisor& decay,
                                              int32_t& average, int32_t& count) {
  const int64_t n = decay.n, k = count;
  if (k == 0)
    average = value;
  else
    average = static_cast<int32_t>(decay.quotient(int64_t{value} * (n - k) + k * average));
  if (k < n - 1) ++count;
}

[[gnu::always_inline]] inline void average_high(LevelState& s, const DecayDivisor& decay) {
  average_in(s.high, decay, s.average_high, s.highs_averaged);
  if (s.lows_averaged > 0) s.rising = s.falling = s.average_high / 2 + s.average_low / 2;
}

[[gnu::always_inline]] inline void average_low(LevelState& s, const DecayDivisor& decay) {
  average_in(s.low, decay, s.average_low, s.lows_averaged);
  if (s.highs_averaged > 0) s.rising = s.falling = s.average_high / 2 + s.average_low / 2;
}

// The quotient of the last edge fraction of one direction, kept for the
// next edge with the same dividend and divisor: on samples of two levels
// every edge of a direction has them.
struct FractionMemo {
  int64_t dividend = 0;
  int64_t divisor = 1;  // 0 / 1 is 0
  int64_t quotient = 0;

  [[gnu::always_inline]] int64_t of(int64_t n, int64_t d) {
    if (n != dividend || d != divisor) {
      dividend = n;
      divisor = d;
      quotient = exact_quotient(n, d);
    }
    return quotient;
  }
};

// The state one sample works on besides the levels (which stay in the
// detector state), held in locals across a pass: the element time and edge
// fraction, and the settings they use.  It is stored back before every
// element handed on and taken afresh after it, so the sink sees, and may
// change, what it always could.
struct LevelRun {
  LevelRun(Capture& capture, ElementSink& element_sink) : c(capture), sink(element_sink) {}

  Capture& c;
  ElementSink& sink;
  LevelState& s = c.detector.level;
  int64_t element_time = 0;
  int64_t edge_fraction = 0;
  bool pass_start = false;
  int64_t timeout = 0;
  int64_t timerdiv = 0;
  LevelScale scale;
  FractionMemo falling_fraction;
  FractionMemo rising_fraction;

  void load() {
    const DetectorState& d = c.detector;
    element_time = d.element_time;
    edge_fraction = d.edge_fraction;
    pass_start = d.pass_start;
    timeout = general().timeout;
    timerdiv = general().timerdiv;
    scale = level_scale(c.level_scale);
  }
  void store() const {
    DetectorState& d = c.detector;
    d.element_time = element_time;
    d.edge_fraction = edge_fraction;
    d.pass_start = pass_start;
  }
  int32_t push(int64_t width, int32_t sample, uint8_t type, const PassRecord& pass) {
    store();
    const int32_t answer = push_edge(c, sink, width, sample, type, pass);
    load();
    return answer;
  }
};

[[gnu::always_inline]] inline void start_pass(LevelState& s, int32_t v, const LevelScale& k) {
  s.direction = 0;
  s.highs_averaged = s.lows_averaged = 0;
  s.rising = level_up(v, k);
  s.falling = level_down(v, k);
  s.previous = s.high = s.low = v;
  s.armed = true;
}

// The extremes and the direction after a sample v that differs from the
// previous one.
[[gnu::always_inline]] inline void follow_extremes(LevelState& s, int32_t v, const LevelScale& k) {
  if (v > s.high) {
    s.high = v;
    if (s.highs_averaged == 0) s.falling = level_down(v, k);
  }
  if (v < s.low) {
    s.low = v;
    if (s.lows_averaged == 0) s.rising = level_up(v, k);
  }
  // A turn of the samples' direction arms the crossing tests again.  v is
  // not the previous sample, so the direction is the sign of this step.
  // (Taken without a branch: on noise the direction turns at every other
  // sample.)
  const int32_t sign = v > s.previous ? 1 : -1;
  s.armed = s.armed | (sign != s.direction);
  s.direction = sign;
}

// The time-out rule of apply_time_out() on the run's element time.
template <typename Position>
[[gnu::always_inline]] inline std::optional<int32_t> time_out(LevelRun& r, Position at,
                                                              const PassRecord& pass) {
  if (r.element_time >= r.timeout) return std::nullopt;
  r.element_time += r.timerdiv;
  if (r.element_time < r.timeout) return std::nullopt;
  r.store();
  const int32_t answer = push_time_out(r.c, r.sink, at(), pass);
  r.load();
  return answer;
}

// `at` answers the sample's ring position, which only the elements it
// ends need.
template <typename Position>
[[gnu::always_inline]] inline int32_t level_sample(LevelRun& r, int32_t v, Position at,
                                                   const PassRecord& pass,
                                                   const DecayDivisor& decay) {
  LevelState& s = r.s;
  if (r.pass_start) {
    r.pass_start = false;
    start_pass(s, v, r.scale);
    return -1;
  }
  if (std::optional<int32_t> answer = time_out(r, at, pass)) {
    r.pass_start = true;
    return *answer;
  }
  // A sample equal to the one before changes nothing: it is neither a new
  // high nor a new low (the extremes hold the previous sample), turns no
  // direction and crosses no level.  Clean bars and spaces are mostly such
  // samples.
  if (v == s.previous) return -1;
  follow_extremes(s, v, r.scale);
  int32_t answer = -1;
  if (s.armed && s.previous >= s.falling && s.falling > v) {
    r.edge_fraction = r.falling_fraction.of(int64_t{s.falling - v} * r.timerdiv, s.previous - v);
    answer = r.push(r.element_time - r.edge_fraction, at(), ELEM_LIGHT, pass);
    r.element_time = r.edge_fraction;
    average_high(s, decay);
    s.low = v;
    s.armed = false;
  }
  if (s.armed && s.previous <= s.rising && s.rising < v) {
    r.edge_fraction = r.rising_fraction.of(int64_t{v - s.rising} * r.timerdiv, v - s.previous);
    answer = r.push(r.element_time - r.edge_fraction, at(), ELEM_DARK, pass);
    r.element_time = r.edge_fraction;
    average_low(s, decay);
    s.high = v;
    s.armed = false;
  }
  s.previous = v;
  return answer;
}

}  // namespace

int32_t level_up(LevelScaleCache& cache, int32_t v) { return level_up(v, level_scale(cache)); }

int32_t level_down(LevelScaleCache& cache, int32_t v) {
  return level_down(v, level_scale(cache));
}

int32_t level_step(Capture& c, ElementSink& sink, int32_t v, int32_t sample,
                   const PassRecord& pass, int32_t decay) {
  LevelRun r(c, sink);
  r.load();
  const int32_t answer = level_sample(
      r, v, [sample] { return sample; }, pass, DecayDivisor(decay));
  r.store();
  return answer;
}

int32_t run_level(Capture& c, ElementSink& sink, const SweepSpan& sweep, const PassRecord& pass,
                  int32_t decay) {
  LevelRun r(c, sink);
  r.load();
  const DecayDivisor divisor(decay);
  const int32_t answer = with_sweep_samples(sweep, [&](auto samples) {
    for (int32_t i = 0; i < sweep.count; ++i)
      if (level_sample(r, samples(i), [&] { return sweep.position(i); }, pass, divisor) == 0)
        return 0;
    return -1;
  });
  r.store();
  return answer;
}

}  // namespace gradex
