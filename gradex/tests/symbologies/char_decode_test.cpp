#include "symbologies/char_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/codestr.h"
#include "support/zint_dump.h"
#include "symbologies/two_width.h"

namespace gradex {
namespace {

// One character record with its own working arrays.
struct Character {
  CHARINFO_T ci{};
  float rt[8]{};
  float tn[8]{};
  uint16_t ti[8]{};
  Character() {
    ci.RT = rt;
    ci.TN = tn;
    ci.TI = ti;
  }
  int32_t value() const { return static_cast<int32_t>(ci.C); }
};

// --- Classification at the thresholds -------------------------------------------

TEST(ClassifyDistances, ThresholdBoundaries) {
  // Thresholds at 1.5, 2.5, ... 7.5 modules (the Code 128 set).
  constexpr int kN = 7;
  float rt[kN];
  set_reference_thresholds(rt, 11.0f, kN, 11);
  for (int j = 0; j < kN; ++j) ASSERT_FLOAT_EQ(rt[j], j + 1.5f);

  struct Case {
    float t;
    uint16_t cls;
  };
  std::vector<Case> cases = {{0.0f, 1}, {20.0f, kN}};
  for (int j = 0; j < kN; ++j) {
    const float on = j + 1.5f;
    cases.push_back({on - 0.01f, static_cast<uint16_t>(j + 1)});        // just below
    cases.push_back({on, 1});                                            // on: class 1
    cases.push_back({on + 0.01f, static_cast<uint16_t>(std::min(j + 2, kN))});  // above
  }
  for (const Case& c : cases) {
    uint16_t ti = 0;
    classify_distances(&ti, &c.t, rt, 1, kN);
    EXPECT_EQ(ti, c.cls) << "distance " << c.t;
  }
}

TEST(ClassifyDistances, NoThresholdsGivesClassOne) {
  const float t = 3.0f;
  uint16_t ti = 9;
  classify_distances(&ti, &t, nullptr, 1, 0);
  EXPECT_EQ(ti, 1);
}

TEST(ThresholdMargin, SmallestDistanceToAnyThreshold) {
  const float tn[] = {2.1f, 3.45f};
  const float rt[] = {1.5f, 2.5f, 3.5f};
  EXPECT_NEAR(threshold_margin(tn, rt, 2, 3), 0.05f, 1e-6f);
  EXPECT_EQ(threshold_margin(tn, rt, 0, 3), 0.0f);
  EXPECT_EQ(threshold_margin(tn, rt, 2, 0), 0.0f);
}

// --- decode_similar_edges ---------------------------------------------------------

int g_mapper_calls = 0;
float g_bar_modules = 0;

// Key of four classes as hexadecimal digits.
int32_t class_key(const uint16_t* ti, int count) {
  int32_t key = 0;
  for (int i = 0; i < count; ++i) key = key * 16 + ti[i];
  return key;
}

int32_t recording_mapper(const uint16_t* ti, float bar_modules) {
  ++g_mapper_calls;
  g_bar_modules = bar_modules;
  return class_key(ti, 2);
}

// The live decoders class distances by counting modules, or test one class
// by its bounds; the class must be the truncating division's at every
// distance, the negative ones and both ends of the range included, for
// module widths from 1 up.
template <int32_t Lo, int32_t Hi>
void expect_module_class_divides() {
  for (int32_t m = 1; m <= 40; ++m) {
    for (int32_t d = -3 * m - 1; d <= 9 * m + 1; ++d) {
      const int32_t quotient_class = d / m + 2;
      const int32_t expected = quotient_class >= Lo && quotient_class <= Hi ? quotient_class : -1;
      ASSERT_EQ((module_class<Lo, Hi>(d, m)), expected) << "d " << d << " m " << m;
      for (int32_t cls = 0; cls <= Hi + 1; ++cls)
        ASSERT_EQ((in_module_class<Lo, Hi>(d, m, cls)), expected == cls && cls >= 2)
            << "d " << d << " m " << m << " class " << cls;
    }
  }
}

TEST(ModuleClass, MatchesTheTruncatingDivisionInsideTheRangeAndRefusesOutside) {
  expect_module_class_divides<2, 7>();
  expect_module_class_divides<2, 5>();
  expect_module_class_divides<3, 5>();
}

TEST(DecodeSimilarEdges, ZeroWidthsAreNotDecodedAndTheMapperIsNotCalled) {
  Character ch;
  std::vector<BARINFO_T> e(6);
  g_mapper_calls = 0;
  decode_similar_edges(ch.ci, e.data(), 4, 7, 11, false, recording_mapper);
  EXPECT_EQ(ch.ci.C, BADCHAR);
  EXPECT_EQ(ch.ci.S, 0.0f);
  EXPECT_EQ(g_mapper_calls, 0);
}

TEST(DecodeSimilarEdges, ShiftedFormStartsOneRecordOnAndReversesTheClasses) {
  // A left-half EAN digit (space, bar, space, bar) of 1, 1, 3, 2 modules followed
  // by the next digit's space; the width sum still covers the four records.
  const auto e = zint_dump::elements({1, 1, 3, 2, 5});
  Character ch;
  g_mapper_calls = 0;
  decode_similar_edges(ch.ci, e.data(), 2, 5, 7, true, recording_mapper);
  EXPECT_FLOAT_EQ(ch.ci.S, 7.0f);
  EXPECT_FLOAT_EQ(ch.ci.TN[0], 4.0f);  // records 1 + 2
  EXPECT_FLOAT_EQ(ch.ci.TN[1], 5.0f);  // records 2 + 3
  EXPECT_EQ(ch.ci.TI[0], 5);           // reversed: 5 modules first
  EXPECT_EQ(ch.ci.TI[1], 4);
  EXPECT_FLOAT_EQ(ch.ci.WB, 3.0f);  // the bars: records 1 and 3
  EXPECT_EQ(ch.value(), 0x54);
  EXPECT_FLOAT_EQ(g_bar_modules, 3.0f);
}

// Published Code 128 patterns (ISO/IEC 15417) of the characters in zint's "AB".
struct Published {
  int32_t value;
  const char* widths;
};
constexpr Published kCode128Patterns[] = {
    {33, "111323"}, {34, "131123"}, {102, "411131"}, {104, "211214"}};

constexpr int32_t similar_edge_key(const char* w) {
  int32_t key = 0;
  for (int i = 0; i < 4; ++i) key = key * 16 + (w[i] - '0') + (w[i + 1] - '0');
  return key;
}

constexpr auto kCode128Table = [] {
  std::array<PATTERNKEY_T, std::size(kCode128Patterns)> t{};
  for (size_t i = 0; i < t.size(); ++i)
    t[i] = {similar_edge_key(kCode128Patterns[i].widths), kCode128Patterns[i].value};
  std::sort(t.begin(), t.end(), [](auto a, auto b) { return a.KEY < b.KEY; });
  return t;
}();

int32_t code128_mapper(const uint16_t* ti, float bar_modules) {
  g_bar_modules = bar_modules;
  const PATTERNKEY_T* e = lookup_pattern(class_key(ti, 4), kCode128Table.data(), kCode128Table.size());
  return e ? e->VALUE : -1;
}

// zint -b 20 -d AB --dump: start B, 'A', 'B', check character, stop.
constexpr const char* kCode128AB = "D2 14 62 2C 7A EC 75 8";
constexpr int32_t kCode128ABValues[] = {104, 33, 34, 102};
constexpr float kCode128ABBarModules[] = {4, 4, 4, 8};

std::vector<int32_t> decode_code128(const std::vector<float>& widths, std::vector<float>* bars) {
  const auto e = zint_dump::elements(widths);
  std::vector<int32_t> values;
  for (size_t k = 0; k + 7 < e.size(); k += 6) {  // the stop is left out
    Character ch;
    decode_similar_edges(ch.ci, &e[k], 4, 7, 11, false, code128_mapper);
    values.push_back(ch.value());
    if (bars) bars->push_back(g_bar_modules);
  }
  return values;
}

TEST(DecodeSimilarEdges, ZintCode128CharactersDecodeUnderUniformPrintGain) {
  const std::vector<float> nominal = zint_dump::runs(kCode128AB);
  ASSERT_EQ(nominal.size(), 31u);
  for (float g : {-0.6f, -0.4f, 0.0f, 0.4f, 0.6f}) {
    SCOPED_TRACE(g);
    std::vector<float> bars;
    const auto values = decode_code128(zint_dump::with_gain(nominal, g), &bars);
    ASSERT_EQ(values.size(), 4u);
    for (size_t i = 0; i < values.size(); ++i) {
      // Similar-edge distances do not change with uniform gain; the bar estimate does.
      EXPECT_EQ(values[i], kCode128ABValues[i]);
      EXPECT_NEAR(bars[i], kCode128ABBarModules[i] + 3 * g, 1e-4f);
    }
  }
}

TEST(DecodeSimilarEdges, ZintCode128CharactersFailWhenOneEdgeMovesMoreThanHalfAModule) {
  const std::vector<float> nominal = zint_dump::runs(kCode128AB);
  for (float d : {0.4f, 0.6f}) {
    std::vector<float> w = nominal;
    for (size_t k = 0; k < 24; k += 6) {  // the edge after each character's first bar
      w[k] += d;
      w[k + 1] -= d;
    }
    const auto values = decode_code128(w, nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
      if (d < 0.5f) {
        EXPECT_EQ(values[i], kCode128ABValues[i]) << "shift " << d;
      } else {
        EXPECT_NE(values[i], kCode128ABValues[i]) << "shift " << d;
      }
    }
  }
}

// --- decode_two_width ---------------------------------------------------------------

// Pattern of n/w letters, the first in the highest bit, 1 = wide.
constexpr uint32_t wide_bits(const char* nw) {
  uint32_t bits = 0;
  for (; *nw; ++nw) bits = bits * 2 + (*nw == 'w' ? 1 : 0);
  return bits;
}

// Published Code 39 patterns of the characters in zint's "*CODE39W*".
constexpr std::pair<char, const char*> kCode39Patterns[] = {
    {'*', "nwnnwnwnn"}, {'C', "wnwnnwnnn"}, {'O', "wnnnwnnwn"}, {'D', "nnnnwwnnw"},
    {'E', "wnnnwwnnn"}, {'3', "wnwwnnnnn"}, {'9', "nnwwnnwnn"}, {'W', "wwwnnnnnn"}};

constexpr auto kCode39Table = [] {
  std::array<PATTERNKEY_T, std::size(kCode39Patterns)> t{};
  for (size_t i = 0; i < t.size(); ++i)
    t[i] = {static_cast<int32_t>(wide_bits(kCode39Patterns[i].second)), kCode39Patterns[i].first};
  std::sort(t.begin(), t.end(), [](auto a, auto b) { return a.KEY < b.KEY; });
  return t;
}();

int32_t code39_mapper(uint32_t pattern, const ELEMS_T&) {
  const PATTERNKEY_T* e =
      lookup_pattern(static_cast<int32_t>(pattern), kCode39Table.data(), kCode39Table.size());
  return e ? e->VALUE : -1;
}

// Published 2 of 5 digit patterns, 0 to 9.
constexpr const char* kTwoOfFive[] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                      "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

int32_t two_of_five_digit(uint32_t bits) {
  for (int d = 0; d < 10; ++d)
    if (wide_bits(kTwoOfFive[d]) == bits) return d;
  return -1;
}

// One ITF pair: the bars carry the first digit, the spaces the second.
int32_t itf_mapper(uint32_t pattern, const ELEMS_T&) {
  uint32_t bars = 0;
  uint32_t spaces = 0;
  for (int i = 4; i >= 0; --i) {
    bars = bars * 2 + ((pattern >> (2 * i + 1)) & 1);
    spaces = spaces * 2 + ((pattern >> (2 * i)) & 1);
  }
  const int32_t first = two_of_five_digit(bars);
  const int32_t second = two_of_five_digit(spaces);
  return first < 0 || second < 0 ? -1 : first * 16 + second;
}

// MSI: start wide bar + narrow space, stop narrow bar + wide space + narrow bar,
// digits of four bits, a 1 being wide bar + narrow space.
int32_t msi_mapper(uint32_t pattern, const ELEMS_T& t) {
  const int elements = t.NB.C + t.NS.C + t.WB.C + t.WS.C;
  if (elements == 2) return pattern == wide_bits("wn") ? 123 : -1;
  if (elements == 3) return pattern == wide_bits("nwn") ? 125 : -1;
  if (elements != 8) return -1;
  int32_t digit = 0;
  for (int i = 3; i >= 0; --i) {
    const uint32_t pair = (pattern >> (2 * i)) & 3;
    if (pair != wide_bits("wn") && pair != wide_bits("nw")) return -1;
    digit = digit * 2 + (pair == wide_bits("wn") ? 1 : 0);
  }
  return digit <= 9 ? digit : -1;
}

// One character of a two-width symbol: where it starts, how many elements,
// the divisor, and the value it carries.
struct TwoWidthChar {
  size_t first;
  int count;
  float divisor;
  int32_t value;
  bool data;  // a data character (start and stop patterns are not)
};

struct TwoWidthSymbol {
  const char* name;
  const char* dump;    // zint --dump of the symbol
  float zint_wide;     // zint's wide width, re-scaled to 2 modules
  TwoWidthMapper mapper;
  std::vector<TwoWidthChar> chars;
};

std::vector<TwoWidthSymbol> two_width_symbols() {
  std::vector<TwoWidthSymbol> s;
  // zint -b 8 -d CODE39 --vers=1 --dump: "*CODE39W*", characters 10 elements apart.
  TwoWidthSymbol c39{"Code 39", "96 D6 D2 B5 A5 59 6D 65 6C AA CB 59 AA 96 D", 2, code39_mapper,
                     {}};
  const char* text = "*CODE39W*";
  for (size_t i = 0; text[i]; ++i) c39.chars.push_back({10 * i, 9, 8.0f, text[i], true});
  s.push_back(c39);
  // zint -b 3 -d 1234 --dump (zint draws wide as 3 modules): start, pairs 12 and 34, stop.
  s.push_back({"ITF", "AE 8A E3 BA 28 E8", 3, itf_mapper,
               {{4, 10, 64.0f / 7, 0x12, true}, {14, 10, 64.0f / 7, 0x34, true}}});
  // zint -b 47 -d 1234 --vers=1 --dump: start, 1 2 3 4, check digit 4, stop.
  TwoWidthSymbol msi{"MSI", "D2 4D 26 92 6D 34 93 49 2", 2, msi_mapper, {{0, 2, 2.0f, 123, false}}};
  const int32_t digits[] = {1, 2, 3, 4, 4};
  for (size_t i = 0; i < 5; ++i) msi.chars.push_back({2 + 8 * i, 8, 8.0f, digits[i], true});
  msi.chars.push_back({42, 3, 8.0f / 3, 125, false});
  s.push_back(msi);
  return s;
}

std::vector<float> nominal_widths(const TwoWidthSymbol& s) {
  std::vector<float> w = zint_dump::runs(s.dump);
  for (float& x : w)
    if (x == s.zint_wide) x = 2;
  return w;
}

TEST(DecodeTwoWidth, ZintCharactersDecodeAtPrintGain04AndFailAt06) {
  for (const TwoWidthSymbol& s : two_width_symbols()) {
    SCOPED_TRACE(s.name);
    const std::vector<float> nominal = nominal_widths(s);
    for (float g : {-0.6f, -0.4f, 0.0f, 0.4f, 0.6f}) {
      SCOPED_TRACE(g);
      const auto e = zint_dump::elements(zint_dump::with_gain(nominal, g));
      ELEMS_T totals{};
      for (const TwoWidthChar& c : s.chars) {
        ASSERT_LE(c.first + c.count, e.size());
        Character ch;
        decode_two_width(ch.ci, totals, &e[c.first], c.count, c.divisor, s.mapper);
        if (g == 0.0f || (c.data && std::abs(g) < 0.5f)) {
          EXPECT_EQ(ch.value(), c.value) << "character at " << c.first;
        } else if (c.data) {
          EXPECT_NE(ch.value(), c.value) << "character at " << c.first;
        }
      }
    }
  }
}

TEST(DecodeTwoWidth, RecordsTheSplitAndItsTallies) {
  // Code 39 'C' (wnwnnwnnn) with bars printed 0.2 module wider: wide 2, narrow 1.
  const std::vector<float> widths = {2.2f, 0.8f, 2.2f, 0.8f, 1.2f, 1.8f, 1.2f, 0.8f, 1.2f};
  const auto e = zint_dump::elements(widths);
  ELEMS_T totals{};
  Character ch;
  decode_two_width(ch.ci, totals, e.data(), 9, 8.0f, code39_mapper);
  EXPECT_EQ(ch.value(), 'C');
  EXPECT_FLOAT_EQ(ch.ci.S, 12.2f);
  EXPECT_FLOAT_EQ(ch.ci.RTB, 12.2f / 8);
  EXPECT_FLOAT_EQ(ch.ci.E[0][1], 1.2f);  // widest narrow
  EXPECT_FLOAT_EQ(ch.ci.E[1][1], 1.8f);  // narrowest wide
  EXPECT_FLOAT_EQ(ch.ci.WB, 2.2f + 2.2f + 1.2f + 1.2f + 1.2f);
  // The record holds means, the totals sums.
  EXPECT_EQ(ch.ci.A.WB.C, 2);
  EXPECT_FLOAT_EQ(ch.ci.A.WB.A, 2.2f);
  EXPECT_FLOAT_EQ(ch.ci.A.NS.A, 0.8f);
  EXPECT_EQ(totals.NB.C, 3);
  EXPECT_FLOAT_EQ(totals.NB.A, 3.6f);
  EXPECT_EQ(totals.WS.C, 1);
}

TEST(TwoWidthDecodability, FromTheCharactersMargins) {
  // Nominal character: both margins are whole; moving the widest narrow element
  // towards the threshold halves the narrow side; past it the margin is negative.
  struct Case {
    float widest_narrow;
    float narrowest_wide;
    uint32_t c;
    float v;
  };
  const Case cases[] = {
      {1.0f, 2.0f, 'C', 1.0f},   {1.25f, 2.0f, 'C', 0.5f}, {1.0f, 1.75f, 'C', 0.5f},
      {1.75f, 2.0f, 'C', -0.5f}, {0.5f, 2.5f, 'C', 1.0f},  {1.0f, 2.0f, BADCHAR, 0.0f},
  };
  for (const Case& c : cases) {
    Character ch;
    ch.ci.RTB = 1.5f;
    ch.ci.E[0][1] = c.widest_narrow;
    ch.ci.E[1][1] = c.narrowest_wide;
    ch.ci.C = c.c;
    two_width_decodability(ch.ci, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(ch.ci.V, c.v) << c.widest_narrow << " " << c.narrowest_wide;
  }
}

// --- Element helpers -----------------------------------------------------------------

TEST(ElementHelpers, SumsAndReversedCopy) {
  auto e = zint_dump::elements({1, 2, 3, 4, 5});
  e[4].START = 77;
  EXPECT_FLOAT_EQ(sum_widths(e.data(), 5), 15.0f);
  EXPECT_FLOAT_EQ(sum_bar_widths(e.data(), 5), 9.0f);
  EXPECT_FLOAT_EQ(sum_bar_widths(e.data(), 4), 4.0f);
  std::vector<BARINFO_T> r(3);
  copy_elements_reversed(r.data(), &e[4], 3);
  EXPECT_EQ(r[0].START, 77);
  EXPECT_FLOAT_EQ(r[0].WIDTH, 5.0f);
  EXPECT_FLOAT_EQ(r[1].WIDTH, 4.0f);
  EXPECT_FLOAT_EQ(r[2].WIDTH, 3.0f);
}

// --- Lookup --------------------------------------------------------------------------

TEST(LookupPattern, FindsEveryKeyAndNothingElse) {
  constexpr PATTERNKEY_T table[] = {{-7, 1}, {3, 2}, {4, 3}, {90, 4}, {1000, 5}};
  for (const PATTERNKEY_T& entry : table) {
    const PATTERNKEY_T* found = lookup_pattern(entry.KEY, table, std::size(table));
    ASSERT_NE(found, nullptr) << entry.KEY;
    EXPECT_EQ(found, &entry);
  }
  for (int32_t missing : {-8, 0, 5, 89, 1001, INT32_MIN, INT32_MAX})
    EXPECT_EQ(lookup_pattern(missing, table, std::size(table)), nullptr) << missing;
  EXPECT_EQ(lookup_pattern(3, table, 0), nullptr);
}

TEST(LookupPattern, ExtremeKeysKeepTheirOrder) {
  // A plain 32-bit difference would overflow and send the search the wrong way.
  constexpr PATTERNKEY_T table[] = {{INT32_MIN, 1}, {0, 2}, {INT32_MAX, 3}};
  EXPECT_EQ(lookup_pattern(INT32_MAX, table, 3), &table[2]);
  EXPECT_EQ(lookup_pattern(INT32_MIN, table, 3), &table[0]);
  const int32_t a = 5;
  const int32_t b = 12;
  EXPECT_EQ(compare_keys(&a, &b), -7);
}

TEST(BinarySearch, EntriesOfAnySize) {
  struct Row {
    int32_t key;
    char name[12];
  };
  const Row rows[] = {{1, "one"}, {2, "two"}, {3, "three"}, {5, "five"}};
  for (int32_t key = 0; key <= 6; ++key) {
    const auto* r = static_cast<const Row*>(binary_search(&key, rows, 4, sizeof(Row), compare_keys));
    const bool present = key == 1 || key == 2 || key == 3 || key == 5;
    ASSERT_EQ(r != nullptr, present) << key;
    if (r) {
      EXPECT_EQ(r->key, key);
    }
  }
}

// --- Texts ---------------------------------------------------------------------------

CODESTR text_of(const std::string& s) {
  CODESTR t{};
  t.LEN = static_cast<uint8_t>(s.size());
  std::memcpy(t.TEXT, s.data(), s.size());
  return t;
}

TEST(Codestr, AppendStopsAtTheBufferCapacity) {
  // A text inside a larger record: the byte after the buffer must stay untouched.
  struct {
    CODESTR text;
    uint8_t guard;
  } r{};
  r.guard = 0xA5;
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(codestr_append(r.text, static_cast<uint8_t>('0' + i % 10)));
  EXPECT_EQ(r.text.LEN, 99);
  EXPECT_FALSE(codestr_append(r.text, 'X'));
  EXPECT_EQ(r.text.LEN, 99);
  EXPECT_EQ(r.text.TEXT[98], '8');
  EXPECT_EQ(r.guard, 0xA5);
}

TEST(Codestr, PopFirstAndLast) {
  CODESTR t = text_of("*AB*");
  EXPECT_EQ(codestr_pop_first(t), '*');
  EXPECT_EQ(codestr_pop_last(t), '*');
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t.TEXT), t.LEN), "AB");
  EXPECT_EQ(codestr_pop_first(t), 'A');
  EXPECT_EQ(codestr_pop_last(t), 'B');
  EXPECT_EQ(t.LEN, 0);
  EXPECT_EQ(codestr_pop_first(t), 0);
  EXPECT_EQ(codestr_pop_last(t), 0);
  EXPECT_EQ(t.LEN, 0);
}

TEST(Codestr, LengthBeyondTheBufferIsCut) {
  CODESTR t = text_of(std::string(99, 'x'));
  t.TEXT[98] = 'z';
  t.LEN = 250;  // a damaged length byte
  EXPECT_EQ(codestr_pop_last(t), 'z');
  EXPECT_EQ(t.LEN, 98);
  t.LEN = 250;
  EXPECT_EQ(codestr_pop_first(t), 'x');
  EXPECT_EQ(t.LEN, 98);
  t.LEN = 250;
  EXPECT_FALSE(codestr_append(t, 'y'));
}

}  // namespace
}  // namespace gradex
