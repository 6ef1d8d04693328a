#include "symbologies/code39/code39.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>

#include "base/codestr.h"
#include "base/config.h"
#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/char_decode.h"
#include "symbologies/char_margins.h"
#include "symbologies/check_chars.h"
#include "symbologies/decoder_rules.h"
#include "symbologies/code39/code39_tables.h"
#include "symbologies/two_width.h"
#include "symbologies/width_lanes.h"

namespace gradex {

namespace {

// Nine elements and the intercharacter gap (ISO/IEC 16388:2007, symbol
// structure: characters are separated by a gap).
constexpr int32_t kCharPitch = 10;

// The START setting's values as the Code 39 start test reads them.
int32_t quiet_zone_mode(int32_t start) { return unpack_start(start).quiet_mode; }
int32_t start_char_mode(int32_t start) { return unpack_start(start).second; }
int32_t following_chars(int32_t start) { return unpack_start(start).third; }

uint16_t char_width(const ElementRing& ring, int32_t p) {
  return ring_width_sum(ring, p, code39::kElements);
}

// The characters by their 8-bit key (the first eight elements' wide bits),
// kBadChar where no character has that key: one look-up per character.
constexpr std::array<int16_t, 256> kCharByKey = [] {
  std::array<int16_t, 256> t{};
  for (int16_t& c : t) c = kBadChar;
  for (const code39::KeyEntry& e : code39::kKeyTable) t[e.key] = e.character;
  return t;
}();

// '*' is the start/stop character (ISO/IEC 16388:2007, symbol structure);
// '$' frames Trioptic symbols, which are no part of that standard.
bool is_stop(int32_t c, int32_t first) { return c == '*' || (c == '$' && first == '$'); }

// An element at least `timeout` wide always passes a quiet-zone test.
bool timed_out(const ElementRing& ring, int32_t pos) {
  return element_width(ring, pos) >= general().timeout;
}

// Quiet zone of width q in front of (or after) a character of width w;
// mode 2 asks for 5/16 and mode 3 for 5/8 of the character's width.  A
// character is 15 modules wide at a ratio of 3, so mode 3 asks for about
// the ten modules of ISO/IEC 16388:2007 (quiet zones); mode 2 is this
// decoder's looser half of it.
bool quiet_zone_too_small(uint32_t q, uint32_t w, int32_t mode) {
  if (mode == 2) return q < (w / 16) * 5;
  if (mode == 3) return q < (w / 8) * 5;
  return false;
}

// Start-character test mode 2: how much the first character looks like a
// start character; '%' and 'P' are '$' and '*' read the wrong way round.
// The scores here and below are this decoder's own weighting.
constexpr int32_t loose_start_score(int32_t c) {
  switch (c) {
    case kBadChar: return 0;
    case '*': return 6;
    case '$': return 4;
    case '%':
    case 'P': return 1;
    default: return 2;
  }
}

// Start-character test mode 3: only a real start character counts.
constexpr int32_t strict_start_score(int32_t c) {
  if (c == '*') return 4;
  if (c == '$') return 2;
  return 0;
}

// The analysis' character mapper: a character has three wide elements of
// nine (ISO/IEC 16388:2007, symbol character structure).
int32_t character_mapper(uint32_t pattern, const ELEMS_T& tallies) {
  if (tallies.WB.C + tallies.WS.C != 3) return kBadChar;
  const PATTERNKEY_T* p = lookup_pattern(static_cast<int32_t>(pattern), code39::kPatternTable.data(),
                                         code39::kPatternTable.size());
  return p ? p->VALUE : kBadChar;
}

// The wide bits of nine elements, the first in bit 8, read backwards: bit
// 8 - i becomes bit i.
constexpr uint32_t reversed_bits(uint32_t bits) {
  uint32_t r = 0;
  for (int32_t i = 0; i < code39::kElements; ++i) r |= ((bits >> i) & 1u) << (8 - i);
  return r;
}

// The character of nine wide bits (the first element in bit 8) read
// forwards (row 0) or backwards (row 1): a character has an odd number of
// wide elements (three), so its last element follows from the first
// eight, which are its key.
constexpr std::array<std::array<int16_t, 512>, 2> kCharByBits = [] {
  std::array<std::array<int16_t, 512>, 2> t{};
  for (uint32_t bits = 0; bits < 512; ++bits) {
    const bool odd = (std::popcount(bits) & 1) != 0;
    t[0][bits] = odd ? kCharByKey[bits >> 1] : kBadChar;
    t[1][bits] = odd ? kCharByKey[reversed_bits(bits) >> 1] : kBadChar;
  }
  return t;
}();

// The same characters indexed by the wide bits in element order (element
// p + i in bit i), the order in which they are gathered.
constexpr std::array<std::array<int16_t, 512>, 2> kCharByLanes = [] {
  std::array<std::array<int16_t, 512>, 2> t{};
  for (uint32_t lanes = 0; lanes < 512; ++lanes) {
    t[0][lanes] = kCharByBits[0][reversed_bits(lanes)];
    t[1][lanes] = kCharByBits[1][reversed_bits(lanes)];
  }
  return t;
}();

// Nine elements from p as a character sees them: their width, and which
// are wider than an eighth of it.  With three wide elements a character is
// 6 + 3N modules wide, so an eighth lies between 1 and N modules for every
// wide-to-narrow ratio N of 2.0 to 3.0 (ISO/IEC 16388:2007, dimensions).
struct CharShape {
  uint16_t width;
  bool measurable;  // an eighth of the width is above 0
  uint32_t lanes;   // element p + i in bit i, 1 = wide
};

// The nine widths from p, read from the ring in place, the first eight of
// them also in the lanes of an SSE2 register (every x86-64 processor has
// SSE2), and an eighth of their sum.  The sum is taken modulo 65536, as
// the widths' sums always are: the eight lanes are added in 16 bits, in
// halves, quarters and pairs, and the ninth width to them.
struct NineWidths {
  const uint16_t* w;
  __m128i first_eight;
  uint32_t sum;
  uint32_t eighth;
};

[[gnu::always_inline]] inline NineWidths nine_widths(const ElementRing& ring, int32_t p) {
  const uint16_t* w = ring_widths(ring, p);
  const __m128i widths = eight_widths(w);
  __m128i sums = _mm_add_epi16(widths, _mm_srli_si128(widths, 8));
  sums = _mm_add_epi16(sums, _mm_srli_si128(sums, 4));
  sums = _mm_add_epi16(sums, _mm_srli_si128(sums, 2));
  const uint32_t sum = (static_cast<uint32_t>(_mm_cvtsi128_si32(sums)) + w[8]) & 0xFFFFu;
  return {w, widths, sum, sum / 8};
}

// Bit i set for each of the eight widths in the lanes above t, all
// compared at once: a width is above t when its saturated difference from
// t is not 0, which holds for unsigned widths of any size.
[[gnu::always_inline]] inline uint32_t wide_bits_of_eight(__m128i widths, uint32_t t) {
  const __m128i excess = _mm_subs_epu16(widths, _mm_set1_epi16(static_cast<int16_t>(t)));
  const __m128i narrow = _mm_cmpeq_epi16(excess, _mm_setzero_si128());
  // One byte per width (0 or -1), then one bit per byte.
  const auto narrow_bits =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(narrow, narrow)));
  return ~narrow_bits & 0xFFu;
}

// The sum is gathered in halves, in 32-bit arithmetic, so that the
// decision waits on no long chain.
[[gnu::always_inline]] inline CharShape shape_at(const ElementRing& ring, int32_t p) {
  const NineWidths n = nine_widths(ring, p);
  const uint32_t lanes =
      wide_bits_of_eight(n.first_eight, n.eighth) | (n.w[8] > n.eighth ? 1u << 8 : 0u);
  return {static_cast<uint16_t>(n.sum), n.eighth != 0, lanes};
}

int32_t char_of(const CharShape& shape, int32_t direction) {
  return shape.measurable ? kCharByLanes[direction == 2 ? 1 : 0][shape.lanes] : kBadChar;
}

// Test modes 2 and 3 take a first character that scores above 0 in one
// direction at least: by its wide bits, bit 0 for mode 2 and bit 1 for
// mode 3.  Nearly every element fails this, so it comes before the quiet
// zone and the scores.
constexpr std::array<uint8_t, 512> kOpensByLanes = [] {
  std::array<uint8_t, 512> t{};
  for (uint32_t lanes = 0; lanes < 512; ++lanes) {
    for (const auto& row : kCharByLanes) {
      if (loose_start_score(row[lanes]) != 0) t[lanes] |= 1;
      if (strict_start_score(row[lanes]) != 0) t[lanes] |= 2;
    }
  }
  return t;
}();

// Whether the first character can score in test mode 2 or 3; one that
// cannot ends the start test with 0 in both directions.
bool may_open(const CharShape& first, int32_t mode) {
  return first.measurable && (kOpensByLanes[first.lanes] & (mode - 1)) != 0;
}

// The score of the first character in test modes 2 and 3.
int32_t first_char_score(const CharShape& first, int32_t mode, int32_t direction) {
  const int32_t ch = char_of(first, direction);
  return mode == 2 ? loose_start_score(ch) : strict_start_score(ch);
}

// Start scores of both directions.  A direction whose score has dropped to
// 0 for good is out; the following characters are measured once for both.
struct StartScores {
  int32_t score[2] = {0, 0};
  bool in[2] = {true, true};
  bool any_in() const { return in[0] || in[1]; }
  void drop(int d) {
    in[d] = false;
    score[d] = 0;
  }
};

// `first` is the shape of the character at p + 1.
StartScores start_scores(const ElementRing& ring, int32_t p, int32_t start,
                         const CharShape& first) {
  const int32_t mode = start_char_mode(start);
  int32_t following = following_chars(start);
  StartScores s;
  if (mode == 2 || mode == 3) {
    for (int d = 0; d < 2; ++d) {
      s.score[d] = first_char_score(first, mode, d + 1);
      if (s.score[d] == 0) s.drop(d);
    }
    if (!s.any_in()) return s;
  }
  int32_t c = mode != 0 ? p + 1 + kCharPitch : p + 1;
  for (; following > 0; --following, c += kCharPitch) {
    const CharShape next = shape_at(ring, c);
    for (int d = 0; d < 2; ++d) {
      if (!s.in[d] || char_of(next, d + 1) == kBadChar) continue;
      ++s.score[d];
      // Within 2:1 of the first character's width (this decoder's own rule).
      if (first.width < next.width / 2 || next.width < first.width / 2) s.drop(d);
    }
    if (!s.any_in()) return s;
  }
  return s;
}

}  // namespace

int32_t decode_code39_char(const ElementRing& ring, int32_t p, int32_t direction) {
  return char_of(shape_at(ring, p), direction);
}

int32_t code39_start_score(const ElementRing& ring, int32_t p, int32_t start, int32_t direction) {
  return start_scores(ring, p, start, shape_at(ring, p + 1)).score[direction == 2 ? 1 : 0];
}

namespace {

// The start test past the first character's wide bits: the quiet zone,
// then the scores.  The first character's shape is formed again here: the
// test before it, which turns nearly every candidate away, then keeps it
// in registers alone.
[[gnu::noinline]] int32_t scored_start(const ElementRing& ring, int32_t p, int32_t start) {
  const CharShape first = shape_at(ring, p + 1);
  // Quiet-zone modes 0 and 1 pass any leading element.
  const int32_t quiet = quiet_zone_mode(start);
  if (quiet >= 2 && !timed_out(ring, p) &&
      quiet_zone_too_small(element_width(ring, p), char_width(ring, p + 1), quiet)) {
    return 0;
  }
  const StartScores s = start_scores(ring, p, start, first);
  const int32_t f = s.score[0];
  const int32_t b = s.score[1];
  if (b > f) return 2;
  if (f > b) return 1;
  return f == 0 ? 0 : 1;
}

}  // namespace

// The checks each answer 0 alone, so those that fail nearly everywhere come
// first: in test modes 2 and 3 the first character's wide bits, gathered
// without a branch and looked up at once.  In mode 3 only '*' and '$' pass,
// either way round four of the 512 patterns, so that this one branch is
// nearly always foreseen, where tests of a few wide bits each pass about
// half of the random widths.
int32_t code39_test_start(SweepInput in, int32_t p, int32_t start) {
  const int32_t mode = start_char_mode(start);
  const CharShape first = shape_at(in.ring, p + 1);
  if (mode >= 2 && !may_open(first, mode)) return 0;
  return scored_start(in.ring, p, start);
}

int32_t code39_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc) {
  const ElementRing& ring = in.ring;
  const int32_t dir = (*direction == 2) ? 2 : 1;
  // The first two characters are read before any limit test: both must lie
  // before e (a start, a stop and the trailing element take 20 elements).
  if (ring_gap(e, s) < 2 * kCharPitch) return s;
  codes.count = 0;
  if (!codes.push(static_cast<uint32_t>(decode_code39_char(ring, s + 1, dir)))) return s;
  const int32_t first = as_signed(codes.items[0]);
  int32_t c = s + 1 + kCharPitch;
  bool have_stop = false;
  uint32_t stop_count = 0;
  int32_t stop_pos = 0;
  for (;;) {
    if (codes.count >= kMaxCodewords) return s;
    const int32_t ch = decode_code39_char(ring, c, dir);
    if (!codes.push(static_cast<uint32_t>(ch))) return s;
    if (ch == kBadChar) {
      if (have_stop) {
        codes.count = stop_count;
        c = stop_pos;
        break;
      }
      if (struc & kStrucBadCharFails) return s;
    } else if (is_stop(ch, first) && codes.count >= 3) {
      if (struc & kStrucEndAtFirstStop) break;
      have_stop = true;
      stop_count = codes.count;
      stop_pos = c;
    }
    if (ring_gap(e, c) < 2 * kCharPitch - 1) break;
    c += kCharPitch;
  }
  if ((struc & kStrucMustEndOnStop) && !is_stop(as_signed(codes.items[codes.count - 1]), '$')) {
    return s;
  }
  const int32_t q = c + code39::kElements;  // the trailing quiet zone
  if (!trailing_zone_passes(ring, q, char_width(ring, c), struc, quiet_zone_too_small)) return s;
  return finish_read(codes, dir, direction, q);
}

// A symbol is framed by '*' and holds it nowhere else (ISO/IEC 16388:2007,
// symbol structure); '$' framing is the Trioptic option.
int32_t code39_validate(Codewords codes) {
  const uint32_t n = codes.count;
  if (n == 0) return ENOCHARS;
  if (has_bad_char(codes)) return EBADCHAR;
  if (any_inner(codes, [](uint32_t c) { return c == '*'; })) return EUSS;
  const int32_t first = as_signed(codes[0]);
  const int32_t last = as_signed(codes[n - 1]);
  if (symbconf(C39).FLAGS & kC39FlagDollarFrame) {
    if (first != '*' && first != '$') return ESTART;
    if (last != first) return ESTOP;
  } else {
    if (first != '*') return ESTART;
    if (last != '*') return ESTOP;
  }
  return 0;
}

int32_t code39_build_text(TextBuffer& text, Codewords codes) {
  // Every codeword as a character, without the leading and then the
  // trailing '*'; '$' framing characters stay.
  CODESTR t{};
  const uint32_t n = std::min<uint32_t>(codes.count, kTextCapacity);
  for (uint32_t i = 0; i < n; ++i) codestr_append(t, static_cast<uint8_t>(codes[i]));
  if (t.LEN > 0 && t.TEXT[0] == '*') codestr_pop_first(t);
  if (t.LEN > 0 && t.TEXT[t.LEN - 1] == '*') codestr_pop_last(t);
  for (uint8_t i = 0; i < t.LEN; ++i) {
    if (!text.push(t.TEXT[i])) break;
  }
  return 0;
}

namespace {

// One character of the analysis: split at an eighth of its width, as the
// live decoder splits it.
void code39_char_info(CHARINFO_T& ci, ELEMS_T& totals, const BARINFO_T* e) {
  decode_two_width(ci, totals, e, code39::kElements, 8.0f, character_mapper);
}

// Its decodability against the symbol's X and N (graded as the
// decodability of ISO/IEC 15416:2016).
void code39_decodability(CHARINFO_T& ci, const ANSIINFO_T& ai, const ELEMS_T&) {
  two_width_decodability(ci, ai.Z, ai.N);
}

// Characters start ten records apart; fewer than twelve records are no
// symbol.
constexpr GappedCharAnalysis kCode39Analysis{12, code39::kElements, kCharPitch, code39_char_info,
                                             code39_decodability};

}  // namespace

int32_t code39_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T*, AnalysisMemos&) {
  return analyse_gapped_chars(asp, aip, kCode39Analysis);
}

uint32_t code39_char_modules(CHARGAIN_T& cg, uint32_t codeword) {
  return table_char_modules(cg, codeword, code39::kPatternTable, kCharPitch, code39::kElements);
}

int32_t code39_init() { return 0; }
void code39_exit() {}

namespace {

// Printing tolerance, ISO/IEC 16388:2007 (dimensions and tolerances):
// 4/27 (N - 2/3), that is (12 N - 8) / 81, of the X dimension.
float code39_tolerance(const TRADINFO_T& t, float) {
  return floored_tolerance((12 * tolerance_ratio(t) - 8) / 81);
}

// No intercharacter gap follows the stop character.
constexpr GradingRules kCode39GradingRules{
    .measure = CharacterMeasure::kTwoWidth,
    .stop_without_gap = true,
    .tolerance = code39_tolerance,
};

}  // namespace

// Each character's margin: its nine elements against an eighth of their
// sum, the threshold decode_code39_char splits them at.
void code39_char_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t,
                         int32_t direction, CharMargins& margins) {
  SweepMargins out(margins, codes, direction);
  for (uint32_t j = 0; j < out.count(); ++j) {
    const int32_t q = s + 1 + kCharPitch * static_cast<int32_t>(j);
    SplitElement elements[code39::kElements];
    split_at(ring, q, code39::kElements, static_cast<float>(nine_widths(ring, q).eighth), false,
             elements);
    out.set_sweep(j, two_width_margin(elements, code39::kElements));
  }
  out.finish();
}

const SYMBDESC_T& code39_descriptor() {
  static const SYMBDESC_T descriptor =
      make_descriptor(C39, {GRADEX_DECODER_OPS(code39), .GRADING = &kCode39GradingRules});
  return descriptor;
}

}  // namespace gradex
