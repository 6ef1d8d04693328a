// The feeding path and the pass protocol of edge detection on hand-made
// sample streams: which passes run, how they are framed and stopped, the
// answers of the feeding calls, captures apart from each other, frozen
// input, sweeps longer than the ring, streaming against buffering,
// time-outs and the level formulas.
#include <algorithm>
#include <bit>
#include <numeric>
#include <string>

#include "api/library.h"
#include "base/element_ring.h"
#include "base/sample_ring.h"
#include "capture/detection_methods.h"
#include "support/detection_recorder.h"

namespace gradex::testing {
namespace {

constexpr uint16_t kLight = 50000;
constexpr uint16_t kDark = 10000;

// Alternating light and dark stretches (light first; lengths in samples),
// each edge a linear ramp of `ramp` samples.  A `ripple` makes the light
// stretches alternate by that much from sample to sample.
std::vector<uint16_t> stretches(const std::vector<int>& lengths, int ramp = 3, int ripple = 0) {
  std::vector<uint16_t> out;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const bool light = i % 2 == 0;
    const int from = light ? kDark : kLight, to = light ? kLight : kDark;
    for (int k = 0; k < lengths[i]; ++k) {
      int v = to;
      if (i > 0 && k < ramp) v = from + (to - from) * (k + 1) / (ramp + 1);
      if (light && ripple != 0 && k % 2 == 1) v -= ripple;
      out.push_back(static_cast<uint16_t>(v));
    }
  }
  return out;
}

std::vector<uint8_t> to_bytes(const std::vector<uint16_t>& words) {
  std::vector<uint8_t> out;
  for (uint16_t w : words) out.push_back(static_cast<uint8_t>(w >> 8));
  return out;
}

// The methods whose passes ran, in order.
std::vector<int32_t> methods_run(const std::vector<Recorded>& elements) {
  std::vector<int32_t> out;
  for (const Recorded& e : elements)
    if (e.type == ELEM_SCAN_START)
      out.push_back(std::countr_zero(static_cast<uint32_t>(e.pass.method_bit)));
  return out;
}

class DetectionTest : public DetectionFixture {
 protected:
  // Streams the sweep in chunks of 37 samples and ends it; the elements
  // recorded.
  std::vector<Recorded> stream_sweep(const std::vector<uint16_t>& sweep, int32_t flags) {
    for (std::size_t at = 0; at < sweep.size(); at += 37) {
      const auto k = static_cast<int32_t>(std::min<std::size_t>(37, sweep.size() - at));
      EXPECT_EQ(feed(sweep.data() + at, k, flags), 0);
    }
    EXPECT_EQ(end_sweep(flags), 0);
    return recorded();
  }
  // The buffered pass of one method without its scan-start element, which
  // streaming does not push.
  std::vector<Recorded> buffered_pass(const std::vector<uint16_t>& sweep, int32_t method) {
    sweep_words(sweep, method_bit(method));
    std::vector<Recorded> pass = pass_of(method);
    EXPECT_FALSE(pass.empty());
    if (!pass.empty()) pass.erase(pass.begin());
    return pass;
  }
  static void expect_same_elements(const std::vector<Recorded>& streamed,
                                   const std::vector<Recorded>& buffered) {
    ASSERT_EQ(streamed.size(), buffered.size());
    for (std::size_t i = 0; i < streamed.size(); ++i) {
      EXPECT_EQ(streamed[i].type, buffered[i].type) << i;
      EXPECT_EQ(streamed[i].width, buffered[i].width) << i;
      EXPECT_EQ(streamed[i].sample, buffered[i].sample) << i;
    }
  }
};

TEST_F(DetectionTest, PassesRunTheSelectedMethodsInDorderEachFramed) {
  struct Case {
    const char* label;
    int32_t dflags;
    int32_t flags;
    std::vector<int32_t> dorder;
    std::vector<int32_t> methods;
  };
  const std::vector<int32_t> natural{1, 2, 3, 4, 5, 6, 7, 8};
  const Case cases[] = {
      {"default dflags", 114, 0, natural, {1, 4, 5, 6}},
      {"dflags and flags 0", 0, 0, natural, {1, 4, 5, 6}},
      {"flags ORed with dflags", method_bit(2), method_bit(8), natural, {2, 8}},
      {"dorder with repeats, method 5 unlisted", 114, 0, {6, 6, 4, 1, 1, 2, 3, 7}, {6, 4, 1}},
      {"no method bit", 0, 1 << 9, natural, {}},
  };
  // Seven bars, no stretch long enough for a time-out.
  const std::vector<uint8_t> bytes =
      to_bytes(stretches({200, 40, 60, 40, 60, 40, 60, 40, 60, 40, 60, 40, 60, 40, 160}));
  ASSERT_EQ(bytes.size(), 1000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    general().dflags = c.dflags;
    std::copy(c.dorder.begin(), c.dorder.end(), persistent().dorder);
    EXPECT_EQ(feed(bytes, c.flags), 0);
    EXPECT_EQ(end_sweep(c.flags), c.methods.empty() ? -1 : 1);
    EXPECT_EQ(methods_run(recorded()), c.methods);
    const int32_t flags = (c.flags | c.dflags) == 0 ? 114 : c.flags | c.dflags;
    const auto n = static_cast<int32_t>(c.methods.size());
    for (int32_t i = 0; i < n; ++i) {
      const std::vector<Recorded> pass = pass_of(c.methods[i]);
      ASSERT_GE(pass.size(), 2u);
      EXPECT_EQ(pass.front().type, ELEM_SCAN_START);
      EXPECT_EQ(pass.front().sample, 0);
      EXPECT_EQ(pass.back().type, ELEM_SCAN_END);
      EXPECT_EQ(pass.back().sample, 1000);
      EXPECT_EQ(pass.size(), 16u) << "the frames and the 14 elements the edges end";
      for (const Recorded& e : pass) {
        EXPECT_EQ(e.pass.passes_left, n - 1 - i);  // the last pass learns it is the last
        EXPECT_EQ(e.pass.flags, flags);
      }
    }
  }
}

// A decode (answer 0) ends the sweep's passes: at a time-out element the
// running pass stops and is closed; at a scan-end element before the last
// pass a second scan-end element tells the finder no pass follows.
TEST_F(DetectionTest, DecodeEndsTheSweepsPasses) {
  struct Frame {
    uint8_t type;
    int32_t passes_left;
    bool operator==(const Frame&) const = default;
  };
  struct Case {
    const char* label;
    bool (*decodes)(const Recorded&);
    int32_t answer;
    std::vector<int32_t> methods;
    std::vector<Frame> closing;  // time-out and scan-end elements, in order
  };
  const Case cases[] = {
      {"at the first time-out",
       [](const Recorded& e) { return e.type == ELEM_TIMEOUT; },
       0,
       {1},
       {{ELEM_TIMEOUT, 3}, {ELEM_SCAN_END, 0}}},
      {"at the first pass's scan end",
       [](const Recorded& e) { return e.type == ELEM_SCAN_END && e.pass.method_bit == 2; },
       0,
       {1},
       {{ELEM_TIMEOUT, 3}, {ELEM_SCAN_END, 3}, {ELEM_SCAN_END, 0}}},
      {"at the last pass's scan end",
       [](const Recorded& e) { return e.type == ELEM_SCAN_END && e.pass.passes_left == 0; },
       0,
       {1, 4, 5, 6},
       {{ELEM_TIMEOUT, 3},
        {ELEM_SCAN_END, 3},
        {ELEM_TIMEOUT, 2},
        {ELEM_SCAN_END, 2},
        {ELEM_TIMEOUT, 1},
        {ELEM_SCAN_END, 1},
        {ELEM_TIMEOUT, 0},
        {ELEM_SCAN_END, 0}}},
      {"never",
       [](const Recorded&) { return false; },
       3,
       {1, 4, 5, 6},
       {{ELEM_TIMEOUT, 3},
        {ELEM_SCAN_END, 3},
        {ELEM_TIMEOUT, 2},
        {ELEM_SCAN_END, 2},
        {ELEM_TIMEOUT, 1},
        {ELEM_SCAN_END, 1},
        {ELEM_TIMEOUT, 0},
        {ELEM_SCAN_END, 0}}},
  };
  // A symbol-like burst, then light for longer than the time-out.
  const std::vector<uint16_t> sweep = stretches({60, 20, 20, 20, 700}, 3, 256);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    answer_with() = [&c](const Recorded& e, std::size_t) {
      return c.decodes(e) ? 0 : e.type == ELEM_SCAN_END ? 3 : 1;
    };
    EXPECT_EQ(sweep_words(sweep, kDefaultDetectionFlags), c.answer);
    EXPECT_EQ(methods_run(recorded()), c.methods);
    std::vector<Frame> closing;
    for (const Recorded& e : recorded())
      if (e.type == ELEM_TIMEOUT || e.type == ELEM_SCAN_END)
        closing.push_back({e.type, e.pass.passes_left});
    EXPECT_TRUE(closing == c.closing);
  }
}

TEST_F(DetectionTest, FeedingAnswersAndSweepEnds) {
  const std::vector<uint16_t> sweep = stretches({100, 30, 100});
  const auto n = static_cast<int32_t>(sweep.size());
  general().dflags = 0;
  EXPECT_EQ(end_sweep(0), -1) << "an end of sweep before any sample";
  EXPECT_EQ(feed(sweep, 0), 0);
  EXPECT_EQ(end_sweep(0, -5), 1) << "a negative count ends the sweep too";
  EXPECT_EQ(end_sweep(0), -1) << "a second end without new samples";
  EXPECT_EQ(recorder().sweeps_begun, std::vector<int32_t>{kBufferedSweep});
  recorded().clear();
  // Streaming answers 0; its first call without samples closes the sweep.
  // The sink learns where the streamed sweep begins: behind the buffered one.
  EXPECT_EQ(feed(sweep, kStreamingFlag), 0);
  EXPECT_EQ(end_sweep(kStreamingFlag), 0);
  EXPECT_EQ(end_sweep(kStreamingFlag), 0);
  EXPECT_EQ(recorder().sweeps_begun, (std::vector<int32_t>{kBufferedSweep, n}));
  ASSERT_FALSE(recorded().empty());
  EXPECT_EQ(std::count_if(recorded().begin(), recorded().end(),
                          [](const Recorded& e) { return e.type == ELEM_SCAN_END; }),
            1);
  EXPECT_EQ(recorded().back().type, ELEM_SCAN_END);
  EXPECT_EQ(recorded().back().sample, 2 * n);
}

// A capture's state is its own: feeding a second capture between the calls
// of a sweep changes nothing of the first one's elements, and a fresh
// capture remembers nothing of sweeps fed to another one.
TEST_F(DetectionTest, CapturesKeepTheirStateApart) {
  const std::vector<uint16_t> sweep = stretches({200, 25, 12, 40, 12, 12, 25, 33, 12, 300}, 3, 256);
  const std::vector<uint16_t> other = stretches({90, 50, 50, 17, 300}, 2, 256);
  const int32_t all_methods = 0x1fe;
  sweep_words(sweep, all_methods);
  const std::vector<Recorded> alone = recorded();
  ASSERT_GT(alone.size(), 8u * 11);

  SetUp();
  Capture second;
  create_sample_ring(second.samples);
  DetectionRecorder elsewhere;
  EXPECT_EQ(feed_words(second, elsewhere, other.data(), static_cast<int32_t>(other.size()),
                       all_methods),
            0);
  EXPECT_EQ(feed(sweep, all_methods), 0);
  EXPECT_EQ(feed_words(second, elsewhere, nullptr, 0, all_methods), 1);
  EXPECT_EQ(end_sweep(all_methods), 1);
  expect_same_elements(recorded(), alone);
  EXPECT_EQ(methods_run(elsewhere.elements), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(elsewhere.elements.back().sample, static_cast<int32_t>(other.size()));
}

// A sweep longer than the ring is its last 8192 samples: the passes see the
// same widths as for those samples alone, and the scan-start element marks
// the oldest sample still held.
TEST_F(DetectionTest, LongSweepIsAnalysedAsItsLast8192Samples) {
  std::vector<int> lengths{400};
  for (int i = 0; i < 150; ++i) lengths.push_back(20 + (i * 7) % 31);
  std::vector<uint16_t> tail = stretches(lengths, 2, 256);
  tail.resize(ABUFSIZE, kLight);
  const std::vector<uint16_t> head = stretches({300, 200, 300, 200});  // 1000 samples
  const int32_t all_methods = 0x1fe;
  sweep_words(tail, all_methods);
  const std::vector<Recorded> alone = recorded();

  SetUp();
  general().dflags = 0;
  feed(head, all_methods);
  for (std::size_t at = 0; at < tail.size(); at += 1000) {
    const auto k = static_cast<int32_t>(std::min<std::size_t>(1000, tail.size() - at));
    feed(tail.data() + at, k, all_methods);
  }
  end_sweep(all_methods);
  const std::vector<Recorded>& longer = recorded();
  ASSERT_EQ(longer.size(), alone.size());
  ASSERT_GT(alone.size(), 8u * 150);
  const int32_t shift = static_cast<int32_t>(head.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(longer[i].type, alone[i].type) << i;
    EXPECT_EQ(longer[i].width, alone[i].width) << i;
    EXPECT_EQ(longer[i].sample, sample_advance(alone[i].sample, shift)) << i;
  }
  EXPECT_EQ(longer.front().sample, shift);
}

TEST_F(DetectionTest, StreamingGivesTheBufferedElements) {
  struct Case {
    const char* label;
    int32_t dflags;
    int32_t flags;
    int32_t method;  // the method streaming runs, and its buffered twin
  };
  const Case cases[] = {
      {"method 5 with default dflags", 114, kStreamingFlag, 5},
      {"method 4", 0, kStreamingFlag | method_bit(4) | method_bit(8), 4},
      {"method 1 without 4 or 5", 0, kStreamingFlag | method_bit(6), 1},
  };
  const std::vector<uint16_t> sweep = stretches({200, 25, 12, 40, 12, 12, 25, 33, 12, 300}, 3, 256);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    general().dflags = c.dflags;
    const std::vector<Recorded> streamed = stream_sweep(sweep, c.flags);

    SetUp();
    expect_same_elements(streamed, buffered_pass(sweep, c.method));
    EXPECT_GE(streamed.size(), 11u);
    for (std::size_t i = 0; i < streamed.size(); ++i) {
      EXPECT_EQ(streamed[i].pass.method_bit, method_bit(c.method)) << i;
      EXPECT_EQ(streamed[i].pass.passes_left, 0) << i;
      EXPECT_EQ(streamed[i].pass.flags, c.flags | c.dflags) << i;
    }
  }
}

// A buffered method-1 pass works its sweep in blocks and sums the time-out
// rule over the samples between edges; streaming runs the filter one sample
// at a time.  Both give the same elements on sweeps that are all edges, on
// long flat stretches (time-outs inside and across blocks), with element
// times that never reach the time-out, and with thresholds at both ends of
// the range whose steepness tests the buffered pass makes in 16-bit lanes
// and just beyond it.
TEST_F(DetectionTest, BufferedDerivativePassGivesTheStreamedElements) {
  struct Case {
    const char* label;
    std::vector<uint16_t> sweep;
    int32_t timerdiv;
    int32_t timeout;
    int32_t threshold = 36;
  };
  uint32_t seed = 12345;
  auto noise = [&seed](std::size_t n) {
    std::vector<uint16_t> out(n);
    for (uint16_t& v : out) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<uint16_t>((seed >> 8) % 65281);
    }
    return out;
  };
  // Three levels at random: flat runs give many zero second differences.
  auto levels = [&seed](std::size_t n) {
    std::vector<uint16_t> out(n);
    for (uint16_t& v : out) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<uint16_t>(10000 + 20000 * ((seed >> 16) % 3));
    }
    return out;
  };
  std::vector<uint16_t> narrow(2000, kLight);
  for (std::size_t i = 100; i < narrow.size(); ++i) narrow[i] = (i / 2) % 2 == 0 ? kDark : kLight;
  const std::vector<uint16_t> bars =
      stretches({700, 25, 12, 600, 12, 12, 25, 900, 12, 300}, 3, 256);
  const Case cases[] = {
      {"white noise", noise(3000), 32, 8192},
      {"white noise over the whole ring", noise(ABUFSIZE), 32, 8192},
      {"runs of two samples", narrow, 32, 8192},
      {"three levels at random", levels(ABUFSIZE), 32, 8192},
      {"ramps of three samples every eight", stretches(std::vector<int>(1000, 8), 3), 32, 8192},
      {"ramps of two samples every five", stretches(std::vector<int>(1200, 5), 2), 32, 8192},
      {"long stretches, default time-out", bars, 32, 8192},
      {"long stretches, time-out of six samples", bars, 32, 192},
      {"time-out not a multiple of timerdiv", bars, 32, 1000},
      {"timerdiv 0", bars, 0, 8192},
      {"negative timerdiv", bars, -32, 8192},
      {"timerdiv 2^20: edge fractions beyond 32 bits", noise(3000), 1 << 20, 1 << 30},
      {"white noise, threshold 128", noise(3000), 32, 8192, 128},
      {"white noise, threshold 129", noise(3000), 32, 8192, 129},
      {"white noise, threshold -128", noise(3000), 32, 8192, -128},
      {"white noise, threshold -129", noise(3000), 32, 8192, -129},
      {"three levels at random, threshold 0", levels(3000), 32, 8192, 0},
  };
  const int32_t streaming = kStreamingFlag | method_bit(6);  // method 1 alone
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    general().dflags = 0;
    general().timerdiv = c.timerdiv;
    general().timeout = c.timeout;
    general().threshold = c.threshold;
    const std::vector<Recorded> streamed = stream_sweep(c.sweep, streaming);
    EXPECT_GE(streamed.size(), 10u);

    SetUp();
    general().timerdiv = c.timerdiv;
    general().timeout = c.timeout;
    general().threshold = c.threshold;
    expect_same_elements(streamed, buffered_pass(c.sweep, 1));
  }
}

// Edge fractions and level averages divide in 32 bits when they can; the
// quotient must be the 64-bit one on both sides of that range, including
// the one quotient (INT32_MIN / -1) that 32 bits cannot hold.
TEST(ExactQuotientTest, MatchesSixtyFourBitDivision) {
  struct Case {
    int64_t n;
    int64_t d;
  };
  const Case cases[] = {
      {7, 2},          {-7, 2},          {7, -2},         {-7, -2},        {0, -5},
      {INT32_MAX, 1},  {INT32_MAX, -1},  {INT32_MIN, -1}, {INT32_MIN, 1},  {INT32_MIN + 1, -1},
      {int64_t{INT32_MAX} + 1, 3},       {-(int64_t{1} << 40), 65535},     {1 << 20, int64_t{1} << 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " / " + std::to_string(c.d));
    EXPECT_EQ(exact_quotient(c.n, c.d), c.n / c.d);
  }
}

// A decay divides as a shift when it is a power of two; its quotient must
// be exact_quotient()'s for dividends of both signs, at and beyond 32 bits.
TEST(DecayDivisorTest, MatchesExactQuotient) {
  const int32_t decays[] = {1, 2, 3, 7, 8, 64, 1000, 1 << 30, INT32_MAX};
  const int64_t dividends[] = {0,         1,         -1,        7,
                               -7,        8,         -8,        -9,
                               65535,     -65535,    INT32_MAX, INT32_MIN,
                               int64_t{INT32_MAX} * 8,          -(int64_t{1} << 40) - 3,
                               INT64_MIN / 2,                   INT64_MAX / 2};
  for (int32_t decay : decays) {
    const DecayDivisor divisor(decay);
    for (int64_t x : dividends) {
      SCOPED_TRACE(std::to_string(x) + " / " + std::to_string(decay));
      EXPECT_EQ(divisor.quotient(x), exact_quotient(x, decay));
    }
  }
}

// A buffered level pass keeps the last edge fraction of each direction for
// the next edge with the same terms; streaming works every sample afresh.
// Both give the same elements on noise, on samples of two levels (where
// every edge repeats the last one's terms), on narrow runs, on long flat
// stretches with time-outs, with decays that are and are not powers of two,
// and when the sink changes the element timing partway through.
TEST_F(DetectionTest, BufferedLevelPassGivesTheStreamedElements) {
  uint32_t seed = 4242;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::vector<uint16_t> noise(3000), binary(3000);
  for (uint16_t& v : noise) v = static_cast<uint16_t>(next() % 65281);
  for (uint16_t& v : binary) v = next() % 2 ? kDark : kLight;
  std::vector<uint16_t> narrow(2000, kLight);
  for (std::size_t i = 100; i < narrow.size(); ++i) narrow[i] = (i / 2) % 2 == 0 ? kDark : kLight;
  const std::vector<uint16_t> bars =
      stretches({700, 25, 12, 600, 12, 12, 25, 900, 12, 300}, 3, 256);
  struct Case {
    const char* label;
    const std::vector<uint16_t>& sweep;
    int32_t avgedecay;
    int32_t timeout;
    bool retime;  // the sink changes timerdiv and factor at the 40th edge
  };
  const Case cases[] = {
      {"white noise", noise, 8, 8192, false},
      {"white noise, decay 3", noise, 3, 8192, false},
      {"two levels at random", binary, 8, 8192, false},
      {"two levels at random, decay 5", binary, 5, 8192, false},
      {"runs of two samples", narrow, 8, 8192, false},
      {"long stretches, time-out of six samples", bars, 8, 192, false},
      {"two levels, sink changes the timing", binary, 8, 8192, true},
      {"noise, sink changes the timing", noise, 7, 8192, true},
  };
  for (const Case& c : cases) {
    for (int32_t method : {4, 5}) {
      SCOPED_TRACE(std::string(c.label) + ", method " + std::to_string(method));
      auto settings = [this, &c] {
        general().avgedecay = c.avgedecay;
        general().timeout = c.timeout;
        if (c.retime)
          answer_with() = [edges = 0](const Recorded& e, std::size_t) mutable {
            if ((e.type == ELEM_DARK || e.type == ELEM_LIGHT) && ++edges == 40) {
              general().timerdiv = 24;
              general().factor = 150;
            }
            return 1;
          };
      };
      SetUp();
      general().dflags = 0;
      settings();
      const std::vector<Recorded> streamed =
          stream_sweep(c.sweep, kStreamingFlag | method_bit(method));
      EXPECT_GE(streamed.size(), 10u);

      SetUp();
      settings();
      expect_same_elements(streamed, buffered_pass(c.sweep, method));
    }
  }
}

// A sink may store samples while a pass runs (a host callback feeding the
// reader's data, say).  The buffered derivative pass reads each sample when
// it gets to it, so when the sink overwrites the whole ring at the first
// edge, the rest of the pass sees the new samples, as if the sweep had held
// them from there on.
TEST_F(DetectionTest, DerivativePassReadsSamplesASinkStoredDuringIt) {
  const std::vector<uint16_t> first = stretches({300, 40, 60, 40, 60, 40, 60, 40, 700}, 3, 256);
  std::vector<uint16_t> later = stretches({400, 25, 12, 33, 12, 25, 12, 40, 12, 30, 900}, 2, 256);
  later.resize(ABUFSIZE, kLight);
  // The sweep starts at ring position 0 and the next sample stored goes
  // behind it, so the store begins with what position first.size() gets.
  std::vector<uint16_t> store(later.begin() + static_cast<long>(first.size()), later.end());
  store.insert(store.end(), later.begin(), later.begin() + static_cast<long>(first.size()));
  std::size_t edge_at = 0;
  answer_with() = [&](const Recorded& e, std::size_t) {
    if (edge_at == 0 && (e.type == ELEM_DARK || e.type == ELEM_LIGHT)) {
      edge_at = static_cast<std::size_t>(e.sample) + 2;  // the marker is two samples back
      ring_put_words(capture().samples, store.data(), ABUFSIZE);
    }
    return 1;
  };
  sweep_words(first, method_bit(1));
  const std::vector<Recorded> overwritten = pass_of(1);
  ASSERT_GT(edge_at, 0u);

  SetUp();
  std::vector<uint16_t> spliced(first.begin(), first.begin() + static_cast<long>(edge_at) + 1);
  spliced.insert(spliced.end(), later.begin() + static_cast<long>(edge_at) + 1,
                 later.begin() + static_cast<long>(first.size()));
  sweep_words(spliced, method_bit(1));
  const std::vector<Recorded> expected = pass_of(1);
  EXPECT_GT(expected.size(), 10u);
  expect_same_elements(overwritten, expected);
}

// A light stretch longer than the time-out gives one time-out element, and
// the element time stops growing there, so the element the stretch's edge
// ends is no longer than the time-out either.  (The bars sit in the middle
// third, where method 8 takes its level from.)
TEST_F(DetectionTest, LongLightStretchGivesOneTimeOut) {
  const std::vector<uint16_t> sweep =
      stretches({60, 20, 300, 20, 20, 20, 20, 20, 300, 20, 60}, 3, 256);
  const int32_t td = general().timerdiv, timeout = general().timeout;
  for (int32_t method = 1; method <= 8; ++method) {
    SCOPED_TRACE(::testing::Message() << "method " << method);
    SetUp();
    sweep_words(sweep, method_bit(method));
    const std::vector<Recorded> pass = pass_of(method);
    // Methods 6 and 7 add the steps up to the steepest one of the edge's
    // run, here a ramp of four steps.
    const int32_t gradient_run = method == 6 || method == 7 ? 3 * td : 0;
    ASSERT_EQ(pass.size(), 14u);  // frames, ten edges, two time-outs
    int timeouts = 0;
    for (std::size_t k = 0; k + 1 < pass.size(); ++k) {
      if (pass[k].type != ELEM_TIMEOUT) continue;
      ++timeouts;
      EXPECT_NEAR(pass[k].width, timeout, td);
      EXPECT_EQ(pass[k + 1].type, ELEM_LIGHT);
      EXPECT_LE(pass[k + 1].width, timeout + td + gradient_run);
    }
    EXPECT_EQ(timeouts, 2);
    EXPECT_EQ(pass[3].type, ELEM_TIMEOUT);
    EXPECT_EQ(pass[10].type, ELEM_TIMEOUT);
  }
}

// Through the C API the library's capture hands its elements to the scan
// driver, which stores them in the element ring; frozen input drops the
// samples fed meanwhile, and the sweep is ended after the thaw.
TEST_F(DetectionTest, ThroughTheApiElementsReachTheElementRingUnlessInputIsFrozen) {
  const std::vector<uint16_t> sweep = stretches({200, 30, 40, 60, 40, 150});
  const std::vector<uint16_t> dropped = stretches({50, 50, 50, 50});
  const auto n = static_cast<int32_t>(sweep.size());
  sweep_words(sweep, method_bit(4));
  const std::vector<Recorded> expected = recorded();
  ASSERT_EQ(expected.size(), 8u);  // frames, five edges and the bar the sweep ends in

  release_library();
  ASSERT_EQ(gradex_init(GRADEX_SOURCE_DIR "/gradex.ini", nullptr, nullptr, nullptr, nullptr), 0);
  for (int i = 0; i < kSymbologies; ++i) symbconf(i).ENABLE = 0;  // nothing to decode
  general().dflags = 0;
  ASSERT_EQ(gradex_inwd(sweep.data(), n, method_bit(4), 0), 0);
  core().input_enabled = false;
  EXPECT_EQ(gradex_inwd(dropped.data(), static_cast<int32_t>(dropped.size()), method_bit(4), 0),
            -1);
  EXPECT_EQ(gradex_inwd(nullptr, 0, method_bit(4), 0), -1);
  EXPECT_EQ(sample_write_position(library().sweep.capture.samples), n);
  EXPECT_EQ(element_write_position(library().sweep.elements), 0);
  gradex_thaw();
  gradex_inwd(nullptr, 0, method_bit(4), 0);  // its answer is the scan driver's
  ASSERT_EQ(element_write_position(library().sweep.elements), 8);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(element_type(library().sweep.elements, i), expected[i].type) << i;
    EXPECT_EQ(element_width(library().sweep.elements, i), expected[i].width) << i;
    EXPECT_EQ(element_sample(library().sweep.elements, i), expected[i].sample) << i;
  }
  release_library();
}

// The configuration reader takes any integer for most detection settings.
// Whatever they hold, every method still runs its framed pass over the
// sweep without overflowing (the sanitizer build checks the arithmetic).
TEST_F(DetectionTest, OutOfRangeSettingsStillGiveFramedPasses) {
  struct Case {
    const char* label;
    int32_t GeneralSettings::*setting;
    int32_t value;
  };
  const Case cases[] = {
      {"factor 0", &GeneralSettings::factor, 0},
      {"negative factor", &GeneralSettings::factor, -50},
      {"huge offset", &GeneralSettings::offset, INT32_MAX},
      {"huge negative offset", &GeneralSettings::offset, INT32_MIN},
      {"huge timerdiv", &GeneralSettings::timerdiv, 1 << 30},
      {"negative timeout", &GeneralSettings::timeout, -1},
      {"largest timeout", &GeneralSettings::timeout, 65535},
      {"negative search width", &GeneralSettings::search_w, -5},
      {"huge threshold", &GeneralSettings::threshold, INT32_MAX},
      {"negative threshold", &GeneralSettings::threshold, -36},
      {"huge stupidthresh", &GeneralSettings::stupidthresh, INT32_MAX},
      {"negative hithresh", &GeneralSettings::hithresh, -1},
      {"huge avgedecay", &GeneralSettings::avgedecay, INT32_MAX},
  };
  const std::vector<uint16_t> sweep = stretches({200, 30, 40, 60, 40, 3000}, 3, 256);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    general().*c.setting = c.value;
    sweep_words(sweep, 0x1fe);
    EXPECT_EQ(methods_run(recorded()), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (int32_t method = 1; method <= 8; ++method) {
      const std::vector<Recorded> pass = pass_of(method);
      ASSERT_GE(pass.size(), 2u) << method;
      EXPECT_EQ(pass.back().type, ELEM_SCAN_END) << method;
      EXPECT_EQ(pass.back().sample, static_cast<int32_t>(sweep.size())) << method;
    }
  }
}

// The level formulas with the default factor 133 and offset 6 (c = 3916.8).
TEST_F(DetectionTest, LevelFormulas) {
  struct Case {
    const char* label;
    int32_t value;
    int32_t expected;
  };
  const Case ups[] = {{"(10000 + c) x 1.33", 10000, 18509}, {"capped", 60000, 65280}};
  const Case downs[] = {{"(50000 - c) / 1.33", 50000, 34649}, {"at or below c", 3916, 0}};
  for (const Case& c : ups) EXPECT_EQ(level_up(capture().level_scale, c.value), c.expected) << c.label;
  for (const Case& c : downs)
    EXPECT_EQ(level_down(capture().level_scale, c.value), c.expected) << c.label;

  // Method 8: the middle third spans 10000 to 50000; 40 % of the way.
  std::vector<uint16_t> v(300, 30000);
  v[140] = v[141] = v[142] = 10000;
  v[160] = v[161] = v[162] = 50000;
  v[10] = 0;  // outside the middle third
  ring_put_words(capture().samples, v.data(), static_cast<int32_t>(v.size()));
  EXPECT_EQ(fixed_level(SweepSpan{&capture().samples, 0, 300}), 26000);
}

// A square wave between 10000 and 50000, 20 samples each, switching within
// one sample: the widths in the steady state show each method's levels.
TEST_F(DetectionTest, SquareWaveWidthsShowTheLevels) {
  struct Case {
    int32_t method;
    int32_t dark;   // width of a dark element, timer units
    int32_t light;  // width of a light element
    const char* why;
  };
  const Case cases[] = {
      {4, 634, 646, "rising at 18509 (F 25), falling at 34649 (F 19)"},
      {5, 640, 640, "both levels at the midpoint 30000 of the averages (F 16)"},
      {6, 640, 640, "edges in the middle of the step"},
      {7, 640, 640, "edges in the middle of the step"},
      {8, 633, 647, "level 26000: rising F 19, falling F 12, widths T + 32 - F"},
  };
  std::vector<int> lengths{40};
  for (int i = 0; i < 12; ++i) lengths.push_back(20);
  const std::vector<uint16_t> wave = stretches(lengths, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << c.method << ": " << c.why);
    SetUp();
    sweep_words(wave, method_bit(c.method));
    const std::vector<Recorded> pass = pass_of(c.method);
    ASSERT_EQ(pass.size(), 14u);
    for (std::size_t k = 4; k + 1 < pass.size(); ++k)  // past the first averages
      EXPECT_EQ(pass[k].width, pass[k].type == ELEM_DARK ? c.dark : c.light) << k;
  }
}

}  // namespace
}  // namespace gradex::testing
