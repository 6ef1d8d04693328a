#include "find/finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/sample_ring.h"
#include "base/settings.h"
#include "symbologies/check_chars.h"
#include "symbologies/symbology.h"

namespace gradex {

namespace {

constexpr uint32_t kStoredMax = CODESIZE - 1;  // codewords / characters a scan holds

bool in_table(int32_t c) { return c >= 0 && c < kSymbologies; }

bool is_end_element(uint8_t t) { return t == ELEM_TIMEOUT || t == ELEM_SCAN_END; }

// The quiet-zone precondition of the start tests: the candidate is at least
// as wide as the next two elements together, or ends a stretch without edges.
bool quiet_zone_candidate(const ElementRing& ring, int32_t q) {
  const uint16_t next_two = ring_width_sum(ring, q + 1, 2);
  return element_width(ring, q) >= next_two || is_end_element(element_type(ring, q));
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
bool frames_by_stretch(const ElementRing& ring, int32_t q, const uint8_t* t) {
  return is_end_element(t[0]) || pass_begins_with_bar(t) ||
         (t[0] == ELEM_LIGHT && element_type(ring, q - 1) == ELEM_SCAN_START);
}

// A read stands at once only behind a quiet zone where the finder found it:
// an element wider than half the three symbol elements after it together,
// an edgeless stretch, or the light the sweep began in; and only between
// margins as wide as its symbology asks (read_has_margins).
// A read of a few characters inside another symbol or in noise seldom has
// them, and a better read may still follow in a later pass.
// (Read from the ring's window, which needs no wrapping: the three widths
// are summed modulo 65536, as ring_width_sum does.)
[[gnu::always_inline]] inline bool quiet_zone_beside(const ElementRing& ring, int32_t q) {
  const uint8_t* t = ring_types(ring, q);
  const uint16_t* w = ring_widths(ring, q);
  return frames_by_stretch(ring, q, t) || 2 * uint32_t{w[0]} > static_cast<uint16_t>(w[1] + w[2] + w[3]);
}

// The shared rule's quiet zone at the candidate: wider than the three
// symbol elements after it together, or a frame of its stretch.
bool wider_than_next_three(const ElementRing& ring, int32_t q) {
  return frames_by_stretch(ring, q, ring_types(ring, q)) || element_width(ring, q) > ring_width_sum(ring, q + 1, 3);
}

// The narrow module of a read, from its own elements (those between s and
// r): the mean width of the elements narrower than their mean, as a sum
// over a count.  A symbology's narrow elements are one module, so this
// holds under print gain and for any wide-to-narrow ratio.
struct NarrowModule {
  uint64_t sum = 0;
  uint64_t count = 0;
};

NarrowModule narrow_module(const ElementRing& ring, int32_t s, int32_t r) {
  const int32_t n = ring_gap(r, s) - 1;
  const uint64_t total = ring_width_total(ring, s + 1, n);
  NarrowModule m;
  for (int32_t i = 1; i <= n; ++i) {
    const uint64_t w = element_width(ring, s + i);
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

bool begins_stretch(uint8_t t) { return t == ELEM_SCAN_START || t == ELEM_TIMEOUT; }

// A read from s to r (sweep order; r at most the limit e) that spans its
// stretch of elements: at most a light element (its quiet zone) lies
// between the scan-start or time-out element before it and s, and at most
// the limit follows r.
bool spans_its_stretch(const ElementRing& ring, int32_t s, int32_t r, int32_t e) {
  const bool leading = begins_stretch(element_type(ring, s)) || begins_stretch(element_type(ring, s - 1)) ||
                       (element_type(ring, s - 1) == ELEM_LIGHT && begins_stretch(element_type(ring, s - 2)));
  return leading && ring_gap(e, r) <= 1;
}

// A read from s to r whose last element is the stretch a time-out or the
// sweep's end cut after a space (the element before it is not of its first
// bar's kind, which tells a negative image too) took a bar for its trailing
// quiet zone: the bar ran into the end with too little margin after it for
// an edge.  Another pass may still find that edge and read the symbol with
// all its elements.
bool ends_in_a_bar(const ElementRing& ring, int32_t s, int32_t r) {
  return is_end_element(element_type(ring, r)) && element_type(ring, r - 1) != element_type(ring, s + 1);
}

// Whether the pass that read s to r (r at most the limit e) split the
// elements there: two elements of one shade side by side (an edge that
// noise repeated) within the read or among the few beyond either margin
// in its stretch (one beside a margin is a part of it, as margin_holds
// measures it).  A pass whose edges come that close to the noise cuts
// a symbol's elements into sub-module pieces, and a read of some of them
// (its module as small as they are, so that any element of the symbol
// around it passes for a margin) is as likely as not a fragment of it.
bool split_by_noise(const ElementRing& ring, int32_t s, int32_t r, int32_t e) {
  constexpr int32_t kNear = 6;
  const auto shade = [&ring](int32_t at) {
    const uint8_t t = element_type(ring, at);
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

// The work text as a scan stores it: at most 99 characters.
CODESTR stored_text(const TextBuffer& text) {
  CODESTR out{};
  const uint32_t n = std::min(text.count, kStoredMax);
  out.LEN = static_cast<uint8_t>(n);
  std::memcpy(out.TEXT, text.items, n);
  return out;
}

bool self_framed(const SYMBDESC_T& desc) { return desc.FINDER != nullptr && desc.FINDER->self_framed; }

// Two reads of one symbology with the same text.
bool same_read_text(const Read& a, const Read& b) {
  return a.symb == b.symb && a.text.LEN == b.text.LEN &&
         std::memcmp(a.text.TEXT, b.text.TEXT, a.text.LEN) == 0;
}

// The direction a read was made in, from its flags.
int32_t read_direction(const Read& read) { return (read.flags & BARCODE_REVERSED) ? 2 : 1; }

}  // namespace

Finder::Finder(const SymbologyTable& table) : desc_(table.desc) { begin_sweep(ElementRing{}, 0); }

void Finder::reset() {
  state_ = FinderState{};
  held_ = HeldRead{};
  held_pass_saved_ = false;
  method_bit_ = 0;
  for (int32_t& r : start_result_) r = 0;
  work_list_.count = 0;
  work_list_.dirty = UINT32_MAX;
  work_text_.count = 0;
  work_text_.dirty = UINT32_MAX;
}

void Finder::move_to(const ElementRing& ring, int32_t pos) {
  state_.position = ring_pos(pos);
  state_.position_serial = entry_serial(ring, pos);
}

// A finder position whose element has been overwritten (4096 or more
// elements stored after it, e.g. a start pending without a time-out) is
// given up: the finder goes on from the oldest element the ring holds.
// Answers the elements ahead of the finder position then.
uint64_t Finder::drop_overwritten_position(const ElementRing& ring) {
  const uint64_t ahead = elements_ahead(ring);
  if (ahead <= static_cast<uint64_t>(kRingSize)) return ahead;
  state_.start_pending = false;
  state_.position_serial = ring_serial(ring) - kRingSize;
  state_.position = ring_pos(static_cast<int32_t>(state_.position_serial % kRingSize));
  return elements_ahead(ring);
}

void Finder::advance() {
  state_.position = ring_pos(state_.position + 1);
  ++state_.position_serial;
}

// Polarity of a read whose leading element is dark, as its symbology
// tells it; false rejects it.
bool Finder::polarity_flags(int32_t c, uint16_t& flags) const {
  const FinderRules* rules = desc(c).FINDER;
  const DarkLead lead = rules != nullptr && rules->dark_lead != nullptr
                            ? rules->dark_lead(view(work_list_))
                            : DarkLead::kRefusableNegative;
  if (lead == DarkLead::kRefusableNegative && general().failnegs != 0) return false;
  if (lead != DarkLead::kPositive) flags |= BARCODE_NEGATIVE;
  flags |= BARCODE_LMDARK;
  return true;
}

// The symbology's own verdict on a read that passed the shared checks.
bool Finder::symbology_lets_stand(const ElementRing& ring, int32_t c, const CODESTR& text,
                                  int32_t s, int32_t r) const {
  const FinderRules* rules = desc(c).FINDER;
  return rules == nullptr || rules->read_stands == nullptr ||
         rules->read_stands(desc(c), ring, view(work_list_), text, s, r, state_.read_direction);
}

void Finder::fill_read(const ElementRing& ring, Read& read, int32_t c, int32_t err,
                       uint16_t flags, const CODESTR& text,
                       const CHKDIGIT_T (&checks)[MAX_CDFUNC], int32_t s, int32_t r) const {
  for (int j = 0; j < MAX_CDFUNC; ++j) read.checks[j] = checks[j];
  read.format_error = err;
  read.symb = c;
  const uint32_t n = std::min(work_list_.count, kStoredMax);
  std::memset(&read.codes, 0, sizeof(RAWARRAY));
  read.codes.COUNT = n;
  std::memcpy(read.codes.CW, work_words_, n * sizeof(uint32_t));
  read.text = text;
  read.elements = static_cast<uint16_t>(ring_gap(r, s));
  read.sweep_start = s;
  read.sweep_end = r;
  read.first_sample = element_sample(ring, s);
  read.last_sample = element_sample(ring, r - 1);
  if (state_.read_direction == 1) {
    flags &= ~BARCODE_REVERSED;
    read.barcode_start = s;
    read.barcode_end = r;
  } else {
    flags |= BARCODE_REVERSED;
    read.barcode_start = r;
    read.barcode_end = s;
    if (read.elements & 1) flags ^= BARCODE_LMDARK;
  }
  read.flags = flags;
  read.margins.count = 0;
  if (desc(c).char_margins != nullptr)
    desc(c).char_margins(ring, view(read.codes), s, r, state_.read_direction, read.margins);
  read.method_bit = method_bit_;
  read.ring = &ring;
}

// Every check character the symbology always carries is right.
bool Finder::checks_right(int32_t c, const CHKDIGIT_T (&checks)[MAX_CDFUNC]) const {
  const SYMBDESC_T& d = desc(c);
  for (int j = 0; j < MAX_CDFUNC; ++j)
    if ((d.CD[j].FLAGS & 1) && checks[j].CDR != checks[j].CDC) return false;
  return true;
}

// The symbology's validation finds nothing wrong with the codewords a scan
// keeps.
bool Finder::validates(int32_t c) const {
  const Codewords stored{work_words_, std::min(work_list_.count, kStoredMax)};
  return desc(c).validate(stored) == 0;
}

// A read from s to r has the margins its symbology asks for on both sides.
// A fragment read inside a symbol (from a wide element that passes for a
// quiet zone, or up to an end pattern that the symbol's characters happen
// to form) lacks one of them.
bool Finder::read_has_margins(const ElementRing& ring, int32_t c, int32_t s, int32_t r) const {
  const FinderRules* rules = desc(c).FINDER;
  if (rules != nullptr && rules->margins_hold != nullptr)
    return rules->margins_hold(ring, view(work_list_), s, r, state_.read_direction);
  if (!wider_than_next_three(ring, s)) return false;
  const NarrowModule m = narrow_module(ring, s, r);
  return margin_holds(ring, s, -1, m.sum, m.count, kSharedMarginTenths) &&
         margin_holds(ring, r, 1, m.sum, m.count, kSharedMarginTenths);
}

// A read from s to r has the margins its symbology asks for: behind a
// quiet zone where the finder found it and between margins as wide as its
// symbology asks (read_has_margins).  A self-framed symbology (GS1
// DataBar) needs no quiet zone, but a read that reports itself incomplete
// is framed only when it spans its stretch, as a row of a stacked symbol
// does, which is all one sweep of it can read; a half or a segment
// sequence that other elements follow (a symbol read in part, or a
// fragment of another symbol) is not.
bool Finder::framed(const ElementRing& ring, int32_t c, int32_t s, int32_t r, int32_t e,
                    const CODESTR& text) const {
  const SYMBDESC_T& d = desc(c);
  if (!self_framed(d)) return quiet_zone_beside(ring, s) && read_has_margins(ring, c, s, r);
  const bool partial = d.FINDER->partial != nullptr && d.FINDER->partial(text);
  return !partial || spans_its_stretch(ring, s, r, e);
}

// Whether the pass read s to r among elements it measured whole: no bar of
// it ran into a time-out, and (for a symbology that needs a quiet zone) no
// edge of it or beside it was repeated by noise.  A read among such
// elements may be read otherwise by another pass, so it never ends the
// passes at once.
bool Finder::undisturbed(const ElementRing& ring, int32_t c, int32_t s, int32_t r,
                         int32_t e) const {
  if (ends_in_a_bar(ring, s, r)) return false;
  return self_framed(desc(c)) || !split_by_noise(ring, s, r, e);
}

// The read as the choice among reads sees it.  Among elements that noise
// split, margins prove nothing of a read whose characters are not certain
// either (any element around its small module passes for a margin): such
// a read is only a part.
ReadCandidate Finder::candidate_of(const Read& read, bool framed_and_right, bool clean,
                                   bool undisturbed) const {
  ReadCandidate c;
  c.symb = read.symb;
  c.first_sample = sample_distance(read.first_sample, origin_sample_);
  c.last_sample = sample_distance(read.last_sample, origin_sample_);
  c.elements = ring_gap(read.sweep_end, read.sweep_start) - 1;
  c.clean = clean;
  c.weakest = read.margins.weakest();
  c.undisturbed = undisturbed;
  c.whole = framed_and_right && (undisturbed || c.weakest >= kCertainMargin);
  return c;
}

// better_read of a read over the held one.  Two reads of one symbology
// with as many codewords are weighed by the characters they read
// otherwise: those decide between their texts.
bool Finder::better_read_than_held(const Read& read, ReadCandidate candidate) const {
  ReadCandidate held = held_.candidate;
  const Read& other = held_.read;
  if (read.symb == other.symb && read.codes.COUNT == other.codes.COUNT &&
      read.margins.count == read.codes.COUNT && other.margins.count == other.codes.COUNT) {
    float mine = kUnknownMargin, theirs = kUnknownMargin;
    for (uint32_t i = 0; i < read.codes.COUNT; ++i) {
      if (read.codes.CW[i] == other.codes.CW[i]) continue;
      mine = std::min(mine, read.margins.of[i]);
      theirs = std::min(theirs, other.margins.of[i]);
    }
    candidate.weakest = mine;
    held.weakest = theirs;
  }
  return better_read(candidate, held, same_read_text(read, other));
}

bool Finder::leaves_finding_open(const ElementRing& ring, const Read& read) const {
  const FinderRules* rules = desc(read.symb).FINDER;
  return rules != nullptr && rules->leaves_finding_open != nullptr &&
         rules->leaves_finding_open(ring, view(read.codes), read.sweep_start, read.sweep_end,
                                    state_.read_direction);
}

// Keeps a read aside as the best of the sweep so far.
void Finder::hold(const ElementRing& ring, const Read& read, const ReadCandidate& candidate) {
  held_.held = true;
  held_.start_serial = entry_serial(ring, read.sweep_start);
  held_.pass = state_.pass;
  held_.candidate = candidate;
  held_.read = read;
  held_pass_saved_ = false;
}

// At the end of the held read's pass, while the ring still holds it: the
// ring is kept as it is then (the pass, and around it the entries the pass
// emptied), since the next pass empties it.
void Finder::save_held_pass(const ElementRing& ring) {
  if (!held_.held || held_.pass != state_.pass) return;
  held_pass_ = ring;
  held_pass_saved_ = true;
}

// The held read stands at the last pass's scan-end element, or at a
// time-out of the last pass when that pass read it, so long as the ring
// still holds its elements.
bool Finder::held_read_stands(const ElementRing& ring, uint8_t type) const {
  if (!held_.held) return false;
  if (ring_serial(ring) - held_.start_serial >= static_cast<uint64_t>(kRingSize)) return false;
  return type == ELEM_SCAN_END || held_.pass == state_.pass;
}

// The held read as it stands: over its own pass's elements, with the text
// error its symbology gives a read that is only a part of the symbol when
// it has none of its own (the shared one: "Invalidly structured barcode").
void Finder::take_held_read(const ElementRing& ring, Read& read) {
  held_.held = false;
  read = held_.read;
  const ElementRing& pass = held_.pass != state_.pass && held_pass_saved_ ? held_pass_ : ring;
  read.ring = &pass;
  const FinderRules* rules = desc(read.symb).FINDER;
  if (read.format_error == 0 && rules != nullptr && rules->standing_error != nullptr) {
    const Codewords codes{read.codes.CW, read.codes.COUNT};
    read.format_error = rules->standing_error(pass, codes, read.sweep_start, read.sweep_end,
                                              read_direction(read));
  }
  // A clean read that lacks its margins is only a part of what was swept,
  // whatever its text: it stands with a decoder error of its own, so that
  // it is never taken for the symbol.  (A read whose text tells itself that
  // it is a part, a row or half of a multi-row symbol, needs none.)
  const bool says_partial = rules != nullptr && rules->partial != nullptr && rules->partial(read.text);
  if (read.format_error == 0 && held_.candidate.clean && !held_.candidate.whole && !says_partial)
    read.format_error = ESTRUCT;
}

// One symbology's attempt at the symbol from s: a clean read that stands
// goes into `read`, another one is held.  (Most attempts read nothing: what
// a read found is weighed out of line.)
Finder::ReadOutcome Finder::try_read(SweepInput in, int32_t c, int32_t s, int32_t e, Read& read) {
  work_list_.clear();
  state_.read_direction = start_result_[c];
  const int32_t r =
      ring_pos(desc(c).read(in, work_list_, s, e, &state_.read_direction, symbconf(c).STRUC));
  if (r == s) return ReadOutcome::kNone;
  return weigh_read(in.ring, c, s, r, e, read);
}

// try_read of what symbology c read from s to r (the limit e).
Finder::ReadOutcome Finder::weigh_read(const ElementRing& ring, int32_t c, int32_t s, int32_t r,
                                       int32_t e, Read& read) {
  const SYMBCONF_T& conf = symbconf(c);
  const SYMBDESC_T& d = desc(c);
  constexpr ReadOutcome kNone = ReadOutcome::kNone;
  if (work_list_.count > work_list_.capacity) return kNone;
  if (work_list_.count < conf.LENGTH[0] || work_list_.count > conf.LENGTH[1]) return kNone;

  work_text_.clear();
  const int32_t err = d.build_text(work_text_, view(work_list_));
  if (work_text_.count > work_text_.capacity) return kNone;
  if (err != 0 && conf.FMTERR) return kNone;
  const CODESTR text = stored_text(work_text_);

  uint16_t flags = 0;
  if (element_type(ring, s) == ELEM_DARK && !polarity_flags(c, flags)) return kNone;
  if (!symbology_lets_stand(ring, c, text, s, r)) return kNone;
  // The check records start as a new slot's: what an earlier sweep's decode
  // left in the slot (a text method that is not evaluated keeps ISASCII)
  // has no part in this read.
  CHKDIGIT_T checks[MAX_CDFUNC] = {};
  for (int j = 0; j < MAX_CDFUNC; ++j)
    if (!evaluate_check(d.CD[j], conf.CDMTHD[j], view(work_list_), text, checks[j])) return kNone;

  const bool right = checks_right(c, checks);
  const bool clean = right && validates(c);
  const bool whole = right && framed(ring, c, s, r, e, text);
  fill_read(ring, read, c, err, flags, text, checks, s, r);
  const ReadCandidate candidate = candidate_of(read, whole, clean, undisturbed(ring, c, s, r, e));
  if (held_.held && !better_read_than_held(read, candidate)) return ReadOutcome::kRejected;
  if (ends_passes(candidate, leaves_finding_open(ring, read))) return ReadOutcome::kClean;
  hold(ring, read, candidate);
  return ReadOutcome::kRejected;
}

void Finder::fill_salvage(int32_t p) {
  state_.salvage.start = state_.position;
  state_.salvage.end = ring_pos(p);
  state_.salvage.flags = 0;
  state_.salvage.symb = salvage_symbology();
}

// After a decode the finder moves on as `skiptotmo` says.
void Finder::skip_after_decode(const ElementRing& ring, int32_t r, int32_t p) {
  switch (general().skiptotmo) {
    case 0:
      move_to(ring, r);
      break;
    case 1:
      move_to(ring, p);
      break;
    case 2:
      move_to(ring, p);
      state_.locked = true;
      break;
    default:
      break;
  }
}

// The start tests at q of the symbologies is_candidate(i, conf) picks, in
// table order, each result kept as its symbology's start result (0 for
// those not tested); answers the set of symbologies that found a start
// pattern.
template <typename IsCandidate>
uint32_t Finder::start_tests_of(SweepInput in, IsCandidate is_candidate, int32_t q) {
  q = ring_pos(q);
  const SYMBCONF_T* const conf = persistent().symb;
  uint32_t started = 0;
  int quiet = -1;  // the quiet-zone precondition, looked at once (-1: not yet)
#pragma GCC unroll 8
  for (int i = 0; i < kSymbologies; ++i) {
    start_result_[i] = 0;
    if (!is_candidate(i, conf[i])) continue;
    if ((conf[i].START & 3) != 0) {
      if (quiet < 0) quiet = quiet_zone_candidate(in.ring, q) ? 1 : 0;
      if (quiet == 0) continue;
    }
    start_result_[i] = desc_[i].test_start(in, q, conf[i].START);
    if (start_result_[i] > 0) started |= 1u << i;
  }
  return started;
}

// The start tests of the enabled symbologies, each ENABLE looked at as its
// test comes (no start test or read changes a setting, so this is the set
// drawn up once per finder call).
uint32_t Finder::enabled_start_tests(SweepInput in, int32_t q) {
  return start_tests_of(in, [](int, const SYMBCONF_T& conf) { return conf.ENABLE != 0; }, q);
}

// The places in the try order (bit i: entry i) of every set of started
// symbologies, drawn up again only when the try order has changed since.
// Reading a set's places from the table costs no branch per entry: in
// noise the start results are a coin toss at every position, and a loop
// that asks each entry in turn mispredicts about once per position.
void TryOrderPlaces::follow(const int32_t (&order)[kSymbologies]) {
  if (drawn && std::equal(order, order + kSymbologies, drawn_order)) return;
  std::copy(order, order + kSymbologies, drawn_order);
  uint8_t entries_of[kSymbologies] = {};
  for (int i = 0; i < kSymbologies; ++i)
    if (in_table(order[i])) entries_of[order[i]] |= static_cast<uint8_t>(1u << i);
  of_set[0] = 0;
  for (uint32_t set = 1; set < kStartSets; ++set)
    of_set[set] = of_set[set & (set - 1)] | entries_of[std::countr_zero(set)];
  drawn = true;
}

// Asks the symbologies of `started` in the try order, each with its start
// result, to read from s up to e; answers as read_symbol does.  The places
// follow the try order already (follow_try_order).
int32_t Finder::read_in_try_order(SweepInput in, int32_t s, int32_t e, uint32_t started,
                                  Read& read) {
  const int32_t(&order)[kSymbologies] = persistent().decorder;
  for (uint32_t places = try_places_.of_set[started]; places != 0; places &= places - 1) {
    const int32_t c = order[std::countr_zero(places)];
    if (try_read(in, c, s, e, read) == ReadOutcome::kClean) return read.sweep_end;
  }
  return s;
}

// The places in the try order drawn for the reads of a finder call: no
// start test or read changes a setting, so they hold through the call.
void Finder::follow_try_order() { try_places_.follow(persistent().decorder); }

// read_symbol right after the start tests at s that found `started`: the
// symbologies with a start result are those in the set.
int32_t Finder::read_started(SweepInput in, int32_t s, int32_t e, uint32_t started, Read& read) {
  return read_in_try_order(in, s, e, started, read);
}

int32_t Finder::run_start_tests(SweepInput in, int32_t q) {
  return std::popcount(enabled_start_tests(in, q));
}

// read_symbol within a finder call (the places follow the try order).
int32_t Finder::read_pending(SweepInput in, int32_t s, int32_t e, Read& read) {
  uint32_t started = 0;
  for (int c = 0; c < kSymbologies; ++c) started |= uint32_t{start_result_[c] > 0} << c;
  return read_in_try_order(in, ring_pos(s), ring_pos(e), started, read);
}

int32_t Finder::read_symbol(SweepInput in, int32_t s, int32_t e, Read& read) {
  follow_try_order();
  return read_pending(in, s, e, read);
}

SYMB_E Finder::salvage_symbology() const {
  const int32_t* order = persistent().decorder;
  for (int i = kSymbologies - 1; i >= 0; --i) {
    const int32_t c = order[i];
    if (in_table(c) && !self_framed(desc(c)) && start_result_[c] > 0) return c;
  }
  return NOSYMB;
}

// find_symbol at element p of type `type`.
[[gnu::noinline]] int32_t Finder::find_at(SweepInput in, int32_t p, uint8_t type,
                                          int32_t passes_left, int32_t method_bit, Read& read) {
  const ElementRing& ring = in.ring;
  const bool at_end = is_end_element(type);
  const bool sweep_ends = type == ELEM_SCAN_END && passes_left == 0;
  if (type == ELEM_SCAN_START) {
    ++state_.pass;
    state_.pass_start = p;
  }
  method_bit_ = method_bit;
  if (sweep_ends)
    state_.locked = false;
  else if (state_.locked)
    return FIND_LOCKED;

  // A pass is read on its own: nothing before its scan-start element.
  if (type == ELEM_SCAN_START) {
    move_to(ring, p);
    state_.start_pending = false;
  }
  // Reads change neither the ring nor the settings, so the elements ahead
  // of the finder are counted once and then down as it advances.
  uint64_t ahead = drop_overwritten_position(ring);
  const uint64_t least = least_elements();
  // (A call at a bar or space ends there with nothing found.)
  if (ahead < least) return at_end ? finish_call(ring, p, type, passes_left, read) : FIND_NOTHING;
  if (at_end) follow_try_order();
  for (; ahead >= least; --ahead) {
    // A start pending from an earlier call is read with the start results
    // its tests left; else the tests run here and their set says which.
    bool tested = false;
    uint32_t started = 0;
    if (!state_.start_pending) {
      started = enabled_start_tests(in, state_.position);
      tested = true;
      if (started != 0) state_.start_pending = true;
    }
    if (state_.start_pending) {
      if (!at_end) return FIND_PENDING;
      state_.start_pending = false;
      const int32_t r = tested ? read_started(in, state_.position, p, started, read)
                               : read_pending(in, state_.position, p, read);
      if (r != state_.position) {
        skip_after_decode(ring, r, p);
        state_.salvage = SalvageRecord{};
        held_.held = false;
        return FIND_DECODED;
      }
      if (state_.salvage.empty()) fill_salvage(p);
    }
    advance();
  }
  return at_end ? finish_call(ring, p, type, passes_left, read) : FIND_NOTHING;
}

// find_at at a bar or space, nearly every element: no pass begins or ends
// there and nothing is read, so the finder only tests starts up to the
// first one found, which then waits for a time-out or scan-end element (a
// start already pending, as through most of a sweep of noise, answers so
// at once).
int32_t Finder::find_at_edge(SweepInput in, int32_t method_bit) {
  method_bit_ = method_bit;
  if (state_.locked) return FIND_LOCKED;
  uint64_t ahead = drop_overwritten_position(in.ring);
  const uint64_t least = least_elements();
  if (ahead < least) return FIND_NOTHING;
  if (state_.start_pending) return FIND_PENDING;
  for (; ahead >= least; --ahead) {
    if (enabled_start_tests(in, state_.position) != 0) {
      state_.start_pending = true;
      return FIND_PENDING;
    }
    advance();
  }
  return FIND_NOTHING;
}

// The end of a finder call that decoded nothing at the positions it
// examined: the held read, an incomplete scan, and what the end of a pass
// or of the sweep leaves behind.
int32_t Finder::finish_call(const ElementRing& ring, int32_t p, uint8_t type, int32_t passes_left,
                            Read& read) {
  const bool at_end = is_end_element(type);
  const bool sweep_ends = type == ELEM_SCAN_END && passes_left == 0;
  int32_t answer = FIND_NOTHING;
  if (passes_left == 0 && at_end && held_read_stands(ring, type)) {
    take_held_read(ring, read);
    state_.salvage = SalvageRecord{};
    answer = FIND_DECODED;
  }
  if (answer == FIND_NOTHING && passes_left == 0 && at_end && !state_.salvage.empty())
    answer = FIND_INCOMPLETE;
  if (answer != FIND_NOTHING) {
    move_to(ring, p);
    state_.start_pending = false;
    if (general().skiptotmo == 2) state_.locked = true;
  }
  if (type == ELEM_SCAN_END && passes_left > 0) save_held_pass(ring);
  if (sweep_ends) held_.held = false;  // nothing of a sweep carries over
  return answer;
}

int32_t Finder::find_symbol(SweepInput in, int32_t p, int32_t passes_left, int32_t method_bit,
                            Read& read) {
  p = ring_pos(p);
  const uint8_t type = element_type(in.ring, p);
  if (type != ELEM_DARK && type != ELEM_LIGHT)
    return find_at(in, p, type, passes_left, method_bit, read);
  return find_at_bar_or_space(in, method_bit);
}

int32_t Finder::take_salvage(BARCODE_T* bc) {
  SalvageRecord& rec = state_.salvage;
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

void Finder::begin_sweep(const ElementRing& ring, int32_t first_sample) {
  origin_sample_ = first_sample;
  state_.start_pending = false;
  state_.locked = false;
  state_.salvage = SalvageRecord{};
  held_.held = false;
  held_pass_saved_ = false;
  move_to(ring, element_write_position(ring));
}

}  // namespace gradex
