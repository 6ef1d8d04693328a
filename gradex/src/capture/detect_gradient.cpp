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

// The walk keeps the element time, the edge fraction and the time-out
// settings in locals; they are stored back before every element handed on
// and taken afresh after it, so the sink sees, and may change, what it
// always could.
template <typename Samples>
class GradientWalk {
 public:
  GradientWalk(Capture& c, ElementSink& sink, const SweepSpan& sweep, Samples samples,
               const PassRecord& pass, int32_t threshold)
      : d_(c.detector),
        c_(c),
        sink_(sink),
        sample_(samples),
        first_(sweep.first),
        count_(sweep.count),
        pass_(pass),
        h_(threshold),
        w_(general().search_w),
        td_(general().timerdiv) {}

  int32_t run() {
    if (d_.pass_start) {
      d_.pass_start = false;
      d_.element_time = d_.edge_fraction = 0;
    }
    load();
    const int32_t answer = walk();
    store();
    return answer;
  }

 private:
  int32_t walk() {
    // Every step is a pair of samples of this sweep, so the walk starts at
    // the second sample.
    int32_t q = 1;
    while (q < count_) {
      if (std::optional<int32_t> answer = time_out(position(q))) {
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

  int32_t sample(int32_t i) const { return sample_(i); }
  int32_t position(int32_t i) const {
    return static_cast<int32_t>((first_ + static_cast<uint64_t>(i)) & (kSampleRingSize - 1));
  }
  int32_t slope(int32_t i) const { return coarse(sample(i) - sample(i - 1)); }

  void load() {
    element_time_ = d_.element_time;
    edge_fraction_ = d_.edge_fraction;
    timeout_ = general().timeout;
    time_step_ = general().timerdiv;
  }
  void store() const {
    d_.element_time = element_time_;
    d_.edge_fraction = edge_fraction_;
  }

  // apply_time_out() on the walk's element time.
  std::optional<int32_t> time_out(int32_t at) {
    if (element_time_ >= timeout_) return std::nullopt;
    element_time_ += time_step_;
    if (element_time_ < timeout_) return std::nullopt;
    store();
    const int32_t answer = push_time_out(c_, sink_, at, pass_);
    load();
    return answer;
  }

  // Looks ahead from q along the direction of q's step, while it lasts.
  bool edge_ahead(int32_t q) const {
    const int32_t base = sample(q - 1);
    const int32_t direction = slope(q) > 0 ? 1 : -1;
    for (int32_t r = q, k = 0; k < w_ && r < count_; ++r, ++k) {
      if (std::abs(coarse(sample(r) - base)) > h_) return true;
      if (r + 1 >= count_ || slope(r + 1) * direction <= 0) return false;
    }
    return false;
  }

  // Pushes the edge whose run starts with q's step; answers where the walk
  // goes on.
  int32_t place_edge(int32_t q, int32_t& answer) {
    const int32_t dir = slope(q) > 0 ? 1 : -1;
    const uint8_t type = dir > 0 ? ELEM_DARK : ELEM_LIGHT;
    int32_t steepest = q;
    int32_t steepest_slope = slope(q) * dir;
    for (int32_t r = q + 1, k = 0; k < kFollowSteps && r < count_ && slope(r) * dir > 0; ++r, ++k)
      if (slope(r) * dir > steepest_slope) {
        steepest = r;
        steepest_slope = slope(r) * dir;
      }
    element_time_ += (steepest - q) * td_;
    edge_fraction_ = td_ / 2;
    store();
    answer = push_detected(c_, sink_, element_time_ - edge_fraction_, position(steepest), type,
                           pass_);
    load();
    element_time_ = edge_fraction_;
    edge_fraction_ = 0;
    // The rest of the run, flat steps included, belongs to the new element.
    int32_t next = steepest + 1;
    for (; next < count_ && slope(next) * dir >= 0; ++next) element_time_ += td_;
    return next;
  }

  DetectorState& d_;
  Capture& c_;
  ElementSink& sink_;
  // The pass's samples: `count_` from sample number `first_`.
  const Samples sample_;
  const uint64_t first_;
  const int32_t count_;
  const PassRecord& pass_;
  const int32_t h_;
  const int32_t w_;
  const int64_t td_;
  int64_t element_time_ = 0;
  int64_t edge_fraction_ = 0;
  int64_t timeout_ = 0;
  int64_t time_step_ = 0;
};

}  // namespace

int32_t run_gradient(Capture& c, ElementSink& sink, const SweepSpan& sweep,
                     const PassRecord& pass, int32_t threshold) {
  if (threshold == 0) return -1;
  return with_sweep_samples(sweep, [&](auto samples) {
    return GradientWalk(c, sink, sweep, samples, pass, threshold).run();
  });
}

}  // namespace gradex
