// What the detection methods share: the element time and edge fraction,
// the time-out rule, the pass frames and the method table.
#include "detection_methods.h"

#include <algorithm>

#include "settings.h"

namespace gradex {

namespace {

ElementSink g_sink = &scan_element;

uint16_t clamp_width(int64_t width) {
  return static_cast<uint16_t>(std::clamp<int64_t>(width, 0, UINT16_MAX));
}

}  // namespace

DetectorState& detector() {
  static DetectorState state;
  return state;
}

// A null sink puts the scan driver back.
void set_element_sink_for_tests(ElementSink sink) { g_sink = sink ? sink : &scan_element; }

int32_t push_detected(int64_t width, int32_t sample, uint8_t type, const PassRecord& pass) {
  // Widths outside 0..65535 saturate, so a negative width arrives as 0.
  return g_sink(clamp_width(width), sample, type, pass);
}

int32_t push_frame(uint8_t type, int32_t sample, const PassRecord& pass) {
  DetectorState& d = detector();
  // The edge fraction is taken off the accumulated time. Both are zeroed and `pass_start` is set,
  // so the next pass starts counting from nothing.
  const int64_t width = d.element_time - d.edge_fraction;
  d.element_time = 0;
  d.edge_fraction = 0;
  d.pass_start = true;
  return push_detected(width, sample, type, pass);
}

std::optional<int32_t> apply_time_out(int32_t sample, const PassRecord& pass) {
  DetectorState& d = detector();
  const GeneralSettings& g = general();
  // The time-out fires only on the step that crosses `timeout`. For example, with a timeout of 100
  // and a timerdiv of 30, the time goes 30, 60, 90, then 120 and pushes. Later calls return
  // nullopt at once, because `element_time` is not reset here.
  if (d.element_time >= g.timeout) return std::nullopt;
  d.element_time += g.timerdiv;
  if (d.element_time < g.timeout) return std::nullopt;
  return push_detected(d.element_time - d.edge_fraction, sample, ELEM_TIMEOUT, pass);
}

int32_t derivative_threshold(int32_t method) {
  const int64_t t = general().threshold;
  // Method 2 halves the general threshold and method 3 doubles it. Doubling is done in 64 bits and
  // clamped, so it cannot overflow int32.
  const int64_t m = method == 2 ? t / 2 : method == 3 ? t * 2 : t;
  return static_cast<int32_t>(std::clamp<int64_t>(m, INT32_MIN, INT32_MAX));
}

int32_t level_decay(int32_t method) {
  // A decay below 1 is raised to 1.
  return method == 5 ? std::max<int32_t>(1, general().avgedecay) : 1;
}

int32_t gradient_threshold(int32_t method) {
  return method == 6 ? general().hithresh : general().lothresh;
}

int32_t run_method(int32_t method, const SweepSpan& sweep, const PassRecord& pass) {
  switch (method) {
    case 1:
    case 2:
    case 3:
      return run_derivative(sweep, pass, derivative_threshold(method));
    case 4:
    case 5:
      return run_level(sweep, pass, level_decay(method));
    case 6:
    case 7:
      return run_gradient(sweep, pass, gradient_threshold(method));
    case 8:
      return run_fixed_level(sweep, pass);
    // Unknown method numbers answer -1.
    default:
      return -1;
  }
}

}  // namespace gradex
