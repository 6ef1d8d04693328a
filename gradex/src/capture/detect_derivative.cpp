// Methods 1 to 3, derivative inflection: an edge lies where the second
// difference of the samples changes sign while the first difference is
// steep compared with the darker side's level.
#include "base/settings.h"
#include "capture/detection_methods.h"

namespace gradex {

namespace {

enum class Inflection { kNone, kRising, kFalling };

struct Report {
  Inflection kind = Inflection::kNone;
  int32_t fraction = 0;  // where between X[3] and X[4] the edge lies, in timer units
};

// Shifts v into the window and computes the newest differences.  Halving is
// an arithmetic shift, so negative differences round towards minus infinity.
[[gnu::always_inline]] inline void shift_in(DerivativeWindow& w, int32_t v) {
  // Element by element rather than as loops, which the compiler turns into
  // a memmove call per sample.
  w.x[0] = w.x[1];
  w.x[1] = w.x[2];
  w.x[2] = w.x[3];
  w.x[3] = w.x[4];
  w.x[4] = w.x[5];
  w.x[5] = w.x[6];
  w.x[6] = v;
  w.d1[0] = w.d1[1];
  w.d1[1] = w.d1[2];
  w.d1[2] = w.d1[3];
  w.d1[3] = w.d1[4];
  w.d1[4] = (w.x[6] - w.x[4]) >> 1;
  w.d2[2] = w.d2[3];
  w.d2[3] = w.d2[4];
  w.d2[4] = (w.d1[4] - w.d1[2]) >> 1;
}

bool rising_shape(const DerivativeWindow& w) {
  return (w.d2[3] == 0 && w.d2[2] > 0 && w.d2[4] < 0) || (w.d2[3] > 0 && w.d2[4] < 0);
}
bool falling_shape(const DerivativeWindow& w) {
  return (w.d2[3] == 0 && w.d2[2] < 0 && w.d2[4] > 0) || (w.d2[3] < 0 && w.d2[4] > 0);
}

// The slope must beat the threshold scaled by the level on the dark side.
bool steep_rise(const DerivativeWindow& w, int64_t m) {
  return w.d1[2] > (w.x[1] / 256) * m && w.d1[3] > (w.x[2] / 256) * m;
}
bool steep_fall(const DerivativeWindow& w, int64_t m) {
  return w.d1[2] < -((w.x[5] / 256) * m) && w.d1[3] < -((w.x[6] / 256) * m);
}

// The shape tests guarantee d2[3] - d2[4] is not 0 and has d2[3]'s sign
// (or d2[3] is 0), so the fraction lies in 0..timerdiv-1.
int32_t edge_fraction(const DerivativeWindow& w, int32_t timerdiv) {
  const int64_t f = (int64_t{w.d2[3]} * timerdiv) / (int64_t{w.d2[3]} - w.d2[4]);
  return static_cast<int32_t>(f & (timerdiv - 1));
}

[[gnu::always_inline]] inline Report feed(DerivativeWindow& w, int32_t v, int32_t m,
                                          int32_t timerdiv) {
  shift_in(w, v);
  if (w.fed < 7) {  // the window fills with the first seven samples ever
    ++w.fed;
    return {};
  }
  if (rising_shape(w) && steep_rise(w, m)) return {Inflection::kRising, edge_fraction(w, timerdiv)};
  if (falling_shape(w) && steep_fall(w, m))
    return {Inflection::kFalling, edge_fraction(w, timerdiv)};
  return {};
}

// One sample through window w; the edge or time-out element it ends, if any.
[[gnu::always_inline]] inline int32_t step(DerivativeWindow& w, int32_t v, int32_t marker,
                                           const PassRecord& pass, int32_t threshold,
                                           int32_t timerdiv) {
  const Report r = feed(w, v, threshold, timerdiv);
  if (r.kind == Inflection::kNone) return apply_time_out(marker, pass).value_or(-1);
  DetectorState& d = detector();
  d.edge_fraction = r.fraction;
  const uint8_t type = r.kind == Inflection::kRising ? ELEM_DARK : ELEM_LIGHT;
  const int32_t answer = push_detected(d.element_time + d.edge_fraction, marker, type, pass);
  d.element_time = timerdiv - d.edge_fraction;
  return answer;
}

}  // namespace

int32_t derivative_step(int32_t v, int32_t marker, const PassRecord& pass, int32_t threshold,
                        bool report_edges) {
  DetectorState& d = detector();
  const int32_t timerdiv = general().timerdiv;
  if (!report_edges) {
    feed(d.window, v, threshold, timerdiv);
    return -1;
  }
  return step(d.window, v, marker, pass, threshold, timerdiv);
}

int32_t run_derivative(const SweepSpan& sweep, const PassRecord& pass, int32_t threshold) {
  if (sweep.count == 0) return -1;
  // Priming: the first sample seven times, so that the whole window (samples
  // and both differences) starts level and nothing of an earlier sweep is
  // left in it.
  for (int i = 0; i < 7; ++i) derivative_step(sweep[0], sweep.position(0), pass, threshold, false);
  // The window is worked on in a local copy, which the compiler keeps in
  // registers, and stored back when the pass ends.
  const int32_t timerdiv = general().timerdiv;
  DerivativeWindow w = detector().window;
  int32_t answer = -1;
  for (int32_t i = 0; i < sweep.count; ++i) {
    if (step(w, sweep[i], sweep.position_back(i, 2), pass, threshold, timerdiv) == 0) {
      answer = 0;
      break;
    }
  }
  detector().window = w;
  return answer;
}

}  // namespace gradex
