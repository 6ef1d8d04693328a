// The EAN/UPC symbology descriptor.
#include "symbologies/ean/ean.h"

#include <algorithm>

#include "base/config.h"
#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/check_chars.h"
#include "symbologies/ean/ean_tables.h"

namespace gradex {

int32_t ean_init() { return 0; }

void ean_exit() {}

namespace {

uint16_t four_sevenths(uint16_t sum) { return static_cast<uint16_t>(sum * 4 / 7); }

// A UPC-E read (8 codewords ending in the UPC-E end guard) whose quiet
// zones are not both wider than 4/7 of the four elements beside them
// stands only when its check digit (method 0 of `desc`) is right (the
// finder's own rule: the UPC-E pattern is short enough to be found inside
// other symbols).
bool upce_quiet_zones_hold(const SYMBDESC_T& desc, const ElementRing& ring, Codewords codes,
                           const CODESTR& text, int32_t s, int32_t r, int32_t direction) {
  uint16_t left, left_ref, right, right_ref;
  if (direction == 1) {
    left = element_width(ring, s);
    left_ref = four_sevenths(ring_width_sum(ring, s + 4, 4));
    right = element_width(ring, r);
    right_ref = four_sevenths(ring_width_sum(ring, r - 10, 4));
  } else {
    left = element_width(ring, r);
    left_ref = four_sevenths(ring_width_sum(ring, r - 5, 4));
    right = element_width(ring, s);
    right_ref = four_sevenths(ring_width_sum(ring, s + 7, 4));
  }
  if (left > left_ref && right_ref < right) return true;
  const CDFUNC_T& cd = desc.CD[0];
  return static_cast<int8_t>(cd.CALC(codes, text)) == static_cast<int8_t>(cd.READ(codes, text));
}

bool ean_read_stands(const SYMBDESC_T& desc, const ElementRing& ring, Codewords codes,
                     const CODESTR& text, int32_t s, int32_t r, int32_t direction) {
  const bool upce = (symbconf(EAN).FLAGS & kEanFlagUpceWithoutQuietTest) == 0 && codes.count == 8 &&
                    codes[7] == ean::kUpceEndGuard;
  return !upce || upce_quiet_zones_hold(desc, ring, codes, text, s, r, direction);
}

// The main symbol of a read: its elements and modules.
struct MainLayout {
  int32_t elements;
  uint32_t modules;
};

// ISO/IEC 15420:2009, symbol structure.
MainLayout main_layout(Codewords codes) {
  if (codes.count >= 8 && codes[7] == ean::kCentreGuard) return {59, 95};   // EAN-13
  if (codes.count >= 8 && codes[7] == ean::kUpceEndGuard) return {33, 51};  // UPC-E
  return {43, 67};                                                          // EAN-8
}

// An add-on lies 7 to 12 modules from its main symbol (ISO/IEC 15420:2009,
// add-on symbols).
constexpr uint32_t kWidestAddonGap = 12;

// Whether a pair of elements `pair` wide spans `want` modules of the main
// symbol (`width` over `modules`): within half a module of it, as the
// reference decode algorithm of ISO/IEC 15420:2009 takes a character's
// edge-to-similar-edge distances to whole modules.
bool spans_modules(uint64_t pair, uint32_t want, uint64_t width, uint32_t modules) {
  const uint64_t twice = 2 * pair * modules;
  return twice >= (2 * want - 1) * width && twice < (2 * want + 1) * width;
}

// What lies beyond the gap element beside a main symbol read without an
// add-on, on the add-on's side (step +1 after it, -1 before it).
struct Beyond {
  bool print;  // bars and spaces: a later pass may read an add-on there
  bool guard;  // an add-on's left guard: the symbol goes on with an add-on
  bool addon_may_follow() const { return print || guard; }
};

// Whether the gap is followed by bars and spaces of its own stretch (a
// frame element, or an entry never written, ends it), as many as an
// add-on's guard and first digit.
bool print_follows(const ElementRing& ring, int32_t gap, int32_t step) {
  constexpr int32_t kGuardAndDigit = 7;
  for (int32_t k = 1; k <= kGuardAndDigit; ++k) {
    const uint8_t t = element_type(ring, gap + step * k);
    if ((t != ELEM_DARK && t != ELEM_LIGHT) || element_width(ring, gap + step * k) == 0) return false;
  }
  return true;
}

// The gap and what follows it as printed: noise splits a printed element
// with a spike of the other shade, narrower than half a module (the
// finder's margin walk takes the same for noise), or with a repeated edge
// that leaves two elements of one shade side by side.  Both are taken into
// the element they split.  The gap and the three printed elements after it
// are walked from the gap, over no more than kMostElements of the ring.
struct PrintBeyondGap {
  static constexpr int32_t kElements = 4;  // the gap and an add-on's guard
  uint64_t width[kElements] = {};
  int32_t next = 0;  // the offset of the first element after them
  bool whole = false;
};

PrintBeyondGap print_beyond_gap(const ElementRing& ring, int32_t gap, int32_t step, uint64_t width,
                                uint32_t modules) {
  constexpr int32_t kMostElements = 48;
  PrintBeyondGap p;
  if (element_type(ring, gap) != ELEM_LIGHT) return p;
  p.width[0] = element_width(ring, gap);
  uint8_t shade = ELEM_LIGHT;
  int32_t n = 1, k = 1;
  const auto plain = [&](int32_t at) {
    const uint8_t t = element_type(ring, gap + step * at);
    return t == ELEM_DARK || t == ELEM_LIGHT;
  };
  while (n < PrintBeyondGap::kElements && k <= kMostElements && plain(k)) {
    const uint8_t t = element_type(ring, gap + step * k);
    const uint64_t w = element_width(ring, gap + step * k);
    if (t == shade) {
      p.width[n - 1] += w;
      k += 1;
    } else if (2 * w * modules < width && plain(k + 1)) {
      p.width[n - 1] += w + element_width(ring, gap + step * (k + 1));
      k += 2;
    } else {
      p.width[n++] = w;
      shade = t;
      k += 1;
    }
  }
  p.next = k;
  p.whole = n == PrintBeyondGap::kElements;
  return p;
}

// Whether the gap, no wider than an add-on's, is followed by an add-on's
// left guard.  The guard, 1011 (ISO/IEC 15420:2009, add-on symbols), is a
// bar of 1 module, a space of 1 and a bar of 2 next to the gap, so its
// edge-to-similar-edge distances are 2 modules (bar and space) and 3 (space
// and wide bar); an add-on is printed at its main symbol's X dimension, so
// they are measured in the main symbol's module (`width` over `modules`).
// Edge distances hold under print gain, which moves both edges of a
// distance alike.
bool guard_follows(const ElementRing& ring, int32_t gap, int32_t step, uint64_t width, uint32_t modules) {
  const PrintBeyondGap p = print_beyond_gap(ring, gap, step, width, modules);
  if (!p.whole || p.width[0] * modules > kWidestAddonGap * width) return false;
  // Swept in reverse, the wide bar's far edge is where the element before
  // it ends: at the sweep's start there is none, and its width is cut.
  if (element_type(ring, gap + step * p.next) == ELEM_SCAN_START) return false;
  const uint64_t bar = p.width[1], space = p.width[2], wide_bar = p.width[3];
  return spans_modules(bar + space, 2, width, modules) && spans_modules(space + wide_bar, 3, width, modules);
}

// The main symbol of a read and its module, as a width over a count.
struct MainModule {
  MainLayout main;
  uint64_t width;  // of the main symbol's elements
};

MainModule main_module(const ElementRing& ring, Codewords codes, int32_t s, int32_t r, int32_t direction) {
  const MainLayout main = main_layout(codes);
  const int32_t first = direction == 1 ? s + 1 : r - main.elements;
  return {main, ring_width_total(ring, first, main.elements)};
}

// What lies beyond the add-on's side of a main symbol read without an
// add-on (nothing for a read with one).  Print counts only beyond a gap
// no wider than an add-on's.
Beyond beyond_main_symbol(const ElementRing& ring, Codewords codes, int32_t s, int32_t r, int32_t direction) {
  if (codes.count >= ean::kWithAddon) return {};
  const MainModule m = main_module(ring, codes, s, r, direction);
  const int32_t gap = direction == 1 ? r : s, step = direction == 1 ? 1 : -1;
  const bool narrow_gap = uint64_t{element_width(ring, gap)} * m.main.modules <= kWidestAddonGap * m.width;
  return {narrow_gap && print_follows(ring, gap, step), guard_follows(ring, gap, step, m.width, m.main.modules)};
}

// A main symbol read without an add-on, with print or an add-on's guard
// beyond its gap, may have left an add-on unread: it does not stand at
// once (a later pass may read the add-on too).  When it stands at the end
// for want of a better read, it carries an add-on error only when an
// add-on's guard follows the gap: any other print beyond the gap is no
// add-on.
int32_t ean_standing_error(const ElementRing& ring, Codewords codes, int32_t s, int32_t r, int32_t direction) {
  return beyond_main_symbol(ring, codes, s, r, direction).guard ? EADDELIM : 0;
}

// An EAN/UPC symbol needs 7 modules or more on either side, an add-on 5
// after it (before it when swept in reverse) (ISO/IEC 15420:2009, quiet
// zones); margins of 5 modules, 3.5 beside an add-on, tell them from the
// elements inside a symbol (the finder's own, below those minimums).  The
// module is the main symbol's own (its width over its modules).  A main
// symbol read without an add-on that may follow it is only a part of the
// symbol (a better pass may read the add-on too).
bool ean_margins_hold(const ElementRing& ring, Codewords codes, int32_t s, int32_t r, int32_t direction) {
  constexpr uint32_t kMainTenths = 50, kAddonTenths = 35;
  const bool addon = codes.count >= ean::kWithAddon;
  if (beyond_main_symbol(ring, codes, s, r, direction).guard) return false;
  const MainModule m = main_module(ring, codes, s, r, direction);
  const uint32_t before = addon && direction != 1 ? kAddonTenths : kMainTenths;
  const uint32_t after = addon && direction == 1 ? kAddonTenths : kMainTenths;
  return margin_holds(ring, s, -1, m.width, m.main.modules, before) &&
         margin_holds(ring, r, 1, m.width, m.main.modules, after);
}

// A 2-digit add-on's check is its digits' parity pattern, value modulo 4
// (EAN/UPC add-on symbols, ISO/IEC 15420 annex on add-on symbols): an error
// of one module at one edge flips one digit's parity and keeps that check
// right as often as not, so a read with one never ends the finding alone.
// A main symbol read without an add-on, with print beyond its gap, leaves
// the finding open too: a later pass may read an add-on there.
bool ean_leaves_finding_open(const ElementRing& ring, Codewords codes, int32_t s, int32_t r,
                             int32_t direction) {
  if (codes.count == ean::kWithAddon + 3) return true;
  return beyond_main_symbol(ring, codes, s, r, direction).addon_may_follow();
}

constexpr FinderRules kEanFinderRules{nullptr, ean_read_stands, false, nullptr, ean_margins_hold,
                                      ean_standing_error, ean_leaves_finding_open};

bool codewords_agree_over_shorter(Codewords a, Codewords b) {
  const uint32_t n = std::min(a.count, b.count);
  return std::equal(a.words, a.words + n, b.words);
}

// A decode with an add-on wins unless the add-on was seen once and the
// plain symbol more often; the plain one then counts as agreeing beside it.
DecodeChoice ean_addon_winner(const POLYSCAN_T& v, const uint16_t* agreeing, int base) {
  const Codewords first = view(*v.SIP[base].BCP->RAW);
  int a = -1, p = -1;
  for (int k = 0; k < v.NUMSCANS && (a < 0 || p < 0); ++k) {
    const SCANINFO_T& s = v.SIP[k];
    if (s.BCP->SYMB != EAN || !codewords_agree_over_shorter(view(*s.BCP->RAW), first)) continue;
    if (view(*s.BCP->RAW).count >= ean::kWithAddon) {
      if (a < 0) a = k;
    } else if (p < 0) {
      p = k;
    }
  }
  if (a < 0) return {base, -1, false};
  if (p < 0) return {a, -1, false};
  const uint16_t ca = agreeing[a], cp = agreeing[p];
  if (ca < 2 && ca < cp) return {p, -1, false};
  return {a, p, (symbconf(EAN).FLAGS & kEanFlagPlainBesideAddonFails) != 0};
}

constexpr AveragingRules kEanAveragingRules{ean_addon_winner, nullptr, nullptr};

}  // namespace

const SYMBDESC_T& ean_descriptor() {
  static const SYMBDESC_T descriptor =
      make_descriptor(EAN, {GRADEX_DECODER_OPS(ean),
                            .FINDER = &kEanFinderRules,
                            .AVERAGING = &kEanAveragingRules,
                            .GRADING = &kEanGradingRules});
  return descriptor;
}

}  // namespace gradex
