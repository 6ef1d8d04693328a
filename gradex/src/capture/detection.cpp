// The detection driver: buffered sweeps analysed by one pass per selected
// method in the configured order, or one method run per sample while
// streaming.
#include "capture/detection.h"

#include <algorithm>

#include "base/element_ring.h"
#include "base/sample_ring.h"
#include "base/settings.h"
#include "capture/contrast.h"
#include "capture/detection_methods.h"

namespace gradex {

namespace {

// The samples from the sweep start up to the read position, as the
// detection methods walk them: stretched over full scale when they span
// too little of it.
SweepSpan current_sweep(Capture& c) {
  const SampleRing& ring = c.samples;
  uint64_t first = c.sweep.start;
  if (first < ring.oldest()) first = ring.oldest();
  const int32_t count = static_cast<int32_t>(ring.read - first);
  const SampleBand band = sample_band(ring, first, count);
  if (!needs_stretch(band)) return SweepSpan{&ring, first, count};
  stretch_samples(ring, first, count, band, c.stretched);
  return SweepSpan{&c.stretched, first, count};
}

// The methods a sweep runs: selected in the flags and listed in dorder,
// each once, in dorder's order.
struct MethodList {
  int32_t method[kDetectionMethods] = {};
  int32_t count = 0;
};

MethodList methods_to_run(int32_t flags) {
  MethodList list;
  bool listed[kDetectionMethods + 1] = {};
  for (int32_t m : persistent().dorder) {
    if (m < 1 || m > kDetectionMethods || listed[m] || (flags & method_bit(m)) == 0) continue;
    listed[m] = true;
    list.method[list.count++] = m;
  }
  return list;
}

int32_t run_passes(Capture& c, ElementSink& sink, int32_t flags, const SweepSpan& sweep) {
  if (flags == 0) flags = kDefaultDetectionFlags;
  const MethodList list = methods_to_run(flags);
  PassRecord pass{list.count, flags, 0};
  int32_t answer = -1;
  sink.begin_sweep(sweep.position(0));
  for (int32_t i = 0; i < list.count; ++i) {
    const int32_t m = list.method[i];
    --pass.passes_left;
    pass.method_bit = method_bit(m);
    push_frame(c, sink, ELEM_SCAN_START, sweep.position(0), pass);
    if (run_method(c, sink, m, sweep, pass) == 0) {  // decoded at a time-out element
      pass.passes_left = 0;
      push_frame(c, sink, ELEM_SCAN_END, sweep.end_position(), pass, sweep.count);
      return 0;
    }
    answer = push_frame(c, sink, ELEM_SCAN_END, sweep.end_position(), pass, sweep.count);
    if (answer == 0 && pass.passes_left != 0) {  // decoded at the scan end
      pass.passes_left = 0;
      push_frame(c, sink, ELEM_SCAN_END, sweep.end_position(), pass, sweep.count);
      return 0;
    }
  }
  return answer;
}

// The one method streaming runs.
int32_t streaming_method_bit(int32_t flags) {
  if (flags & method_bit(5)) return method_bit(5);
  if (flags & method_bit(4)) return method_bit(4);
  return method_bit(1);
}

// A streamed sweep starts like a buffered pass: the element ring and the
// finder begin afresh at its first sample, its edges are measured from
// that sample, and the derivative window is primed with it, so that
// nothing of the previous sweep is left in them.
void start_streamed_sweep(Capture& c, ElementSink& sink, const PassRecord& pass) {
  const SampleRing& ring = c.samples;
  const int32_t at = sample_read_position(ring);
  sink.begin_streamed_sweep(at);
  begin_edge_positions(c.detector, pass.method_bit);
  if (pass.method_bit != method_bit(1)) return;
  const int32_t first = ring.at_number(ring.read);
  for (int i = 0; i < 7; ++i)
    derivative_step(c, sink, first, at, pass, derivative_threshold(1), false);
}

void stream_step(Capture& c, ElementSink& sink, int32_t flags) {
  SampleRing& ring = c.samples;
  BufferedSweep& sweep = c.sweep;
  const PassRecord pass{0, flags, streaming_method_bit(flags)};
  const int32_t available = ring_available(ring);
  if (available > 0) {
    if (sweep.processed) start_streamed_sweep(c, sink, pass);
    sweep.processed = false;
    for (int32_t i = 0; i < available; ++i) {
      const uint64_t number = ring.read;
      const int32_t at = ring_take(ring, 1);
      const int32_t v = ring.at_number(number);
      if (pass.method_bit == method_bit(5)) {
        level_step(c, sink, v, at, pass, level_decay(5));
      } else if (pass.method_bit == method_bit(4)) {
        level_step(c, sink, v, at, pass, level_decay(4));
      } else {
        // The element's marker, two samples back, is never one overwritten.
        const uint64_t oldest = ring.oldest();
        const uint64_t marker = number >= oldest + 2 ? number - 2 : oldest;
        derivative_step(c, sink, v, static_cast<int32_t>(marker & (kSampleRingSize - 1)), pass,
                        derivative_threshold(1));
      }
    }
  } else if (!sweep.processed) {
    push_frame(c, sink, ELEM_SCAN_END, sample_read_position(ring), pass,
               static_cast<int64_t>(ring.read - std::max(sweep.start, ring.oldest())));
    sweep.processed = true;
    sweep.start = ring.read;
  }
}

}  // namespace

int32_t detect(Capture& c, ElementSink& sink, int32_t flags, bool end_of_sweep) {
  BufferedSweep& sweep = c.sweep;
  if (!sweep.started) {
    sweep.started = true;
    sweep.start = c.samples.read;
  }
  if (flags & kStreamingFlag) {
    stream_step(c, sink, flags);
    return 0;
  }
  if (!end_of_sweep) {
    sweep.processed = false;
    ring_take(c.samples, ring_available(c.samples));
    return 0;
  }
  if (sweep.processed) return -1;
  const int32_t answer = run_passes(c, sink, flags, current_sweep(c));
  sweep.start = c.samples.read;
  sweep.processed = true;
  return answer;
}

int32_t feed_bytes(Capture& c, ElementSink& sink, const uint8_t* samples, int32_t count,
                   int32_t flags) {
  if (count > 0) ring_put_bytes(c.samples, samples, count);
  return detect(c, sink, flags, count <= 0);
}

int32_t feed_words(Capture& c, ElementSink& sink, const uint16_t* samples, int32_t count,
                   int32_t flags) {
  if (count > 0) ring_put_words(c.samples, samples, count);
  return detect(c, sink, flags, count <= 0);
}

}  // namespace gradex
