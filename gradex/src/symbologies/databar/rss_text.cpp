// GS1 DataBar texts: the 14-digit GTIN of omnidirectional and Limited
// symbols, the descriptive texts of single rows and incomplete Expanded
// sequences (ending in "|"), and the check of Expanded finder sequences.
#include <array>
#include <cstdio>
#include <cstring>

#include "base/codestr.h"
#include "symbologies/databar/rss.h"
#include "symbologies/databar/rss_tables.h"

namespace gradex {

using namespace rss;

namespace {

constexpr int kSequenceCount = kMaxExpandedFinders + 1;

// Standard Expanded finder sequences for 2..11 finders: a letter A..F and
// 1 (stored without bit 29) or 2 (with bit 29) per finder (ISO/IEC
// 24724:2011, GS1 DataBar Expanded, the finder pattern sequences).
constexpr const char* kSequencePatterns[kSequenceCount] = {
    "",
    "",
    "A1A2",
    "A1B2B1",
    "A1C2B1D2",
    "A1E2B1D2C1",
    "A1E2B1D2D1F2",
    "A1E2B1D2E1F2F1",
    "A1A2B1B2C1C2D1D2",
    "A1A2B1B2C1C2D1E2E1",
    "A1A2B1B2C1C2D1E2F1F2",
    "A1A2B1B2C1D2D1E2E1F2F1",
};

using Sequences = std::array<std::array<uint32_t, kMaxExpandedFinders>, kSequenceCount>;

constexpr Sequences make_sequences() {
  Sequences t{};
  for (int f = 2; f < kSequenceCount; ++f)
    for (int i = 0; i < f; ++i) {
      const char* s = kSequencePatterns[f];
      t[f][i] = kPatternBit | kExpandedBit | static_cast<uint32_t>(s[2 * i] - 'A') |
                (s[2 * i + 1] == '2' ? kReversedBit : 0);
    }
  return t;
}
constexpr Sequences kSequences = make_sequences();
static_assert(kSequences[11][10] == (kPatternBit | kExpandedBit | 5u));

constexpr const char kInvalidExpanded[] = "Invalid GS1 Databar (Expanded)";
constexpr const char kInvalidOmni[] = "Invalid RSS-14";

void put(TextBuffer& text, const char* s) {
  text.append(reinterpret_cast<const uint8_t*>(s), static_cast<uint32_t>(std::strlen(s)));
}

int64_t char_value(uint32_t c) { return c == kUndecoded ? -1 : static_cast<int64_t>(value_of(c)); }

// x as 13 digits and its check digit, or false when x has more digits.
bool put_gtin(TextBuffer& text, int64_t x) {
  if (x < 0 || x > 9999999999999LL) return false;
  char d[32];
  std::snprintf(d, sizeof d, "%013lld", static_cast<long long>(x));
  gtin_check_digit(d);
  put(text, d);
  return true;
}

int32_t omni_gtin(TextBuffer& text, Codewords cw) {
  const int64_t v2 = char_value(cw[1]), v4 = char_value(cw[3]), v5 = char_value(cw[4]),
                v7 = char_value(cw[6]);
  // Undecoded or impossible characters give no GTIN.
  if (v2 < 0 || v7 < 0 || v2 >= kOutsideValues || v7 >= kOutsideValues || v4 < 0 || v5 < 0 ||
      v4 >= kInsideValues || v5 >= kInsideValues) {
    put(text, kInvalidOmni);
    return kTextInvalid;
  }
  // ISO/IEC 24724:2011, GS1 DataBar Omnidirectional: the left pair
  // 1597 x outside + inside, the whole value 4537077 x left pair + right
  // pair (4537077 = 2841 x 1597), the linkage flag above 10^13.
  int64_t x = (1597 * v2 + v4) * 4537077 + 1597 * v7 + v5;
  if (x > 9999999999999LL) x -= 10000000000000LL;  // the linkage flag
  if (!put_gtin(text, x)) {
    put(text, kInvalidOmni);
    return kTextInvalid;
  }
  return 0;
}

int32_t limited_gtin(TextBuffer& text, Codewords cw) {
  const int64_t v2 = char_value(cw[1]), v4 = char_value(cw[3]);
  if (v2 < 0 || v4 < 0 || v2 >= kLimitedValues || v4 >= kLimitedValues) {
    put(text, kInvalidOmni);
    return kTextInvalid;
  }
  // ISO/IEC 24724:2011, GS1 DataBar Limited: 2013571 x left + right, the
  // linkage flag adding 2015133531096.
  int64_t x = v2 * 2013571 + v4;
  if (x >= 2015133531096LL) x -= 2015133531096LL;  // the linkage flag
  if (!put_gtin(text, x)) {
    put(text, kInvalidOmni);
    return kTextInvalid;
  }
  return 0;
}

void put_row_value(TextBuffer& text, uint32_t c) {
  char d[16];
  if (c == kUndecoded)
    std::snprintf(d, sizeof d, "???");
  else
    std::snprintf(d, sizeof d, "%u", static_cast<unsigned>(value_of(c)));
  put(text, d);
}

int32_t row_text(TextBuffer& text, Codewords cw) {
  put(text, "GS1 Databar ");
  put(text, (cw[0] & kParityBit) ? "upper" : "lower");
  put(text, ", ");
  put_row_value(text, cw[1]);
  put(text, ":");
  put_row_value(text, cw[2]);
  put(text, ":");
  put_row_value(text, cw[3]);
  return 2;
}

// 0 when F (f finder codes) can be one row of a stacked Expanded symbol.
int32_t sequence_piece(const uint32_t* found, int32_t f) {
  if (f <= 1) return 0;
  for (int32_t b = f; b <= kMaxExpandedFinders; ++b) {
    const auto& seq = kSequences[b];
    int32_t j = -1;
    for (int32_t i = 0; i <= b - f; ++i)
      if (seq[i] == found[0]) {
        j = i;
        break;
      }
    if (j < 0) continue;
    bool match = true;
    for (int32_t i = 0; i < f && match; ++i) match = seq[j + i] == found[i];
    if (!match) continue;
    if (j + f != b) return j % f == 0 ? 0 : -1;
    return (j > 0 && b / 2 < f) ? -2 : 0;
  }
  return -3;
}

// The most symbol characters an Expanded symbol has (check character
// included): ISO/IEC 24724:2011, GS1 DataBar Expanded symbol structure.
constexpr int64_t kMaxSymbolCharacters = 2 * kMaxExpandedFinders;

// A list whose finders make a whole standard sequence (f finders, found)
// may still be only the first row of a stacked symbol: the sequence of 2
// finders (A1 A2) begins every sequence of 8 or more.  The check character
// tells the two apart, as its value carries the symbol's number of symbol
// characters (211 per character beyond 4): when it counts more than the
// list holds, and the longer symbol's sequence begins with these finders,
// the list is a row of that symbol (2); when it is not such a beginning,
// the finders fit no symbol the check character describes (invalid).  A
// count that the list holds, or one below it (a wrong check character,
// which the check reports), leaves the list whole (0), as does an
// undecoded check character or a list without one (a finder in its place).
int32_t symbol_characters_beyond(Codewords list, int32_t f, const uint32_t* found) {
  const uint32_t check = list[1];
  if (check == kUndecoded || is_pattern(check)) return 0;
  const int64_t counted = static_cast<int64_t>(value_of(check)) / 211 + 4;
  const int64_t held = static_cast<int64_t>(list.count) - 2 - f;
  if (counted <= held || counted > kMaxSymbolCharacters) return 0;
  const auto& longer = kSequences[(counted + 1) / 2];
  for (int32_t i = 0; i < f; ++i)
    if (found[i] != longer[i]) return kTextInvalidSequence;
  return 2;
}

}  // namespace

// The GS1 mod 10 check digit (weights 3, 1 from the left of the 13 digits;
// GS1 General Specifications, standard check digit calculation): the
// symbol carries 13 digits of the GTIN and the reader adds the 14th.
void gtin_check_digit(char* d) {
  int32_t sum = 0;
  for (int i = 0; i < 13; ++i) sum += (d[i] - '0') * (i % 2 == 0 ? 3 : 1);
  const int32_t r = sum % 10;
  d[13] = static_cast<char>('0' + (r == 0 ? 0 : 10 - r));
  d[14] = '\0';
}

const uint32_t* rss_standard_sequence(int32_t f) {
  if (f < 2 || f > kMaxExpandedFinders) return nullptr;
  return kSequences[f].data();
}

int32_t rss_check_sequence(Codewords list, int32_t* finders) {
  uint32_t found[kMaxExpandedFinders];
  int32_t f = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (!is_pattern(list[i])) continue;
    if (f >= kMaxExpandedFinders) return kTextInvalidSequence;
    found[f++] = list[i] & ~kParityBit;
  }
  if (sequence_piece(found, f) != 0) return kTextInvalidSequence;
  *finders = f;
  const int64_t n = list.count;
  if (n < 3 * f + 1 || n > 3 * f + 2 || f <= 1) return 2;
  for (int32_t i = 0; i < f; ++i)
    if (found[i] != kSequences[f][i]) return 2;
  return symbol_characters_beyond(list, f, found);
}

int32_t rss_expanded_text(TextBuffer& text, Codewords list) {
  int32_t f = 0;
  const int32_t k = rss_check_sequence(list, &f);
  if (k == 0) return rss_expanded_string(text, list);
  if (k == 2) {
    char d[64];
    std::snprintf(d, sizeof d, "GS1 Databar (Expanded): %d triplet%s", f, f == 1 ? "" : "s");
    put(text, d);
    return 2;
  }
  put(text, kInvalidExpanded);
  return k;
}

bool rss_partial_text(const CODESTR& text) {
  const uint8_t n = codestr_length(text);
  return n > 0 && text.TEXT[n - 1] == '|';
}

int32_t rss_build_text(TextBuffer& text, Codewords cw) {
  text.clear();
  const uint32_t n = cw.count;
  int32_t code = 0;
  if (n == 8 && !(cw[2] & kExpandedBit) && !(cw[5] & kExpandedBit)) {
    code = omni_gtin(text, cw);
  } else if (n >= 3 && (cw[2] & kExpandedBit)) {
    code = rss_expanded_text(text, cw);
  } else if (n != 5) {
    put(text, kInvalidOmni);
    code = kTextInvalid;
  } else if (cw[2] & kLimitedBit) {
    code = limited_gtin(text, cw);
  } else {
    code = row_text(text, cw);
  }
  if (code != 0) text.push('|');
  return code < 0 ? code : 0;
}

}  // namespace gradex
