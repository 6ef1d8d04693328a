// ITF (Interleaved 2 of 5) digit table, generated at compile time from the
// two-of-five patterns of the digits ('n' narrow, 'w' wide): five elements
// weighing 1, 2, 4, 7 and 0, two of them wide, the digit the sum of their
// weights, except that 4 + 7 stands for 0.
// The patterns reproduce the digit encodation table of ISO/IEC 16390:2007
// (symbol character encodation).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace gradex::itf {

// A digit is five elements, two of them wide; a pair interleaves the bars
// of one digit with the spaces of the next (ISO/IEC 16390:2007, symbol
// character structure).
inline constexpr int kDigitElements = 5;
inline constexpr int kPairElements = 10;
// ISO/IEC 16390:2007, symbol character encodation: weights 1, 2, 4, 7 and
// the parity element's 0.
inline constexpr int kWeights[kDigitElements] = {1, 2, 4, 7, 0};

inline constexpr const char* kDigitPatterns[10] = {
    "nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn",
};

// The digit two wide elements give, by their weights; -1 unless exactly
// two of the five are wide.
constexpr int32_t digit_of_wide(const bool* wide) {
  int count = 0;
  int sum = 0;
  for (int i = 0; i < kDigitElements; ++i) {
    if (wide[i]) {
      ++count;
      sum += kWeights[i];
    }
  }
  if (count != 2) return -1;
  return sum == 11 ? 0 : sum;
}

constexpr int32_t digit_of_pattern(const char* elements) {
  bool wide[kDigitElements] = {};
  for (int i = 0; i < kDigitElements; ++i) {
    if (elements[i] != 'n' && elements[i] != 'w') return -1;
    wide[i] = elements[i] == 'w';
  }
  return elements[kDigitElements] == '\0' ? digit_of_wide(wide) : -1;
}

static_assert([] {
  for (int d = 0; d < 10; ++d)
    if (digit_of_pattern(kDigitPatterns[d]) != d) return false;
  return true;
}(), "every ITF digit pattern has two wide elements whose weights give the digit");

// Five pattern bits of a digit, the first element highest, 1 = wide.
constexpr uint32_t digit_bits(int digit) {
  uint32_t bits = 0;
  for (int i = 0; i < kDigitElements; ++i) bits = bits * 2 + (kDigitPatterns[digit][i] == 'w');
  return bits;
}

inline constexpr std::array<uint32_t, 10> kDigitBits = [] {
  std::array<uint32_t, 10> t{};
  for (int d = 0; d < 10; ++d) t[d] = digit_bits(d);
  return t;
}();

static_assert([] {
  std::array<uint32_t, 10> t = kDigitBits;
  std::sort(t.begin(), t.end());
  return std::adjacent_find(t.begin(), t.end()) == t.end();
}(), "ITF digit patterns are distinct");

// Ten pattern bits of a pair: the first digit's elements (the bars) in bits
// 9, 7, 5, 3, 1, the second digit's (the spaces) in bits 8, 6, 4, 2, 0.
constexpr uint32_t pair_bits(int first, int second) {
  uint32_t bits = 0;
  for (int i = 0; i < kDigitElements; ++i) {
    const int shift = 4 - i;
    bits = bits * 4 + ((kDigitBits[first] >> shift) & 1) * 2 + ((kDigitBits[second] >> shift) & 1);
  }
  return bits;
}

// ISO/IEC 16390:2007, start and stop characters.
inline constexpr uint32_t kStartPattern = 0;  // four narrow elements
inline constexpr uint32_t kStopPattern = 4;   // wide bar, narrow space, narrow bar

}  // namespace gradex::itf
