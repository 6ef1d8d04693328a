// Codabar character table, generated at compile time from the bar/space
// patterns of the character set (seven elements, bar first, 'n' narrow,
// 'w' wide).
// The patterns reproduce the character set table of ANSI/AIM BC3-1995
// (USS-Codabar), which EN 798 gives alike.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "symbologies/char_decode.h"
#include "symbologies/pattern_table.h"

namespace gradex::codabar {

using gradex::CharPattern;

// Twenty characters of four bars and three spaces each (ANSI/AIM BC3-1995,
// character set and symbol character structure).
inline constexpr int kCharacters = 20;
inline constexpr int kElements = 7;

inline constexpr CharPattern kCharPatterns[kCharacters] = {
    {'0', "nnnnnww"}, {'1', "nnnnwwn"}, {'2', "nnnwnnw"}, {'3', "wwnnnnn"}, {'4', "nnwnnwn"},
    {'5', "wnnnnwn"}, {'6', "nwnnnnw"}, {'7', "nwnnwnn"}, {'8', "nwwnnnn"}, {'9', "wnnwnnn"},
    {'-', "nnnwwnn"}, {'$', "nnwwnnn"}, {':', "wnnnwnw"}, {'/', "wnwnnnw"}, {'.', "wnwnwnn"},
    {'+', "nnwnwnw"}, {'A', "nnwwnwn"}, {'B', "nwnwnnw"}, {'C', "nnnwnww"}, {'D', "nnnwwwn"},
};

// Seven pattern bits, the first element (a bar) in bit 6, 1 = wide.
constexpr uint32_t pattern_bits(const char* elements) { return wide_bits(elements, kElements); }

// One wide bar with one or two wide spaces, or three wide bars and no wide
// space: the two shapes of the ANSI/AIM BC3-1995 character set, which the
// live decoder tells apart.
constexpr bool well_formed(const CharPattern& c) {
  int wide_bars = 0;
  int wide_spaces = 0;
  for (int i = 0; i < kElements; ++i) {
    if (c.elements[i] != 'n' && c.elements[i] != 'w') return false;
    if (c.elements[i] == 'w') ++(i % 2 == 0 ? wide_bars : wide_spaces);
  }
  if (c.elements[kElements] != '\0') return false;
  return (wide_bars == 1 && (wide_spaces == 1 || wide_spaces == 2)) ||
         (wide_bars == 3 && wide_spaces == 0);
}

static_assert(std::all_of(std::begin(kCharPatterns), std::end(kCharPatterns), well_formed),
              "every Codabar character has seven elements of one of the two shapes");

// The seven-bit pattern and the character, sorted by pattern.
inline constexpr std::array<PATTERNKEY_T, kCharacters> kPatternTable =
    sorted_by_pattern<kCharacters>(kCharPatterns, pattern_bits);
static_assert(keys_distinct(kPatternTable), "Codabar patterns are distinct");

}  // namespace gradex::codabar
