#include "symbologies/codabar/codabar.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/char_decode.h"
#include "symbologies/char_margins.h"
#include "symbologies/check_chars.h"
#include "symbologies/decoder_rules.h"
#include "symbologies/codabar/codabar_tables.h"
#include "symbologies/two_width.h"

namespace gradex {

namespace {

// Seven elements and the intercharacter gap (ANSI/AIM BC3-1995, symbol
// structure: characters are separated by a gap).
constexpr int32_t kCharPitch = 8;

// Where a character's widest elements give no character shape, an element
// wider than a sixth of the character's seven widths is wide.  A sixth
// lies between the narrow and the wide width of every character shape at
// ratios 2 to 3 (a character is 9 to 13 modules wide, the threshold 1.5 to
// 2.2 modules).  The whole character's width is measured more finely than
// its widest element: at one or two samples a module a narrow element may
// come out two samples wide and a wide one three, which the split against
// the widest bar cannot tell apart.
constexpr uint32_t kCharWidthParts = 6;
constexpr bool wide_within(uint32_t element, uint32_t char_width) {
  return kCharWidthParts * element > char_width;
}

// The four start/stop characters (ANSI/AIM BC3-1995, character set).
constexpr bool is_start_stop(int32_t c) { return c >= 'A' && c <= 'D'; }

// The START setting's values as the Codabar start test reads them.
int32_t quiet_zone_mode(int32_t start) { return unpack_start(start).quiet_mode; }
int32_t start_char_mode(int32_t start) { return unpack_start(start).second; }
int32_t following_chars(int32_t start) { return unpack_start(start).third; }

uint16_t char_width(const ElementRing& ring, int32_t p) {
  return ring_width_sum(ring, p, codabar::kElements);
}

bool timed_out(const ElementRing& ring, int32_t pos) {
  return element_width(ring, pos) >= general().timeout;
}

// Quiet zone of width q beside a character of width w: mode 2 asks for
// 5/13 and mode 3 for 10/13 of the character (about 5 and 10 modules: a
// character of three wide elements is 13 modules wide at a ratio of 3).
// Mode 3 stands for the minimum quiet zone of ten modules of ANSI/AIM
// BC3-1995 (quiet zones); mode 2 is this decoder's looser half of it.
bool quiet_zone_too_small(uint32_t q, uint32_t w, int32_t mode) {
  if (mode == 2) return q < (w / 13) * 5;
  if (mode == 3) return q < (w / 13) * 10;
  return false;
}

int32_t lookup_char(uint32_t key) {
  const PATTERNKEY_T* p = lookup_pattern(static_cast<int32_t>(key), codabar::kPatternTable.data(),
                                         codabar::kPatternTable.size());
  return p ? p->VALUE : kBadChar;
}

// The analysis' character mapper: three wide bars need three narrow spaces
// (the shape of the four characters ':', '/', '.', '+' of ANSI/AIM BC3-1995,
// character set).
int32_t codabar_lookup(uint32_t pattern, const ELEMS_T& tallies) {
  if (tallies.WB.C == 3 && tallies.NS.C != 3) return kBadChar;
  return lookup_char(pattern);
}

// Narrow/wide split of one character's seven element records against its
// widest elements: 5/8 of the widest bar; 5/8 of the widest space, or with
// three wide bars 8/3 of the narrowest, against 3/8 of the widest for the
// reference.  These thresholds are this decoder's own, the same as the
// live decoder's.  Answers the pattern; the tallies are sums.
uint32_t split_at_widest(CHARINFO_T& ci, ELEMS_T& tallies, const BARINFO_T* e) {
  const float widest_bar = max_alternate_width(e, codabar::kElements);
  ci.RTB = widest_bar * 0.625f;
  const uint32_t bars =
      split_narrow_wide(2, 0, codabar::kElements, ci.RTB, ci.E[1][1], ci.E[0][1], tallies, e);
  float space_threshold = 0;
  float ref = widest_bar;
  if (tallies.WB.C == 1) {
    const float widest_space = max_alternate_width(e + 1, 5);
    space_threshold = widest_space * 0.625f;
    ci.RTS = space_threshold;
    ref = widest_space;
  } else if (tallies.WB.C == 3) {
    ci.RTS = max_alternate_width(e + 1, 5) * 0.375f;
    const float narrowest_space = min_alternate_width(e + 1, 5);
    space_threshold = narrowest_space * (8.0f / 3.0f);
    ref = narrowest_space;
  } else {
    ci.RTS = 0;
  }
  const uint32_t spaces = split_narrow_wide(2, 1, codabar::kElements, space_threshold, ci.E[1][0],
                                            ci.E[0][0], tallies, e);
  if (tallies.WS.C == 0) ci.E[1][0] = ref;
  return bars | spaces;
}

// The same split against a sixth of the character's width, as the live
// decoder takes a character its widest elements leave without a shape
// (kCharWidthParts); with no wide space the widest narrow one is measured
// against it.
uint32_t split_at_char_width(CHARINFO_T& ci, ELEMS_T& tallies, const BARINFO_T* e) {
  const float t = ci.S / kCharWidthParts;
  ci.RTB = ci.RTS = t;
  const uint32_t bars =
      split_narrow_wide(2, 0, codabar::kElements, t, ci.E[1][1], ci.E[0][1], tallies, e);
  const uint32_t spaces =
      split_narrow_wide(2, 1, codabar::kElements, t, ci.E[1][0], ci.E[0][0], tallies, e);
  if (tallies.WS.C == 0) ci.E[1][0] = ci.E[0][0];
  return bars | spaces;
}

// One character's split and lookup; its tallies go into totals while they
// are still sums.
void codabar_char_info(CHARINFO_T& ci, ELEMS_T& totals, const BARINFO_T* e) {
  ELEMS_T tallies{};
  ci.S = sum_widths(e, codabar::kElements);
  ci.WB = sum_bar_widths(e, codabar::kElements);
  int32_t c = codabar_lookup(split_at_widest(ci, tallies, e), tallies);
  if (c == kBadChar) {
    tallies = ELEMS_T{};
    c = codabar_lookup(split_at_char_width(ci, tallies, e), tallies);
  }
  elems_merge(totals, tallies);
  elems_mean(tallies);
  ci.A = tallies;
  ci.C = static_cast<uint32_t>(c);
}

// Decodability against the symbol's mean widths of the four classes: the
// smallest margin of a class from its threshold, as a fraction of the room
// between the threshold and the class mean (graded as the decodability of
// ISO/IEC 15416:2016, measured against this decoder's thresholds).
void codabar_decodability(CHARINFO_T& ci, const ANSIINFO_T&, const ELEMS_T& m) {
  if (as_signed(ci.C) == kBadChar) {
    ci.V = 0;
    return;
  }
  const float a = margin_ratio(ci.RTB, ci.E[0][1], m.NB.A);
  const float b = margin_ratio(ci.RTB, ci.E[1][1], m.WB.A);
  float d = 0;
  float w = 1;
  if (ci.A.WS.C != 0) {
    d = margin_ratio(ci.RTS, ci.E[0][0], m.NS.A);
    w = margin_ratio(ci.RTS, ci.E[1][0], m.WS.A);
  } else {
    d = margin_ratio(ci.RTS, ci.E[1][0], m.NS.A);
  }
  ci.V = std::min({a, b, d, w});
}

}  // namespace

namespace {

// The seven-bit key read the other way round: bit 6 - i becomes bit i.
constexpr uint32_t reversed_key(uint32_t key) {
  uint32_t r = 0;
  for (int32_t i = 0; i < codabar::kElements; ++i) r |= ((key >> i) & 1u) << (6 - i);
  return r;
}

// A character's seven widths are read in place from w (a start test and
// its following characters lie within kRingWindow elements of the
// candidate; the eighth width loaded with them, the gap, lies at most one
// past the window, still within the ring's array, and is dropped).  The
// thresholds (5/8 of the widest bar or space, 3/8 of the widest space as
// the least a narrow one may be) are this system's own; the shapes they
// tell apart are those of ANSI/AIM BC3-1995's character set.
//
// The seven elements are split at once in the lanes of an SSE2 register
// (every x86-64 processor has SSE2): lane i holds element i, the bars in
// the even lanes, the spaces in the odd ones.  SSE2 compares only signed
// 16-bit lanes; the unsigned ones are compared by a saturating
// subtraction, which is 0 where the first is at least the second.
__m128i max_u16(__m128i a, __m128i b) { return _mm_add_epi16(_mm_subs_epu16(a, b), b); }
__m128i at_least_u16(__m128i a, __m128i b) {
  return _mm_cmpeq_epi16(_mm_subs_epu16(b, a), _mm_setzero_si128());
}
// floor(x * f / 65536) in every lane: 5/8 and 3/8 of a 16-bit width
// exactly, as the integer division of x * 5 or x * 3 by 8 takes them.
constexpr int16_t kFiveEighths = static_cast<int16_t>(0xA000);
constexpr int16_t kThreeEighths = 0x6000;
__m128i scaled(__m128i x, int16_t f) { return _mm_mulhi_epu16(x, _mm_set1_epi16(f)); }

// The bars' bits and the spaces' bits of a split (below) and of a key
// alike: bits 0, 2, 4, 6 are those of elements 0, 2, 4, 6 or 6, 4, 2, 0.
constexpr uint32_t kBarBits = 0b1010101;
constexpr uint32_t kSpaceBits = 0b0101010;

// The split of the character at w: bit i is set where element i is at
// least 5/8 of the widest of its kind (bar or space), bit 7 where no space
// falls below 3/8 of the widest space.  Worked out without a branch: on
// noise, which shape the widths give is a coin toss.
[[gnu::always_inline]] inline uint32_t char_split(const uint16_t* w) {
  const __m128i seven_lanes = _mm_set_epi16(0, -1, -1, -1, -1, -1, -1, -1);
  const __m128i widths =
      _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), seven_lanes);
  // In every lane pair the widest bar and the widest space: the maximum
  // with the halves swapped, then with the pairs of each half swapped.
  __m128i widest = max_u16(widths, _mm_shuffle_epi32(widths, _MM_SHUFFLE(1, 0, 3, 2)));
  widest = max_u16(widest, _mm_shuffle_epi32(widest, _MM_SHUFFLE(2, 3, 0, 1)));
  const __m128i wide = at_least_u16(widths, scaled(widest, kFiveEighths));
  const __m128i wide_enough = at_least_u16(widths, scaled(widest, kThreeEighths));
  // Bytes 0 .. 7: wide, bytes 8 .. 15: wide enough, one bit each.
  const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(wide, wide_enough)));
  const auto spaces_wide_enough = static_cast<uint32_t>(((bits >> 8) & kSpaceBits) == kSpaceBits);
  return (bits & 0x7Fu) | spaces_wide_enough << 7;
}

// The key of a seven-width shape that is no character shape, one past the
// seven-bit keys so that it indexes the tables below.
constexpr uint32_t kNoShape = 128;

// The key a split gives, or kNoShape when it gives no character shape: one
// wide bar with the spaces split at 5/8 of the widest, or three wide bars
// with no space below 3/8 of the widest (and then no wide space).  Split
// bit i is key bit 6 - i.  Reading backwards keeps the bars and the spaces
// each a set of their own, so a shape that fails one way fails the other
// way too, and the key read backwards is this key reversed.
constexpr uint32_t key_of_split(uint32_t split) {
  const uint32_t key = reversed_key(split & 0x7Fu);
  const int wide_bars = std::popcount(key & kBarBits);
  if (wide_bars == 1) return key;
  if (wide_bars == 3 && (split >> 7) != 0) return key & kBarBits;
  return kNoShape;
}

constexpr uint32_t kSplits = 256;

// The characters by their key read forwards and read backwards, kBadChar
// where none has it (kNoShape included).
constexpr std::array<int8_t, kNoShape + 1> kCharByKey = indexed_by_key<kNoShape + 1>(
    codabar::kPatternTable, kPatternKey,
    [](const PATTERNKEY_T& e) { return static_cast<int8_t>(e.VALUE); }, int8_t{kBadChar});
constexpr std::array<int8_t, kNoShape + 1> kCharByReversedKey = indexed_by_key<kNoShape + 1>(
    codabar::kPatternTable, [](const PATTERNKEY_T& e) { return reversed_key(e.KEY); },
    [](const PATTERNKEY_T& e) { return static_cast<int8_t>(e.VALUE); }, int8_t{kBadChar});

// The character each split gives read forwards (row 0) and read backwards
// (row 1), kBadChar where none.
constexpr std::array<std::array<int8_t, kSplits>, 2> kCharBySplit = [] {
  std::array<std::array<int8_t, kSplits>, 2> t{};
  for (uint32_t split = 0; split < kSplits; ++split) {
    t[0][split] = kCharByKey[key_of_split(split)];
    t[1][split] = kCharByReversedKey[key_of_split(split)];
  }
  return t;
}();

// The row of kCharBySplit for a read direction (2: backwards).
constexpr const std::array<int8_t, kSplits>& chars_read(int32_t direction) {
  return kCharBySplit[direction == 2 ? 1 : 0];
}

[[gnu::always_inline]] inline int32_t decode_char(const uint16_t* w, int32_t direction) {
  return chars_read(direction)[char_split(w)];
}

// The sum of the seven widths at w, in 32 bits.
uint32_t seven_widths(const uint16_t* w) {
  return uint32_t{w[0]} + w[1] + w[2] + w[3] + w[4] + w[5] + w[6];
}

// The key of the character at w split against its width (kCharWidthParts),
// read forwards.
uint32_t codabar_width_key(const uint16_t* w) {
  const uint32_t width = seven_widths(w);
  uint32_t key = 0;
  for (int32_t i = 0; i < codabar::kElements; ++i)
    if (wide_within(w[i], width)) key |= 1u << (6 - i);
  return key;
}

// The character at w split against its width alone.
int32_t width_char(const uint16_t* w, int32_t direction) {
  const uint32_t key = codabar_width_key(w);
  return direction == 2 ? kCharByReversedKey[key] : kCharByKey[key];
}

// The character as a read takes it: split against its widest elements as
// the start test splits it, and where that gives no character, against its
// whole width (and then `by_width` is set).
int32_t read_char(const uint16_t* w, int32_t direction, bool& by_width) {
  const int32_t c = decode_char(w, direction);
  if (c != kBadChar) return c;
  by_width = true;
  return width_char(w, direction);
}
// The direction the first character of a start test gives under start
// character mode `mode`, by its key read forwards: 1 when it is read as it
// was swept, 2 when only its backwards reading is a character, 0 when the
// mode turns it away.  Modes 2 and 3 ask for a character one way or the
// other; mode 3 asks for a start/stop character when it reads forwards.
constexpr int8_t first_char_direction(int32_t mode, uint32_t key) {
  const int32_t first = kCharByKey[key];
  if (first == kBadChar) {
    if (key != kNoShape && kCharByReversedKey[key] != kBadChar) return 2;
    return mode >= 2 ? 0 : 1;
  }
  return !is_start_stop(first) && mode == 3 ? 0 : 1;
}

// The same by mode and split.
constexpr std::array<std::array<int8_t, kSplits>, 4> kFirstCharDirection = [] {
  std::array<std::array<int8_t, kSplits>, 4> t{};
  for (int32_t mode = 0; mode < 4; ++mode)
    for (uint32_t split = 0; split < kSplits; ++split)
      t[static_cast<size_t>(mode)][split] = first_char_direction(mode, key_of_split(split));
  return t;
}();

}  // namespace

int32_t decode_codabar_char(const ElementRing& ring, int32_t p, int32_t direction) {
  return decode_char(ring_widths(ring, p), direction);
}

// Each character is split without a branch.  On noise about nine
// candidates in ten fail the first character, so the branch on it mostly
// goes as predicted; the following characters, left to the few that pass
// it, are all split and looked up, so that only the setting's trip count,
// always the same, is branched on.
int32_t codabar_test_start(SweepInput in, int32_t p, int32_t start) {
  // Quiet-zone modes 0 and 1 pass any leading element.
  const int32_t quiet = quiet_zone_mode(start);
  if (quiet >= 2 && !timed_out(in.ring, p) &&
      quiet_zone_too_small(element_width(in.ring, p), char_width(in.ring, p + 1), quiet)) {
    return 0;
  }
  const int32_t mode = start_char_mode(start);
  const int32_t k = following_chars(start);
  const uint16_t* w = ring_widths(in.ring, p);
  const int32_t direction = kFirstCharDirection[static_cast<size_t>(mode)][char_split(w + 1)];
  if (direction == 0) return 0;
  const auto& chars = chars_read(direction);
  // With mode 0 the first character counts as one of the following ones.
  const int32_t following = mode == 0 ? std::max(k - 1, 0) : k;
  bool all_decode = true;
  for (int32_t i = 0, c = 1 + kCharPitch; i < following; ++i, c += kCharPitch) {
    all_decode &= chars[char_split(w + c)] != kBadChar;
  }
  return all_decode ? direction : 0;
}

namespace {

int32_t read_codabar_char(const ElementRing& ring, int32_t p, int32_t direction, bool& by_width) {
  return read_char(ring_widths(ring, p), direction, by_width);
}

// A read one of whose characters needed its width is of a symbol sampled
// too coarsely for the split against the widest elements alone: each of
// its characters must read the same against its width, or it is bad (and
// fails the read when a bad character does).  Answers false for a failed
// read.
bool every_char_agrees_by_width(const ElementRing& ring, CodewordList& codes, int32_t s,
                                int32_t direction, int32_t struc) {
  for (uint32_t j = 0; j < codes.count; ++j) {
    const uint16_t* w = ring_widths(ring, s + 1 + kCharPitch * static_cast<int32_t>(j));
    if (as_signed(codes.items[j]) == width_char(w, direction)) continue;
    if (struc & kStrucBadCharFails) return false;
    codes.items[j] = static_cast<uint32_t>(kBadChar);
  }
  return true;
}

}  // namespace

int32_t codabar_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc) {
  const ElementRing& ring = in.ring;
  const int32_t dir = (*direction == 2) ? 2 : 1;
  // A start, a gap, a stop and the trailing element take 16 elements; a
  // shorter stretch holds no symbol and is not read past its limit.
  if (ring_gap(e, s) < 2 * kCharPitch) return s;
  codes.count = 0;
  bool by_width = false;
  if (!codes.push(static_cast<uint32_t>(read_codabar_char(ring, s + 1, dir, by_width)))) return s;
  uint32_t prev_width = char_width(ring, s + 1);
  int32_t c = s + 1 + kCharPitch;
  for (;;) {
    if (codes.count >= kMaxCodewords) return s;
    const uint32_t cur_width = char_width(ring, c);
    const uint32_t gap = element_width(ring, c + codabar::kElements);
    // Consecutive characters agree in width within 4:3 (this decoder's own
    // rule against reading into other marks).
    if (3 * cur_width > 4 * prev_width || 3 * prev_width > 4 * cur_width) return s;
    const int32_t ch = read_codabar_char(ring, c, dir, by_width);
    if (!codes.push(static_cast<uint32_t>(ch))) return s;
    if (ch == kBadChar && (struc & kStrucBadCharFails)) return s;
    if ((struc & kStrucEndAtFirstStop) && is_start_stop(ch)) break;
    if (ring_gap(e, c) < 2 * kCharPitch - 1) break;
    // The gap is no wider than either character and at least a 32nd of each
    // (this decoder's own bounds on the intercharacter gap).
    if (gap > cur_width || gap > prev_width || gap < cur_width / 32 || gap < prev_width / 32) {
      return s;
    }
    prev_width = cur_width;
    c += kCharPitch;
  }
  if (by_width && !every_char_agrees_by_width(ring, codes, s, dir, struc)) return s;
  if ((struc & kStrucMustEndOnStop) && !is_start_stop(as_signed(codes.items[codes.count - 1]))) {
    return s;
  }
  const int32_t q = c + codabar::kElements;  // the trailing quiet zone
  if (!trailing_zone_passes(ring, q, char_width(ring, c), struc, quiet_zone_too_small)) return s;
  return finish_read(codes, dir, direction, q);
}

// A symbol is a start character, data characters and a stop character, the
// start/stop characters nowhere else (ANSI/AIM BC3-1995, symbol structure).
int32_t codabar_validate(Codewords codes) {
  const uint32_t n = codes.count;
  if (n < 3) return ENOCHARS;
  if (has_bad_char(codes)) return EBADCHAR;
  if (!is_start_stop(as_signed(codes[0]))) return ESTART;
  if (!is_start_stop(as_signed(codes[n - 1]))) return ESTOP;
  if (any_inner(codes, [](uint32_t c) { return is_start_stop(as_signed(c)); })) return EUSS;
  return 0;
}

int32_t codabar_build_text(TextBuffer& text, Codewords codes) {
  // Every codeword as a character, start and stop included.
  for (uint32_t i = 0; i < codes.count; ++i) {
    if (!text.push(static_cast<uint8_t>(codes[i]))) break;
  }
  return 0;
}

// Characters start eight records apart; fewer than ten records are no
// symbol.
constexpr GappedCharAnalysis kCodabarAnalysis{10, codabar::kElements, kCharPitch,
                                              codabar_char_info, codabar_decodability};

int32_t codabar_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T*, AnalysisMemos&) {
  return analyse_gapped_chars(asp, aip, kCodabarAnalysis);
}

uint32_t codabar_char_modules(CHARGAIN_T& cg, uint32_t codeword) {
  return table_char_modules(cg, codeword, codabar::kPatternTable, kCharPitch, codabar::kElements);
}

int32_t codabar_init() { return 0; }
void codabar_exit() {}

namespace {

// Printing tolerance, ANSI/AIM BC3-1995 (dimensions and tolerances):
// (5 N - 8) / 20 of the X dimension.
float codabar_tolerance(const TRADINFO_T& t, float) {
  return floored_tolerance((5 * tolerance_ratio(t) - 8) / 20);
}

// No intercharacter gap follows the stop character.
constexpr GradingRules kCodabarGradingRules{
    .measure = CharacterMeasure::kTwoWidth,
    .stop_without_gap = true,
    .tolerance = codabar_tolerance,
};

}  // namespace

namespace {

// The seven elements at w against the thresholds char_split splits them
// at: the bars at 5/8 of the widest bar; the spaces at 5/8 of the widest
// space beside one wide bar, and beside three wide bars (all narrow)
// against the 3/8 of the widest space a space may not fall below.
void split_by_widest(const uint16_t* w, SplitElement* elements) {
  const uint32_t widest_space = std::max({w[1], w[3], w[5]});
  const float bar_threshold = static_cast<float>(std::max({w[0], w[2], w[4], w[6]}) * 5 / 8);
  const bool one_wide = std::popcount(char_split(w) & kBarBits) == 1;
  const float space_threshold =
      static_cast<float>(one_wide ? widest_space * 5 / 8 : widest_space * 3 / 8);
  for (int32_t i = 0; i < codabar::kElements; ++i) {
    const float width = w[i];
    const bool bar = i % 2 == 0;
    const float t = bar ? bar_threshold : space_threshold;
    elements[i] = {width, t, (bar || one_wide) ? width < t : true};
  }
}

// The seven elements at w against a sixth of their sum (kCharWidthParts).
void split_by_char_width(const uint16_t* w, SplitElement* elements) {
  const uint32_t sum = seven_widths(w);
  for (int32_t i = 0; i < codabar::kElements; ++i)
    elements[i] = {static_cast<float>(w[i]), static_cast<float>(sum) / kCharWidthParts, !wide_within(w[i], sum)};
}

}  // namespace

// Each character's margin against the thresholds its read split it at
// (read_char): its widest elements', or where those give no character,
// its width's.
void codabar_char_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t,
                          int32_t direction, CharMargins& margins) {
  SweepMargins out(margins, codes, direction);
  for (uint32_t j = 0; j < out.count(); ++j) {
    const int32_t q = s + 1 + kCharPitch * static_cast<int32_t>(j);
    const uint16_t* w = ring_widths(ring, q);
    SplitElement elements[codabar::kElements];
    if (decode_char(w, direction) != kBadChar)
      split_by_widest(w, elements);
    else
      split_by_char_width(w, elements);
    out.set_sweep(j, two_width_margin(elements, codabar::kElements));
  }
  out.finish();
}

const SYMBDESC_T& codabar_descriptor() {
  static const SYMBDESC_T descriptor =
      make_descriptor(CBAR, {GRADEX_DECODER_OPS(codabar), .GRADING = &kCodabarGradingRules});
  return descriptor;
}

}  // namespace gradex
