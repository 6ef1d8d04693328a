// Code 128 character tables, generated at compile time from the element
// widths (in modules) of the published patterns: six elements b1 s1 b2 s2
// b3 s3 for the values 0 to 105, seven for the stop 106.  Value 107 is the
// stop seen from its far end: its last six elements in sweep order.
// The widths reproduce the Code 128 character set of ISO/IEC 15417:2007,
// Table 1 (a character 11 modules, the stop 13, elements 1 to 4 modules:
// the symbol character structure of the same standard).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "symbologies/char_decode.h"
#include "symbologies/pattern_table.h"

namespace gradex::code128 {

inline constexpr int kPatterns = 107;     // values 0 .. 106
inline constexpr int kCharacters = 108;   // and 107, the reversed stop
inline constexpr int kStop = 106;
inline constexpr int kReversedStop = 107;
inline constexpr int kCharModules = 11;
inline constexpr int kStopModules = 13;

inline constexpr const char* kWidths[kPatterns] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// The stop's elements 2 1 1 1 3 3 2 read from its far end.
inline constexpr const char* kReversedStopWidths = "211133";

constexpr int width_at(const char* w, int i) { return w[i] - '0'; }

constexpr int length_of(const char* w) {
  int n = 0;
  while (w[n] != '\0') ++n;
  return n;
}

constexpr int module_sum(const char* w) {
  int sum = 0;
  for (int i = 0; w[i] != '\0'; ++i) sum += width_at(w, i);
  return sum;
}

constexpr bool well_formed(int value) {
  const char* w = kWidths[value];
  const int n = length_of(w);
  for (int i = 0; i < n; ++i) {
    if (width_at(w, i) < 1 || width_at(w, i) > 4) return false;
  }
  return value == kStop ? (n == 7 && module_sum(w) == kStopModules)
                        : (n == 6 && module_sum(w) == kCharModules);
}

static_assert([] {
  for (int v = 0; v < kPatterns; ++v) {
    if (!well_formed(v)) return false;
  }
  return length_of(kReversedStopWidths) == 6 && module_sum(kReversedStopWidths) == kCharModules;
}(), "every Code 128 pattern has six elements of 11 modules (the stop seven of 13)");

// The six elements a value is decoded from.
constexpr const char* decoded_widths(int value) {
  return value == kReversedStop ? kReversedStopWidths : kWidths[value];
}

// Module sums of neighbouring element pairs: e1 .. e4.
constexpr int pair_sum(const char* w, int i) { return width_at(w, i) + width_at(w, i + 1); }

constexpr int bar_modules(const char* w) { return width_at(w, 0) + width_at(w, 2) + width_at(w, 4); }

// Live decoding: key e1·512 + e2·64 + e3·8 + e4, bar modules, value; e1 to
// e4 the similar-edge distances of ISO/IEC 15417:2007, reference decode
// algorithm.
struct EdgeEntry {
  uint16_t key;
  uint8_t bar_modules;
  uint8_t value;
};

constexpr uint16_t edge_key(const char* w) {
  return static_cast<uint16_t>(pair_sum(w, 0) * 512 + pair_sum(w, 1) * 64 + pair_sum(w, 2) * 8 +
                               pair_sum(w, 3));
}

inline constexpr std::array<EdgeEntry, kCharacters> kEdgeTable = sorted_by_key<kCharacters>(
    [](size_t v) {
      const char* w = decoded_widths(static_cast<int>(v));
      return EdgeEntry{edge_key(w), static_cast<uint8_t>(bar_modules(w)), static_cast<uint8_t>(v)};
    },
    kEntryKey);
static_assert(keys_distinct(kEdgeTable, kEntryKey), "Code 128 edge keys are distinct");

// Live decoding by one look-up: the value of each edge key (each of its
// four digits 2 to 7, so below 4096), -1 where no character has it.
inline constexpr int32_t kEdgeKeys = 4096;
inline constexpr std::array<int8_t, kEdgeKeys> kValueByEdgeKey = indexed_by_key<kEdgeKeys>(
    kEdgeTable, kEntryKey, [](const EdgeEntry& e) { return static_cast<int8_t>(e.value); },
    int8_t{-1});

// Analysis: the four similar-edge classes as hexadecimal digits.
constexpr int32_t class_key(const char* w) {
  return pair_sum(w, 0) * 4096 + pair_sum(w, 1) * 256 + pair_sum(w, 2) * 16 + pair_sum(w, 3);
}

inline constexpr std::array<PATTERNKEY_T, kCharacters> kPatternKeyTable = sorted_by_key<kCharacters>(
    [](size_t v) {
      return PATTERNKEY_T{class_key(decoded_widths(static_cast<int>(v))), static_cast<int32_t>(v)};
    },
    kPatternKey);
static_assert(keys_distinct(kPatternKeyTable), "Code 128 class keys are distinct");

// Bar modules of each value 0 .. 107.
inline constexpr std::array<uint8_t, kCharacters> kBarModules = [] {
  std::array<uint8_t, kCharacters> t{};
  for (int v = 0; v < kCharacters; ++v) t[v] = static_cast<uint8_t>(bar_modules(decoded_widths(v)));
  return t;
}();

// Character modules: one bit per module, the first module in the highest
// bit, 1 = light module; 0 for 107, which has no pattern of its own.
constexpr uint32_t module_pattern(const char* w) {
  uint32_t bits = 0;
  for (int i = 0; w[i] != '\0'; ++i) {
    for (int m = 0; m < width_at(w, i); ++m) bits = bits * 2 + (i % 2 == 1 ? 1 : 0);
  }
  return bits;
}

inline constexpr std::array<uint32_t, kCharacters> kModuleTable = [] {
  std::array<uint32_t, kCharacters> t{};
  for (int v = 0; v < kPatterns; ++v) t[v] = module_pattern(kWidths[v]);
  return t;
}();

static_assert(kModuleTable[kStop] == 0b0011100010100 && kModuleTable[0] == 0b00100110011,
              "module patterns: dark modules are 0 bits, the first module highest");

}  // namespace gradex::code128
