// GS1 DataBar decoder: omnidirectional (and its stacked rows), Limited and
// Expanded (and its stacked rows), the eight operations of the "RSS"
// descriptor and the pieces they share.
//
// Codewords: bits 0-23 the value (a character value, a finder number -
// omnidirectional 0..8, Expanded 0..5 for A..F -, a Limited check value
// 0..88 or a guard code); bit 27 Limited character; bit 28 Expanded
// character or finder; bit 29 read right to left; bit 30 parity (see the
// reads); bit 31 pattern codeword (a finder or the Limited check
// character).  -1 marks a character or finder that could not be decoded.
// Guard codes: 0xFFFFFF omnidirectional / Expanded guard, 0xFFFFFD and
// 0xFFFFFE the Limited left and right guard.
//
// Lists in symbol order: omnidirectional 8 codewords (guard, outside 1,
// finder 1, inside 2, inside 4, finder 2, outside 3, guard), one stacked row
// 5 (guard, character, finder, character, guard); Limited 5 (guard, left,
// check, right, guard); Expanded guard, then per finder its left character,
// the finder and its right character, then a guard.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/symbology.h"

namespace gradex {

// GS1 DataBar configuration FLAGS bits.
// Bit 0: refuse Limited reads that start on a light element.
inline constexpr int32_t kRssFlagNoLightStart = 1;

namespace rss {

inline constexpr uint32_t kValueMask = 0xFFFFFF;
inline constexpr uint32_t kLimitedBit = 1u << 27;
inline constexpr uint32_t kExpandedBit = 1u << 28;
inline constexpr uint32_t kReversedBit = 1u << 29;
inline constexpr uint32_t kParityBit = 1u << 30;
inline constexpr uint32_t kPatternBit = 1u << 31;
inline constexpr uint32_t kUndecoded = 0xFFFFFFFF;
inline constexpr uint32_t kGuard = 0xFFFFFF;
inline constexpr uint32_t kLimitedLeftGuard = 0xFFFFFD;
inline constexpr uint32_t kLimitedRightGuard = 0xFFFFFE;
// The longest list a read may produce (a stored RAWARRAY holds 99).
inline constexpr uint32_t kMaxCodewords = 99;

// Start bits of test_start.
inline constexpr int32_t kStartOmniForward = 0x01;
inline constexpr int32_t kStartOmniReversed = 0x02;
inline constexpr int32_t kStartExpandedForward = 0x04;
inline constexpr int32_t kStartExpandedReversed = 0x08;
inline constexpr int32_t kStartLimitedForward = 0x10;
inline constexpr int32_t kStartLimitedReversed = 0x20;
inline constexpr int32_t kStartExpandedFinderFirst = 0x40;
// A read that begins with a bar after its quiet zone (the rows of a stacked
// Expanded symbol that zint shifts by one module, and every symbol swept
// from its end, which is a bar): it is read from that bar on, as the start
// bits found there say, and keeps the quiet zone as its start.
inline constexpr int32_t kStartAfterBar = 0x80;

// A pattern codeword: negative and not -1.
constexpr bool is_pattern(uint32_t c) { return (c & kPatternBit) != 0 && c != kUndecoded; }
constexpr uint32_t value_of(uint32_t c) { return c & kValueMask; }
constexpr bool is_guard(uint32_t c, uint32_t code) {
  return (c & kPatternBit) == 0 && value_of(c) == code;
}

// Text codes of the decoder that have no message of their own.
inline constexpr int32_t kTextInvalid = -1;
inline constexpr int32_t kTextSizeBit = -393;
inline constexpr int32_t kTextParityBit = -394;
inline constexpr int32_t kTextLength = -395;
inline constexpr int32_t kTextUndecodable = -396;
inline constexpr int32_t kRowsContradict = -397;
inline constexpr int32_t kTextInvalidSequence = -9999;

}  // namespace rss

// --- Value and width arithmetic ------------------------------------------------

int32_t rss_value(const int32_t* widths, int32_t n, int32_t max_width, int32_t no_narrow);
// The widths whose value is `value`; false (widths unspecified) when the value
// is out of range for the arguments.
bool rss_widths(int32_t value, int32_t modules, int32_t n, int32_t max_width, int32_t no_narrow,
                int32_t* widths);
// The element widths of a data character codeword, in element order (reversed
// when it carries bit 29); answers the number of elements (8, or 14 for a
// Limited character), 0 when the codeword is no valid character.
int32_t rss_value_to_widths(uint32_t c, int32_t* widths);
// One bit per module, first element in the highest bits, the first run dark
// unless parity is set; only the total width's low bits are kept.
uint32_t rss_module_pattern(const int32_t* widths, int32_t n, bool parity);

// --- Reading from the element ring ------------------------------------------------

// The STRUC settings the reads obey (ISO/IEC 24724 leaves them to the
// reader): bit 0, every character must be decoded; bit 2, both ends of the
// list must be the 0xFFFFFF guard.
inline bool rss_struc_needs_every_char(int32_t struc) { return unpack_struc(struc).first; }
inline bool rss_struc_needs_guard_ends(int32_t struc) { return unpack_struc(struc).third; }

// The reads below take the ring they read; the Limited read also takes the
// decoder's memos, which carry its block sums from one call to the next.
int32_t rss_detect_finder(const ElementRing& ring, int32_t q);
uint32_t rss_finder_value(const ElementRing& ring, int32_t q, bool backwards, bool parity);
uint32_t rss_read_char(const ElementRing& ring, int32_t x, int32_t ref, int32_t next, int32_t m,
                       bool backwards, bool parity);
int32_t rss_char_value(const int32_t* w, int32_t m, int32_t next);
bool rss_check_struc(Codewords list, int32_t struc);
void rss_reverse_codewords(CodewordList& list);
int32_t rss_read_omni(const ElementRing& ring, CodewordList& list, int32_t s, int32_t e,
                      int32_t struc);
int32_t rss_read_expanded(const ElementRing& ring, CodewordList& list, int32_t s, int32_t e,
                          int32_t start, int32_t struc);

// Limited.
// A Limited symbol begins with a 1-module guard before a 26-module left
// character (ISO/IEC 24724:2011, GS1 DataBar Limited symbol structure); the
// bounds below, in 52nds of the character's width sum a (half modules), are
// this reader's own tolerances.
// The Limited start verdict: 0 when both checks below hold, else -2.
int32_t rss_limited_start_verdict(int64_t g, int64_t a, int64_t pmin, int64_t pmax);
// Its check of the guard width g against the character sum a (inline: the
// start test runs it at nearly every element, before the pair sums).
inline bool rss_limited_guard_fits(int64_t g, int64_t a) {
  return a < 52 * g && 52 * (g + 1) <= 3 * a;
}
// Its check of the least and greatest pair sums against a.
inline bool rss_limited_pairs_fit(int64_t a, int64_t pmin, int64_t pmax) {
  return 52 * (pmax + 1) <= 19 * a && 5 * a < 52 * pmax && 52 * (pmin + 1) <= 7 * a &&
         3 * a < 52 * pmin;
}
// The window test of a Limited block on its three character sums (left,
// check, right; in ring order): (52 / l - 26 / r) * c in doubles lies
// between 16.5 and 19.5 (false for a zero l or r): the check character's
// 18 modules (ISO/IEC 24724:2011, GS1 DataBar Limited check character)
// within this reader's own tolerance of 1.5 modules. The first answers as
// the second, rejecting most windows on integers before the doubles.
bool rss_limited_window_ok(int64_t left, int64_t check, int64_t right);
bool rss_limited_window_in_doubles(int64_t left, int64_t check, int64_t right);
int32_t rss_read_limited(SweepInput in, CodewordList& list, int32_t s, int32_t e,
                         int32_t direction, int32_t struc, int32_t* read_direction);
// The first element of the block a Limited read from s in `direction` (1
// forwards, 2 reversed) reads.
inline int32_t rss_limited_block(int32_t s, int32_t direction) {
  return direction == 1 ? s + 2 : s + 3;
}
// Whether the sweep's memo holds that block's window as failing, when the
// read answers s (inline: the DataBar read asks it before each Limited
// read, which most of the time it need not make).
inline bool rss_limited_known_to_fail(SweepInput in, int32_t s, int32_t direction) {
  const RssFailingWindows& windows = in.memos.rss.windows;
  const int32_t x = rss_limited_block(s, direction);
  return windows.holds(in.ring, x) && windows.fails(x);
}
int32_t rss_limited_char_value(const int32_t* n);
// The margins of a Limited read from s (its five codewords in symbol order,
// read in `direction`): each character's pair sums against the rounding
// rss_resolve_modules takes them to whole modules by, on the module the
// decoder gives that character.
void rss_limited_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t direction,
                         CharMargins& margins);
int32_t rss_limited_check_value(const int32_t* n);
bool rss_resolve_modules(const int32_t* w, int64_t module, int32_t b, int32_t* n);

// --- Descriptor operations -----------------------------------------------------------

InitOp rss_init;
ExitOp rss_exit;
// Each character's margin from the decoder's decision boundaries.
CharMarginsOp rss_char_margins;
TestStartOp rss_test_start;
ReadOp rss_read;
ValidateOp rss_validate;
BuildTextOp rss_build_text;
AnalyseCharsOp rss_analyse_chars;

// --- Per-character analysis from the profile -------------------------------------

// V, S and WB of a group of n widths (eighths of a sample) over m modules.
void rss_char_measures(CHARINFO_T& ci, const double* widths, int32_t m, int32_t n, bool bar_first);
// The decoders over an edge list of n positions (eighths of a sample), writing
// from the record after the left guard; each answers the records written.
// The omnidirectional one casts its votes in (and checks against) `votes`.
int32_t rss_profile_omni(RssVotes& votes, CHARINFO_T* records, const int64_t* edges, int32_t n);
// Limited also tells whether the block it decoded was read right to left.
int32_t rss_profile_limited(CHARINFO_T* records, const int64_t* edges, int32_t n, bool* backwards);
int32_t rss_profile_expanded(CHARINFO_T* records, const int64_t* edges, int32_t n);
CharModulesOp rss_char_modules;
const SYMBDESC_T& rss_descriptor();

// What grading asks of GS1 DataBar (rss_grading.cpp).
extern const GradingRules kRssGradingRules;

// --- Check characters ------------------------------------------------------------------

// The weighted sum of a character's element widths, or -1 when the
// codeword is no character the weights are for.
int32_t rss_char_weighted_sum(uint32_t c, const int32_t* weights, int32_t weight_count);
template <std::size_t N>
int32_t rss_char_weighted_sum(uint32_t c, const std::array<int32_t, N>& weights) {
  return rss_char_weighted_sum(c, weights.data(), static_cast<int32_t>(N));
}
int32_t rss_parity_calc(Codewords cw, const CODESTR& text);
int32_t rss_parity_read(Codewords cw, const CODESTR& text);

// --- Texts -------------------------------------------------------------------------------

// Writes the GS1 mod 10 check digit of the 13 digits at d as d[13] and ends
// the string after it (d holds at least 15 characters).
void gtin_check_digit(char* d);
int32_t rss_check_sequence(Codewords list, int32_t* finders);
int32_t rss_expanded_text(TextBuffer& text, Codewords list);
int32_t rss_expanded_string(TextBuffer& text, Codewords list);
// A text that reports itself incomplete ("...|"): one row or half of a
// multi-row symbol, an incomplete segment sequence, or a text error.
bool rss_partial_text(const CODESTR& text);
// The standard Expanded finder sequence for f finders (2..11), codes with
// bits 31 and 28, bit 29 for a finder of the second kind, value 0..5.
const uint32_t* rss_standard_sequence(int32_t f);
inline constexpr int32_t kMaxExpandedFinders = 11;

// The Expanded bit buffer (22 words of 16 bits, bit 0 the most significant
// bit of word 0).  Out-of-range addressing reads 0 / stores nothing and
// writes "\nerror pos, count\n" to standard output.
uint32_t rss_get_bits(const uint16_t* buffer, int32_t pos, int32_t count);
void rss_put_bits(uint16_t* buffer, int32_t pos, int32_t count, uint32_t value);

}  // namespace gradex
