#include "symbologies/msi/msi.h"

#include <emmintrin.h>

#include <algorithm>
#include <iterator>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/char_decode.h"
#include "symbologies/char_margins.h"
#include "symbologies/check_chars.h"
#include "symbologies/decoder_rules.h"
#include "symbologies/msi/msi_memo.h"
#include "symbologies/two_width.h"
#include "symbologies/width_lanes.h"

namespace gradex {

namespace {

// MSI has no public standard: its patterns and rules here follow the
// MSI/Plessey convention (a digit of four bits, each bit a bar and a space
// of two widths, a one-bit start pattern and a stop of three elements).
constexpr int32_t kStart = 123;  // '{'
constexpr int32_t kStop = 125;   // '}'
constexpr int32_t kDigitElements = 8;

// Element patterns ('n' narrow, 'w' wide, bar first) of the bits and of the
// start and stop patterns, after the MSI/Plessey convention; the digit
// patterns are built from the bits.
constexpr const char* kBitOne = "wn";
constexpr const char* kBitZero = "nw";
constexpr const char* kStartElements = "wn";
constexpr const char* kStopElements = "nwn";

constexpr uint32_t pattern_bits(const char* elements) {
  uint32_t bits = 0;
  for (const char* c = elements; *c; ++c) bits = bits * 2 + (*c == 'w' ? 1 : 0);
  return bits;
}

constexpr uint32_t digit_pattern(uint32_t digit) {
  uint32_t bits = 0;
  for (int b = 3; b >= 0; --b) bits = bits * 4 + pattern_bits((digit >> b) & 1 ? kBitOne : kBitZero);
  return bits;
}

constexpr uint32_t kStartPattern = pattern_bits(kStartElements);
constexpr uint32_t kStopPattern = pattern_bits(kStopElements);
static_assert(kStartPattern == 2 && kStopPattern == 2 && digit_pattern(0) == 0x55 &&
              digit_pattern(15) == 0xAA && digit_pattern(1) == 0x56);

// STRUC bit 1: a read with a character other than a digit fails.
constexpr int32_t kStrucNonDigitFails = 2;

// Every MSI test and read looks at most kRingWindow elements from where it
// starts (a start or stop pattern and seven digits): they read the widths
// in place, w[i] being the element i after that position.

struct Pair {
  uint32_t first;
  uint32_t second;
};

// The two elements of the pair at w in reading order.
Pair pair_at(const uint16_t* w, int32_t direction) {
  const uint32_t a = w[0];
  const uint32_t b = w[1];
  return direction == 2 ? Pair{b, a} : Pair{a, b};
}

// Whether the pair (first, second) in reading order is narrow then wide,
// and wide then narrow: each element on its side of the pair's midpoint
// (first + second) / 2 rounded down.  first < mid holds exactly when second
// is at least first + 2, and then mid < second holds too: one comparison
// answers both, without a branch.
constexpr bool is_narrow_wide(uint32_t first, uint32_t second) { return first + 2 <= second; }
static_assert(
    [] {
      for (uint32_t first = 0; first < 128; ++first) {
        for (uint32_t second = 0; second < 128; ++second) {
          const uint32_t mid = (first + second) / 2;
          if (is_narrow_wide(first, second) != (first < mid && mid < second)) return false;
        }
      }
      return true;
    }(),
    "one comparison classes a pair as its midpoint does");
constexpr bool is_wide_narrow(uint32_t first, uint32_t second) {
  return is_narrow_wide(second, first);
}

// 0 narrow then wide, 1 wide then narrow, -1 undecided.
int32_t msi_pair_class(const uint16_t* w, int32_t direction) {
  const Pair q = pair_at(w, direction);
  if (is_narrow_wide(q.first, q.second)) return 0;
  if (is_wide_narrow(q.first, q.second)) return 1;
  return kBadChar;
}

// The start or stop pattern from w.
[[gnu::always_inline]] inline int32_t msi_start_stop(const uint16_t* w, int32_t direction) {
  const bool stop = msi_pair_class(w, 1) == 0 && msi_pair_class(w + 1, 2) == 0;
  if (direction == 2) {
    if (stop) return kStop;
    return msi_pair_class(w, 2) == 1 ? kStart : kBadChar;
  }
  if (msi_pair_class(w, 1) == 1) return kStart;
  return stop ? kStop : kBadChar;
}

int32_t msi_start_stop(const ElementRing& r, int32_t p, int32_t direction) {
  // Read backwards, a stop pattern ends in a bar where a start pattern is
  // followed by its quiet zone: the light the sweep ends in is no bar, however
  // narrow the sweep left it.
  if (direction == 2 && cut_by_sweep_edge(r, p + 2))
    return msi_pair_class(ring_widths(r, p), 2) == 1 ? kStart : kBadChar;
  return msi_start_stop(ring_widths(r, p), direction);
}

// Quiet zone z in front of (or after) k digits from q, measured in bits:
// mode 2 asks for one and a half bits, mode 3 for three (this system's own
// measures: MSI has no public standard to set one).  With k = 0 the first
// digit is the measure.
bool msi_quiet_zone(const ElementRing& r, int32_t z, int32_t q, int32_t k, int32_t mode) {
  const uint32_t qw = element_width(r, z);
  if (qw >= static_cast<uint32_t>(general().timeout) || mode < 2 || cut_by_sweep_edge(r, z)) return true;
  const int32_t digits = std::max(k, 1);
  const uint16_t bit = static_cast<uint16_t>(ring_width_sum(r, q, kDigitElements * digits) / (4 * digits));
  if (mode == 2) return qw >= static_cast<uint16_t>(3 * bit) / 2u;
  return qw >= static_cast<uint16_t>(3 * bit);
}

// The analysis' pattern of a start, a stop or a digit of four bits, 0 to 9
// (the MSI/Plessey convention).
int32_t msi_mapper(uint32_t pattern, const ELEMS_T& t) {
  if (t.WB.C == 1 && t.NS.C == 1 && t.NB.C == 0 && t.WS.C == 0 && pattern == kStartPattern) {
    return kStart;
  }
  if (t.WS.C == 1 && t.NB.C == 2 && t.WB.C == 0 && t.NS.C == 0 && pattern == kStopPattern) {
    return kStop;
  }
  if (t.WB.C + t.NB.C != 4 || t.WS.C + t.NS.C != 4) return kBadChar;
  int32_t digit = 0;
  for (int g = 3; g >= 0; --g) {
    const uint32_t group = (pattern >> (2 * g)) & 3;
    if (group != pattern_bits(kBitOne) && group != pattern_bits(kBitZero)) return kBadChar;
    digit = digit * 2 + (group == pattern_bits(kBitOne) ? 1 : 0);
  }
  return digit <= 9 ? digit : kBadChar;
}

bool digit_fails(int32_t v, int32_t struc) {
  return (v == kBadChar && (struc & kStrucBadCharFails)) || (v > 9 && (struc & kStrucNonDigitFails));
}

}  // namespace

// --- The walk memo (msi_memo.h) ---------------------------------------------------

void MsiWalkMemo::bind(const ElementRing& ring, int32_t e, int32_t struc) {
  const int32_t timeout = general().timeout;
  if (edits_ == ring_edits(ring) && limit_ == e && struc_ == struc && timeout_ == timeout) return;
  edits_ = ring_edits(ring);
  limit_ = e;
  struc_ = struc;
  timeout_ = timeout;
  if (++generation_ == 0) {
    for (auto& row : stamp_) std::fill(std::begin(row), std::end(row), 0u);
    generation_ = 1;
  }
}

bool MsiWalkMemo::walk_fails(const ElementRing& ring, int32_t c, int32_t e, int32_t dir, int32_t f,
                             int32_t struc) {
  bind(ring, ring_pos(e), struc);
  const int32_t d = dir - 1;
  int32_t visited[kMaxCodewords];
  int32_t n = 0;
  int32_t pos = ring_pos(c);
  bool fails = false;
  while (n < static_cast<int32_t>(kMaxCodewords)) {
    if (stamp_[d][pos] == generation_) {
      fails = fails_[d][pos];
      break;
    }
    visited[n++] = pos;
    if (ring_gap(e, pos) < f + kDigitElements) {
      const int32_t end = msi_start_stop(ring, pos, dir);
      fails = (end == kBadChar && (struc & kStrucBadCharFails)) ||
              !msi_quiet_zone(ring, pos + f, pos - kDigitElements, 1, unpack_struc(struc).zone_mode);
      break;
    }
    if (digit_fails(decode_msi_digit(ring, pos, dir), struc)) {
      fails = true;
      break;
    }
    pos = ring_pos(pos + kDigitElements);
  }
  for (int32_t i = 0; i < n; ++i) {
    stamp_[d][visited[i]] = generation_;
    fails_[d][visited[i]] = fails;
  }
  return fails;
}

namespace {

// decode_msi_digit on the eight widths from w, inlined into the start test
// that runs at nearly every light element.
[[gnu::always_inline]] inline int32_t decode_digit(const uint16_t* w, int32_t direction) {
  uint32_t widest = 0;
  uint32_t narrowest = static_cast<uint32_t>(general().timeout);
#pragma GCC unroll 8
  for (int32_t i = 0; i < kDigitElements; i += 2) {
    const uint32_t bit = static_cast<uint16_t>(w[i] + w[i + 1]);  // as ring_width_sum
    widest = std::max(widest, bit);
    narrowest = std::min(narrowest, bit);
  }
  // Bits (a bar and a space each) of one width within a third: this
  // system's own tolerance, MSI having no public standard to set one.
  if (3 * widest > 4 * narrowest) return kBadChar;
  const uint32_t lo = narrowest / 2;
  const uint32_t hi = widest / 2;
  // Each bit against the bounds: 0 narrow then wide, 1 wide then narrow
  // (the first test decides when both hold), no bit when neither holds.
  // The digit fails when any bit is none: the first bit is looked at on its
  // own (equal widths fail there), the other three are classed without
  // branching.
  const auto classify = [&](int32_t i, bool& zero) {
    const Pair q = pair_at(w + 2 * i, direction);
    zero = (q.first < hi) & (q.second > lo);
    const bool one = (q.first > lo) & (q.second < hi);
    return zero | one;
  };
  bool first_zero = false;
  if (!classify(0, first_zero)) return kBadChar;
  int32_t value = first_zero ? 0 : 1;
  bool decoded = true;
#pragma GCC unroll 8
  for (int32_t i = 1; i < 4; ++i) {
    bool zero = false;
    decoded = decoded & classify(i, zero);
    const int32_t bit = zero ? 0 : 1;
    if (direction == 2) value |= bit << i;  // the first pair is the least significant bit
    else value = value * 2 + bit;
  }
  return decoded ? value : kBadChar;
}

// Whether the eight widths from w form a digit, as decode_digit finds it.
// Swapping a pair's two elements swaps the two ways it can be a bit, so a
// digit that decodes one way decodes the other way too: a start test, which
// only asks whether its digits decode, reads them forwards whatever its
// direction.
//
// Worked out in the 16-bit lanes of SSE2 registers, for the start test that
// runs at nearly every light element: the bits' widths (lanes 0, 2, 4, 6,
// modulo 65536 as decode_digit adds them), their widest and narrowest by
// swapping the register's halves and then its pairs of lanes, and every
// element against both bounds at once.  Nearly every digit on noise fails
// the bits' tolerance, which is the one branch.
bool digit_decodes(const uint16_t* w) {
  const __m128i widths = eight_widths(w);
  const __m128i bits = in_signed_order(_mm_add_epi16(widths, _mm_srli_si128(widths, 2)));
  const __m128i halves_swapped = _mm_shuffle_epi32(bits, _MM_SHUFFLE(1, 0, 3, 2));
  __m128i widest = _mm_max_epi16(bits, halves_swapped);
  __m128i narrowest = _mm_min_epi16(bits, halves_swapped);
  widest = _mm_max_epi16(widest, _mm_shuffle_epi32(widest, _MM_SHUFFLE(2, 3, 0, 1)));
  narrowest = _mm_min_epi16(narrowest, _mm_shuffle_epi32(narrowest, _MM_SHUFFLE(2, 3, 0, 1)));
  const auto lane0 = [](__m128i x) {
    return (static_cast<uint32_t>(_mm_cvtsi128_si32(x)) & 0xFFFFu) ^ 0x8000u;
  };
  const uint32_t wide = lane0(widest);
  const uint32_t narrow = std::min(static_cast<uint32_t>(general().timeout), lane0(narrowest));
  if (3 * wide > 4 * narrow) return false;
  const __m128i lo = _mm_set1_epi16(static_cast<int16_t>(narrow / 2));
  const __m128i hi = _mm_set1_epi16(static_cast<int16_t>(wide / 2));
  // Elements not below hi and not above lo (a saturated difference of 0),
  // one bit each: element i in bit i, and in bit 8 + i.
  const __m128i zero = _mm_setzero_si128();
  const __m128i not_below_hi = _mm_cmpeq_epi16(_mm_subs_epu16(hi, widths), zero);
  const __m128i not_above_lo = _mm_cmpeq_epi16(_mm_subs_epu16(widths, lo), zero);
  const uint32_t outside =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(not_below_hi, not_above_lo)));
  const uint32_t below_hi = ~outside & 0xFFu;
  const uint32_t above_lo = (~outside >> 8) & 0xFFu;
  // Bit 2 j for the pair of elements 2 j and 2 j + 1: 0 narrow then wide,
  // 1 wide then narrow; every pair must be one of them.
  const uint32_t zero_bits = below_hi & (above_lo >> 1);
  const uint32_t one_bits = above_lo & (below_hi >> 1);
  return ((zero_bits | one_bits) & 0x55u) == 0x55u;
}

// Where the digits begin after the pattern at w + 1 (w[1], w[2], ...), as
// msi_start_stop(w + 1, 1) finds it: past a start read forwards (offset 3,
// direction 1), past a stop laid down backwards (offset 4, direction 2), or
// at w itself when it is neither.  On noise each of the three comes up
// about as often as the others, so the offset is computed, not branched
// to.  (A stop begins with a pair of class 0, so it is never a start too.)
struct DigitsStart {
  int32_t offset;
  int32_t direction;
};
DigitsStart digits_after_pattern(const uint16_t* w) {
  const bool start = is_wide_narrow(w[1], w[2]);
  const bool first_pair = is_narrow_wide(w[1], w[2]);
  const bool second_pair = is_narrow_wide(w[3], w[2]);
  const bool stop = first_pair & second_pair;
  return {3 * static_cast<int32_t>(start) + 4 * static_cast<int32_t>(stop),
          1 + static_cast<int32_t>(stop)};
}

// The start test at a light element p.
[[gnu::noinline]] int32_t light_start(const ElementRing& ring, int32_t p, int32_t start) {
  const uint16_t* w = ring_widths(ring, p);
  // START: the quiet-zone mode, the start-pattern mode and the number of
  // digits that must decode.
  const auto [quiet_mode, mode, k] = unpack_start(start);
  int32_t c = 0;  // the first digit's offset from p
  int32_t direction = 1;
  if (mode == 1) {
    c = 3;
  } else if (mode >= 2) {
    const DigitsStart digits = digits_after_pattern(w);
    c = digits.offset;
    direction = digits.direction;
  }
  // Quiet-zone modes 0 and 1 pass any leading element.
  if (quiet_mode >= 2 && !msi_quiet_zone(ring, p, p + c, k, quiet_mode)) return 0;
  for (int32_t i = 0; i < k; ++i, c += kDigitElements) {
    if (!digit_decodes(w + c)) return 0;
  }
  return direction;
}

}  // namespace

int32_t decode_msi_digit(const ElementRing& ring, int32_t p, int32_t direction) {
  return decode_digit(ring_widths(ring, p), direction);
}

// Most candidates are turned away by their type alone, before the test
// proper sets up.
int32_t msi_test_start(SweepInput in, int32_t p, int32_t start) {
  // A start is tested at its leading light element, or at the pass's start
  // when the sweep begins in the symbol's first bar.
  if (element_type(in.ring, p) != ELEM_LIGHT && !bar_cut_by_sweep_edge(in.ring, p + 1)) return 0;
  return light_start(in.ring, p, start);
}

int32_t msi_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc) {
  const ElementRing& ring = in.ring;
  const int32_t dir = (*direction == 2) ? 2 : 1;
  const int32_t zone_mode = unpack_struc(struc).zone_mode;
  // A start, one digit, a stop and the trailing element take 14 elements.
  if (ring_gap(e, s) < 14) return s;
  codes.count = 0;
  if (!codes.push(static_cast<uint32_t>(msi_start_stop(ring, s + 1, dir)))) return s;
  int32_t c = dir == 1 ? s + 3 : s + 4;
  const int32_t f = dir == 1 ? 3 : 2;  // length of the end pattern
  // The walk below reads floor((gap - f) / 8) digits before the end
  // pattern and gives up once the list holds 99 codewords: a limit that far
  // away can never be reached, so the digits need not be decoded.
  if (ring_gap(e, c) >= f + kDigitElements * static_cast<int32_t>(kMaxCodewords - 1)) return s;
  if (ring_gap(e, c) >= f && in.memos.msi.walks.walk_fails(ring, c, e, dir, f, struc)) return s;
  while (ring_gap(e, c) >= f) {
    if (codes.count >= kMaxCodewords) return s;
    if (ring_gap(e, c) < f + kDigitElements) {
      const int32_t end = msi_start_stop(ring, c, dir);
      if (end == kBadChar && (struc & kStrucBadCharFails)) return s;
      if (!codes.push(static_cast<uint32_t>(end))) return s;
      c += f;
      break;
    }
    const int32_t v = decode_msi_digit(ring, c, dir);
    if (v == kBadChar && (struc & kStrucBadCharFails)) return s;
    if (v > 9 && (struc & kStrucNonDigitFails)) return s;
    if (!codes.push(static_cast<uint32_t>(v))) return s;
    c += kDigitElements;
  }
  if (codes.count < 3) return s;
  // The trailing quiet zone is measured against the last digit.
  if (!msi_quiet_zone(ring, c, c - f - kDigitElements, 1, zone_mode)) return s;
  return finish_read(codes, dir, direction, c);
}

// A symbol is the start pattern, digits (the last a check digit) and the
// stop pattern, after the MSI/Plessey convention.
int32_t msi_validate(Codewords codes) {
  const uint32_t n = codes.count;
  if (n == 0) return ENOCHARS;
  if (has_bad_char(codes)) return EBADCHAR;
  if (any_inner(codes, [](uint32_t c) { return c > 9; })) return ENDIGIT;
  if (as_signed(codes[0]) != kStart) return ESTART;
  if (as_signed(codes[n - 1]) != kStop) return ESTOP;
  if (n < 4) return ETOOSHORT;
  return 0;
}

int32_t msi_build_text(TextBuffer& text, Codewords codes) {
  // The data digits: the start, the last digit (the check digit position)
  // and the stop are left out.
  for (uint32_t i = 1; i + 2 < codes.count; ++i) {
    const uint32_t v = codes[i];
    const uint8_t ch = as_signed(v) == kBadChar ? 0xFF : static_cast<uint8_t>('0' + (v & 15));
    if (!text.push(ch)) break;
  }
  return 0;
}

int32_t msi_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T*, AnalysisMemos&) {
  ELEMS_T totals{};
  const int32_t bc = asp->BC;
  if (bc < 15) {
    asp->CC = 0;
    return 0;
  }
  const BARINFO_T* bip = asp->BIP;
  decode_two_width(asp->CIP[0], totals, &bip[1], 2, 2.0f, msi_mapper);
  int32_t i = 1;
  int32_t k = 3;
  for (; k <= bc - 4 && i < CODESIZE - 1; k += kDigitElements) {
    decode_two_width(asp->CIP[i++], totals, &bip[k], kDigitElements, 8.0f, msi_mapper);
  }
  // The stop, when the decode holds its records.
  if (k + 2 <= bc) decode_two_width(asp->CIP[i++], totals, &bip[k], 3, 8.0f / 3.0f, msi_mapper);
  set_symbol_statistics(*aip, totals);
  for (int32_t j = 0; j < i; ++j) two_width_decodability(asp->CIP[j], aip->Z, aip->N);
  asp->CC = static_cast<uint16_t>(i);
  return i;
}

uint32_t msi_char_modules(CHARGAIN_T& cg, uint32_t codeword) {
  const int32_t w = as_signed(codeword);
  if (w == kStart || w == kStop) {
    cg.COUNT = cg.SELEM = cg.CMODS = w == kStart ? 2 : 3;
    cg.PATT = w == kStart ? kStartPattern : kStopPattern;
    return cg.PATT;
  }
  cg.COUNT = cg.CMODS = kDigitElements;
  if (w == kBadChar) {
    cg.SELEM = 0;  // no character
    cg.PATT = 0;
    return 0;
  }
  cg.SELEM = kDigitElements;
  cg.PATT = digit_pattern(codeword & 15);
  return cg.PATT;
}

int32_t msi_init() { return 0; }
void msi_exit() {}

namespace {

// An MSI read with a dark lead is a negative symbol, even where negative
// symbols are otherwise refused.
DarkLead msi_dark_lead(Codewords) { return DarkLead::kNegative; }

constexpr FinderRules kMsiFinderRules{msi_dark_lead, nullptr, false, nullptr};

// MSI has no public standard: its tolerance steps by X dimension
// (micrometres), its minimum PCS and its aperture are this system's own.
float msi_tolerance(const TRADINFO_T&, float x) {
  if (x <= 200) return 0.1875f;
  if (x <= 400) return 0.25f;
  if (x <= 500) return 0.3f;
  return 1.0f / 3.0f;
}

float msi_pcs_minimum(float, const TNEWREADERINFO&) { return 0.5f; }

uint16_t msi_aperture(float, const CODESTR*, uint16_t) { return 200; }

constexpr GradingRules kMsiGradingRules{
    .measure = CharacterMeasure::kTwoWidth,
    .tolerance = msi_tolerance,
    .pcs_minimum = msi_pcs_minimum,
    .aperture = msi_aperture,
};

}  // namespace

namespace {

// The two elements of a pattern's pair from x against their mean, which
// msi_pair_class splits them at, into out[0] and out[1].
void split_pattern_pair(const ElementRing& ring, int32_t x, SplitElement* out) {
  const uint32_t a = element_width(ring, x);
  const uint32_t b = element_width(ring, x + 1);
  const float mid = static_cast<float>((a + b) / 2);
  out[0] = {static_cast<float>(a), mid, a <= b};
  out[1] = {static_cast<float>(b), mid, b < a};
}

// A start (two elements) or stop (three, two pairs) pattern from x.
float pattern_margin(const ElementRing& ring, int32_t x, int32_t elements) {
  SplitElement split[4];
  split_pattern_pair(ring, x, split);
  if (elements == 3) split_pattern_pair(ring, x + 1, split + 2);
  return two_width_margin(split, elements == 3 ? 4 : 2);
}

// A digit from x: each bit's narrow element against half the widest bit,
// its wide one against half the narrowest, as decode_digit classes the bit
// in the reading direction (narrow first when both ways fit).
float digit_margin(const ElementRing& ring, int32_t x, int32_t direction) {
  const uint16_t* w = ring_widths(ring, x);
  uint32_t widest = 0;
  uint32_t narrowest = UINT32_MAX;
  for (int32_t i = 0; i < kDigitElements; i += 2) {
    const uint32_t bit = static_cast<uint16_t>(w[i] + w[i + 1]);
    widest = std::max(widest, bit);
    narrowest = std::min(narrowest, bit);
  }
  const float lo = static_cast<float>(narrowest / 2);
  const float hi = static_cast<float>(widest / 2);
  SplitElement split[kDigitElements];
  for (int32_t i = 0; i < kDigitElements; i += 2) {
    const Pair q = pair_at(w + i, direction);
    const bool first_narrow = q.first < hi && q.second > lo;
    const float narrow = static_cast<float>(first_narrow ? q.first : q.second);
    const float wide = static_cast<float>(first_narrow ? q.second : q.first);
    split[i] = {narrow, hi, true};
    split[i + 1] = {wide, lo, false};
  }
  return two_width_margin(split, kDigitElements);
}

}  // namespace

// Each character's margin against the decoder's thresholds: swept in
// reverse, the stop's three elements come first and the start's two last.
void msi_char_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t,
                      int32_t direction, CharMargins& margins) {
  SweepMargins out(margins, codes, direction);
  const int32_t lead = out.reversed() ? 3 : 2;
  framed_margins(
      out, s, lead, 5 - lead, kDigitElements,
      [&ring](int32_t x, int32_t elements, int32_t) { return pattern_margin(ring, x, elements); },
      [&ring, direction](int32_t x) { return digit_margin(ring, x, direction); });
}

const SYMBDESC_T& msi_descriptor() {
  static const SYMBDESC_T descriptor =
      make_descriptor(MSI, {GRADEX_DECODER_OPS(msi),
                            .FINDER = &kMsiFinderRules,
                            .GRADING = &kMsiGradingRules});
  return descriptor;
}

}  // namespace gradex
