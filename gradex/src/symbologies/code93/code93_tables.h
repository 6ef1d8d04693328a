// Code 93 character tables, generated at compile time from the element
// widths of the character set (six elements, bar first, each 1 to 4
// modules, nine modules in all).
// The widths reproduce the Code 93 character set table of ANSI/AIM BC5-1995
// (USS-93), its characters of nine modules in three bars and three spaces.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "symbologies/pattern_table.h"

namespace gradex::code93 {

inline constexpr int kElements = 6;
inline constexpr int kModules = 9;
inline constexpr int kValues = 49;
inline constexpr int32_t kStartStop = 47;
// The termination bar and the stop character laid down backwards, as a
// forward read sees them at the first character of a reversed sweep.
inline constexpr int32_t kReversedStop = 48;

// Element widths in modules by character value: 0-9, 'A'-'Z', '-', '.',
// space, '$', '/', '+', '%', the shifts ($), (%), (/), (+), start/stop, and
// the reversed stop with its termination bar in front.
inline constexpr const char* kElementWidths[kValues] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211",
    "141111", "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212",
    "112311", "122112", "132111", "111123", "111222", "111321", "121122", "131121", "212112",
    "212211", "211122", "211221", "221121", "222111", "112122", "112221", "122121", "123111",
    "121131", "311112", "311211", "321111", "112131", "113121", "211131", "121221", "312111",
    "311121", "122211", "111141", "114111",
};

constexpr int width_at(const char* w, int i) { return w[i] - '0'; }

constexpr bool well_formed(const char* w) {
  int modules = 0;
  for (int i = 0; i < kElements; ++i) {
    if (w[i] < '1' || w[i] > '4') return false;
    modules += width_at(w, i);
  }
  return w[kElements] == '\0' && modules == kModules;
}

static_assert(std::all_of(std::begin(kElementWidths), std::end(kElementWidths), well_formed),
              "every Code 93 character has six elements of one to four modules, nine in all");

// The four similar-edge distances in modules as hexadecimal digits, the
// distance of elements 1 and 2 highest.
constexpr uint16_t similar_edge_key(const char* w) {
  uint16_t key = 0;
  for (int i = 0; i < 4; ++i) key = static_cast<uint16_t>(key * 16 + width_at(w, i) + width_at(w, i + 1));
  return key;
}

struct KeyEntry {
  uint16_t key;
  int8_t value;
};

inline constexpr std::array<KeyEntry, kValues> kKeyTable = sorted_by_key<kValues>(
    [](size_t v) { return KeyEntry{similar_edge_key(kElementWidths[v]), static_cast<int8_t>(v)}; },
    kEntryKey);
static_assert(keys_distinct(kKeyTable, kEntryKey), "Code 93 similar-edge keys are distinct");
static_assert(similar_edge_key(kElementWidths[kStartStop]) == 0x2225 &&
              similar_edge_key(kElementWidths[kReversedStop]) == 0x2552);

// Live decoding by one look-up.  Every digit of a table key lies between
// kLeastClass and kGreatestClass, so a class outside that range is no
// character, and four classes inside it index a table of kClassRange^4
// slots: the value of each key, -1 where no character has it.
constexpr int key_digit(uint16_t key, int i) { return (key >> (4 * i)) & 15; }

inline constexpr int kLeastClass = [] {
  int least = 15;
  for (const KeyEntry& e : kKeyTable)
    for (int i = 0; i < 4; ++i) least = std::min(least, key_digit(e.key, i));
  return least;
}();
inline constexpr int kGreatestClass = [] {
  int greatest = 0;
  for (const KeyEntry& e : kKeyTable)
    for (int i = 0; i < 4; ++i) greatest = std::max(greatest, key_digit(e.key, i));
  return greatest;
}();
inline constexpr uint32_t kClassRange = kGreatestClass - kLeastClass + 1;
inline constexpr size_t kClassSlots = kClassRange * kClassRange * kClassRange * kClassRange;

// The slot of a key: its digits, the first highest, counted from kLeastClass.
constexpr uint32_t class_slot(uint16_t key) {
  uint32_t slot = 0;
  for (int i = 3; i >= 0; --i) slot = slot * kClassRange + static_cast<uint32_t>(key_digit(key, i) - kLeastClass);
  return slot;
}

inline constexpr std::array<int8_t, kClassSlots> kValueBySlot = indexed_by_key<kClassSlots>(
    kKeyTable, [](const KeyEntry& e) { return class_slot(e.key); },
    [](const KeyEntry& e) { return e.value; }, int8_t{-1});
static_assert(kLeastClass >= 0 && kClassSlots <= 4096);

// Module pattern of a character, the first module highest, 1 = light.
constexpr uint32_t module_pattern(const char* w) {
  uint32_t bits = 0;
  for (int i = 0; i < kElements; ++i) {
    for (int m = 0; m < width_at(w, i); ++m) bits = bits * 2 + (i % 2 == 1 ? 1 : 0);
  }
  return bits;
}

// Nine modules for values 0 to 47; the stop character with its one-module
// termination bar (ten modules) for 48 (ANSI/AIM BC5-1995, start/stop
// character and termination bar).
inline constexpr std::array<uint32_t, kValues> kModulePatterns = [] {
  std::array<uint32_t, kValues> t{};
  for (int v = 0; v < kStartStop + 1; ++v) t[v] = module_pattern(kElementWidths[v]);
  t[kReversedStop] = module_pattern(kElementWidths[kStartStop]) * 2;
  return t;
}();

static_assert(kModulePatterns[0] == 0x0EB && kModulePatterns[kReversedStop] == 0x142);

}  // namespace gradex::code93
