// EAN/UPC tables, generated at compile time from the symbology's module
// patterns: the digit decoding table of the live decoder, the digit module
// patterns of the character records and the guard patterns.
// The patterns reproduce the number sets A, B and C of ISO/IEC 15420:2009
// (symbol character encodation); the decoding table follows its reference
// decode algorithm.
//
// Module strings: '1' a dark module, '0' a light one, first module first.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace gradex::ean {

// Codeword values of the EAN/UPC reader.
inline constexpr uint32_t kOddParity = 0x10;   // digit printed with odd parity (set A)
inline constexpr uint32_t kRightHalf = 0x20;   // digit read in the right half
inline constexpr uint32_t kSetC = 0x30;        // right-half digit (set C)
inline constexpr uint32_t kStartGuard = 42;
inline constexpr uint32_t kCentreGuard = 43;
inline constexpr uint32_t kEndGuard = 44;
inline constexpr uint32_t kUpceEndGuard = 45;
inline constexpr uint32_t kAddonGuard = 46;
inline constexpr uint32_t kAddonDelimiter = 47;
inline constexpr uint32_t kFiller = 58;
inline constexpr uint32_t kBad = 0xFFFFFFFFu;  // -1: failed its test
// A list of this many codewords or more carries an add-on: fillers up to
// entry 15, then the add-on guard (lists of 19 or 25 codewords).
inline constexpr uint32_t kWithAddon = 16;

// Set A (odd parity, left half) digit patterns, seven modules each
// (ISO/IEC 15420:2009, number sets A, B and C: set B is set A complemented
// and reversed, set C set A complemented).
inline constexpr std::array<std::string_view, 10> kSetA = {
    "0001101", "0011001", "0010011", "0111101", "0100011",
    "0110001", "0101111", "0111011", "0110111", "0001011",
};

// The seven modules of a module string as bits, first module highest, 1 dark.
constexpr uint32_t dark_bits(std::string_view modules) {
  uint32_t bits = 0;
  for (char m : modules) bits = bits * 2 + (m == '1' ? 1u : 0u);
  return bits;
}

constexpr uint32_t reverse_bits(uint32_t bits, int n) {
  uint32_t out = 0;
  for (int i = 0; i < n; ++i) out = out * 2 + ((bits >> i) & 1u);
  return out;
}

// The four element widths (space, bar, space, bar) of a left-half digit.
struct DigitElements {
  int w[4];
};

// Left-half digit d in set A (odd) or set B (even: set A complemented and
// reversed, which again begins with a space).
constexpr DigitElements left_digit_elements(int d, bool odd) {
  const std::string_view a = kSetA[static_cast<size_t>(d)];
  char m[7] = {};
  for (int i = 0; i < 7; ++i) m[i] = odd ? a[static_cast<size_t>(i)] : (a[static_cast<size_t>(6 - i)] == '1' ? '0' : '1');
  DigitElements e{{0, 0, 0, 0}};
  int k = 0;
  for (int i = 0; i < 7; ++i) {
    if (i > 0 && m[i] != m[i - 1]) ++k;
    ++e.w[k];
  }
  return e;
}

// One cell of the digit table, by the edge distances T1 (elements 3 + 4)
// and T2 (elements 2 + 3) in modules: one digit, or two digits told apart by
// the modules their bars cover (the `low` digit has the narrower bars), as
// the reference decode algorithm of ISO/IEC 15420:2009 tells them apart.
struct DigitCell {
  int8_t low = -1;
  int8_t high = -1;
  int8_t low_bars = 0;   // bar modules of `low`
  int8_t high_bars = 0;  // bar modules of `high` (0 for a single digit)
  bool split() const { return high >= 0; }
  // Threshold between the two bar widths, in sixteenths of a module.
  constexpr int threshold16() const { return (low_bars + high_bars) * 8; }
  // The same threshold in modules.
  constexpr float threshold_modules() const { return static_cast<float>(low_bars + high_bars) / 2; }
};

// Cells indexed by (T1 - 2) * 4 + (T2 - 2), T1 and T2 from 2 to 5.
using DigitTable = std::array<DigitCell, 16>;

constexpr int cell_index(int t1, int t2) { return (t1 - 2) * 4 + (t2 - 2); }

// Built from the twenty left-half patterns; `ok` is false when two patterns
// cannot be told apart by T1, T2 and their bar modules.
struct BuiltDigitTable {
  DigitTable cells{};
  bool ok = true;
};

constexpr BuiltDigitTable build_digit_table() {
  BuiltDigitTable t;
  for (int d = 0; d < 10; ++d) {
    for (int parity = 0; parity < 2; ++parity) {
      const DigitElements e = left_digit_elements(d, parity == 1);
      const int t1 = e.w[2] + e.w[3];
      const int t2 = e.w[1] + e.w[2];
      const int bars = e.w[1] + e.w[3];
      if (t1 < 2 || t1 > 5 || t2 < 2 || t2 > 5) {
        t.ok = false;
        continue;
      }
      DigitCell& c = t.cells[static_cast<size_t>(cell_index(t1, t2))];
      if (c.low < 0) {
        c.low = static_cast<int8_t>(d);
        c.low_bars = static_cast<int8_t>(bars);
      } else if (c.low == d) {
        // The same digit in the other parity (rows T1 = 2 and 5).
      } else if (c.high < 0 && bars != c.low_bars) {
        DigitCell n = c;
        if (bars < c.low_bars) {
          n.high = c.low;
          n.high_bars = c.low_bars;
          n.low = static_cast<int8_t>(d);
          n.low_bars = static_cast<int8_t>(bars);
        } else {
          n.high = static_cast<int8_t>(d);
          n.high_bars = static_cast<int8_t>(bars);
        }
        c = n;
      } else {
        t.ok = false;
      }
    }
  }
  for (const DigitCell& c : t.cells)
    if (c.low < 0) t.ok = false;
  return t;
}

inline constexpr BuiltDigitTable kBuiltDigitTable = build_digit_table();
static_assert(kBuiltDigitTable.ok, "EAN/UPC digit patterns must be unique by T1, T2 and bar width");
inline constexpr DigitTable ean_digit_table = kBuiltDigitTable.cells;

// The split cells decode 1/7 and 2/8 at the bar widths the symbology
// prescribes: 3 modules (48 sixteenths) or 4 modules (64) between them
// (ISO/IEC 15420:2009, reference decode algorithm).
static_assert(ean_digit_table[cell_index(3, 3)].low == 8 && ean_digit_table[cell_index(3, 3)].high == 2 &&
              ean_digit_table[cell_index(3, 3)].threshold16() == 48);
static_assert(ean_digit_table[cell_index(3, 4)].low == 1 && ean_digit_table[cell_index(3, 4)].high == 7 &&
              ean_digit_table[cell_index(3, 4)].threshold16() == 64);
static_assert(ean_digit_table[cell_index(4, 3)].low == 2 && ean_digit_table[cell_index(4, 3)].high == 8 &&
              ean_digit_table[cell_index(4, 3)].threshold16() == 64);
static_assert(ean_digit_table[cell_index(4, 4)].low == 7 && ean_digit_table[cell_index(4, 4)].high == 1 &&
              ean_digit_table[cell_index(4, 4)].threshold16() == 48);
static_assert(ean_digit_table[cell_index(2, 3)].low == 0 && ean_digit_table[cell_index(5, 3)].low == 0);

// Set A patterns as bits (1 dark, first module in bit 6), checked unique.
constexpr std::array<uint32_t, 10> build_set_a_bits() {
  std::array<uint32_t, 10> bits{};
  for (size_t d = 0; d < 10; ++d) bits[d] = dark_bits(kSetA[d]);
  return bits;
}
inline constexpr std::array<uint32_t, 10> kSetABits = build_set_a_bits();

constexpr bool all_unique(const std::array<uint32_t, 10>& v) {
  for (size_t i = 0; i < v.size(); ++i)
    for (size_t j = i + 1; j < v.size(); ++j)
      if (v[i] == v[j]) return false;
  return true;
}
static_assert(all_unique(kSetABits), "EAN/UPC set A patterns must be unique");
static_assert(kSetABits[0] == 0x0D);

// The nominal pattern of a guard or delimiter for the character records:
// the normal guard 101, centre guard 01010 and UPC-E special guard 010101
// (ISO/IEC 15420:2009, auxiliary patterns), the add-on guard 1011 and
// delimiter 01 (ISO/IEC 15420:2009, add-on symbols).
struct GuardModules {
  uint32_t codeword;
  uint16_t count;  // elements the character occupies (the gap before an add-on guard too)
  uint16_t selem;  // elements of its own pattern
  uint16_t cmods;  // modules
  uint32_t patt;   // 1 = light module, first module in the highest of cmods bits
  float dktot;     // dark modules
};

constexpr int element_runs(std::string_view modules) {
  int runs = modules.empty() ? 0 : 1;
  for (size_t i = 1; i < modules.size(); ++i)
    if (modules[i] != modules[i - 1]) ++runs;
  return runs;
}

constexpr GuardModules guard_modules(uint32_t codeword, std::string_view modules, int gap_elements) {
  const int n = static_cast<int>(modules.size());
  const uint32_t mask = (1u << n) - 1;
  int dark = 0;
  for (char m : modules) dark += m == '1' ? 1 : 0;
  const int runs = element_runs(modules);
  return {codeword,
          static_cast<uint16_t>(runs + gap_elements),
          static_cast<uint16_t>(runs),
          static_cast<uint16_t>(n),
          ~dark_bits(modules) & mask,
          static_cast<float>(dark)};
}

inline constexpr std::array<GuardModules, 6> kGuardModules = {
    guard_modules(kStartGuard, "101", 0),     guard_modules(kEndGuard, "101", 0),
    guard_modules(kCentreGuard, "01010", 0),  guard_modules(kUpceEndGuard, "010101", 0),
    guard_modules(kAddonGuard, "1011", 1),    guard_modules(kAddonDelimiter, "01", 0),
};
static_assert(kGuardModules[0].patt == 2 && kGuardModules[2].patt == 21 && kGuardModules[3].patt == 42 &&
              kGuardModules[4].patt == 4 && kGuardModules[4].count == 4 && kGuardModules[4].selem == 3 &&
              kGuardModules[5].patt == 2);

// Main symbols and their element layouts (element 0 is the leading quiet
// zone or the element before the symbol in sweep order): EAN-13 / UPC-A of
// 95 modules and 59 elements, EAN-8 of 67 and 43, UPC-E of 51 and 33
// (ISO/IEC 15420:2009, symbol structure).
enum class MainSymbol : uint8_t { kEan13, kEan8, kUpcE };

// The ten variant readers in try order; bit i of the candidate set selects
// entry i.  The order is this reader's own.
struct Variant {
  MainSymbol main;
  int8_t addon_before;  // add-on digits ahead of it in a reversed sweep (2 or 5), 0 none
  int8_t direction;     // sweep direction it reads: 0 either, 1 forwards, 2 reversed
  bool addon_after;     // may carry an add-on after it (forward sweeps)
};
inline constexpr std::array<Variant, 10> ean_variant_table = {{
    {MainSymbol::kEan8, 0, 0, true},
    {MainSymbol::kEan13, 0, 0, true},
    {MainSymbol::kUpcE, 2, 2, false},
    {MainSymbol::kUpcE, 5, 2, false},
    {MainSymbol::kEan8, 2, 2, false},
    {MainSymbol::kEan8, 5, 2, false},
    {MainSymbol::kEan13, 2, 2, false},
    {MainSymbol::kEan13, 5, 2, false},
    {MainSymbol::kUpcE, 0, 1, true},
    {MainSymbol::kUpcE, 0, 2, false},
}};

// Elements of a reversed add-on ahead of the main symbol, gap included:
// the add-on guard, a digit, and a delimiter before each further digit
// (ISO/IEC 15420:2009, add-on symbols).
constexpr int addon_lead_elements(int digits) { return digits == 2 ? 14 : digits == 5 ? 32 : 0; }
static_assert(addon_lead_elements(2) == 3 + 1 + 2 * 4 + 2);
static_assert(addon_lead_elements(5) == 3 + 1 + 5 * 4 + 4 * 2);

}  // namespace gradex::ean
