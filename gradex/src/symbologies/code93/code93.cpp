#include "symbologies/code93/code93.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/char_decode.h"
#include "symbologies/char_margins.h"
#include "symbologies/check_chars.h"
#include "symbologies/decoder_rules.h"
#include "symbologies/code93/code93_tables.h"
#include "symbologies/width_lanes.h"

namespace gradex {

namespace {

constexpr int32_t kPitch = code93::kElements;
constexpr int32_t kStart = code93::kStartStop;
constexpr int32_t kStop = code93::kReversedStop;
constexpr int32_t kUndecodable = 255;

constexpr int kLeading = 1;
constexpr int kTrailing = 2;

// The analysis' working arrays, one set per character position.  Scratch
// only: each analysed character fills its row before it is read, so
// nothing is carried from one call to the next.  The four similar-edge
// distances are classed against thresholds a module apart from 1.5/9 of
// the character width on (ANSI/AIM BC5-1995, USS-93, reference decode
// algorithm); six of them reach past the widest distance.
constexpr int kThresholds = 6;
constexpr int kDistances = 4;
float g_thresholds[CODESIZE][kThresholds];
float g_distances[CODESIZE][kDistances];
uint16_t g_classes[CODESIZE][kDistances];

bool is_frame(int32_t v) { return v == kStart || v == kStop; }

int32_t lookup_key(uint32_t key) {
  const auto& t = code93::kKeyTable;
  const auto it = std::lower_bound(t.begin(), t.end(), key,
                                   [](const code93::KeyEntry& e, uint32_t k) { return e.key < k; });
  return (it != t.end() && it->key == key) ? it->value : kBadChar;
}

// Quiet zone z beside the character at q: mode 1 asks for the two elements
// next to it on the symbol side, modes 2 and 3 for 5 and 10 modules (10
// modules being the minimum quiet zone of ANSI/AIM BC5-1995, quiet zones;
// 5 this system's relaxed setting).
[[gnu::always_inline]] inline bool code93_quiet_zone(const ElementRing& r, int32_t z, int32_t q,
                                                     int side, int32_t mode) {
  if (mode == 0) return true;
  const uint32_t qw = element_width(r, z);
  if (qw >= static_cast<uint32_t>(general().timeout)) return true;
  switch (mode) {
    case 1: return ring_width_sum(r, side == kLeading ? z + 1 : z - 2, 2) <= qw;
    case 2: return qw >= (ring_width_sum(r, q, kPitch) / 9u) * 5;
    case 3: return qw >= (ring_width_sum(r, q, kPitch) / 9u) * 10;
    default: return true;
  }
}

int32_t code93_class_mapper(const uint16_t* classes, float) {
  const uint32_t key = classes[0] * 4096u + classes[1] * 256u + classes[2] * 16u + classes[3];
  return lookup_key(key);
}

// The smallest distance to a threshold, in half modules (ISO/IEC
// 15416:2016, decodability, over the reference decode algorithm's
// thresholds of ANSI/AIM BC5-1995).
void code93_decodability(CHARINFO_T& ci) {
  const float t = threshold_margin(ci.TN, ci.RT, kDistances, kThresholds);
  ci.V = ci.S > 0 ? t * code93::kModules * 2 / ci.S : 0;
}

void analyse_char(CHARINFO_T& ci, int32_t position, const BARINFO_T* elems) {
  ci.RT = g_thresholds[position];
  ci.TN = g_distances[position];
  ci.TI = g_classes[position];
  decode_similar_edges(ci, elems, kDistances, kThresholds, code93::kModules, false,
                       code93_class_mapper);
  code93_decodability(ci);
}

// The character a value stands for alone (ANSI/AIM BC5-1995, character
// set table).
uint8_t plain_char(int32_t v) {
  static constexpr char kSymbols[] = "-. $/+%";
  if (v >= 0 && v <= 9) return static_cast<uint8_t>('0' + v);
  if (v >= 10 && v <= 35) return static_cast<uint8_t>('A' + v - 10);
  if (v >= 36 && v <= 42) return static_cast<uint8_t>(kSymbols[v - 36]);
  return kUndecodable;
}

// The character a shift value gives with the value w after it (ANSI/AIM
// BC5-1995, full ASCII table of the shift pairs).
uint8_t shifted_char(int32_t shift, int32_t w) {
  if (w < 10 || w > 35) return kUndecodable;
  switch (shift) {
    case 43: return static_cast<uint8_t>(w - 9);
    case 45: return static_cast<uint8_t>(w + 23);
    case 46: return static_cast<uint8_t>(w + 87);
    default: break;
  }
  if (w <= 14) return static_cast<uint8_t>(w + 17);   // 27 .. 31
  if (w <= 19) return static_cast<uint8_t>(w + 44);   // ';' .. '?'
  if (w <= 24) return static_cast<uint8_t>(w + 71);   // '[' .. '_'
  if (w <= 28) return static_cast<uint8_t>(w + 98);   // '{' .. '~'
  switch (w) {
    case 30: return 0;
    case 31: return '@';
    case 32: return '`';
    default: return 127;  // 29, 33 .. 35
  }
}

bool is_shift(int32_t v) { return v >= 43 && v <= 46; }

}  // namespace

namespace {

// A character's scale from its six widths read in place (their sum taken
// in pairs and then modulo 65536, as the widths' sums are).
struct CharScale {
  int32_t h;  // one and a half modules
  int32_t m;  // one module
};

// The scale of a character w timer units wide (w below 65536).
CharScale scale_of_width(int32_t w) { return {3 * w / 18, w / 9}; }

CharScale char_scale(const uint16_t* width) {
  const int32_t pairs = (width[0] + width[1]) + (width[2] + width[3]) + (width[4] + width[5]);
  return scale_of_width(pairs & 0xFFFF);
}

constexpr int32_t kLo = code93::kLeastClass;
constexpr int32_t kHi = code93::kGreatestClass;

// The weights of a character's four pair classes in its slot of
// kValueBySlot, by the lane of each pair (pair_classes): read forwards,
// pairs 0 .. 3 (elements 1 and 2 first), backwards pairs 4 .. 1.
constexpr int16_t kRange = static_cast<int16_t>(code93::kClassRange);
alignas(16) constexpr int16_t kSlotWeights[2][8] = {
    {kRange * kRange * kRange, kRange * kRange, kRange, 1, 0, 0, 0, 0},
    {0, 1, kRange, kRange * kRange, kRange * kRange * kRange, 0, 0, 0}};
// The slot's part that counts the classes from kLo rather than from 0.
constexpr int32_t kSlotOfLeastClasses =
    kLo * (kRange * kRange * kRange + kRange * kRange + kRange + 1);

// decode_code93_char; with `lead` above 0 a character whose first class is
// another is refused.  About k modules give class k: all five pairs are
// classed at once in SSE2 lanes (every bound fits: 5 m + h is below 65536
// for a width below 65536), and the four the direction reads, in their
// order, weigh into the slot.  No character has a class outside the
// table's range.
[[gnu::always_inline]] inline int32_t decode_char(const ElementRing& r, int32_t p,
                                                 int32_t direction, int32_t lead) {
  static_assert(kLo == 2);
  const uint16_t* width = ring_widths(r, p);
  const auto [h, m] = char_scale(width);
  if (m == 0) return kBadChar;
  const int32_t key = directed_pair_key<kHi>(width, h, m, direction != 2, lead, kSlotWeights);
  if (key < 0) return kBadChar;
  return code93::kValueBySlot[static_cast<uint32_t>(key - kSlotOfLeastClasses)];
}

// The classes of a character's four pairs (elements 1 and 2 first), read
// forwards.
constexpr std::array<int32_t, 4> pair_classes(int32_t value) {
  std::array<int32_t, 4> t{};
  for (int32_t i = 0; i < 4; ++i) {
    t[i] = code93::key_digit(code93::similar_edge_key(code93::kElementWidths[value]), 3 - i);
  }
  return t;
}
constexpr std::array<int32_t, 4> kStartClasses = pair_classes(kStart);
constexpr std::array<int32_t, 4> kStopClasses = pair_classes(kStop);
// The first class of both, the lead decode_char asks for in test mode 3.
constexpr int32_t kFrameLeadClass = kStartClasses[0];
static_assert(kStopClasses[0] == kFrameLeadClass);

// Whether the six elements from p, read forwards, are the start/stop
// character or the stop laid down backwards, the only first characters
// test mode 3 takes, as decode_char reads them.  Every pair is classed
// against both without a branch: nearly every element fails, while a test
// of one class at a time passes about half of the random widths it sees.
//
// The four pairs are classed in the 16-bit lanes of an SSE2 register, lanes
// 0 .. 3 for the start/stop character, 4 .. 7 for the stop laid down
// backwards.  Class c holds a pair sum e when d = e - h lies in
// [(c - 2) m, (c - 1) m), class 2 reaching down to -m + 1 (in_module_class):
// when e - low, taken unsigned, is below the class's range, with low =
// h + (c - 2) m and range m, or for class 2 low = h - m + 1 and range
// 2 m - 1.  Every bound lies in 0 .. 40046 (h and m come from a width
// below 65536), so the 16-bit lanes hold them exactly; a pair sum is
// saturated at 65535, which is above every class as the exact sum is, and
// a saturated or smaller sum less low wraps to at least 25489, past every
// range.  With m = 0 every class above 2 has no range, and each of the two
// characters has such a class: neither is taken, as no character decodes.
static_assert(*std::max_element(kStartClasses.begin(), kStartClasses.end()) > 2 &&
              *std::max_element(kStopClasses.begin(), kStopClasses.end()) > 2);

// For every lane, low = h + low_m x m + low_1 and range = range_m x m +
// range_1.
struct alignas(16) FrameLanes {
  int16_t low_m[8];
  int16_t low_1[8];
  int16_t range_m[8];
  int16_t range_1[8];
};

constexpr FrameLanes frame_lanes() {
  FrameLanes lanes{};
  for (size_t i = 0; i < 8; ++i) {
    const int32_t c = i < 4 ? kStartClasses[i] : kStopClasses[i - 4];
    lanes.low_m[i] = static_cast<int16_t>(c == 2 ? -1 : c - 2);
    lanes.low_1[i] = static_cast<int16_t>(c == 2 ? 1 : 0);
    lanes.range_m[i] = static_cast<int16_t>(c == 2 ? 2 : 1);
    lanes.range_1[i] = static_cast<int16_t>(c == 2 ? -1 : 0);
  }
  return lanes;
}
constexpr FrameLanes kFrameLanes = frame_lanes();

__m128i lanes_of(const int16_t (&v)[8]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(v));
}

bool is_frame_char(const ElementRing& r, int32_t p) {
  const __m128i widths = eight_widths(ring_widths(r, p));
  const __m128i next = _mm_srli_si128(widths, 2);
  // The character's width, modulo 65536 as char_scale takes it: the sums
  // of pairs 0, 2 and 4.
  const __m128i pairs = _mm_add_epi16(widths, next);
  const __m128i width =
      _mm_add_epi16(_mm_add_epi16(pairs, _mm_srli_si128(pairs, 4)), _mm_srli_si128(pairs, 8));
  const auto [h, m] = scale_of_width(_mm_cvtsi128_si32(width) & 0xFFFF);
  const __m128i m_lanes = _mm_set1_epi16(static_cast<int16_t>(m));
  const __m128i low =
      _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(h)),
                    _mm_add_epi16(_mm_mullo_epi16(m_lanes, lanes_of(kFrameLanes.low_m)),
                                  lanes_of(kFrameLanes.low_1)));
  const __m128i range = _mm_add_epi16(_mm_mullo_epi16(m_lanes, lanes_of(kFrameLanes.range_m)),
                                      lanes_of(kFrameLanes.range_1));
  // Pairs 0 .. 3, exact or saturated, in both halves.
  const __m128i sums = _mm_shuffle_epi32(_mm_adds_epu16(widths, next), _MM_SHUFFLE(1, 0, 1, 0));
  // A lane is outside its class when its range is at most e - low.
  const __m128i outside =
      _mm_cmpeq_epi16(_mm_subs_epu16(range, _mm_sub_epi16(sums, low)), _mm_setzero_si128());
  const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(outside));
  return ((bits & 0x00FFu) == 0) | ((bits & 0xFF00u) == 0);
}

}  // namespace

int32_t decode_code93_char(const ElementRing& ring, int32_t p, int32_t direction) {
  return decode_char(ring, p, direction, 0);
}

namespace {

[[gnu::noinline]] int32_t tested_start(const ElementRing& ring, int32_t p, int32_t start) {
  // START: the quiet-zone mode, the first-character mode and the number of
  // characters that must decode after the first.
  const auto [quiet_mode, mode, following_count] = unpack_start(start);
  if (!code93_quiet_zone(ring, p, p + 1, kLeading, quiet_mode)) return 0;
  int32_t following = following_count;
  int32_t direction = 1;
  int32_t c = p + 1;
  if (mode == 1) {
    c = p + 1 + kPitch;
  } else if (mode >= 2) {
    // Mode 3 takes the start/stop character or the stop laid down
    // backwards alone, so any other first class fails it at once.
    const int32_t first = decode_char(ring, p + 1, 1, mode == 3 ? kFrameLeadClass : 0);
    if (first == kBadChar) return 0;
    if (first == kStop) {
      direction = 2;
      c = p + 2 + kPitch;  // past the termination bar and the stop
    } else if (first == kStart || mode == 2) {
      c = p + 1 + kPitch;
    } else {
      return 0;
    }
  }
  for (; following > 0; --following, c += kPitch) {
    if (decode_code93_char(ring, c, direction) == kBadChar) return 0;
  }
  return direction;
}

}  // namespace

int32_t code93_test_start(SweepInput in, int32_t p, int32_t start) {
  // In test mode 3 nearly every element fails the first character, and the
  // quiet-zone test before it answers 0 alone as well.
  if (unpack_start(start).second == 3 && !is_frame_char(in.ring, p + 1)) return 0;
  return tested_start(in.ring, p, start);
}

int32_t code93_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc) {
  const ElementRing& ring = in.ring;
  const int32_t dir = (*direction == 2) ? 2 : 1;
  // Start, one data character, C, K, stop, the termination bar and the
  // trailing element: 32 elements at least (ANSI/AIM BC5-1995, symbol
  // structure).
  if (ring_gap(e, s) < 5 * kPitch + 2) return s;
  int32_t c = dir == 1 ? s + 1 : s + 2;
  codes.count = 0;
  int32_t v = decode_code93_char(ring, c, dir);
  if (v == kBadChar && (struc & kStrucBadCharFails)) return s;
  if (dir == 2 && v == kStart) v = kStop;  // the stop comes first
  if (!codes.push(static_cast<uint32_t>(v))) return s;
  c += kPitch;
  const int32_t room = dir == 1 ? kPitch + 1 : kPitch;  // a character, and the termination bar
  for (;;) {
    if (codes.count >= kMaxCodewords) return s;
    v = decode_code93_char(ring, c, dir);
    c += kPitch;
    if (v == kBadChar && (struc & kStrucBadCharFails)) return s;
    // The far frame character: the stop read forwards, the start read
    // backwards (both decode as 47); 48 read backwards is taken as the start.
    bool frame = false;
    if (v == kStart) {
      if (dir == 1) v = kStop;
      frame = true;
    } else if (v == kStop) {
      if (dir == 2) v = kStart;
      frame = true;
    }
    if (!codes.push(static_cast<uint32_t>(v))) return s;
    if (frame && (struc & kStrucEndAtFirstStop)) break;
    if (ring_gap(e, c) < room) break;
  }
  if (codes.count < 5) return s;
  if (dir == 1) {
    if (ring_gap(e, c) < 1) return s;  // no room for the termination bar
    c += 1;
  }
  if ((struc & kStrucMustEndOnStop) && !is_frame(v)) return s;
  if (!code93_quiet_zone(ring, c, c - kPitch, kTrailing, unpack_struc(struc).zone_mode)) return s;
  if (dir == 2) reverse_words(codes.items, codes.items + codes.count - 1);
  *direction = dir;
  return ring_pos(c);
}

// A symbol is the start character, data, the check characters C and K and
// the stop (ANSI/AIM BC5-1995, symbol structure).
int32_t code93_validate(Codewords codes) {
  const uint32_t n = codes.count;
  if (has_bad_char(codes)) return EBADCHAR;
  if (n == 0 || !is_frame(as_signed(codes[n - 1]))) return ESTOP;
  if (as_signed(codes[0]) != kStart) return ESTART;
  if (any_inner(codes, [](uint32_t c) { return is_frame(as_signed(c)); })) return EUSS;
  if (n < 4) return ETOOSHORT;
  return 0;
}

int32_t code93_build_text(TextBuffer& text, Codewords codes) {
  // The data characters between the start and the check characters C, K;
  // a shift takes the value after it along, C included.
  for (uint32_t i = 1; i + 3 < codes.count; ++i) {
    const int32_t v = as_signed(codes[i]);
    uint8_t ch = plain_char(v);
    if (is_shift(v)) ch = shifted_char(v, as_signed(codes[++i]));
    if (!text.push(ch)) break;
  }
  return 0;
}

int32_t code93_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T*, AnalysisMemos&) {
  const int32_t bc = asp->BC;
  aip->S = 0;
  int32_t i = 0;
  int32_t k = 1;
  for (; k < bc - 7 && i < CODESIZE - 1; k += kPitch) {
    analyse_char(asp->CIP[i], i, &asp->BIP[k]);
    aip->S += asp->CIP[i].S;
    ++i;
  }
  // The stop character and the termination bar after it, when the decode
  // holds their records.
  if (k + kPitch <= bc) {
    CHARINFO_T& stop = asp->CIP[i];
    analyse_char(stop, i, &asp->BIP[k]);
    if (as_signed(stop.C) == kStart) stop.C = kStop;
    const float bar = asp->BIP[k + kPitch].WIDTH;
    stop.S += bar;
    stop.WB += bar;
    aip->S += stop.S;
    ++i;
  }
  aip->G = aip->N = aip->Z = 0;
  asp->CC = static_cast<uint16_t>(i);
  return i;
}

uint32_t code93_char_modules(CHARGAIN_T& cg, uint32_t codeword) {
  const int32_t v = as_signed(codeword);
  const bool stop = v == kStop;
  cg.COUNT = stop ? 7 : 6;
  cg.CMODS = stop ? 10 : 9;
  if (v < 0 || v >= code93::kValues) {
    cg.SELEM = 0;  // no character
    cg.PATT = 0;
  } else {
    cg.SELEM = cg.COUNT;
    cg.PATT = code93::kModulePatterns[v];
  }
  cg.DKTOT = dark_module_count(cg.PATT, cg.CMODS);
  return cg.PATT;
}

int32_t code93_init() { return 0; }
void code93_exit() {}

namespace {

// Printing tolerance, after ANSI/AIM BC5-1995 (dimensions and tolerances):
// 0.45 X less 25 micrometres from an X of 190 micrometres, 0.3 X below it.
float code93_tolerance(const TRADINFO_T&, float x) {
  return x >= 190 ? static_cast<float>((0.45 * x - 25) / x) : 0.3f;
}

constexpr GradingRules kCode93GradingRules{
    .measure = CharacterMeasure::kModules,
    .tolerance = code93_tolerance,
};

}  // namespace

// Each character's margin, its pair sums classed as decode_code93_char
// classes them; swept in reverse, the termination bar comes first.
void code93_char_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t,
                         int32_t direction, CharMargins& margins) {
  SweepMargins out(margins, codes, direction);
  const int32_t first = out.reversed() ? s + 2 : s + 1;
  for (uint32_t j = 0; j < out.count(); ++j) {
    const int32_t q = first + kPitch * static_cast<int32_t>(j);
    const auto [h, m] = char_scale(ring_widths(ring, q));
    out.set_sweep(j, six_element_margin<kLo, kHi>(ring, q, direction, h, m));
  }
  out.finish();
}

const SYMBDESC_T& code93_descriptor() {
  static const SYMBDESC_T descriptor =
      make_descriptor(C93, {GRADEX_DECODER_OPS(code93), .GRADING = &kCode93GradingRules});
  return descriptor;
}

}  // namespace gradex
