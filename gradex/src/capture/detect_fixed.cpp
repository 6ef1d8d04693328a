// Method 8, fixed level: one level for the whole sweep, `stupidthresh`
// percent of the way from the darkest to the lightest 3-sample average of
// the sweep's middle third.
#include <algorithm>

#include "base/settings.h"
#include "capture/detection_methods.h"

namespace gradex {

namespace {

constexpr int32_t kFullScale = 65280;

}  // namespace

int32_t fixed_level(const SweepSpan& sweep) {
  const int32_t a = sweep.count;
  int32_t lowest = kFullScale, highest = 0;
  // Only the middle third is scanned, and the loop stops three samples early so that i + 2 stays
  // inside the sweep; for a count of 12 it runs once, at i = 4.
  for (int32_t i = a / 3; i < a - a / 3 - 3; ++i) {
    const int32_t mean = (sweep[i] + sweep[i + 1] + sweep[i + 2]) / 3;
    if (mean < lowest) lowest = mean;
    if (mean > highest) highest = mean;
  }
  // The product is widened to 64 bits. For example, with lowest 1000, highest 3000 and
  // stupidthresh 50, the level is 2000.
  const int64_t level = lowest + int64_t{highest - lowest} * general().stupidthresh / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(level, INT32_MIN, INT32_MAX));
}

int32_t run_fixed_level(Capture& c, ElementSink& sink, const SweepSpan& sweep,
                        const PassRecord& pass) {
  if (sweep.count == 0) return -1;
  DetectorState& d = c.detector;
  const int64_t level = fixed_level(sweep);
  const int64_t timerdiv = general().timerdiv;
  int64_t previous = sweep[0];
  d.element_time = 0;
  for (int32_t i = 0; i < sweep.count; ++i) {
    const int64_t v = sweep[i];
    const int32_t at = sweep.position(i);
    int32_t answer = -1;
    if (previous <= level && level < v) {
      // A rising crossing: previous 1000, v 3000, level 2000 and timerdiv 100 give a fraction of
      // 50. The element's width takes the whole interval less this fraction, and the fraction then
      // starts the next element.
      d.edge_fraction = (v - level) * timerdiv / (v - previous);
      answer = push_detected(c, sink, d.element_time + timerdiv - d.edge_fraction, at, ELEM_DARK,
                             pass);
      d.element_time = d.edge_fraction;
    } else if (v < level && level <= previous) {
      d.edge_fraction = (level - v) * timerdiv / (previous - v);
      answer = push_detected(c, sink, d.element_time + timerdiv - d.edge_fraction, at, ELEM_LIGHT,
                             pass);
      d.element_time = d.edge_fraction;
    } else {
      // With no crossing, the time-out rule grows the element time.
      answer = apply_time_out(c, sink, at, pass).value_or(-1);
    }
    // An answer of 0 ends the sweep at once.
    if (answer == 0) return 0;
    previous = v;
  }
  return -1;
}

}  // namespace gradex
