// What the detection methods share: the element time and edge fraction,
// the time-out rule, the pass frames and the method table.
#include "capture/detection_methods.h"

#include <algorithm>

#include "base/settings.h"

namespace gradex {

int64_t edge_delay(int32_t bit) {
  // Edges are measured in sample intervals: an edge between sample points
  // l - 1 and l at fraction f lies at l - 1 + f + 1/2 from the first
  // sample's start.  The derivative methods see an edge three samples after
  // the pair that holds it; the level and gradient methods place it half a
  // sample early, the fixed level half a sample late.
  const int64_t td = general().timerdiv;
  if (bit & (method_bit(1) | method_bit(2) | method_bit(3))) return 5 * td / 2;
  if (bit & method_bit(8)) return td / 2;
  return -td / 2;
}

int32_t push_detected(Capture& c, ElementSink& sink, int64_t width, int32_t sample, uint8_t type,
                      const PassRecord& pass) {
  if (type == ELEM_DARK || type == ELEM_LIGHT) return push_edge(c, sink, width, sample, type, pass);
  DetectorState& d = c.detector;
  if (type == ELEM_TIMEOUT) d.timed_out = true;
  d.in_bar = false;
  return sink.take_element(clamp_width(width), sample, type, pass);
}

int32_t push_frame(Capture& c, ElementSink& sink, uint8_t type, int32_t sample,
                   const PassRecord& pass, int64_t samples) {
  DetectorState& d = c.detector;
  int64_t width = d.element_time - d.edge_fraction;
  const int64_t to_end = samples * general().timerdiv - d.edge_position;
  if (type == ELEM_SCAN_END && samples >= 0 && !d.first_edge_pending && !d.timed_out && to_end >= 0)
    width = to_end;
  // A pass that ends inside a bar ends it there: the bar is an element as
  // any other, its width measured to the sweep's end, and the scan-end
  // element after it holds no light at all.
  if (type == ELEM_SCAN_END && samples >= 0 && d.in_bar && width > 0) {
    sink.take_element(clamp_width(width), sample, ELEM_DARK, pass);
    width = 0;
  }
  d.in_bar = false;
  d.element_time = 0;
  d.edge_fraction = 0;
  d.pass_start = true;
  begin_edge_positions(d, pass.method_bit);
  return sink.take_element(clamp_width(width), sample, type, pass);
}

void begin_edge_positions(DetectorState& d, int32_t bit) {
  d.first_edge_pending = true;
  d.edge_position = 0;
  d.timed_out = false;
  d.first_edge_delay = edge_delay(bit);
}

int32_t push_time_out(Capture& c, ElementSink& sink, int32_t sample, const PassRecord& pass) {
  const DetectorState& d = c.detector;
  return push_detected(c, sink, d.element_time - d.edge_fraction, sample, ELEM_TIMEOUT, pass);
}

int32_t derivative_threshold(int32_t method) {
  const int64_t t = general().threshold;
  const int64_t m = method == 2 ? t / 2 : method == 3 ? t * 2 : t;
  return static_cast<int32_t>(std::clamp<int64_t>(m, INT32_MIN, INT32_MAX));
}

int32_t level_decay(int32_t method) {
  return method == 5 ? std::max<int32_t>(1, general().avgedecay) : 1;
}

int32_t gradient_threshold(int32_t method) {
  return method == 6 ? general().hithresh : general().lothresh;
}

int32_t run_method(Capture& c, ElementSink& sink, int32_t method, const SweepSpan& sweep,
                   const PassRecord& pass) {
  switch (method) {
    case 1:
    case 2:
    case 3:
      return run_derivative(c, sink, sweep, pass, derivative_threshold(method));
    case 4:
    case 5:
      return run_level(c, sink, sweep, pass, level_decay(method));
    case 6:
    case 7:
      return run_gradient(c, sink, sweep, pass, gradient_threshold(method));
    case 8:
      return run_fixed_level(c, sink, sweep, pass);
    default:
      return -1;
  }
}

}  // namespace gradex
