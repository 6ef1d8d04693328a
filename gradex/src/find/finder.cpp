#include "find/finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/settings.h"
#include "symbologies/check_chars.h"
#include "symbologies/legacy_ring.h"
#include "symbologies/symbology.h"

namespace gradex {

namespace {

FinderState g_finder;

// The work buffers of a read attempt, sized for the longest read the ring
// can hold; the cut to what a scan stores happens on accept.
uint32_t g_work_words[kWorkCodewords];
uint8_t g_work_chars[kWorkText];
CodewordList g_work_list{0, kWorkCodewords, g_work_words};
TextBuffer g_work_text{0, kWorkText, g_work_chars};

constexpr uint32_t kStoredMax = CODESIZE - 1;  // codewords / characters a scan holds

// A read that passed the finder's checks but not its symbology's
// validation (or a check character the symbology always carries is wrong),
// or a clean read without a quiet zone at its candidate: kept aside while
// the finder looks on (see find_symbol).  What is kept is where and how it
// was read; reads depend only on the ring and the settings, so it is read
// again when it stands, which also leaves the decoder's own state (that its
// analysis of the scan uses) as that read sets it.
struct HeldRead {
  bool held = false;
  uint64_t start_serial = 0;  // ring_serial() number of its first element
  uint64_t pass = 0;          // the pass it was read in
  int32_t method_bit = 0;     // that pass's detection method
  int32_t symb = NOSYMB;
  int32_t start = 0;          // candidate and limit of the read
  int32_t limit = 0;
  int32_t start_result = 0;   // the symbology's start result then
  bool clean = false;         // its validation and check characters found nothing wrong
  int32_t elements = 0;       // the elements it spans
};

// The pass of the held read as it ended, when a later pass has begun since:
// put back into the ring before the read is read again.
RingSpan g_held_pass;

HeldRead g_held;

int32_t g_method_bit = 0;  // the running pass's method

enum class ReadOutcome { kNone, kClean, kRejected };

bool in_table(int32_t c) { return c >= 0 && c < kSymbologies; }

bool is_end_element(uint8_t t) { return t == ELEM_TIMEOUT || t == ELEM_SCAN_END; }


// Elements from the finder position up to the write position, both the
// finder position and the element just pushed included.
uint64_t elements_ahead() {
  const uint64_t now = ring_serial();
  return now > g_finder.position_serial ? now - g_finder.position_serial : 0;
}

void move_finder_to(int32_t pos) {
  g_finder.position = ring_pos(pos);
  g_finder.position_serial = entry_serial(pos);
}

// A finder position whose element has been overwritten (4096 or more
// elements stored after it, e.g. a start pending without a time-out) is
// given up: the finder goes on from the oldest element the ring holds.
// Answers the elements ahead of the finder position then.
uint64_t drop_overwritten_position() {
  const uint64_t ahead = elements_ahead();
  if (ahead <= static_cast<uint64_t>(kRingSize)) return ahead;
  g_finder.start_pending = false;
  g_finder.position_serial = ring_serial() - kRingSize;
  g_finder.position = ring_pos(static_cast<int32_t>(g_finder.position_serial % kRingSize));
  return elements_ahead();
}

void advance_finder() {
  g_finder.position = ring_pos(g_finder.position + 1);
  ++g_finder.position_serial;
}

// The quiet-zone precondition of the start tests: the candidate is at least
// as wide as the next two elements together, or ends a stretch without edges.
bool quiet_zone_candidate(int32_t q) {
  const uint16_t next_two = ring_width_sum(q + 1, 2);
  return element_width(q) >= next_two || is_end_element(element_type(q));
}

// The work text as a scan stores it: at most 99 characters.
CODESTR stored_text(const TextBuffer& text) {
  CODESTR out{};
  const uint32_t n = std::min(text.length, kStoredMax);
  out.LEN = static_cast<uint8_t>(n);
  std::memcpy(out.TEXT, text.chars, n);
  return out;
}

// Polarity of a read whose leading element is dark, as its symbology
// tells it; false rejects it.
bool polarity_flags(int32_t c, uint16_t& flags) {
  const FinderRules* rules = symbology(c).FINDER;
  const DarkLead lead = rules != nullptr && rules->dark_lead != nullptr
                            ? rules->dark_lead(view(g_work_list))
                            : DarkLead::kRefusableNegative;
  if (lead == DarkLead::kRefusableNegative && general().failnegs != 0) return false;
  if (lead != DarkLead::kPositive) flags |= BARCODE_NEGATIVE;
  flags |= BARCODE_LMDARK;
  return true;
}

bool self_framed(const SYMBDESC_T& desc) { return desc.FINDER != nullptr && desc.FINDER->self_framed; }

// The symbology's own verdict on a read that passed the shared checks.
bool symbology_lets_stand(int32_t c, const CODESTR& text, int32_t s, int32_t r) {
  const FinderRules* rules = symbology(c).FINDER;
  return rules == nullptr || rules->read_stands == nullptr ||
         rules->read_stands(g_element_ring, view(g_work_list), text, s, r, g_finder.read_direction);
}

void store_read(BARCODE_T* bc, int32_t c, int32_t err, uint16_t flags, const CODESTR& text,
                const CHKDIGIT_T (&checks)[MAX_CDFUNC], int32_t s, int32_t r) {
  for (int j = 0; j < MAX_CDFUNC; ++j) bc->CHKDIGIT[j] = checks[j];
  bc->FORMERR = err;
  bc->SYMB = c;
  const uint32_t n = std::min(g_work_list.count, kStoredMax);
  std::memset(bc->RAW, 0, sizeof(RAWARRAY));
  bc->RAW->COUNT = n;
  std::memcpy(bc->RAW->CW, g_work_words, n * sizeof(uint32_t));
  *bc->COOKED = text;
  bc->BC = static_cast<uint16_t>(ring_gap(r, s));
  if (g_finder.read_direction == 1) {
    flags &= ~BARCODE_REVERSED;
    bc->BARCODE_START = s;
    bc->BARCODE_END = r;
  } else {
    flags |= BARCODE_REVERSED;
    bc->BARCODE_START = r;
    bc->BARCODE_END = s;
    if (bc->BC & 1) flags ^= BARCODE_LMDARK;
  }
  bc->FLAGS = flags;
}

// A read is clean when the symbology's validation finds nothing wrong with
// the codewords a scan keeps and every check character the symbology always
// carries is right.  (A text error is the read's own verdict and stays with
// it, as the configuration's `fmterr` decides.)
bool reads_cleanly(int32_t c, const CHKDIGIT_T (&checks)[MAX_CDFUNC]) {
  const SYMBDESC_T& desc = symbology(c);
  const Codewords stored{g_work_words, std::min(g_work_list.count, kStoredMax)};
  if (desc.validate(stored) != 0) return false;
  for (int j = 0; j < MAX_CDFUNC; ++j)
    if ((desc.CD[j].FLAGS & 1) && checks[j].CDR != checks[j].CDC) return false;
  return true;
}

// A pass that begins with a bar: a symbol read from its scan-start element
// lies at the pass's very start.  One that begins with a light element has
// its quiet zone there, and a read from the scan-start element takes that
// light stretch for its first bar (a Codabar character whose widest bar is
// the quiet zone reads across a GS1 DataBar row): it stands on no quiet
// zone.
bool pass_begins_with_bar(const uint8_t* t) {
  return t[0] == ELEM_SCAN_START && t[1] == ELEM_DARK;
}

// The element at q (its type and the next ones at t) frames a read of its
// stretch: an edgeless stretch, the scan-start element of a pass that
// begins with a bar, or the light the sweep began in.
bool frames_by_stretch(int32_t q, const uint8_t* t) {
  return is_end_element(t[0]) || pass_begins_with_bar(t) ||
         (t[0] == ELEM_LIGHT && element_type(q - 1) == ELEM_SCAN_START);
}

// A read stands at once only behind a quiet zone where the finder found it:
// an element wider than half the three symbol elements after it together,
// an edgeless stretch, or the light the sweep began in; and only between
// margins as wide as its symbology asks (read_has_margins).
// A read of a few characters inside another symbol or in noise seldom has
// them, and a better read may still follow in a later pass.
// (Read from the ring's window, which needs no wrapping: the three widths
// are summed modulo 65536, as ring_width_sum does.)
[[gnu::always_inline]] inline bool quiet_zone_beside(int32_t q) {
  const uint8_t* t = ring_types(q);
  const uint16_t* w = ring_widths(q);
  return frames_by_stretch(q, t) || 2 * uint32_t{w[0]} > static_cast<uint16_t>(w[1] + w[2] + w[3]);
}

// The shared rule's quiet zone at the candidate: wider than the three
// symbol elements after it together, or a frame of its stretch.
bool wider_than_next_three(int32_t q) {
  return frames_by_stretch(q, ring_types(q)) || element_width(q) > ring_width_sum(q + 1, 3);
}

// The narrow module of a read, from its own elements (those between s and
// r): the mean width of the elements narrower than their mean, as a sum
// over a count.  A symbology's narrow elements are one module, so this
// holds under print gain and for any wide-to-narrow ratio.
struct NarrowModule {
  uint64_t sum = 0;
  uint64_t count = 0;
};

NarrowModule narrow_module(int32_t s, int32_t r) {
  const int32_t n = ring_gap(r, s) - 1;
  const uint64_t total = ring_width_total(s + 1, n);
  NarrowModule m;
  for (int32_t i = 1; i <= n; ++i) {
    const uint64_t w = element_width(s + i);
    if (w * static_cast<uint64_t>(n) < total) {
      m.sum += w;
      ++m.count;
    }
  }
  if (m.count == 0) m = {total, static_cast<uint64_t>(std::max(n, 0))};  // all alike
  return m;
}

// Most symbologies ask for 10 modules on either side; nine of the read's
// narrow modules tell a quiet zone from any element inside a symbol, GS1
// DataBar's of up to eight modules included.
constexpr uint32_t kSharedMarginTenths = 90;

// A read from s to r has the margins its symbology asks for on both sides.
// A fragment read inside a symbol (from a wide element that passes for a
// quiet zone, or up to an end pattern that the symbol's characters happen
// to form) lacks one of them.
bool read_has_margins(int32_t c, int32_t s, int32_t r) {
  const FinderRules* rules = symbology(c).FINDER;
  if (rules != nullptr && rules->margins_hold != nullptr)
    return rules->margins_hold(g_element_ring, view(g_work_list), s, r, g_finder.read_direction);
  if (!wider_than_next_three(s)) return false;
  const NarrowModule m = narrow_module(s, r);
  return margin_holds(g_element_ring, s, -1, m.sum, m.count, kSharedMarginTenths) &&
         margin_holds(g_element_ring, r, 1, m.sum, m.count, kSharedMarginTenths);
}

bool begins_stretch(uint8_t t) { return t == ELEM_SCAN_START || t == ELEM_TIMEOUT; }

// A read from s to r (sweep order; r at most the limit e) that spans its
// stretch of elements: at most a light element (its quiet zone) lies
// between the scan-start or time-out element before it and s, and at most
// the limit follows r.
bool spans_its_stretch(int32_t s, int32_t r, int32_t e) {
  const bool leading = begins_stretch(element_type(s)) || begins_stretch(element_type(s - 1)) ||
                       (element_type(s - 1) == ELEM_LIGHT && begins_stretch(element_type(s - 2)));
  return leading && ring_gap(e, r) <= 1;
}

// A read from s to r whose last element is the stretch a time-out or the
// sweep's end cut after a space (the element before it is not of its first
// bar's kind, which tells a negative image too) took a bar for its trailing
// quiet zone: the bar ran into the end with too little margin after it for
// an edge.  Another pass may still find that edge and read the symbol with
// all its elements.
bool ends_in_a_bar(int32_t s, int32_t r) {
  return is_end_element(element_type(r)) && element_type(r - 1) != element_type(s + 1);
}

// Whether the pass that read s to r (r at most the limit e) split the
// elements there: two elements of one shade side by side (an edge that
// noise repeated) within the read or among the few beyond either margin
// in its stretch (one beside a margin is a part of it, as margin_holds
// measures it).  A pass whose edges come that close to the noise cuts
// a symbol's elements into sub-module pieces, and a read of some of them
// (its module as small as they are, so that any element of the symbol
// around it passes for a margin) is as likely as not a fragment of it.
bool split_by_noise(int32_t s, int32_t r, int32_t e) {
  constexpr int32_t kNear = 6;
  const auto shade = [](int32_t at) {
    const uint8_t t = element_type(at);
    return t == ELEM_DARK || t == ELEM_LIGHT ? int{t} : -1;
  };
  int32_t first = s;
  for (int32_t k = 0; k < kNear && shade(first - 1) >= 0; ++k) --first;
  const int32_t last = ring_pos(r + std::min(kNear, ring_gap(e, r)));
  for (int32_t at = first; at != last; at = ring_pos(at + 1)) {
    const bool margin_split = ring_pos(at + 1) == s || at == r;  // margin_holds spans those
    if (!margin_split && shade(at) >= 0 && shade(at) == shade(at + 1)) return true;
  }
  return false;
}

// A self-framed symbology (GS1 DataBar) needs no quiet zone, but a read
// that reports itself incomplete stands at once only when it spans its
// stretch, as a row of a stacked symbol does, which is all one sweep of it
// can read; a half or a segment sequence that other elements follow (a
// symbol read in part, or a fragment of another symbol) gives way to a
// whole symbol.
bool stands_at_once(int32_t c, int32_t s, int32_t r, int32_t e, const CODESTR& text) {
  const SYMBDESC_T& desc = symbology(c);
  if (ends_in_a_bar(s, r)) return false;
  if (!self_framed(desc))
    return quiet_zone_beside(s) && read_has_margins(c, s, r) && !split_by_noise(s, r, e);
  const bool partial = desc.FINDER->partial != nullptr && desc.FINDER->partial(text);
  return !partial || spans_its_stretch(s, r, e);
}

// Whether a read, clean or not, of `elements` elements after the one of
// serial number `first` is a better one to hold than the read held so far.
// Of two reads among the same elements the longer covers more of the
// symbol (a fragment read inside it covers only a part, even a clean part
// of a symbol whose whole read its validation rejects), and of two as long
// the clean one is better; of two apart (each pass has elements of its
// own, so reads in two passes are apart too) a clean read beats a
// rejected one.
bool better_to_hold(bool clean, uint64_t first, int32_t elements) {
  if (!g_held.held) return true;
  const uint64_t held_first = g_held.start_serial;
  const bool overlap = first <= held_first + g_held.elements && held_first <= first + elements;
  if (overlap && elements != g_held.elements) return elements > g_held.elements;
  if (clean != g_held.clean) return clean;
  return elements > g_held.elements;
}

// Keeps the best rejected or unframed read aside.
void hold_read(int32_t c, int32_t s, int32_t r, int32_t e, bool clean) {
  const int32_t elements = ring_gap(r, s) - 1;
  const uint64_t first = entry_serial(s);
  if (!better_to_hold(clean, first, elements)) return;
  g_held = HeldRead{true, first, g_finder.pass, g_method_bit, c, s, e,
                    symbconf(c).START_RESULT, clean, elements};
  g_held_pass.count = 0;
}

// At the end of the held read's pass, while the ring still holds it.
void save_held_pass(int32_t pass_end) {
  if (!g_held.held || g_held.pass != g_finder.pass) return;
  save_ring_span(g_held_pass, g_finder.pass_start, ring_gap(pass_end, g_finder.pass_start) + 1);
}

// The held read stands at the last pass's scan-end element, or at a
// time-out of the last pass when that pass read it, so long as the ring
// still holds its elements.
bool held_read_stands(uint8_t type) {
  if (!g_held.held) return false;
  if (ring_serial() - g_held.start_serial >= static_cast<uint64_t>(kRingSize)) return false;
  return type == ELEM_SCAN_END || g_held.pass == g_finder.pass;
}

// The text error of a held read that stands: its own, or else the one its
// symbology gives a read that is only a part of the symbol.
int32_t standing_error(int32_t c, int32_t err, int32_t s, int32_t r) {
  const FinderRules* rules = symbology(c).FINDER;
  if (err != 0 || rules == nullptr || rules->standing_error == nullptr) return err;
  return rules->standing_error(g_element_ring, view(g_work_list), s, r, g_finder.read_direction);
}

// One symbology's attempt at the symbol from s: a clean read goes into bc
// (its end position in `end`), a rejected one is held.
ReadOutcome try_read(BARCODE_T* bc, int32_t c, int32_t s, int32_t e, int32_t& end,
                     bool hold_unclean = true) {
  SYMBCONF_T& conf = symbconf(c);
  const SYMBDESC_T& desc = symbology(c);
  g_work_list.clear();
  g_work_text.clear();
  g_finder.read_direction = conf.START_RESULT;

  const int32_t r = ring_pos(desc.read(SweepInput{g_element_ring, g_decoder_memos}, g_work_list, s, e, &g_finder.read_direction, conf.STRUC));
  constexpr ReadOutcome kNone = ReadOutcome::kNone;
  if (r == s) return kNone;
  if (g_work_list.count > g_work_list.capacity) return kNone;
  if (g_work_list.count < conf.LENGTH[0] || g_work_list.count > conf.LENGTH[1]) return kNone;

  const int32_t err = desc.build_text(g_work_text, view(g_work_list));
  if (g_work_text.length > g_work_text.capacity) return kNone;
  if (err != 0 && conf.FMTERR) return kNone;
  const CODESTR text = stored_text(g_work_text);

  uint16_t flags = 0;
  if (element_type(s) == ELEM_DARK && !polarity_flags(c, flags)) return kNone;
  if (!symbology_lets_stand(c, text, s, r)) return kNone;
  // The check records start as a new slot's: what an earlier sweep's decode
  // left in the slot (a text method that is not evaluated keeps ISASCII)
  // has no part in this read.
  CHKDIGIT_T checks[MAX_CDFUNC] = {};
  for (int j = 0; j < MAX_CDFUNC; ++j)
    if (!evaluate_check(c, j, conf.CDMTHD[j], view(g_work_list), text, checks[j])) return kNone;

  if (hold_unclean) {
    const bool clean = reads_cleanly(c, checks);
    if (!(clean && stands_at_once(c, s, r, e, text))) {
      hold_read(c, s, r, e, clean);
      return ReadOutcome::kRejected;
    }
  }
  store_read(bc, c, hold_unclean ? err : standing_error(c, err, s, r), flags, text, checks, s, r);
  end = r;
  return ReadOutcome::kClean;
}

// The held read, read again into the scan after the start tests at its
// candidate (which some decoders' reads build on, as they did then); false
// when it no longer reads (it always does).
bool take_held_read(BARCODE_T* bc) {
  g_held.held = false;
  if (g_held.pass != g_finder.pass) restore_ring_span(g_held_pass);
  run_start_tests(g_held.start);
  symbconf(g_held.symb).START_RESULT = g_held.start_result;
  int32_t end = g_held.start;
  return try_read(bc, g_held.symb, g_held.start, g_held.limit, end, false) == ReadOutcome::kClean;
}

void fill_salvage(int32_t p) {
  g_finder.salvage.start = g_finder.position;
  g_finder.salvage.end = ring_pos(p);
  g_finder.salvage.flags = 0;
  g_finder.salvage.symb = salvage_symbology();
}

// After a decode the finder moves on as `skiptotmo` says.
void skip_after_decode(int32_t r, int32_t p) {
  switch (general().skiptotmo) {
    case 0:
      move_finder_to(r);
      break;
    case 1:
      move_finder_to(p);
      break;
    case 2:
      move_finder_to(p);
      g_finder.locked = true;
      break;
    default:
      break;
  }
}

}  // namespace

const FinderState& finder_state() { return g_finder; }

namespace {

// The start tests at q of the symbologies is_candidate(i, conf) picks, in
// table order, each result stored as its symbology's START_RESULT (0 for
// those not tested); answers the set of symbologies that found a start
// pattern.
template <typename IsCandidate>
uint32_t start_tests_of(IsCandidate is_candidate, int32_t q) {
  q = ring_pos(q);
  SYMBCONF_T* const conf = persistent().symb;
  const SYMBDESC_T* const desc = &symbology(0);
  uint32_t started = 0;
  int quiet = -1;  // the quiet-zone precondition, looked at once (-1: not yet)
#pragma GCC unroll 8
  for (int i = 0; i < kSymbologies; ++i) {
    conf[i].START_RESULT = 0;
    if (!is_candidate(i, conf[i])) continue;
    if ((conf[i].START & 3) != 0) {
      if (quiet < 0) quiet = quiet_zone_candidate(q) ? 1 : 0;
      if (quiet == 0) continue;
    }
    conf[i].START_RESULT = desc[i].test_start(SweepInput{g_element_ring, g_decoder_memos}, q, conf[i].START);
    if (conf[i].START_RESULT > 0) started |= 1u << i;
  }
  return started;
}

// The start tests of the enabled symbologies, each ENABLE looked at as its
// test comes (no start test or read changes a setting, so this is the set
// drawn up once per finder call).
uint32_t enabled_start_tests(int32_t q) {
  return start_tests_of([](int, const SYMBCONF_T& conf) { return conf.ENABLE != 0; }, q);
}

// read_symbol right after the start tests at s that found `started`: the
// symbologies with a start result are those in the set.
int32_t read_started(BARCODE_T* bc, int32_t s, int32_t e, uint32_t started) {
  for (int32_t c : persistent().decorder) {
    if (!in_table(c) || (started >> c & 1u) == 0) continue;
    int32_t r = s;
    if (try_read(bc, c, s, e, r) == ReadOutcome::kClean) return r;
  }
  return s;
}

}  // namespace

int32_t run_start_tests(int32_t q) {
  return std::popcount(enabled_start_tests(q));
}

int32_t read_symbol(BARCODE_T* bc, int32_t s, int32_t e) {
  s = ring_pos(s);
  e = ring_pos(e);
#pragma GCC unroll 8
  for (int32_t c : persistent().decorder) {
    if (!in_table(c) || symbconf(c).START_RESULT <= 0) continue;
    int32_t r = s;
    if (try_read(bc, c, s, e, r) == ReadOutcome::kClean) return r;
  }
  return s;
}

SYMB_E salvage_symbology() {
  const int32_t* order = persistent().decorder;
  for (int i = kSymbologies - 1; i >= 0; --i) {
    const int32_t c = order[i];
    if (in_table(c) && !self_framed(symbology(c)) && symbconf(c).START_RESULT > 0) return c;
  }
  return NOSYMB;
}

namespace {

uint64_t minbars() { return static_cast<uint64_t>(std::max(general().minbars, 1)); }

int32_t finish_call(BARCODE_T* bc, int32_t p, uint8_t type, int32_t passes_left);

// find_symbol at element p of type `type`.
[[gnu::noinline]] int32_t find_at(BARCODE_T* bc, int32_t p, uint8_t type, int32_t passes_left,
                                  int32_t method_bit) {
  const bool at_end = is_end_element(type);
  const bool sweep_ends = type == ELEM_SCAN_END && passes_left == 0;
  if (type == ELEM_SCAN_START) {
    ++g_finder.pass;
    g_finder.pass_start = p;
  }
  g_method_bit = method_bit;
  if (sweep_ends)
    g_finder.locked = false;
  else if (g_finder.locked)
    return FIND_LOCKED;

  // A pass is read on its own: nothing before its scan-start element.
  if (type == ELEM_SCAN_START) {
    move_finder_to(p);
    g_finder.start_pending = false;
  }
  // Reads change neither the ring nor the settings, so the elements ahead
  // of the finder are counted once and then down as it advances.
  uint64_t ahead = drop_overwritten_position();
  const uint64_t least = minbars();
  // (A call at a bar or space ends there with nothing found.)
  if (ahead < least) return at_end ? finish_call(bc, p, type, passes_left) : FIND_NOTHING;
  for (; ahead >= least; --ahead) {
    // A start pending from an earlier call is read with the start results
    // its tests left; else the tests run here and their set says which.
    bool tested = false;
    uint32_t started = 0;
    if (!g_finder.start_pending) {
      started = enabled_start_tests(g_finder.position);
      tested = true;
      if (started != 0) g_finder.start_pending = true;
    }
    if (g_finder.start_pending) {
      if (!at_end) return FIND_PENDING;
      g_finder.start_pending = false;
      const int32_t r = tested ? read_started(bc, g_finder.position, p, started)
                               : read_symbol(bc, g_finder.position, p);
      if (r != g_finder.position) {
        skip_after_decode(r, p);
        g_finder.salvage = SalvageRecord{};
        g_held.held = false;
        g_finder.decoded_method_bit = method_bit;
        return FIND_DECODED;
      }
      if (g_finder.salvage.empty()) fill_salvage(p);
    }
    advance_finder();
  }
  return at_end ? finish_call(bc, p, type, passes_left) : FIND_NOTHING;
}

// find_at at a bar or space, nearly every element: no pass begins or ends
// there and nothing is read, so the finder only tests starts up to the
// first one found, which then waits for a time-out or scan-end element (a
// start already pending, as through most of a sweep of noise, answers so
// at once).
[[gnu::noinline]] int32_t find_at_edge(int32_t method_bit) {
  g_method_bit = method_bit;
  if (g_finder.locked) return FIND_LOCKED;
  uint64_t ahead = drop_overwritten_position();
  const uint64_t least = minbars();
  if (ahead < least) return FIND_NOTHING;
  if (g_finder.start_pending) return FIND_PENDING;
  for (; ahead >= least; --ahead) {
    if (enabled_start_tests(g_finder.position) != 0) {
      g_finder.start_pending = true;
      return FIND_PENDING;
    }
    advance_finder();
  }
  return FIND_NOTHING;
}

// The end of a finder call that decoded nothing at the positions it
// examined: the held read, an incomplete scan, and what the end of a pass
// or of the sweep leaves behind.
int32_t finish_call(BARCODE_T* bc, int32_t p, uint8_t type, int32_t passes_left) {
  const bool at_end = is_end_element(type);
  const bool sweep_ends = type == ELEM_SCAN_END && passes_left == 0;
  int32_t answer = FIND_NOTHING;
  if (passes_left == 0 && at_end && held_read_stands(type)) {
    g_finder.decoded_method_bit = g_held.method_bit;
    if (take_held_read(bc)) {
      g_finder.salvage = SalvageRecord{};
      answer = FIND_DECODED;
    }
  }
  if (answer == FIND_NOTHING && passes_left == 0 && at_end && !g_finder.salvage.empty())
    answer = FIND_INCOMPLETE;
  if (answer != FIND_NOTHING) {
    move_finder_to(p);
    g_finder.start_pending = false;
    if (general().skiptotmo == 2) g_finder.locked = true;
  }
  if (type == ELEM_SCAN_END && passes_left > 0) save_held_pass(p);
  if (sweep_ends) g_held.held = false;  // nothing of a sweep carries over
  return answer;
}

}  // namespace

int32_t find_symbol(BARCODE_T* bc, int32_t p, int32_t passes_left, int32_t method_bit) {
  p = ring_pos(p);
  const uint8_t type = element_type(p);
  if (type != ELEM_DARK && type != ELEM_LIGHT) return find_at(bc, p, type, passes_left, method_bit);
  return find_at_bar_or_space(method_bit);
}

int32_t find_at_bar_or_space(int32_t method_bit) {
  // A bar or space that comes while the finder is locked or a start is
  // pending (as it is through most of a sweep of noise) changes nothing
  // (find_at_edge's first answers, taken here without a call), unless the
  // finder position has been overwritten.
  if (g_finder.locked || g_finder.start_pending) {
    g_method_bit = method_bit;
    if (g_finder.locked) return FIND_LOCKED;
    const uint64_t ahead = elements_ahead();
    if (ahead <= static_cast<uint64_t>(kRingSize))
      return ahead >= minbars() ? FIND_PENDING : FIND_NOTHING;
  }
  return find_at_edge(method_bit);
}

int32_t take_salvage(BARCODE_T* bc) {
  SalvageRecord& rec = g_finder.salvage;
  if (rec.start == kNoPosition || rec.end == kNoPosition) return -1;
  bc->BARCODE_START = rec.start;
  bc->BARCODE_END = rec.end;
  bc->FLAGS = rec.flags;
  bc->BC = static_cast<uint16_t>(ring_gap(rec.end, rec.start));
  bc->SYMB = rec.symb;
  bc->RAW->COUNT = 0;
  bc->COOKED->LEN = 0;
  rec = SalvageRecord{};
  return 0;
}

void begin_sweep_finding() {
  g_finder.start_pending = false;
  g_finder.locked = false;
  g_finder.salvage = SalvageRecord{};
  g_held.held = false;
  g_held_pass.count = 0;
  move_finder_to(element_write_position());
}

void reset_finder_for_tests() {
  g_finder = FinderState{};
  g_held.held = false;
  g_finder.position = element_write_position();
  g_finder.position_serial = ring_serial();
  for (int i = 0; i < kSymbologies; ++i) symbconf(i).START_RESULT = 0;
}

}  // namespace gradex
