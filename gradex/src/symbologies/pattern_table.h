// Pattern tables of the two-width symbologies: each character's element
// widths as a bit pattern (the key) with its character (the value), sorted
// by key for lookup, and the character modules read from such a table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "gradex.h"
#include "symbologies/char_decode.h"

namespace gradex {

// One character of a two-width symbology: its elements, bar first, as
// letters 'n' (narrow) and 'w' (wide).
struct CharPattern {
  char character;
  const char* elements;
};

// The first n elements as bits, the first element in the highest bit, 1 = wide.
constexpr uint32_t wide_bits(const char* elements, int n) {
  uint32_t bits = 0;
  for (int i = 0; i < n; ++i) bits = bits * 2 + (elements[i] == 'w' ? 1 : 0);
  return bits;
}

// A lookup table generated at compile time: entry i is make(i), and the
// entries are sorted by key(entry) so that a binary search finds them.
template <size_t N, typename Make, typename Key>
constexpr auto sorted_by_key(Make make, Key key) {
  using Entry = decltype(make(size_t{0}));
  std::array<Entry, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = make(i);
  std::sort(t.begin(), t.end(), [key](const Entry& a, const Entry& b) { return key(a) < key(b); });
  return t;
}

// True when no two entries of the sorted table t share a key.
template <typename Entry, size_t N, typename Key>
constexpr bool keys_distinct(const std::array<Entry, N>& t, Key key) {
  return std::adjacent_find(t.begin(), t.end(), [key](const Entry& a, const Entry& b) {
           return key(a) == key(b);
         }) == t.end();
}

// A table indexed by key, generated at compile time from the entries of t:
// slot key(e) holds value(e), every other slot `none`.  One load stands for
// a search of t wherever a decoder looks up a key per element; every key of
// t lies below N (checked at compile time).
template <size_t N, typename Slot, typename Entry, size_t M, typename Key, typename Value>
constexpr std::array<Slot, N> indexed_by_key(const std::array<Entry, M>& t, Key key, Value value,
                                             Slot none) {
  std::array<Slot, N> slots{};
  for (Slot& s : slots) s = none;
  for (const Entry& e : t) {
    const auto k = static_cast<size_t>(key(e));
    if (k >= N) throw "a key lies outside the indexed table";
    slots[k] = value(e);
  }
  return slots;
}

// The keys of the tables of PATTERNKEY_T entries, and of the small tables
// whose entries name their key `key`.
inline constexpr auto kPatternKey = [](const PATTERNKEY_T& p) { return p.KEY; };
inline constexpr auto kEntryKey = [](const auto& e) { return e.key; };

template <size_t N>
constexpr bool keys_distinct(const std::array<PATTERNKEY_T, N>& t) {
  return keys_distinct(t, kPatternKey);
}

// The table of `chars` (entries with `elements` and `character`), keyed by
// bits(elements) and sorted by key.
template <size_t N, typename Chars, typename Bits>
constexpr std::array<PATTERNKEY_T, N> sorted_by_pattern(const Chars& chars, Bits bits) {
  return sorted_by_key<N>(
      [&](size_t i) {
        return PATTERNKEY_T{static_cast<int32_t>(bits(chars[i].elements)),
                            static_cast<int32_t>(static_cast<uint8_t>(chars[i].character))};
      },
      kPatternKey);
}

// Dark modules of a module pattern: the 0 bits among its low n bits.
constexpr float dark_module_count(uint32_t pattern, int n) {
  int dark = 0;
  for (int b = 0; b < n && b < 32; ++b) dark += ((pattern >> b) & 1u) == 0 ? 1 : 0;
  return static_cast<float>(dark);
}

// Character modules of one codeword: its table pattern, `elements`
// elements, one character every `pitch` elements.  A codeword without an
// entry is no character (SELEM 0).
template <size_t N>
uint32_t table_char_modules(CHARGAIN_T& cg, uint32_t codeword, const std::array<PATTERNKEY_T, N>& t,
                            uint16_t pitch, uint16_t elements) {
  cg.COUNT = pitch;
  const auto it = std::find_if(t.begin(), t.end(), [codeword](const PATTERNKEY_T& p) {
    return static_cast<uint32_t>(p.VALUE) == codeword;
  });
  if (it == t.end()) {
    cg.SELEM = 0;
    cg.CMODS = 0;
    cg.PATT = 0;
    return 0;
  }
  cg.PATT = static_cast<uint32_t>(it->KEY);
  cg.SELEM = elements;
  cg.CMODS = elements;
  return cg.PATT;
}

}  // namespace gradex
