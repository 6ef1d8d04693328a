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

double level_factor() { return general().factor / 100.0; }
double level_offset() { return general().offset * 652.8; }

int32_t truncate_level(double level) {
  return static_cast<int32_t>(std::clamp(level, -kLevelLimit, kLevelLimit));
}

// average := (h (n - k) + k average) / n; k counts up to n - 1.
void average_in(int32_t value, int32_t decay, int32_t& average, int32_t& count) {
  const int64_t n = decay, k = count;
  average = static_cast<int32_t>((int64_t{value} * (n - k) + k * average) / n);
  if (k < n - 1) ++count;
}

void average_high(LevelState& s, int32_t decay) {
  average_in(s.high, decay, s.average_high, s.highs_averaged);
  if (s.lows_averaged > 0) s.rising = s.falling = s.average_high / 2 + s.average_low / 2;
}

void average_low(LevelState& s, int32_t decay) {
  average_in(s.low, decay, s.average_low, s.lows_averaged);
  if (s.highs_averaged > 0) s.rising = s.falling = s.average_high / 2 + s.average_low / 2;
}

void start_pass(LevelState& s, int32_t v) {
  s.direction = 0;
  s.highs_averaged = s.lows_averaged = 0;
  s.rising = level_up(v);
  s.falling = level_down(v);
  s.previous = s.high = s.low = v;
  s.armed = true;
}

void follow_extremes(LevelState& s, int32_t v) {
  if (v > s.high) {
    s.high = v;
    if (s.highs_averaged == 0) s.falling = level_down(v);
  }
  if (v < s.low) {
    s.low = v;
    if (s.lows_averaged == 0) s.rising = level_up(v);
  }
  const int32_t sign = (v > s.previous) - (v < s.previous);
  if (sign != 0 && sign != s.direction) {
    s.direction = sign;
    s.armed = true;
  }
}

}  // namespace

int32_t level_up(int32_t v) {
  const double up = level_factor() * (v + level_offset());
  return up < kLevelCap ? truncate_level(up) : static_cast<int32_t>(kLevelCap);
}

int32_t level_down(int32_t v) {
  const double c = level_offset();
  return v > c ? truncate_level((v - c) / level_factor()) : 0;
}

int32_t level_step(int32_t v, int32_t sample, const PassRecord& pass, int32_t decay) {
  DetectorState& d = detector();
  LevelState& s = d.level;
  if (d.pass_start) {
    d.pass_start = false;
    start_pass(s, v);
    return -1;
  }
  if (std::optional<int32_t> answer = apply_time_out(sample, pass)) {
    d.pass_start = true;
    return *answer;
  }
  follow_extremes(s, v);
  const int64_t timerdiv = general().timerdiv;
  int32_t answer = -1;
  if (s.armed && s.previous >= s.falling && s.falling > v) {
    d.edge_fraction = int64_t{s.falling - v} * timerdiv / (s.previous - v);
    answer = push_detected(d.element_time - d.edge_fraction, sample, ELEM_LIGHT, pass);
    d.element_time = d.edge_fraction;
    average_high(s, decay);
    s.low = v;
    s.armed = false;
  }
  if (s.armed && s.previous <= s.rising && s.rising < v) {
    d.edge_fraction = int64_t{v - s.rising} * timerdiv / (v - s.previous);
    answer = push_detected(d.element_time - d.edge_fraction, sample, ELEM_DARK, pass);
    d.element_time = d.edge_fraction;
    average_low(s, decay);
    s.high = v;
    s.armed = false;
  }
  s.previous = v;
  return answer;
}

int32_t run_level(const SweepSpan& sweep, const PassRecord& pass, int32_t decay) {
  for (int32_t i = 0; i < sweep.count; ++i)
    if (level_step(sweep[i], sweep.position(i), pass, decay) == 0) return 0;
  return -1;
}

}  // namespace gradex
