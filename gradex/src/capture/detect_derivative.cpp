// Methods 1 to 3, derivative inflection: an edge lies where the second
// difference of the samples changes sign while the first difference is
// steep compared with the darker side's level.
#include <algorithm>
#include <bit>
#include <cstring>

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
[[gnu::always_inline]] inline int32_t step(Capture& c, ElementSink& sink, int32_t v,
                                           int32_t marker, const PassRecord& pass,
                                           int32_t threshold, int32_t timerdiv) {
  DetectorState& d = c.detector;
  const Report r = feed(d.window, v, threshold, timerdiv);
  if (r.kind == Inflection::kNone) return apply_time_out(c, sink, marker, pass).value_or(-1);
  d.edge_fraction = r.fraction;
  const uint8_t type = r.kind == Inflection::kRising ? ELEM_DARK : ELEM_LIGHT;
  const int32_t answer =
      push_detected(c, sink, d.element_time + d.edge_fraction, marker, type, pass);
  d.element_time = timerdiv - d.edge_fraction;
  return answer;
}

}  // namespace

int32_t derivative_step(Capture& c, ElementSink& sink, int32_t v, int32_t marker,
                        const PassRecord& pass, int32_t threshold, bool report_edges) {
  const int32_t timerdiv = general().timerdiv;
  if (!report_edges) {
    feed(c.detector.window, v, threshold, timerdiv);
    return -1;
  }
  return step(c, sink, v, marker, pass, threshold, timerdiv);
}

namespace {

// A buffered pass.  It computes what step() computes, in the same integer
// operations, but a block of samples at a time: the differences and the
// inflection shapes of a block are pure functions of its samples (and the
// six before it), so they are worked out for the whole block in loops the
// compiler vectorises, and only the samples where a shape appears, or where
// the time-out rule fires, are looked at one by one.  Between them the
// time-out rule only adds timerdiv per sample, which is summed at once.
//
// The element time and the settings are held in locals; the detector state
// is written before and read again after every element handed on, so the
// sink sees the state it always saw.  A sink that stores samples makes the
// rest of the block be read again.  The window is primed before the pass,
// so it is full (fed is 7) and its differences follow from its samples.
class DerivativePass {
 public:
  DerivativePass(Capture& c, ElementSink& sink, const SweepSpan& sweep, const PassRecord& pass,
                 int32_t threshold, const DerivativeWindow& primed)
      : c_(c),
        d_(c.detector),
        sink_(sink),
        sweep_(sweep),
        pass_(pass),
        m_(threshold),
        timerdiv_(general().timerdiv) {
    for (int32_t k = 0; k < kBack; ++k) v_[k] = static_cast<uint16_t>(primed.x[7 - kBack + k]);
  }

  // Runs the pass; answers 0 when a pushed element was answered 0, else -1.
  // last() is then the last sample fed.
  int32_t run() {
    load_state();
    const int32_t count = sweep_.count;
    int32_t t = 0;  // next sample of the block
    while (true) {
      if (t == n_) {
        if (b_ + n_ >= count) break;
        refill(n_);
        t = 0;
      }
      int32_t at = -1;
      const int32_t answer = run_to_push(t, at);
      if (at < 0) continue;  // t == n_
      last_ = b_ + at;
      if (answer == 0) return 0;
      load_state();
      if (sweep_.ring->written != written_) {  // the sink stored samples
        refill(t);
        t = 0;
      }
    }
    last_ = count - 1;
    d_.element_time = element_time_;
    return -1;
  }

  int32_t last() const { return last_; }
  // Sample j of the pass (j >= last() - 6).
  int32_t seen(int32_t j) const { return v_[j - b_ + kBack]; }

 private:
  static constexpr int32_t kBlock = 256;
  static constexpr int32_t kBack = 6;  // samples before a block that its tests read

  // Starts the block at the block's sample t: keeps the six samples before
  // it, reads the block's samples and works out their shapes.
  void refill(int32_t t) {
    for (int32_t k = 0; k < kBack; ++k) v_[k] = v_[t + k];
    b_ += t;
    n_ = std::min(kBlock, sweep_.count - b_);
    copy_samples(*sweep_.ring, sweep_.first + static_cast<uint64_t>(b_), n_, v_ + kBack);
    for (int32_t i = n_; i < kBlock; ++i) v_[kBack + i] = 0;
    written_ = sweep_.ring->written;
    // d2 = (d1[4] - d1[2]) / 2 of each sample, with d1 = (x[6] - x[4]) / 2,
    // halved by arithmetic shifts as in shift_in(); d1 of the buffer's first
    // two entries and d2 of its first four are never read.  Samples lie in
    // 0..65535, so d1 lies in -32768..32767 and so does d2, and both are
    // worked out in 16-bit lanes, eight samples to a vector step, as
    // half_difference() values offset by 32768.  The loops run over 8 x 32
    // entries, which the compiler vectorises without a remainder.
    constexpr int32_t kEnd = kBack + kBlock;
    for (int32_t u = 2; u < kEnd - 4; ++u) d1_[u] = half_difference(v_[u], v_[u - 2]);
    for (int32_t u = kEnd - 4; u < kEnd; ++u) d1_[u] = half_difference(v_[u], v_[u - 2]);
    for (int32_t u = 4; u < kEnd - 2; ++u)
      d2_[u] = static_cast<int16_t>(half_difference(d1_[u], d1_[u - 2]) ^ 0x8000);
    for (int32_t u = kEnd - 2; u < kEnd; ++u)
      d2_[u] = static_cast<int16_t>(half_difference(d1_[u], d1_[u - 2]) ^ 0x8000);
    // rising_shape() or falling_shape(); they exclude each other.  A rising
    // shape is d2[4] < 0 after a positive d2[3], or after a zero d2[3] and a
    // positive d2[2]: d2[4] and the last non-zero d2 before it have opposite
    // signs (falling likewise).
    for (int32_t i = 0; i < kBlock; ++i) {
      const int16_t now = d2_[kBack + i], back1 = d2_[kBack + i - 1];
      const auto before =
          static_cast<int16_t>(back1 | (d2_[kBack + i - 2] & -static_cast<int16_t>(back1 == 0)));
      shaped_[i] = static_cast<uint8_t>(((now < 0) & (before > 0)) | ((now > 0) & (before < 0)));
    }
    std::fill(shaped_ + n_, shaped_ + kBlock, uint8_t{0});
  }

  // d1 of the buffer's entry u (u >= 2).
  int32_t d1(int32_t u) const { return (int32_t{v_[u]} - v_[u - 2]) >> 1; }
  // (a - b) >> 1 + 32768 of two 16-bit values, which lies in 0..65535: it
  // is (a + (65535 - b) + 1) >> 1, the rounded-up mean of a and ~b (65536
  // is even, so the offset passes the shift unchanged).  Of two such
  // offset values the offsets cancel in a - b, so d2 comes from d1 alike.
  static uint16_t half_difference(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>((uint32_t{a} + static_cast<uint16_t>(~b) + 1) >> 1);
  }

  // The first shaped sample from t on, or n_: eight flags are read as one
  // word (the first in memory is its lowest byte), flags past n_ are 0.
  int32_t next_shaped(int32_t t) const {
    static_assert(std::endian::native == std::endian::little);
    while (t < n_) {
      const int32_t word_start = t & ~7;
      uint64_t eight = 0;
      std::memcpy(&eight, shaped_ + word_start, sizeof eight);
      eight &= ~uint64_t{0} << (8 * (t - word_start));
      if (eight != 0) return std::min(n_, word_start + std::countr_zero(eight) / 8);
      t = word_start + 8;
    }
    return n_;
  }

  // Runs the block from its sample t until an element is pushed (`at` is
  // then its sample and the sink's answer is answered) or the block ends.
  int32_t run_to_push(int32_t& t, int32_t& at) {
    while (t < n_) {
      const int32_t c = next_shaped(t);
      const int32_t reached = time_out_after(c - t);
      if (reached > 0) {
        t += reached;
        at = t - 1;
        return push_time_out_at(at);
      }
      t = c;
      if (c == n_) break;
      ++t;
      const Inflection kind = inflection(c);
      if (kind != Inflection::kNone) {
        at = c;
        return edge(c, kind);
      }
      if (time_out_after(1) > 0) {
        at = c;
        return push_time_out_at(c);
      }
    }
    return -1;
  }

  // steep_rise() or steep_fall() of a shaped sample i of the block.
  Inflection inflection(int32_t i) const {
    const int32_t u = kBack + i;
    if (d2_[u] < 0) {
      if (d1(u - 2) > (v_[u - 5] / 256) * m_ && d1(u - 1) > (v_[u - 4] / 256) * m_)
        return Inflection::kRising;
    } else if (d1(u - 2) < -((v_[u - 1] / 256) * m_) && d1(u - 1) < -((v_[u] / 256) * m_)) {
      return Inflection::kFalling;
    }
    return Inflection::kNone;
  }

  void load_state() {
    element_time_ = d_.element_time;
    timeout_ = general().timeout;
    time_step_ = general().timerdiv;
  }

  // apply_time_out() for r samples without an edge: how many of them run up
  // to and including the one that reaches the time-out, or 0 when none does.
  int32_t time_out_after(int32_t r) {
    if (r <= 0 || element_time_ >= timeout_) return 0;
    if (time_step_ <= 0) {  // the element time never grows up to the time-out
      element_time_ += r * time_step_;
      return 0;
    }
    const int64_t after_run = element_time_ + r * time_step_;
    if (after_run < timeout_) {
      element_time_ = after_run;
      return 0;
    }
    const int64_t k = (timeout_ - element_time_ + time_step_ - 1) / time_step_;
    element_time_ += k * time_step_;
    return static_cast<int32_t>(k);
  }

  int32_t marker(int32_t i) const { return sweep_.position_back(b_ + i, 2); }

  int32_t push_time_out_at(int32_t i) {
    d_.element_time = element_time_;
    return push_time_out(c_, sink_, marker(i), pass_);
  }

  // step()'s edge; d2[4] and d2[3] are the sample's d2 and the one before.
  int32_t edge(int32_t i, Inflection kind) {
    const int32_t u = kBack + i;
    DetectorState& d = d_;
    d.element_time = element_time_;
    d.edge_fraction = fraction(d2_[u - 1], d2_[u], kind == Inflection::kRising ? 0 : 1);
    const uint8_t type = kind == Inflection::kRising ? ELEM_DARK : ELEM_LIGHT;
    const int32_t answer =
        push_edge(c_, sink_, d.element_time + d.edge_fraction, marker(i), type, pass_);
    d.element_time = timerdiv_ - d.edge_fraction;
    return answer;
  }

  // edge_fraction() of second differences d3 (the one before) and d4, with
  // the pass's timerdiv.  The last one of each kind of edge is kept for the
  // next edge of that kind with the same differences, which on samples of a
  // few levels is most edges.
  struct FractionMemo {
    bool known = false;
    int32_t d3 = 0;
    int32_t d4 = 0;
    int32_t fraction = 0;
  };
  int32_t fraction(int32_t d3, int32_t d4, int32_t kind) {
    FractionMemo& memo = fractions_[kind];
    if (!memo.known || memo.d3 != d3 || memo.d4 != d4) {
      const int64_t f = exact_quotient(int64_t{d3} * timerdiv_, d3 - d4);
      memo = {true, d3, d4, static_cast<int32_t>(f & (timerdiv_ - 1))};
    }
    return memo.fraction;
  }

  Capture& c_;
  DetectorState& d_;
  ElementSink& sink_;
  const SweepSpan& sweep_;
  const PassRecord& pass_;
  const int64_t m_;
  const int32_t timerdiv_;
  int32_t b_ = 0;  // the block's first sample in the pass
  int32_t n_ = 0;  // samples in the block
  uint64_t written_ = 0;
  // The block's samples behind the six before them, their first and second
  // differences, and which of them have an inflection shape.
  // Every entry read is written first, so the buffers are not cleared per
  // pass.
  uint16_t v_[kBack + kBlock];
  uint16_t d1_[kBack + kBlock];  // offset by 32768
  int16_t d2_[kBack + kBlock];
  uint8_t shaped_[kBlock];
  int64_t element_time_ = 0;
  int64_t timeout_ = 0;
  int64_t time_step_ = 0;
  int32_t last_ = 0;
  FractionMemo fractions_[2];
};

}  // namespace

int32_t run_derivative(Capture& c, ElementSink& sink, const SweepSpan& sweep,
                       const PassRecord& pass, int32_t threshold) {
  if (sweep.count == 0) return -1;
  // Priming: the first sample seven times, so that the whole window (samples
  // and both differences) starts level and nothing of an earlier sweep is
  // left in it.
  for (int i = 0; i < 7; ++i)
    derivative_step(c, sink, sweep[0], sweep.position(0), pass, threshold, false);
  DerivativeWindow w = c.detector.window;
  DerivativePass walk(c, sink, sweep, pass, threshold, w);
  const int32_t answer = walk.run();
  // Seven shifts make the whole window (samples and both differences) from
  // the seven samples shifted in, so shifting in the pass's last seven
  // leaves it as feeding every sample would have.
  for (int32_t j = walk.last() - 6; j <= walk.last(); ++j) shift_in(w, walk.seen(j));
  c.detector.window = w;
  return answer;
}

}  // namespace gradex
