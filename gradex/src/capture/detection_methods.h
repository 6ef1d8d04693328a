// The eight edge-detection methods and what they share.  Each method walks
// samples of the capture's ring, finds edges its own way and hands every
// element (its width in timer units, a sample position and its type) to the
// element sink: the finder's side in the library, a recorder in tests.  The
// state they carry between samples, calls and sweeps is the capture's.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

#include "base/element_ring.h"
#include "base/sample_ring.h"
#include "base/settings.h"
#include "capture/capture.h"
#include "capture/detection.h"
#include "capture/element_sink.h"

namespace gradex {

// The consecutive samples one pass walks: `count` samples from sample
// number `first`, all still held by the ring.
struct SweepSpan {
  const SampleRing* ring = nullptr;
  uint64_t first = 0;
  int32_t count = 0;

  int32_t operator[](int32_t i) const { return ring->at_number(first + static_cast<uint64_t>(i)); }
  int32_t position(int32_t i) const {
    return static_cast<int32_t>((first + static_cast<uint64_t>(i)) & (kSampleRingSize - 1));
  }
  // Ring position of the sample i - back, never before the sweep's first.
  int32_t position_back(int32_t i, int32_t back) const {
    return position(i >= back ? i - back : 0);
  }
  // Ring position just behind the last sample.
  int32_t end_position() const { return position(count); }
};

// Sample i of a pass, read from the ring when a method gets to it (so that
// samples a sink stores are seen at once).  A pass that ends before the
// ring does is read straight from its first position; only a pass that
// wraps round the ring's end masks every sample number.
struct UnwrappedSamples {
  const uint16_t* at_first;
  int32_t operator()(int32_t i) const { return at_first[i]; }
};
struct WrappingSamples {
  const uint16_t* ring;
  uint64_t first;
  int32_t operator()(int32_t i) const {
    return ring[(first + static_cast<uint64_t>(i)) & (kSampleRingSize - 1)];
  }
};
// Answers walk(samples) with the reader that fits the sweep.
template <typename Walk>
decltype(auto) with_sweep_samples(const SweepSpan& sweep, Walk&& walk) {
  const uint16_t* ring = sweep.ring->samples;
  const int32_t at = sweep.position(0);
  if (at + sweep.count <= kSampleRingSize) return walk(UnwrappedSamples{ring + at});
  return walk(WrappingSamples{ring, sweep.first});
}

// Hands one element to the sink; widths outside 16 bits are clamped.
int32_t push_detected(Capture& c, ElementSink& sink, int64_t width, int32_t sample, uint8_t type,
                      const PassRecord& pass);
inline uint16_t clamp_width(int64_t width) {
  return static_cast<uint16_t>(std::clamp<int64_t>(width, 0, UINT16_MAX));
}
// push_detected() of an edge's element (type ELEM_DARK or ELEM_LIGHT).
// Inline: on noise the methods hand on an element at every second or third
// sample.
[[gnu::always_inline]] inline int32_t push_edge(Capture& c, ElementSink& sink, int64_t width,
                                                int32_t sample, uint8_t type,
                                                const PassRecord& pass) {
  DetectorState& d = c.detector;
  if (d.first_edge_pending) [[unlikely]] {
    d.first_edge_pending = false;
    if (width > d.first_edge_delay) width -= d.first_edge_delay;
  }
  d.edge_position += width;
  d.in_bar = type == ELEM_LIGHT;
  return sink.take_element(clamp_width(width), sample, type, pass);
}
// Scan-start and scan-end elements: width T - F, then T and F are cleared
// and the next method step starts a new pass.  A scan-end element given the
// pass's sample count reaches from the pass's last edge to the end of its
// last sample (unless a time-out came between).
int32_t push_frame(Capture& c, ElementSink& sink, uint8_t type, int32_t sample,
                   const PassRecord& pass, int64_t samples = -1);
// How late the method of `method_bit` reports an edge, in timer units,
// compared with where the edge lies on its samples; the first element of a
// pass is measured from the pass's first sample, so it alone carries it.
int64_t edge_delay(int32_t bit);
// Starts measuring a pass's edges for the method of `bit` (frames do it;
// streaming does it as a sweep's first samples arrive).
void begin_edge_positions(DetectorState& d, int32_t bit);
// The time-out rule: grows T by timerdiv while it is below timeout and
// pushes one time-out element when it gets there.  Answers the sink's answer
// when an element was pushed.  Inline, as it runs for every sample without
// an edge; the element itself is pushed out of line.
int32_t push_time_out(Capture& c, ElementSink& sink, int32_t sample, const PassRecord& pass);
inline std::optional<int32_t> apply_time_out(Capture& c, ElementSink& sink, int32_t sample,
                                             const PassRecord& pass) {
  DetectorState& d = c.detector;
  const GeneralSettings& g = general();
  if (d.element_time >= g.timeout) return std::nullopt;
  d.element_time += g.timerdiv;
  if (d.element_time < g.timeout) return std::nullopt;
  return push_time_out(c, sink, sample, pass);
}

// n / d (d not 0, the quotient representable), truncated towards zero as
// 64-bit division does.  When n and d fit 32 bits (n not INT32_MIN, which
// divided by -1 would not) the 32-bit division gives the same quotient and
// is the faster one, so edges and averages use it where they can.
inline int64_t exact_quotient(int64_t n, int64_t d) {
  if (n > INT32_MIN && n <= INT32_MAX && d >= INT32_MIN && d <= INT32_MAX)
    return static_cast<int32_t>(n) / static_cast<int32_t>(d);
  return n / d;
}

// Division by a divisor n fixed for a pass (a level decay, at least 1),
// truncated towards zero as exact_quotient() divides.  Decays are mostly
// powers of two (1 for method 4), whose quotient is a shift: adding n - 1
// to a negative dividend first makes the shift, which rounds towards minus
// infinity, round towards zero; the sum cannot overflow as it is only made
// for negative dividends.
struct DecayDivisor {
  int64_t n = 1;
  int32_t shift = 0;
  bool power_of_two = true;

  explicit DecayDivisor(int32_t decay)
      : n(decay),
        shift(decay > 0 ? std::countr_zero(static_cast<uint32_t>(decay)) : 0),
        power_of_two(decay > 0 && std::has_single_bit(static_cast<uint32_t>(decay))) {}

  [[gnu::always_inline]] int64_t quotient(int64_t x) const {
    if (power_of_two) return (x + ((x >> 63) & (n - 1))) >> shift;
    return exact_quotient(x, n);
  }
};

// Method parameters from the settings.
int32_t derivative_threshold(int32_t method);  // methods 1 to 3
int32_t level_decay(int32_t method);           // methods 4 and 5
int32_t gradient_threshold(int32_t method);    // methods 6 and 7

// One method over a whole sweep: 0 as soon as a pushed element is answered
// 0 (a decode), else -1 (methods 6 and 7: 1, or -1 at once for a threshold
// of 0).
int32_t run_method(Capture& c, ElementSink& sink, int32_t method, const SweepSpan& sweep,
                   const PassRecord& pass);
int32_t run_derivative(Capture& c, ElementSink& sink, const SweepSpan& sweep,
                       const PassRecord& pass, int32_t threshold);
int32_t run_level(Capture& c, ElementSink& sink, const SweepSpan& sweep, const PassRecord& pass,
                  int32_t decay);
int32_t run_gradient(Capture& c, ElementSink& sink, const SweepSpan& sweep,
                     const PassRecord& pass, int32_t threshold);
int32_t run_fixed_level(Capture& c, ElementSink& sink, const SweepSpan& sweep,
                        const PassRecord& pass);

// Single steps for streaming.  `marker` is where a derivative element is
// marked on the profile: the sample two positions back.  They answer 0 when
// a pushed element was answered 0.
int32_t derivative_step(Capture& c, ElementSink& sink, int32_t v, int32_t marker,
                        const PassRecord& pass, int32_t threshold, bool report_edges = true);
int32_t level_step(Capture& c, ElementSink& sink, int32_t v, int32_t sample,
                   const PassRecord& pass, int32_t decay);

// The levels of the adaptive methods for a sample v: g (v + c) going up,
// (v - c) / g going down, with g = factor / 100 and c = offset x 652.8,
// through the capture's cache of g and c.
int32_t level_up(LevelScaleCache& cache, int32_t v);
int32_t level_down(LevelScaleCache& cache, int32_t v);
// Method 8's level from the sweep's middle samples.
int32_t fixed_level(const SweepSpan& sweep);

}  // namespace gradex
