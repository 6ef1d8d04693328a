// Methods 6 and 7, gradient step: an edge is a monotone run of samples that
// climbs or falls by more than the threshold within `search_w` samples; it
// is placed in the middle of the run's steepest step.
#include <cstdlib>

#include "base/settings.h"
#include "capture/detection_methods.h"

namespace gradex {

namespace {

constexpr int32_t kFollowSteps = 11;  // steps followed past the run's first

// A sample difference in units of 256, rounded towards minus infinity.
constexpr int32_t coarse(int32_t difference) { return difference >> 8; }

class GradientWalk {
 public:
  GradientWalk(const SweepSpan& sweep, const PassRecord& pass, int32_t threshold)
      : s_(sweep), pass_(pass), h_(threshold), w_(general().search_w), td_(general().timerdiv) {}

  int32_t run() {
    DetectorState& d = detector();
    if (d.pass_start) {
      d.pass_start = false;
      d.element_time = d.edge_fraction = 0;
    }
    // Every step is a pair of samples of this sweep, so the walk starts at
    // the second sample.
    int32_t q = 1;
    while (q < s_.count) {
      if (std::optional<int32_t> answer = apply_time_out(s_.position(q), pass_)) {
        if (*answer == 0) return 0;
        ++q;
        continue;
      }
      if (!edge_ahead(q)) {
        ++q;
        continue;
      }
      int32_t answer = -1;
      q = place_edge(q, answer);
      if (answer == 0) return 0;
    }
    return 1;
  }

 private:
  int32_t slope(int32_t i) const { return coarse(s_[i] - s_[i - 1]); }

  // Looks ahead from q along the direction of q's step, while it lasts.
  bool edge_ahead(int32_t q) const {
    const int32_t base = s_[q - 1];
    const int32_t direction = slope(q) > 0 ? 1 : -1;
    for (int32_t r = q, k = 0; k < w_ && r < s_.count; ++r, ++k) {
      if (std::abs(coarse(s_[r] - base)) > h_) return true;
      if (r + 1 >= s_.count || slope(r + 1) * direction <= 0) return false;
    }
    return false;
  }

  // Pushes the edge whose run starts with q's step; answers where the walk
  // goes on.
  int32_t place_edge(int32_t q, int32_t& answer) {
    DetectorState& d = detector();
    const int32_t dir = slope(q) > 0 ? 1 : -1;
    const uint8_t type = dir > 0 ? ELEM_DARK : ELEM_LIGHT;
    int32_t steepest = q;
    int32_t steepest_slope = slope(q) * dir;
    for (int32_t r = q + 1, k = 0; k < kFollowSteps && r < s_.count && slope(r) * dir > 0; ++r, ++k)
      if (slope(r) * dir > steepest_slope) {
        steepest = r;
        steepest_slope = slope(r) * dir;
      }
    d.element_time += (steepest - q) * td_;
    d.edge_fraction = td_ / 2;
    answer = push_detected(d.element_time - d.edge_fraction, s_.position(steepest), type, pass_);
    d.element_time = d.edge_fraction;
    d.edge_fraction = 0;
    // The rest of the run, flat steps included, belongs to the new element.
    int32_t next = steepest + 1;
    for (; next < s_.count && slope(next) * dir >= 0; ++next) d.element_time += td_;
    return next;
  }

  const SweepSpan& s_;
  const PassRecord& pass_;
  const int32_t h_;
  const int32_t w_;
  const int64_t td_;
};

}  // namespace

int32_t run_gradient(const SweepSpan& sweep, const PassRecord& pass, int32_t threshold) {
  if (threshold == 0) return -1;
  return GradientWalk(sweep, pass, threshold).run();
}

}  // namespace gradex
