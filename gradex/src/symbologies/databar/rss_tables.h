// Constant tables of the GS1 DataBar decoder: finder patterns, character
// groups, the Limited check-character patterns with their index table, the
// binomial coefficients and the check-character weights.  Everything is
// built at compile time from the pattern strings below.
// The patterns, groups and weights reproduce the tables of ISO/IEC
// 24724:2011 (each named at its table below).
#pragma once

#include <array>
#include <cstdint>

namespace gradex::rss {

// A pattern string's digit k as a module width.
constexpr int32_t digit(const char* s, int k) { return s[k] - '0'; }

// --- Finder patterns ---------------------------------------------------------

inline constexpr int kFinderElements = 5;
inline constexpr int kOmniFinders = 9;
inline constexpr int kExpandedFinders = 6;

// Module widths of the omnidirectional finders 0..8 and the Expanded finders
// A..F, as printed left to right: ISO/IEC 24724:2011, the finder pattern
// tables of GS1 DataBar Omnidirectional and of GS1 DataBar Expanded (every
// finder 5 elements over 15 modules, its last two elements 1 and 1).
inline constexpr const char* kOmniFinderPatterns[kOmniFinders] = {
    "38211", "35511", "33711", "31911", "27411", "25611", "23811", "15711", "13911"};
inline constexpr const char* kExpandedFinderPatterns[kExpandedFinders] = {
    "18411", "36411", "34611", "32811", "26511", "22911"};

struct FinderPattern {
  std::array<int32_t, kFinderElements> widths;
};

constexpr FinderPattern finder_pattern(const char* s) {
  FinderPattern p{};
  for (int k = 0; k < kFinderElements; ++k) p.widths[k] = digit(s, k);
  return p;
}

template <int N>
constexpr std::array<FinderPattern, N> finder_patterns(const char* const (&s)[N]) {
  std::array<FinderPattern, N> t{};
  for (int i = 0; i < N; ++i) t[i] = finder_pattern(s[i]);
  return t;
}

inline constexpr auto kOmniFinder = finder_patterns(kOmniFinderPatterns);
inline constexpr auto kExpandedFinder = finder_patterns(kExpandedFinderPatterns);

// Codeword flag bit marking an Expanded finder in the identification table.
inline constexpr int32_t kFinderExpandedFlag = 1 << 28;

// Finder identified by its first two widths e1 (1..3) and e2 (1..8): the
// omnidirectional number, an Expanded letter with kFinderExpandedFlag, or -1.
// (This reader's own index over the two finder tables above: their first
// two widths tell every finder of ISO/IEC 24724:2011 apart.)
struct FinderIndex {
  std::array<std::array<int32_t, 9>, 4> code{};
};

constexpr FinderIndex make_finder_index() {
  FinderIndex t{};
  for (auto& row : t.code)
    for (auto& c : row) c = -1;
  for (int i = 0; i < kOmniFinders; ++i)
    t.code[kOmniFinder[i].widths[0]][kOmniFinder[i].widths[1]] = i;
  for (int i = 0; i < kExpandedFinders; ++i)
    t.code[kExpandedFinder[i].widths[0]][kExpandedFinder[i].widths[1]] = i | kFinderExpandedFlag;
  return t;
}
inline constexpr FinderIndex kFinderIndex = make_finder_index();
static_assert(kFinderIndex.code[3][8] == 0 && kFinderIndex.code[1][3] == 8);
static_assert(kFinderIndex.code[1][8] == kFinderExpandedFlag);
static_assert(kFinderIndex.code[2][4] == -1);

// --- Character groups ----------------------------------------------------------

// One character group: modules and widest element of the first and of the
// second element set, T (values of the second set) and G (value of the
// group's first character).
struct Group {
  int32_t mod1, wide1, mod2, wide2, t, g;
};

// Omnidirectional outside characters (16 modules, first set = odd elements):
// ISO/IEC 24724:2011, GS1 DataBar Omnidirectional, the outside data
// character group table.
inline constexpr std::array<Group, 5> kOutsideGroups = {{
    {12, 8, 4, 1, 1, 0},
    {10, 6, 6, 3, 10, 161},
    {8, 4, 8, 5, 34, 961},
    {6, 3, 10, 6, 70, 2015},
    {4, 1, 12, 8, 126, 2715},
}};
// Omnidirectional inside characters (15 modules, first set = even elements):
// ISO/IEC 24724:2011, GS1 DataBar Omnidirectional, the inside data
// character group table.
inline constexpr std::array<Group, 4> kInsideGroups = {{
    {10, 7, 5, 2, 4, 0},
    {8, 5, 7, 4, 20, 336},
    {6, 3, 9, 6, 48, 1036},
    {4, 1, 11, 8, 81, 1516},
}};
// Expanded characters (17 modules, first set = odd elements): ISO/IEC
// 24724:2011, GS1 DataBar Expanded, the data character group table.
inline constexpr std::array<Group, 5> kExpandedGroups = {{
    {12, 7, 5, 2, 4, 0},
    {10, 5, 7, 4, 20, 348},
    {8, 4, 9, 5, 52, 1388},
    {6, 3, 11, 6, 104, 2948},
    {4, 1, 13, 8, 204, 3988},
}};
// Limited characters (26 modules, first set = odd elements): ISO/IEC
// 24724:2011, GS1 DataBar Limited, the data character group table.
inline constexpr std::array<Group, 7> kLimitedGroups = {{
    {17, 6, 9, 3, 28, 0},
    {13, 5, 13, 4, 728, 183064},
    {9, 3, 17, 6, 6454, 820064},
    {15, 5, 11, 4, 203, 1000776},
    {11, 4, 15, 5, 2408, 1491021},
    {19, 8, 7, 1, 1, 1979845},
    {7, 1, 19, 8, 16632, 1996939},
}};

// Number of values of each kind of character (one past the largest value):
// the last group's G plus its number of values, in the tables above.
inline constexpr int32_t kOutsideValues = 2841;
inline constexpr int32_t kInsideValues = 1597;
inline constexpr int32_t kExpandedValues = 4192;
inline constexpr int32_t kLimitedValues = 2013571;

// --- Binomial coefficients -------------------------------------------------------
// The combinations the value of a set of widths counts (ISO/IEC 24724:2011,
// the annex routine that generates element widths from a value).

inline constexpr int kBinomialRows = 18;  // C(n, k) for 0 <= n <= 17
// The table goes on to n = 63 (for k <= 17) for the widths of a value,
// whose totals reach 64 modules.
inline constexpr int kWideBinomialRows = 64;

struct Binomials {
  std::array<std::array<int64_t, kBinomialRows>, kWideBinomialRows> c{};
};
constexpr Binomials make_binomials() {
  Binomials b{};
  for (int n = 0; n < kWideBinomialRows; ++n) {
    b.c[n][0] = 1;
    for (int k = 1; k <= n && k < kBinomialRows; ++k)
      b.c[n][k] = b.c[n - 1][k - 1] + (k < n ? b.c[n - 1][k] : 0);
  }
  return b;
}
inline constexpr Binomials kBinomials = make_binomials();
static_assert(kBinomials.c[17][8] == 24310);
static_assert(kBinomials.c[63][17] == 1012974972473835);

// C(n, k) from the table; 0 outside 0 <= k <= n (and beyond the table,
// which the widths of a set of at most 64 modules never reach).
constexpr int64_t binomial(int32_t n, int32_t k) {
  if (n < 0 || k < 0 || k > n || n >= kWideBinomialRows || k >= kBinomialRows) return 0;
  return kBinomials.c[n][k];
}

// --- Value of a set of element widths ------------------------------------------------

// The number of sets of widths for the elements after `bar` once element
// `bar` (of n; the elements from `bar` on total `modules`) is w modules
// wide: none wider than max_width and, with no_narrow 0, some element of
// the whole set 1 module wide (`narrow`: one up to `bar` is).  The value
// of a set counts these over the widths below each element's own; the
// widths of a value are found by taking them off in the same order.
constexpr int64_t sets_after(int32_t modules, int32_t w, int32_t n, int32_t bar, bool narrow,
                             int32_t max_width, int32_t no_narrow) {
  int64_t sets = binomial(modules - w - 1, n - bar - 2);
  if (!no_narrow && !narrow && modules - w - (n - bar - 1) >= n - bar - 1)
    sets -= binomial(modules - w - (n - bar), n - bar - 2);
  if (n - bar - 1 > 1) {
    int64_t too_wide = 0;
    for (int32_t mx = modules - w - (n - bar - 2); mx > max_width; --mx)
      too_wide += binomial(modules - w - mx - 1, n - bar - 3);
    sets -= too_wide * (n - 1 - bar);
  } else if (modules - w > max_width) {
    --sets;
  }
  return sets;
}

// The value of n widths among all sets with the same total whose elements
// are no wider than max_width; with no_narrow 0 the sets without a 1-module
// element are not counted.  This is the count of ISO/IEC 24724:2011's
// element-width routine (its annex), run the other way: widths to value.
constexpr int32_t set_value(const int32_t* widths, int32_t n, int32_t max_width, int32_t no_narrow) {
  int32_t modules = 0;
  for (int32_t i = 0; i < n; ++i) modules += widths[i];
  int64_t value = 0;
  uint32_t narrow_mask = 0;
  for (int32_t bar = 0; bar < n - 1; ++bar) {
    int32_t w = 1;
    narrow_mask |= 1u << bar;
    for (; w < widths[bar]; ++w, narrow_mask &= ~(1u << bar))
      value += sets_after(modules, w, n, bar, narrow_mask != 0, max_width, no_narrow);
    modules -= w;
  }
  return static_cast<int32_t>(value);
}

// --- Limited check characters -------------------------------------------------------------

inline constexpr int kLimitedCheckValues = 89;
inline constexpr int kLimitedCheckElements = 14;

// The 89 check-character patterns, row k being check value k: ISO/IEC
// 24724:2011, GS1 DataBar Limited, the check character element widths
// table (14 elements over 18 modules).
inline constexpr const char* kLimitedCheckPatterns[kLimitedCheckValues] = {
    "11111111113311", "11111111123211", "11111111133111", "11111112113211",
    "11111112123111", "11111113113111", "11111211113211", "11111211123111",
    "11111212113111", "11111311113111", "11121111113211", "11121111123111",
    "11121112113111", "11121211113111", "11131111113111", "12111111113211",
    "12111111123111", "12111112113111", "12111211113111", "12121111113111",
    "13111111113111", "11111111212311", "11111111222211", "11111111232111",
    "11111112212211", "11111112222111", "11111113212111", "11111211212211",
    "11111211222111", "11111212212111", "11111311212111", "11121111212211",
    "11121111222111", "11121112212111", "11121211212111", "11131111212111",
    "12111111212211", "12111111222111", "12111112212111", "12111211212111",
    "12121111212111", "13111111212111", "11111111311311", "11111111321211",
    "11111112311211", "11121111311211", "12111111311211", "11111121112311",
    "11111121122211", "11111121132111", "11111122112211", "11121121112211",
    "11121121122111", "11121122112111", "11121221112111", "11131121112111",
    "12111121112211", "12111121122111", "12121121112111", "11112111112311",
    "11112111122211", "11112111132111", "11112112112211", "11112112122111",
    "11112211112211", "12112111112211", "12112111122111", "12112112112111",
    "12112211112111", "12122111112111", "13112111112111", "11211111112311",
    "11211111122211", "11211111132111", "11211112112211", "11211112122111",
    "11211113112111", "11211211112211", "11211211122111", "11221111112211",
    "21111111122211", "21111111132111", "21111112112211", "21111112122111",
    "21111113112111", "21111211122111", "21111212112111", "21121111122111",
    "21111111221211",
};

using CheckPattern = std::array<int32_t, kLimitedCheckElements>;

constexpr std::array<CheckPattern, kLimitedCheckValues> make_check_patterns() {
  std::array<CheckPattern, kLimitedCheckValues> t{};
  for (int i = 0; i < kLimitedCheckValues; ++i)
    for (int k = 0; k < kLimitedCheckElements; ++k) t[i][k] = digit(kLimitedCheckPatterns[i], k);
  return t;
}
inline constexpr auto kLimitedCheck = make_check_patterns();

// Index of a check pattern: 21 x (value of its 6 odd widths) + (value of
// its 6 even widths), over the first 12 elements (this reader's own lookup
// into the table above; every pattern indexes uniquely, see below).
inline constexpr int kCheckIndexSize = 441;
constexpr int32_t check_pattern_index(const int32_t* n) {
  int32_t odd[6]{}, even[6]{};
  for (int k = 0; k < 6; ++k) {
    odd[k] = n[2 * k];
    even[k] = n[2 * k + 1];
  }
  return 21 * set_value(odd, 6, 3, 1) + set_value(even, 6, 3, 0);
}

constexpr std::array<int16_t, kCheckIndexSize> make_check_index() {
  std::array<int16_t, kCheckIndexSize> t{};
  for (auto& e : t) e = -1;
  for (int i = 0; i < kLimitedCheckValues; ++i) {
    const int32_t k = check_pattern_index(kLimitedCheck[i].data());
    if (k >= 0 && k < kCheckIndexSize) t[k] = static_cast<int16_t>(i);
  }
  return t;
}
inline constexpr auto kLimitedCheckIndex = make_check_index();

constexpr int count_check_entries() {
  int n = 0;
  for (int16_t e : kLimitedCheckIndex) n += e >= 0;
  return n;
}
static_assert(count_check_entries() == kLimitedCheckValues, "check patterns must index uniquely");

// --- Check-character weights ------------------------------------------------------------

// weights[k] = 3^(first + k) mod m for k < N: the check character weights
// of ISO/IEC 24724:2011 are these powers of 3, modulo 79 for GS1 DataBar
// Omnidirectional, 89 for Limited and 211 for Expanded.
template <int N>
constexpr std::array<int32_t, N> power_weights(int32_t first, int32_t m) {
  std::array<int32_t, N> w{};
  int32_t p = 1;
  for (int32_t i = 0; i < first; ++i) p = p * 3 % m;
  for (int k = 0; k < N; ++k, p = p * 3 % m) w[k] = p;
  return w;
}

// ISO/IEC 24724:2011, GS1 DataBar Omnidirectional check character weights
// (one row of 8 per data character, modulo 79).
inline constexpr std::array<std::array<int32_t, 8>, 4> kOmniWeights = {
    power_weights<8>(0, 79), power_weights<8>(8, 79), power_weights<8>(16, 79),
    power_weights<8>(24, 79)};
static_assert(kOmniWeights[0][7] == 54);

// ISO/IEC 24724:2011, GS1 DataBar Limited check character weights (14 per
// data character, modulo 89).
inline constexpr auto kLimitedLeftWeights = power_weights<14>(0, 89);
inline constexpr auto kLimitedRightWeights = power_weights<14>(14, 89);
static_assert(kLimitedLeftWeights[5] == 65 && kLimitedRightWeights[0] == 20);

// ISO/IEC 24724:2011, GS1 DataBar Expanded check character weights (one row
// of 8 per data character position, modulo 211).
inline constexpr int kExpandedWeightRows = 23;
constexpr std::array<std::array<int32_t, 8>, kExpandedWeightRows> make_expanded_weights() {
  std::array<std::array<int32_t, 8>, kExpandedWeightRows> t{};
  for (int p = 0; p < kExpandedWeightRows; ++p) t[p] = power_weights<8>(8 * p, 211);
  return t;
}
inline constexpr auto kExpandedWeights = make_expanded_weights();
static_assert(kExpandedWeights[0][7] == 77);

}  // namespace gradex::rss
