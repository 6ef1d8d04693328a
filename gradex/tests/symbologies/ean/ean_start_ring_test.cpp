// The EAN/UPC start test against its plain definition where every kind of
// start result is met: on rings of zint's symbols, with and without
// add-ons, forwards and reversed, among random widths and wrapping past the
// ring's end, at every start setting and position; and on those symbols
// with each element the test reads taken through every width in turn.
#include <gtest/gtest.h>
#include <synth/synth.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/ean/ean.h"
#include "symbologies/ean/ean_start_definition.h"
#include "symbologies/wrapped_ring.h"

namespace gradex {
namespace {

using testing::ean_definition::expect_digits_agree;
using testing::ean_definition::expected_start;
using testing::ean_definition::kSmallSample;

// The symbols the ring holds: each main symbol alone and with an add-on of
// two and of five digits.
std::vector<synth::Runs> symbols_with_and_without_addons() {
  std::vector<synth::Runs> symbols;
  const struct {
    synth::Symbology symbology;
    const char* data;
  } kMains[] = {{synth::Symbology::kEan13, "5901234123457"},
                {synth::Symbology::kUpcA, "01234567890"},
                {synth::Symbology::kEan8, "1234567"},
                {synth::Symbology::kUpcE, "0123456"},
                {synth::Symbology::kUpcE, "1654321"}};
  for (const auto& main : kMains) {
    for (const char* addon : {"", "+12", "+90210"}) {
      const synth::Symbol s = synth::encode(main.symbology, std::string(main.data) + addon);
      EXPECT_TRUE(s.ok()) << main.data << addon << ": " << s.error;
      if (s.ok()) symbols.push_back(synth::runs(s));
    }
  }
  return symbols;
}

// One width in `every` of the pattern made up to 2.5 times narrower or
// wider: symbols with an element or two out of shape, so that their start
// tests fail at each of their checks in turn.
std::vector<uint16_t> damaged(std::vector<uint16_t> widths, uint32_t seed, int every) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> pick(0, every - 1);
  std::uniform_real_distribution<double> factor(0.4, 2.5);
  for (uint16_t& w : widths) {
    if (pick(gen) == 0) w = static_cast<uint16_t>(std::min(65535.0, w * factor(gen)));
  }
  return widths;
}

// Every width rounded to a multiple of `step`, so that sums and module
// estimates meet the tests' bounds exactly.
std::vector<uint16_t> on_grid(std::vector<uint16_t> widths, int step) {
  for (uint16_t& w : widths)
    w = static_cast<uint16_t>(std::min(65535 / step, (w + step / 2) / step) * step);
  return widths;
}

class EanStartRingTest : public testing::WrappedRingTest {};

// zint's symbols forwards and reversed, each after a few random widths,
// laid down by the shared wrapped-ring helper in a fresh ring each time,
// fill the ring past its end, whole and damaged, with widths as they come
// and rounded, under the default time-out and a short one; the settings go
// through all 128 start values at every position.  Each kind of start
// result must turn up at the default setting on the undamaged rings, or the
// rings prove little.
TEST_F(EanStartRingTest, AgreesWithThePlainDefinitionAtZintsSymbolsInBothDirections) {
  const std::vector<synth::Runs> symbols = symbols_with_and_without_addons();
  ASSERT_FALSE(HasFailure());
  const int32_t kDefault = pack_start(0, 3, 4);  // the configured default
  const struct {
    uint32_t seed;
    int every;  // one width in this many damaged; 0 none
    int grid;   // widths rounded to multiples of this; 0 not
    int32_t timeout;
  } kRings[] = {
      {7, 0, 0, 8192}, {13, 6, 20, 8192}, {10, 6, 0, 400}, {8, 0, 0, 400}, {15, 4, 40, 8192}};
  const size_t rings = kSmallSample ? 2 : std::size(kRings);
  for (size_t n = 0; n < rings; ++n) {
    const auto& laid = kRings[n];
    std::vector<uint16_t> widths =
        testing::symbols_among_noise(symbols, laid.seed, testing::kLaidDown);
    if (laid.every > 0) widths = damaged(widths, laid.seed, laid.every);
    if (laid.grid > 0) widths = on_grid(widths, laid.grid);
    lay_down_periodically(widths);
    general().timeout = laid.timeout;
    int32_t seen = 0;
    for (int32_t p = 0; p < kRingSize; ++p) {
      expect_digits_agree(ring(), p);
      if (HasFatalFailure()) return;
      for (int32_t start = 0; start < 128; ++start) {
        const int32_t want = expected_start(ring(), p, start);
        ASSERT_EQ(ean_test_start(input(), p, start), want)
            << "seed " << laid.seed << " position " << p << " start " << start;
        if (start == kDefault) seen |= want;
      }
    }
    if (laid.every == 0) {
      EXPECT_EQ(seen, 0xFF) << "seed " << laid.seed;
    }
  }
}

// Each element a start test reads, one at a time, takes every width from 0
// to seven modules in turn, with the rest of zint's symbol as printed: the
// tests meet each of their bounds from both sides.  The variants are pushed
// one after another, so that the ring wraps many times, every other one
// at the start of a pass.
TEST_F(EanStartRingTest, EveryWidthOfEachElementAgreesWithThePlainDefinition) {
  constexpr int32_t kModule = 12;  // timer units
  constexpr int32_t kReach = 44;   // elements from the candidate that a start test reads
  const struct {
    synth::Symbology symbology;
    const char* data;
    bool reversed;
    int32_t found;  // the start result the symbol gives
  } kCases[] = {{synth::Symbology::kUpcE, "0123456+12", true, EAN_START_UPCE_ADDON2},
                {synth::Symbology::kEan13, "5901234123457+90", true, EAN_START_ADDON2},
                {synth::Symbology::kEan13, "5901234123457+90210", true, EAN_START_ADDON5},
                {synth::Symbology::kEan13, "5901234123457", false, 12},
                {synth::Symbology::kUpcE, "1654321", true, EAN_START_UPCE_REVERSED}};
  // Every quiet-zone and guard mode, with digit counts that end the tests
  // at each of their steps (the rings above take no digits too).
  std::vector<int32_t> starts;
  for (const int32_t k : {1, 3, 4, 7})
    for (int32_t modes = 0; modes < 16; ++modes) starts.push_back(16 * k + modes);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.data) + (c.reversed ? " reversed" : ""));
    const synth::Symbol s = synth::encode(c.symbology, c.data);
    ASSERT_TRUE(s.ok()) << s.error;
    const synth::Runs r = synth::runs(s);
    std::vector<uint16_t> widths{10 * kModule};
    for (size_t i = 0; i < r.widths.size(); ++i) {
      const double modules = r.widths[c.reversed ? r.widths.size() - 1 - i : i];
      widths.push_back(static_cast<uint16_t>(modules * kModule));
    }
    widths.resize(std::max<size_t>(widths.size() + 1, kReach + 2), 10 * kModule);
    // One ring and memos for all the variants of the symbol, as a sweep has.
    auto ring = std::make_unique<ElementRing>();
    DecoderMemos memos;
    int32_t seen = 0;
    for (int32_t i = 0; i < kReach; ++i) {
      for (int32_t w = 0; w <= 7 * kModule; w += kSmallSample ? 3 : 1) {
        std::vector<uint16_t> variant = widths;
        variant[static_cast<size_t>(i)] = static_cast<uint16_t>(w);
        // Every other variant follows a pass's scan-start element: its
        // leading light element is a quiet zone cut by the sweep's edge.
        if (w % 2 == 1) push_element(*ring, kModule, 0, ELEM_SCAN_START);
        int32_t p = -1;
        for (size_t k = 0; k < variant.size(); ++k) {
          const int32_t at = push_element(*ring, variant[k], 0, k % 2 == 0 ? ELEM_LIGHT : ELEM_DARK);
          if (k == 0) p = at;
        }
        for (const int32_t start : starts) {
          const int32_t want = expected_start(*ring, p, start);
          ASSERT_EQ(ean_test_start(SweepInput{*ring, memos}, p, start), want)
              << "element " << i << " width " << w << " start " << start;
          seen |= want;
        }
      }
    }
    EXPECT_EQ(seen & c.found, c.found);
  }
}

// The start test keeps what its checks before any digit found for the
// positions after the one it was asked at, with the widths they read, in
// the sweep's memos.  A kept answer must be taken only for those very
// widths: each width around a later position (offsets 0 to 11, one past
// each end of the widths the checks read) takes other values in turn, in a
// ring laid down afresh beside the same memos, and the test there must
// agree with the plain definition.  Each of the offsets the checks read
// must change some answer, or the widths prove little.
TEST(EanStartMemoTest, KeptAnswersAreTakenOnlyForTheWidthsTheyCameFrom) {
  constexpr int32_t kAsked = 100;  // the position asked first
  constexpr int32_t kOffsets = 12;
  const int32_t start = pack_start(0, 3, 4);
  const auto ring_of = [](const std::vector<uint16_t>& widths) {
    auto ring = std::make_unique<ElementRing>();
    for (size_t k = 0; k < widths.size(); ++k)
      push_element(*ring, widths[k], 0, k % 2 == 0 ? ELEM_LIGHT : ELEM_DARK);
    return ring;
  };
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> modules(1, 4);
  DecoderMemos memos;
  bool changed_an_answer[kOffsets] = {};
  for (int32_t round = 0; round < (kSmallSample ? 4 : 24); ++round) {
    std::vector<uint16_t> widths(kAsked + 64);
    for (uint16_t& w : widths) w = static_cast<uint16_t>(12 * modules(gen));
    const auto ring = ring_of(widths);
    for (int32_t later = 0; later < EanFirstChecksMemo::kPositions; ++later) {
      const int32_t p = kAsked + later;
      const int32_t before = expected_start(*ring, p, start);
      for (int32_t k = 0; k < kOffsets; ++k) {
        for (const uint16_t w : {0, 12, 24, 36, 60, 240}) {
          std::vector<uint16_t> changed = widths;
          changed[static_cast<size_t>(p + k)] = w;
          const auto other = ring_of(changed);
          ASSERT_EQ(ean_test_start(SweepInput{*ring, memos}, kAsked, start),
                    expected_start(*ring, kAsked, start));
          const int32_t want = expected_start(*other, p, start);
          ASSERT_EQ(ean_test_start(SweepInput{*other, memos}, p, start), want)
              << "round " << round << " position " << p << " offset " << k << " width " << w;
          if (want != before) changed_an_answer[k] = true;
        }
      }
    }
  }
  for (int32_t k = 1; k <= 10; ++k) EXPECT_TRUE(changed_an_answer[k]) << "offset " << k;
}

}  // namespace
}  // namespace gradex
