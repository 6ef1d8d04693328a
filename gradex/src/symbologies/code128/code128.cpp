#include "symbologies/code128/code128.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "base/codestr.h"
#include "base/config.h"
#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/char_decode.h"
#include "symbologies/char_margins.h"
#include "symbologies/check_chars.h"
#include "symbologies/decoder_rules.h"
#include "symbologies/code128/code128_tables.h"
#include "symbologies/width_lanes.h"

namespace gradex {

namespace {

// A symbol character: three bars and three spaces, 11 modules; start A, B
// and C are values 103 to 105 (ISO/IEC 15417:2007, symbol character
// structure and Table 1).
constexpr int32_t kCharElements = 6;
constexpr int32_t kStartA = 103;
constexpr int32_t kStartB = 104;
constexpr int32_t kStartC = 105;

// Start results (the decoder contract's, see code128.h).
constexpr int32_t kForwards = 1;
constexpr int32_t kReversed = 2;
constexpr int32_t kSpecialForwards = 5;
constexpr int32_t kSpecialReversed = 6;

// Special symbols: the special start and five characters.  The special
// short mode is this system's own; ISO/IEC 15417 has no such symbol.
constexpr uint32_t kSpecialEntries = 6;
constexpr uint32_t kSpecialMinCharacters = 4;

// Text bytes for the function characters FNC1 to FNC4 (ISO/IEC 15417:2007,
// Table 1 and the function characters of the special characters section);
// 0xFF stands for an undecodable character.
constexpr uint8_t kFnc1 = 0x80;
constexpr uint8_t kFnc2 = 0x81;
constexpr uint8_t kFnc3 = 0x82;
constexpr uint8_t kFnc4 = 0x83;
constexpr uint8_t kBadText = 0xFF;

bool is_start_or_stop(int32_t v) { return v >= kStartA && v <= code128::kReversedStop; }

int32_t width(const ElementRing& r, int32_t pos) { return element_width(r, pos); }
// P(q): the widths of an element and the next.
int32_t pair_width(const ElementRing& r, int32_t pos) { return width(r, pos) + width(r, pos + 1); }
uint16_t char_width(const ElementRing& r, int32_t q) { return ring_width_sum(r, q, kCharElements); }

bool timed_out(const ElementRing& r, int32_t pos) { return width(r, pos) >= general().timeout; }

// Quiet-zone modes 2 and 3 of the start tests: 5 and 10 modules of m.  The
// 10-module zone is the minimum quiet zone of ISO/IEC 15417:2007 (quiet
// zone requirement); 5 modules is this system's relaxed setting.
bool leading_quiet_zone_ok(const ElementRing& r, int32_t p, int32_t m, int32_t mode) {
  if (timed_out(r, p)) return true;
  if (mode == 2) return width(r, p) >= 5 * m;
  if (mode == 3) return width(r, p) >= 10 * m;
  return true;
}

// Three characters from q in the special start test, each in line with the
// width of the one before; a reversed 106 is a normal stop, not special.
bool special_characters_follow(const ElementRing& r, int32_t q, int32_t direction) {
  uint16_t prev = 0;
  for (int32_t i = 0; i < 3; ++i, q += kCharElements) {
    const int32_t c = c128_decode_char(r, q, direction);
    if (c == kBadChar || (direction == kReversed && c == code128::kStop)) return false;
    const uint16_t w = char_width(r, q);
    if (i > 0 && c128_width_mismatch(w, prev)) return false;
    prev = w;
  }
  return true;
}

// Quiet-zone test after the symbol at end element x (STRUC bits 4-5);
// modes 2 and 3 as the leading zone's.
bool trailing_quiet_zone_ok(const ElementRing& r, int32_t x, int32_t m, int32_t mode) {
  if (timed_out(r, x)) return true;
  switch (mode) {
    case 1: return width(r, x) >= pair_width(r, x - 2);
    case 2: return width(r, x) >= 5 * m;
    case 3: return width(r, x) >= 10 * m;
    default: return true;
  }
}

// Elements that must remain from a character to the limit for the read to
// go on to the next character: the next character and the stop's seven
// elements (ISO/IEC 15417:2007, start and stop characters), less the
// stop's final bar when reversed; for a special symbol, the special stop's
// single bar.
int32_t elements_to_go_on(int32_t d) {
  if (d == kReversed) return 12;
  if (d == kSpecialReversed) return 14;
  return 13;
}

// --- Text ---------------------------------------------------------------------

enum class CodeSet { kNone, kA, kB, kC };

CodeSet other_set(CodeSet s) { return s == CodeSet::kA ? CodeSet::kB : CodeSet::kA; }

// The whole decoded text, before it is cut to the stored 99 characters: a
// set-C codeword gives two characters, so this holds every list the reader
// accepts.
struct FullText {
  uint8_t chars[2 * CODESIZE] = {};
  uint32_t length = 0;
  void push(uint8_t c) {
    if (length < sizeof chars) chars[length++] = c;
  }
};

// What one data codeword does in a code set: code sets A, B and C and
// their code set and shift characters as ISO/IEC 15417:2007, Table 1 and
// the code set selection rules of its special characters section, assign
// them.
struct Effect {
  CodeSet change = CodeSet::kNone;  // a code change to this set
  bool shift = false;               // the next character in the other set
};

Effect translate_a(int32_t v, FullText& out) {
  if (v >= 0 && v <= 63) out.push(static_cast<uint8_t>(v + 32));
  else if (v >= 64 && v <= 95) out.push(static_cast<uint8_t>(v - 64));
  else if (v == 96) out.push(kFnc3);
  else if (v == 97) out.push(kFnc2);
  else if (v == 98) return {CodeSet::kNone, true};
  else if (v == 99) return {CodeSet::kC, false};
  else if (v == 100) return {CodeSet::kB, false};
  else if (v == 101) out.push(kFnc4);
  else if (v == 102) out.push(kFnc1);
  else if (v == kBadChar) out.push(kBadText);
  return {};
}

Effect translate_b(int32_t v, FullText& out) {
  if (v >= 0 && v <= 95) out.push(static_cast<uint8_t>(v + 32));
  else if (v == 96) out.push(kFnc3);
  else if (v == 97) out.push(kFnc2);
  else if (v == 98) return {CodeSet::kNone, true};
  else if (v == 99) return {CodeSet::kC, false};
  else if (v == 100) out.push(kFnc4);
  else if (v == 101) return {CodeSet::kA, false};
  else if (v == 102) out.push(kFnc1);
  else if (v == kBadChar) out.push(kBadText);
  return {};
}

Effect translate_c(int32_t v, FullText& out) {
  if (v >= 0 && v <= 99) {
    out.push(static_cast<uint8_t>('0' + v / 10));
    out.push(static_cast<uint8_t>('0' + v % 10));
  } else if (v == 100) {
    return {CodeSet::kB, false};
  } else if (v == 101) {
    return {CodeSet::kA, false};
  } else if (v == 102) {
    out.push(kFnc1);
  } else if (v == kBadChar) {
    out.push(kBadText);
    out.push(kBadText);
  }
  return {};
}

Effect translate(CodeSet set, int32_t v, FullText& out) {
  switch (set) {
    case CodeSet::kA: return translate_a(v, out);
    case CodeSet::kB: return translate_b(v, out);
    default: return translate_c(v, out);
  }
}

// The data entries (the second up to the one before the check character)
// as text, in the code set the start character selects (ISO/IEC
// 15417:2007, start and stop characters).
void decode_text(Codewords codes, FullText& out) {
  int32_t start = codes.count > 0 ? as_signed(codes[0]) : kBadChar;
  if (start == kBadChar) start = kStartA;
  if (start == kC128SpecialStart) start = kStartC;
  CodeSet set = CodeSet::kA;
  bool skip_first = false;
  if (start == kStartB) set = CodeSet::kB;
  else if (start == kStartC) set = CodeSet::kC;
  else if (start != kStartA) skip_first = true;
  bool shifted = false;
  for (uint32_t i = 1; i + 2 < codes.count; ++i) {
    if (skip_first) {
      skip_first = false;
      continue;
    }
    const int32_t v = as_signed(codes[i]);
    if (shifted) {
      // One character in the other set; then the set returns, so whatever
      // change that character would make is not kept.
      translate(other_set(set), v, out);
      shifted = false;
      continue;
    }
    const Effect fx = translate(set, v, out);
    if (fx.change != CodeSet::kNone) set = fx.change;
    shifted = fx.shift && set != CodeSet::kC;
  }
}

// --- Reference encoder ----------------------------------------------------------
//
// The code set choices that give the shortest symbol, after the rules of
// ISO/IEC 15417:2007, annex on minimising symbol length: set C for four or
// more digits (an even run of them within another set), set A before a
// control character that comes ahead of a lower-case one, a shift for one
// character of the other set.

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
bool is_control(uint8_t c) { return c < 32; }
bool is_lower(uint8_t c) { return c >= 96 && c <= 127; }

// Decimal digits from i on, passing an FNC1 that follows an even number of them.
uint32_t digit_run_length(const uint8_t* t, uint32_t n, uint32_t i) {
  uint32_t digits = 0;
  for (; i < n; ++i) {
    if (is_digit(t[i])) ++digits;
    else if (!(t[i] == kFnc1 && digits % 2 == 0)) break;
  }
  return digits;
}

// Whether a control character comes before the next character of 96..127.
bool control_before_lower(const uint8_t* t, uint32_t n, uint32_t i) {
  for (; i < n; ++i) {
    if (is_control(t[i])) return true;
    if (is_lower(t[i])) return false;
  }
  return false;
}

struct Choice {
  CodeSet set;
  bool shift = false;  // this one character in the other set
};

Choice choose_fresh(const uint8_t* t, uint32_t n, uint32_t i) {
  if (digit_run_length(t, n, i) > 3) return {CodeSet::kC};
  return {control_before_lower(t, n, i) ? CodeSet::kA : CodeSet::kB};
}

Choice choose_set(CodeSet set, const uint8_t* t, uint32_t n, uint32_t i) {
  const uint32_t run = digit_run_length(t, n, i);
  const uint8_t c = t[i];
  switch (set) {
    case CodeSet::kA:
      if (run >= 4 && run % 2 == 0) return {CodeSet::kC};
      if (!is_lower(c)) return {CodeSet::kA};
      return control_before_lower(t, n, i + 1) ? Choice{CodeSet::kA, true} : Choice{CodeSet::kB};
    case CodeSet::kB:
      if (run >= 4 && run % 2 == 0) return {CodeSet::kC};
      if (!is_control(c)) return {CodeSet::kB};
      return (i + 1 < n && is_lower(t[i + 1])) ? Choice{CodeSet::kB, true} : Choice{CodeSet::kA};
    case CodeSet::kC:
      if (c == kFnc1 || (i + 1 < n && is_digit(c) && is_digit(t[i + 1]))) return {CodeSet::kC};
      return choose_fresh(t, n, i);
    default: return choose_fresh(t, n, i);
  }
}

// --- Analysis ---------------------------------------------------------------------

// The reference decode algorithm of ISO/IEC 15417:2007 classes a
// character's four similar-edge distances (e1 to e4) against seven
// thresholds, 1.5/11 to 7.5/11 of the character width.
constexpr int kThresholds = 7;
constexpr int kDistances = 4;
constexpr int kMaxLoopRecords = 98;

// Working arrays of the analysed characters, one row per character record.
// Scratch only: an analysis fills the rows it reads first, so nothing is
// carried from one call to the next.
struct AnalysisArrays {
  float rt[CODESIZE][kThresholds];
  float tn[CODESIZE][kDistances];
  uint16_t ti[CODESIZE][kDistances];
};
AnalysisArrays g_arrays;

CHARINFO_T& prepare_record(ANSISCAN_T* asp, int32_t i) {
  CHARINFO_T& ci = asp->CIP[i];
  ci.RT = g_arrays.rt[i];
  ci.TN = g_arrays.tn[i];
  ci.TI = g_arrays.ti[i];
  return ci;
}

void analyse_character(CHARINFO_T& ci, const BARINFO_T* elems) {
  decode_similar_edges(ci, elems, kDistances, kThresholds, code128::kCharModules, false, c128_mapper);
  c128_decodability(ci);
}

void fixed_record(CHARINFO_T& ci, int32_t value, float s, float wb) {
  ci.V = 1.0f;
  ci.C = static_cast<uint32_t>(value);
  ci.S = s;
  ci.WB = wb;
}

// The special short mode is the scan's own: its decode began with the
// special start.
bool decoded_special(const BARCODE_T* decode) {
  return decode != nullptr && decode->RAW != nullptr && decode->RAW->COUNT > 0 &&
         as_signed(decode->RAW->CW[0]) == kC128SpecialStart;
}

}  // namespace

namespace {

// The first class (of elements 1 and 2) of the start characters and of the
// stop seen from its far end, the only characters that begin a symbol when
// the start test asks for a real start character.
constexpr int32_t lead_class(int32_t value) {
  for (const code128::EdgeEntry& e : code128::kEdgeTable)
    if (e.value == value) return e.key / 512;
  return 0;
}
constexpr int32_t kStartLeadClass = lead_class(kStartA);
static_assert(lead_class(kStartB) == kStartLeadClass && lead_class(kStartC) == kStartLeadClass &&
              lead_class(code128::kReversedStop) == kStartLeadClass);

// The second class (of elements 2 and 3) of the same characters: all four
// share it too.
constexpr int32_t second_class(int32_t value) {
  for (const code128::EdgeEntry& e : code128::kEdgeTable)
    if (e.value == value) return (e.key / 64) % 8;
  return 0;
}
constexpr int32_t kStartSecondClass = second_class(kStartA);
static_assert(second_class(kStartB) == kStartSecondClass &&
              second_class(kStartC) == kStartSecondClass &&
              second_class(code128::kReversedStop) == kStartSecondClass);

// The sum of six widths from w, taken in pairs and then modulo 65536, as
// the widths' sums are.  A character is 11 modules (ISO/IEC 15417:2007,
// symbol character structure).
int32_t six_widths(const uint16_t* w) {
  return ((w[0] + w[1]) + (w[2] + w[3]) + (w[4] + w[5])) & 0xFFFF;
}

// The weights of a character's four classes in its edge key (three bits
// each, the first highest), by the lane of each pair (pair_classes): read
// forwards, pairs 0 .. 3 (elements 1 and 2 first), backwards pairs 4 .. 1.
alignas(16) constexpr int16_t kKeyWeights[2][8] = {{512, 64, 8, 1, 0, 0, 0, 0},
                                                   {0, 1, 8, 64, 512, 0, 0, 0}};

// c128_decode_char; with `lead` above 0 a character whose first class is
// another is refused.  As the reference decode algorithm of ISO/IEC
// 15417:2007: each distance e1 to e4 is classed as 2 to 7 modules, and the
// character stands when its three bars are within 1.75 modules of the
// nominal bar modules of the value the classes give.  All five pairs are
// classed at once in SSE2 lanes (every bound fits: 7 m + h is below
// 65536 for a width below 65536), and the four the direction reads, in
// their order, weigh into the key.
[[gnu::always_inline]] inline int32_t decode_char(const ElementRing& r, int32_t q,
                                                 int32_t direction, int32_t lead) {
  const bool forwards = (direction & 1) != 0;
  // The six widths are read in place: the character width, the pairs and
  // the bars all come from them.
  const uint16_t* w = ring_widths(r, q);
  const int32_t m = six_widths(w) / code128::kCharModules;
  if (m == 0) return kBadChar;
  const int32_t h = m + m / 2;
  const int32_t key = directed_pair_key<7>(w, h, m, forwards, lead, kKeyWeights);
  if (key < 0) return kBadChar;
  const int32_t value = code128::kValueByEdgeKey[static_cast<uint32_t>(key)];
  if (value < 0) return kBadChar;
  const int32_t bars = forwards ? w[0] + w[2] + w[4] : w[1] + w[3] + w[5];
  const int32_t nominal = code128::kBarModules[value] * m;
  const int32_t tolerance = (7 * m) / 4;
  if (bars < nominal - tolerance || bars > nominal + tolerance) return kBadChar;
  return value;
}

// Whether the six elements from q, read forwards, can be a start character
// or the stop seen from its far end: their first two classes are those all
// four share.  Any other character fails test mode 3, so this settles the
// test at nearly every element with two of the classes decode_char takes.
// On noise each class holds for a quarter of the candidates and both for
// one in twenty: the three conditions are taken together, without a branch
// between them, so that the one branch on them is mostly foreseen.  (With
// m = 0 no character decodes.)
bool may_begin_with_start(const ElementRing& r, int32_t q) {
  const uint16_t* w = ring_widths(r, q);
  const int32_t m = six_widths(w) / code128::kCharModules;
  const int32_t h = m + m / 2;
  const bool lead = in_class_of_module<2, 7>(w[0] + w[1] - h, m, kStartLeadClass);
  const bool second = in_class_of_module<2, 7>(w[1] + w[2] - h, m, kStartSecondClass);
  return (m != 0) & lead & second;
}

}  // namespace

int32_t c128_decode_char(const ElementRing& ring, int32_t q, int32_t direction) {
  return decode_char(ring, q, direction, 0);
}

// A character more than a third wider or a quarter narrower than the one
// before it: this system's own rule against reading into noise, not one of
// ISO/IEC 15417.
bool c128_width_mismatch(uint16_t c, uint16_t p) {
  return c < (3 * p) / 4 || c > (4 * p) / 3;
}

int32_t c128_special_start(const ElementRing& ring, int32_t p, int32_t start) {
  const int32_t mode = unpack_start(start).quiet_mode;
  const auto w = [&ring](int32_t pos) { return width(ring, pos); };
  const int32_t m = char_width(ring, p + 3) / code128::kCharModules;
  bool forwards = m < 2 * w(p + 1) && 2 * w(p + 1) < 3 * m && m < 2 * w(p + 2) &&
                  2 * w(p + 2) < 3 * m && leading_quiet_zone_ok(ring, p, m, mode);
  const int32_t mr = char_width(ring, p + 2) / code128::kCharModules;
  bool reversed = 3 * mr < 2 * w(p + 1) && 2 * w(p + 1) < 5 * mr &&
                  leading_quiet_zone_ok(ring, p, mr, mode);
  forwards = forwards && special_characters_follow(ring, p + 3, kForwards);
  reversed = reversed && special_characters_follow(ring, p + 2, kReversed);
  if (forwards) return kSpecialForwards;
  return reversed ? kSpecialReversed : 0;
}

namespace {

// The start test of a normal symbol.
[[gnu::noinline]] int32_t normal_start(const ElementRing& ring, int32_t p, int32_t start) {
  // START: the quiet-zone mode, the first-character mode and the number
  // of characters that must decode after the first.
  const auto [quiet_mode, first_mode, following_count] = unpack_start(start);
  int32_t following = following_count;
  const int32_t q1 = p + 1;
  // Modes 0 and 1 pass any leading quiet zone: the character width is
  // only summed for the others.
  if (quiet_mode >= 2 &&
      !leading_quiet_zone_ok(ring, p, char_width(ring, q1) / code128::kCharModules, quiet_mode)) {
    return 0;
  }
  // Test mode 3 takes nothing but a start character or the stop seen from
  // its far end, so any other first class fails it at once.
  const int32_t c = decode_char(ring, q1, kForwards, first_mode == 3 ? kStartLeadClass : 0);
  const bool must_decode = first_mode >= 2;
  if (must_decode && c == kBadChar) return 0;
  if (first_mode == 3 && c < kStartA) return 0;
  bool forwards = true;
  bool reversed = true;
  if (c >= kStartA && c <= kStartC) {
    reversed = false;
  } else if (c == code128::kReversedStop) {
    if (must_decode && c128_decode_char(ring, p + 2, kReversed) != code128::kStop) return 0;
    forwards = false;
  } else if (c == code128::kStop && must_decode) {
    return 0;
  }
  int32_t q = first_mode != 0 ? p + 7 : q1;
  for (; following > 0; --following, q += kCharElements) {
    forwards = forwards && c128_decode_char(ring, q, kForwards) != kBadChar;
    reversed = reversed && c128_decode_char(ring, q + 1, kReversed) != kBadChar;
    if (!forwards && !reversed) return 0;
  }
  if (forwards) return kForwards;
  return reversed ? kReversed : 0;
}

[[gnu::noinline]] int32_t special_or_normal_start(const ElementRing& ring, int32_t p,
                                                  int32_t start) {
  const int32_t r = c128_special_start(ring, p, start);
  return r != 0 ? r : normal_start(ring, p, start);
}

}  // namespace

int32_t c128_test_start(SweepInput in, int32_t p, int32_t start) {
  const ElementRing& ring = in.ring;
  if (symbconf(C128).FLAGS & kC128FlagSpecialMode) return special_or_normal_start(ring, p, start);
  // In test mode 3 nearly every element fails the first character, and the
  // quiet-zone test, which comes first otherwise, answers 0 alone as well.
  if (unpack_start(start).second == 3 && !may_begin_with_start(ring, p + 1)) return 0;
  return normal_start(ring, p, start);
}

int32_t c128_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc) {
  const ElementRing& ring = in.ring;
  const int32_t d = *direction;
  const bool special = d == kSpecialForwards || d == kSpecialReversed;
  codes.count = 0;
  int32_t q;
  switch (d) {
    case kForwards: q = s + 1; break;
    case kReversed: q = s + 2; break;
    case kSpecialForwards: q = s + 3; break;
    case kSpecialReversed: q = s + 2; break;
    default: return s;
  }
  if (special && !codes.push(static_cast<uint32_t>(d == kSpecialForwards ? kC128SpecialStart
                                                                          : kC128SpecialStop))) {
    return s;
  }
  const int32_t dir = d & 3;
  const bool forwards = (dir & 1) != 0;
  const int32_t go_on = elements_to_go_on(d);
  // The first two characters are read before any limit test: they, and the
  // end of the shortest symbol, must lie before e.
  if (ring_gap(e, q) < go_on) return s;

  int32_t v = c128_decode_char(ring, q, dir);
  if (v == kBadChar && (struc & kStrucBadCharFails)) return s;
  if (!codes.push(static_cast<uint32_t>(v))) return s;
  uint16_t prev = char_width(ring, q);
  for (;;) {
    q += kCharElements;
    if (codes.count >= kMaxCodewords) return s;
    v = c128_decode_char(ring, q, dir);
    if (special && v == kBadChar) {
      // The special stop is a single bar: the symbol ends at the character before.
      if (codes.count - 1 < kSpecialMinCharacters) return s;
      q -= kCharElements;
      break;
    }
    if (!codes.push(static_cast<uint32_t>(v))) return s;
    if (c128_width_mismatch(char_width(ring, q), prev)) return s;
    if (v == kBadChar && (struc & kStrucBadCharFails)) return s;
    if ((struc & kStrucEndAtFirstStop) && is_start_or_stop(v)) break;
    if (ring_gap(e, q) < go_on) break;
    prev = char_width(ring, q);
  }

  const int32_t m = char_width(ring, q) / code128::kCharModules;
  int32_t x;
  if (!special) {
    if ((struc & kStrucMustEndOnStop) && !is_start_or_stop(as_signed(codes.items[codes.count - 1]))) {
      return s;
    }
    x = forwards ? q + 7 : q + 6;
  } else {
    if (!(symbconf(C128).FLAGS & kC128FlagSpecialAnyLength) && codes.count != kSpecialEntries) return s;
    if (codes.count >= kMaxCodewords) return s;
    if (!codes.push(static_cast<uint32_t>(forwards ? kC128SpecialStop : kC128SpecialStart))) return s;
    x = forwards ? q + 7 : q + 8;
  }
  if (!trailing_quiet_zone_ok(ring, x, m, unpack_struc(struc).zone_mode)) return s;
  if (!forwards) reverse_words(codes.items, codes.items + codes.count - 1);
  *direction = dir;
  return ring_pos(x);
}

// A symbol is a start character, data, the check character and the stop
// (ISO/IEC 15417:2007, symbol structure); start and stop characters stand
// nowhere else.
int32_t c128_validate(Codewords codes) {
  const uint32_t n = codes.count;
  if (has_bad_char(codes)) return EBADCHAR;
  if (n == 0) return ESTOP;
  const int32_t first = as_signed(codes[0]);
  const int32_t last = as_signed(codes[n - 1]);
  if (first == kC128SpecialStart) {
    if (last != kC128SpecialStop) return ESTOP;
    if (n != kSpecialEntries + 1) return ETOOSHORT;
  } else {
    if (last != code128::kStop && last != code128::kReversedStop) return ESTOP;
    if (first < kStartA || first > kStartC) return ESTART;
  }
  if (any_inner(codes, [](uint32_t c) { return is_start_or_stop(as_signed(c)); })) return EUSS;
  return n <= 3 ? ETOOSHORT : 0;
}

int32_t c128_build_text(TextBuffer& text, Codewords codes) {
  FullText full;
  decode_text(codes, full);
  const uint32_t stored = std::min<uint32_t>(full.length, kTextCapacity);
  for (uint32_t i = 0; i < stored; ++i) {
    if (!text.push(full.chars[i])) break;
  }
  if (symbconf(C128).FLAGS & kC128FlagNoPackingCheck) return 0;
  // Packing is judged on the whole text: a long set-C symbol whose text is
  // cut to 99 characters is still packed as well as it can be.
  const int32_t reference = c128_reference_count(full.chars, full.length);
  return static_cast<uint32_t>(reference) < codes.count ? ESUBOPTIMALPACK : 0;
}

int32_t c128_reference_count(const uint8_t* t, uint32_t n) {
  CodeSet set = CodeSet::kNone;
  int32_t count = 0;
  uint32_t i = 0;
  while (i < n) {
    const Choice choice = choose_set(set, t, n, i);
    if (choice.shift) {
      ++count;  // the shift, then the character in the other set
    } else if (choice.set != set) {
      ++count;  // start character or code change
      set = choice.set;
    }
    const bool pair = set == CodeSet::kC && !choice.shift && t[i] != kFnc1 && i + 1 < n;
    i += pair ? 2 : 1;
    ++count;
  }
  return count > 0 ? count + 2 : 0;  // check character and stop
}

uint32_t c128_char_modules(CHARGAIN_T& cg, uint32_t codeword) {
  const int32_t c = as_signed(codeword);
  if ((c >= 0 && c < code128::kStop) || c == code128::kReversedStop) {
    cg.COUNT = cg.SELEM = kCharElements;
    cg.CMODS = code128::kCharModules;
    cg.PATT = code128::kModuleTable[c];
    cg.DKTOT = dark_module_count(cg.PATT, cg.CMODS);
  } else if (c == code128::kStop) {
    cg.COUNT = cg.SELEM = 7;
    cg.CMODS = code128::kStopModules;
    cg.PATT = code128::kModuleTable[c];
    cg.DKTOT = dark_module_count(cg.PATT, cg.CMODS);
  } else if (c == kC128SpecialStart) {
    // A one-module bar and a one-module space.
    cg.COUNT = cg.SELEM = 2;
    cg.CMODS = 2;
    cg.PATT = 1;
    cg.DKTOT = 1.0f;
  } else if (c == kC128SpecialStop) {
    // One two-module bar: both modules dark.
    cg.COUNT = cg.SELEM = 1;
    cg.CMODS = 2;
    cg.PATT = 0;
    cg.DKTOT = 2.0f;
  } else {
    cg.COUNT = kCharElements;
    cg.SELEM = 0;
    cg.CMODS = code128::kCharModules;
  }
  return cg.PATT;
}

// The bar-module check of ISO/IEC 15417:2007, reference decode algorithm:
// within 1.75 modules of the value's nominal bar modules.
int32_t c128_mapper(const uint16_t* classes, float bar_modules) {
  const int32_t key = classes[0] * 4096 + classes[1] * 256 + classes[2] * 16 + classes[3];
  const PATTERNKEY_T* p = lookup_pattern(key, code128::kPatternKeyTable.data(),
                                         code128::kPatternKeyTable.size());
  if (p == nullptr) return kBadChar;
  const float n = code128::kBarModules[p->VALUE];
  return (bar_modules - 1.75f <= n && n <= bar_modules + 1.75f) ? p->VALUE : kBadChar;
}

// Decodability of a Code 128 character (ISO/IEC 15416:2016, decodability,
// with the per-symbology formula of ISO/IEC 15417:2007): the smaller of
// the edge margin in half modules and the bar-module margin over 1.75.
void c128_decodability(CHARINFO_T& ci) {
  const int32_t c = as_signed(ci.C);
  if (c < 0 || c >= code128::kCharacters) {
    ci.V = 0.0f;
    return;
  }
  const float margin = threshold_margin(ci.TN, ci.RT, kDistances, kThresholds);
  const float a = margin * code128::kCharModules * 2.0f / ci.S;
  const float n = code128::kBarModules[c];
  const float b = (1.75f - std::fabs(code128::kCharModules * ci.WB / ci.S - n)) * 0.5714286f;
  ci.V = std::min(a, b);
}

int32_t c128_analyse_elements(ANSISCAN_T* asp, ANSIINFO_T* aip, bool special) {
  aip->S = 0.0f;
  const int32_t b = asp->BC;
  const BARINFO_T* bip = asp->BIP;
  int32_t records = 0;
  int32_t k = 1;  // element 0 is the leading quiet zone
  if (special) {
    fixed_record(prepare_record(asp, records++), kC128SpecialStart, bip[1].WIDTH + bip[2].WIDTH,
                 1.0f);
    k = 3;
  }
  int32_t characters = 0;
  int32_t last = 0;  // first element of the last character analysed
  while (k < b - kCharElements && records < kMaxLoopRecords) {
    CHARINFO_T& ci = prepare_record(asp, records++);
    analyse_character(ci, &bip[k]);
    aip->S += ci.S;
    last = k;
    k += kCharElements;
    ++characters;
  }
  if (characters > 0) {
    if (!special) {
      // The last character is the stop's first six elements; with its
      // final bar (two modules) the characters cover 11 modules each
      // (the stop is 13 modules, ISO/IEC 15417:2007, Table 1).
      aip->S = (aip->S + bip[last].WIDTH) / (characters + 0.18181819f);
      BARINFO_T reversed[kCharElements];
      copy_elements_reversed(reversed, &bip[last + kCharElements], kCharElements);
      analyse_character(prepare_record(asp, records++), reversed);
    } else {
      fixed_record(prepare_record(asp, records++), kC128SpecialStop, bip[k].WIDTH, 2.0f);
      fixed_record(prepare_record(asp, records++), code128::kReversedStop, 0.0f, 0.0f);
    }
  }
  aip->N = aip->G = aip->Z = 0.0f;
  asp->CC = static_cast<uint16_t>(records);
  return records;
}

int32_t c128_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T* decode,
                           AnalysisMemos&) {
  return c128_analyse_elements(asp, aip, decoded_special(decode));
}

uint32_t c128_tolerate(const BARCODE_T& bc, uint32_t mask) {
  const int32_t flags = symbconf(C128).FLAGS;
  const bool tolerant = (flags & kC128FlagSpecialMode) && (flags & kC128FlagSpecialCheckPlusOne);
  if (tolerant && decoded_special(&bc) &&
      (bc.CHKDIGIT[0].CDC + 1) % kC128CheckModulus == bc.CHKDIGIT[0].CDR)
    mask &= ~ERRMASK_CD;
  return mask;
}

int32_t c128_init() { return 0; }
void c128_exit() {}

namespace {

// A GS1-128 symbol (its text opening with FNC1) under the GS1 rules takes
// the GS1 apertures; any other Code 128 symbol the shared choice.
uint16_t c128_aperture(float x, const CODESTR* text, uint16_t shared) {
  const bool gs1 = text != nullptr && text->LEN > 0 && text->TEXT[0] == 0x80;
  return (general().genspec != 0 && gs1) ? gs1_aperture(x, true) : shared;
}

// The character analysis closes the symbol with the stop seen from its far
// end: one record more than the decode's codewords, the last that stop.
uint32_t c128_structure_check(const BARCODE_T& bc, const ANSISCAN_T& as, uint32_t) {
  const uint32_t n = view(*bc.RAW).count;
  if (as.CC == 0 || n != static_cast<uint32_t>(as.CC - 1) ||
      as.CIP[std::min<int>(as.CC, CODESIZE) - 1].C != static_cast<uint32_t>(code128::kReversedStop))
    return ERRMASK_REFFAIL;
  return 0;
}

constexpr GradingRules kC128GradingRules{
    .measure = CharacterMeasure::kModules,
    .tolerance = third_module_tolerance,
    .aperture = c128_aperture,
    .structure_check = c128_structure_check,
};

}  // namespace

// Each character's margin, its pair sums classed as c128_decode_char
// classes them: in the sweep, the characters follow the special start's two
// elements (read forwards), the special stop's one or the stop's last bar
// (swept in reverse); the special frame characters are not classed.
void c128_char_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t,
                       int32_t direction, CharMargins& margins) {
  SweepMargins out(margins, codes, direction);
  const uint32_t n = out.count();
  const bool special = n >= 2 && codes[0] == static_cast<uint32_t>(kC128SpecialStart);
  const uint32_t frames = special ? 2 : 0;
  const int32_t lead = out.reversed() ? 1 : (special ? 2 : 0);
  const uint32_t chars = n - frames;
  for (uint32_t j = 0; j < chars; ++j) {
    const int32_t q = s + 1 + lead + kCharElements * static_cast<int32_t>(j);
    const int32_t m = char_width(ring, q) / code128::kCharModules;
    const float margin = six_element_margin<2, 7>(ring, q, direction, m + m / 2, m);
    out.set_entry(frames / 2 + (out.reversed() ? chars - 1 - j : j), margin);
  }
  out.finish();
}

const SYMBDESC_T& code128_descriptor() {
  static const SYMBDESC_T descriptor =
      make_descriptor(C128, {GRADEX_DECODER_OPS(c128),
                             .tolerate = c128_tolerate,
                             .GRADING = &kC128GradingRules});
  return descriptor;
}

}  // namespace gradex
