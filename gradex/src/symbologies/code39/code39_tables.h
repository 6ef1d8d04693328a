// Code 39 character tables, generated at compile time from the bar/space
// patterns of the character set (nine elements, bar first, 'n' narrow,
// 'w' wide, three of them wide).
// The patterns reproduce the Code 39 character set table of ISO/IEC
// 16388:2007 (symbol character encodation).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "symbologies/char_decode.h"
#include "symbologies/pattern_table.h"

namespace gradex::code39 {

using gradex::CharPattern;

// 43 characters and the start/stop character, each of five bars and four
// spaces, three of the nine wide (ISO/IEC 16388:2007, symbol character
// structure and character set).
inline constexpr int kCharacters = 44;
inline constexpr int kElements = 9;

inline constexpr CharPattern kCharPatterns[kCharacters] = {
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"},
    {'4', "nnnwwnnnw"}, {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"},
    {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"}, {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"},
    {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"}, {'F', "nnwnwwnnn"},
    {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"},
    {'O', "wnnnwnnwn"}, {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"},
    {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"}, {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"},
    {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"}, {'Z', "nwwnwnnnn"},
    {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'$', "nwnwnwnnn"},
    {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"}, {'*', "nwnnwnwnn"},
};

// Nine pattern bits, the first element in bit 8, 1 = wide.
constexpr uint32_t pattern_bits(const char* elements) { return wide_bits(elements, kElements); }

constexpr bool well_formed(const CharPattern& c) {
  int wide = 0;
  for (int i = 0; i < kElements; ++i) {
    if (c.elements[i] != 'n' && c.elements[i] != 'w') return false;
    wide += c.elements[i] == 'w';
  }
  return c.elements[kElements] == '\0' && wide == 3;
}

static_assert(std::all_of(std::begin(kCharPatterns), std::end(kCharPatterns), well_formed),
              "every Code 39 character has nine elements, three of them wide");

// Live decoding: the pattern without its last element (which follows from
// the others: the number of wide elements, three, is odd), and the
// character.
struct KeyEntry {
  uint8_t key;
  uint8_t character;
};

inline constexpr std::array<KeyEntry, kCharacters> kKeyTable = sorted_by_key<kCharacters>(
    [](size_t i) {
      return KeyEntry{static_cast<uint8_t>(pattern_bits(kCharPatterns[i].elements) >> 1),
                      static_cast<uint8_t>(kCharPatterns[i].character)};
    },
    kEntryKey);
static_assert(keys_distinct(kKeyTable, kEntryKey), "Code 39 keys are distinct");

// Analysis and character patterns: the nine-bit pattern and the character.
inline constexpr std::array<PATTERNKEY_T, kCharacters> kPatternTable =
    sorted_by_pattern<kCharacters>(kCharPatterns, pattern_bits);
static_assert(keys_distinct(kPatternTable), "Code 39 patterns are distinct");

}  // namespace gradex::code39
