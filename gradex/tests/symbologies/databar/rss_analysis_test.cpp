// GS1 DataBar per-character analysis from profile element records of zint
// symbols: records of every character against the ring reader's codewords
// of the same symbol, the decodability measure, votes across scans and
// damaged element records.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "rss_test_support.h"
#include "support/decoder_test_support.h"
#include "symbologies/databar/rss.h"

namespace gradex {
namespace {

using K = synth::Symbology;
using testing::Analysed;

constexpr double kSamples = 4.0;  // profile samples per module
constexpr uint16_t kThreshold = 100;

// Element records of runs[from, to): bars dark, spaces light; a leading quiet
// zone unless the records start on the first (dark) element.
std::vector<BARINFO_T> records_of(const synth::Runs& r, size_t from, size_t to, bool quiet_first,
                                  double x = kSamples) {
  std::vector<BARINFO_T> out;
  BARINFO_T quiet{};
  quiet.WIDTH = static_cast<float>(10 * x);
  quiet.PEAK = 2 * kThreshold;
  if (quiet_first) out.push_back(quiet);
  for (size_t i = from; i < to; ++i) {
    BARINFO_T b{};
    b.WIDTH = static_cast<float>(r.widths[i] * x);
    b.PEAK = i % 2 == 0 ? 0 : 2 * kThreshold;
    out.push_back(b);
  }
  out.push_back(quiet);
  return out;
}

struct Scan : Analysed {
  explicit Scan(std::vector<BARINFO_T> b) : Analysed(std::move(b)) { info.TH = kThreshold; }
  // Analysed as a scan of `run`, or as a run of its own.
  int32_t analyse(AnalysisMemos& run) { return rss_analyse_chars(&scan, &info, nullptr, run); }
  int32_t analyse() { return analyse(memos); }
};

// Modules of a codeword's element group.
int32_t modules_of(uint32_t c) {
  CHARGAIN_T cg{};
  rss_char_modules(cg, c);
  return cg.CMODS;
}

struct KindCase {
  K kind;
  const char* data;
  bool reversed;
};

void PrintTo(const KindCase& c, std::ostream* os) {
  *os << synth::name(c.kind) << " " << c.data << (c.reversed ? " reversed" : "");
}

class RssAnalysisTest : public rss_test::RssFeed {
 protected:
  // The ring reader's codewords of the symbol, in symbol order.
  std::vector<uint32_t> codewords(const synth::Runs& r) {
    reset();
    EXPECT_EQ(feed(r, false, 0), FIND_DECODED);
    return raw();
  }
};

class RssCleanAnalysisTest : public RssAnalysisTest,
                             public ::testing::WithParamInterface<KindCase> {};

TEST_P(RssCleanAnalysisTest, RecordsEveryCharacterWithFullDecodability) {
  const KindCase& c = GetParam();
  synth::Runs r = synth::runs(encode(c.kind, c.data), 0);
  std::vector<uint32_t> cw = codewords(r);
  ASSERT_GE(cw.size(), 5u);
  if (c.reversed) std::reverse(r.widths.begin(), r.widths.end());
  Scan s(records_of(r, 0, r.widths.size(), true));
  const int32_t n = s.analyse();
  ASSERT_EQ(n, static_cast<int32_t>(cw.size()));
  EXPECT_EQ(s.scan.CC, n);
  // The Expanded decoder writes its records in the order of the profile.
  if (c.reversed && c.kind == K::kDataBarExpanded) std::reverse(cw.begin(), cw.end());
  for (int32_t i = 1; i + 1 < n; ++i) {
    const CHARINFO_T& ci = s.chars[i];
    EXPECT_NEAR(ci.V, 1.0, 0.01) << i;
    EXPECT_NEAR(ci.S, modules_of(cw[i]) * kSamples - 0.5, 0.01) << i;
    if (c.kind == K::kDataBarLimited) {
      EXPECT_EQ(rss::value_of(ci.C), rss::value_of(cw[i])) << i;
    }
  }
  const bool limited = c.kind == K::kDataBarLimited;
  EXPECT_EQ(s.chars[0].C, limited ? rss::kLimitedLeftGuard : rss::kGuard);
  EXPECT_EQ(s.chars[n - 1].C, limited ? rss::kLimitedRightGuard : rss::kGuard);
  EXPECT_EQ(s.chars[0].V, 1.0f);
  EXPECT_EQ(s.chars[n - 1].V, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Zint, RssCleanAnalysisTest,
    ::testing::Values(KindCase{K::kDataBarOmni, "0950110153000", false},
                      KindCase{K::kDataBarOmni, "0950110153000", true},
                      KindCase{K::kDataBarOmni, "2001234567890", true},
                      KindCase{K::kDataBarLimited, "1501234567890", false},
                      KindCase{K::kDataBarLimited, "1501234567890", true},
                      KindCase{K::kDataBarExpanded, "[01]98898765432106[3202]012345", false},
                      KindCase{K::kDataBarExpanded, "[01]98898765432106[3202]012345", true}));

TEST_F(RssAnalysisTest, PrintGainKeepsDecodabilityAndASpotLowersItsCharacter) {
  const synth::Runs r = synth::runs(encode(K::kDataBarOmni, "0950110153000"), 0);
  Scan gain(testing::profile_of(r, kSamples, 0.3));
  gain.info.TH = 0;  // every record light: the quiet zone is skipped
  ASSERT_EQ(gain.analyse(), 8);
  for (int i = 1; i < 7; ++i) EXPECT_NEAR(gain.chars[i].V, 1.0, 0.01) << i;

  // Element 3 of character 1 widened by a quarter module (a whole sample) at
  // the cost of element 4: two of its pair sums are a quarter module off.
  synth::Runs spot = r;
  spot.widths[3] += 0.25;
  spot.widths[4] -= 0.25;
  Scan s(records_of(spot, 0, spot.widths.size(), true));
  ASSERT_EQ(s.analyse(), 8);
  EXPECT_NEAR(s.chars[1].V, 0.5, 0.01);
  for (int i = 2; i < 7; ++i) EXPECT_NEAR(s.chars[i].V, 1.0, 0.01) << i;
}

TEST(RssCharMeasures, DecodabilityFollowsThePairSums) {
  struct Case {
    std::vector<double> w;  // eighths of a sample
    int32_t m;
    float v;
  };
  const Case cases[] = {
      {{8, 8, 8, 8, 8, 8, 8, 8}, 8, 1.0f},
      {{16, 8, 24, 8, 8, 16, 40, 8}, 16, 1.0f},
      {{12, 4, 8, 8, 8, 8, 8, 8}, 8, 0.0f},       // a pair sum at 1.5 modules
      {{9.6, 6.4, 8, 8, 8, 8, 8, 8}, 8, 0.6f},    // 0.2 module off
      {{24, 8, 16, 8, 8}, 15, 1.0f},              // a finder: 4 elements make the base
      {{0, 0, 0, 0, 0, 0, 0, 0}, 8, 0.0f},        // no width
      {{8, 8, std::nan(""), 8, 8, 8, 8, 8}, 8, 0.0f},
      {{8, 8, INFINITY, 8, 8, 8, 8, 8}, 8, 0.0f},
  };
  for (const Case& c : cases) {
    CHARINFO_T ci{};
    rss_char_measures(ci, c.w.data(), c.m, static_cast<int32_t>(c.w.size()), false);
    EXPECT_NEAR(ci.V, c.v, 1e-4) << c.w[0] << " " << c.w[1] << " " << c.w[2];
  }
  CHARINFO_T ci{};
  const double w[] = {16, 8, 24, 8};
  rss_char_measures(ci, w, 7, 4, true);
  EXPECT_FLOAT_EQ(ci.S, 56.0f / 8 - 0.5f);
  EXPECT_FLOAT_EQ(ci.WB, 40.0f / 8 - 0.5f);
}

// Runs of an omnidirectional symbol: guard bar 0, left half 1..21 (character
// 1, finder 1, character 2), right half 22..43 (character 4, finder 2,
// character 3, guard bar).
constexpr size_t kRightHalf = 22;

TEST_F(RssAnalysisTest, StackedHalvesPassTheCheckTogetherAndACleanScanStartsAfresh) {
  const synth::Runs a = synth::runs(encode(K::kDataBarOmni, "0950110153000"), 0);
  const synth::Runs b = synth::runs(encode(K::kDataBarOmni, "2001234567890"), 0);
  ASSERT_EQ(a.widths.size(), 45u);
  AnalysisMemos run;
  // The left half of A (light first) keeps its records 1..3; the right half
  // (dark first) lands there too.  The left half of B, graded meanwhile in
  // another run, casts no vote in this one.
  Scan left(records_of(a, 0, kRightHalf + 1, true));
  ASSERT_EQ(left.analyse(run), 5);
  AnalysisMemos other_run;
  Scan other(records_of(b, 0, kRightHalf + 1, true));
  ASSERT_EQ(other.analyse(other_run), 5);
  Scan right(records_of(a, kRightHalf, a.widths.size(), false));
  ASSERT_EQ(right.analyse(run), 5);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(right.chars[i].V, 1.0, 0.01) << i;
  EXPECT_NEAR(right.chars[2].S, 15 * kSamples - 0.5, 0.01);

  // The left half of B followed by the right half of A fails the check.
  Scan left_b(records_of(b, 0, kRightHalf + 1, true));
  ASSERT_EQ(left_b.analyse(run), 5);
  Scan right_a(records_of(a, kRightHalf, a.widths.size(), false));
  EXPECT_EQ(right_a.analyse(run), 0);
  EXPECT_EQ(right_a.info.DEC, 0.0f);

  // A clean scan of A after the stale half of B is graded on its own.
  Scan clean(records_of(a, 0, a.widths.size(), true));
  EXPECT_EQ(clean.analyse(run), 8);
  Scan again(records_of(a, 0, a.widths.size(), true));
  EXPECT_EQ(again.analyse(run), 8);
}

TEST_F(RssAnalysisTest, ManyExpandedSegmentsStayWithinTheRecords) {
  const synth::Runs r = synth::runs(encode(K::kDataBarExpanded, "[01]98898765432106[3202]012345"), 0);
  synth::Runs many;
  for (int i = 0; i < 40; ++i) {
    many.widths.insert(many.widths.end(), r.widths.begin(), r.widths.end());
    many.widths.push_back(12);  // a wide space between the copies
  }
  many.widths.pop_back();
  Scan s(records_of(many, 0, many.widths.size(), true, 2.0));
  const int32_t n = s.analyse();
  EXPECT_GT(n, 20);
  EXPECT_LE(n, CODESIZE);
  EXPECT_EQ(s.chars[n - 1].C, rss::kGuard);
}

TEST_F(RssAnalysisTest, BrokenElementRecordsFailCleanly) {
  const synth::Runs r = synth::runs(encode(K::kDataBarOmni, "0950110153000"), 0);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, -5.0f};
  for (float v : bad) {
    std::vector<BARINFO_T> rec = records_of(r, 0, r.widths.size(), true);
    rec[2].WIDTH = v;  // inside character 1
    Scan s(rec);
    EXPECT_EQ(s.analyse(), 0) << v;
    EXPECT_EQ(s.scan.CC, 0) << v;
    EXPECT_EQ(s.info.DEC, 0.0f) << v;
  }
  // Nothing measured at all.
  std::vector<BARINFO_T> zero(60);
  Scan z(zero);
  EXPECT_EQ(z.analyse(), 0);
  std::vector<BARINFO_T> one(2);
  Scan tiny(one);
  EXPECT_EQ(tiny.analyse(), 0);
}

TEST_F(RssAnalysisTest, LimitedNeedsAQuietZoneBeforeItsGuard) {
  const synth::Runs r = synth::runs(encode(K::kDataBarLimited, "1501234567890"), 0);
  Scan s(records_of(r, 0, r.widths.size(), true));
  ASSERT_EQ(s.analyse(), 5);
  EXPECT_EQ(s.chars[0].V, 1.0f);
  // No quiet zone: the light element before the guard bar is a module wide.
  std::vector<BARINFO_T> rec = records_of(r, 0, r.widths.size(), true);
  rec[0].WIDTH = static_cast<float>(0.2 * kSamples);
  Scan tight(rec);
  ASSERT_EQ(tight.analyse(), 5);
  EXPECT_EQ(tight.chars[0].V, 0.0f);
}

// The Limited decoder on an edge list as the analysis builds it (eighths of
// a sample from the first bar), in both orientations: it needs the 43 edges
// of the three characters and nothing beyond them.  zint's row begins with
// the left guard's bar, so the characters start at element 1, or at
// element 2 when the row is reversed (the right guard's bar and space lead).
TEST_F(RssAnalysisTest, LimitedProfileNeedsTheEdgesOfAllThreeCharacters) {
  synth::Runs r = synth::runs(encode(K::kDataBarLimited, "1501234567890"), 0);
  const std::vector<uint32_t> cw = codewords(r);
  ASSERT_EQ(cw.size(), 5u);
  for (bool reversed : {false, true}) {
    if (reversed) std::reverse(r.widths.begin(), r.widths.end());
    std::vector<int64_t> edges{0};
    for (double w : r.widths) edges.push_back(edges.back() + std::llround(8 * kSamples * w));
    const int32_t first = reversed ? 2 : 1;
    const int32_t needed = first + 43;
    CHARINFO_T rec[3]{};
    bool backwards = !reversed;
    ASSERT_EQ(rss_profile_limited(rec, edges.data(), needed, &backwards), 3) << reversed;
    EXPECT_EQ(backwards, reversed);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rss::value_of(rec[i].C), rss::value_of(cw[i + 1])) << i;
    EXPECT_EQ(rss_profile_limited(rec, edges.data(), needed - 1, &backwards), 0) << reversed;
  }
}

struct SweepCase {
  K kind;
  const char* data;
};

class RssGradedEndToEnd : public testing::GradedEndToEndTest {};

TEST_P(RssGradedEndToEnd, SweepsAreGradedForDecodability) {
  const SweepCase cases[] = {{K::kDataBarOmni, "0950110153000"},
                             {K::kDataBarLimited, "1501234567890"},
                             {K::kDataBarExpanded, "[01]98898765432106[3202]012345"}};
  for (const SweepCase& c : cases) {
    SetUp();
    sweep(synth::runs(rss_test::encode(c.kind, c.data), 0), GetParam());
    ASSERT_EQ(testing::EndToEndHost::decodes, 1) << c.data;
    ASSERT_EQ(gradex_data()->NUMSCANS, 1) << c.data;
    EXPECT_EQ(scan().BCP->SYMB, RSS) << c.data;
    // A record for every codeword the ring reader read.
    EXPECT_EQ(scan().ASP->CC, scan().BCP->RAW->COUNT) << c.data;
    EXPECT_GT(scan().COP->AIP->DEC, 0.8f) << c.data;
    EXPECT_EQ(grades().DECODABILITY, 4) << c.data;
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(Sweep, RssGradedEndToEnd, ::testing::Bool(), testing::direction_name);

}  // namespace
}  // namespace gradex
