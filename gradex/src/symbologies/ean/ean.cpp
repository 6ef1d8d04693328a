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
// stands only when its check digit is right (the finder's own rule: the
// UPC-E pattern is short enough to be found inside other symbols).
bool upce_quiet_zones_hold(const ElementRing& ring, Codewords codes, const CODESTR& text, int32_t s,
                           int32_t r, int32_t direction) {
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
  const CDFUNC_T& cd = symbology(EAN).CD[0];
  return static_cast<int8_t>(cd.CALC(codes, text)) == static_cast<int8_t>(cd.READ(codes, text));
}

bool ean_read_stands(const ElementRing& ring, Codewords codes, const CODESTR& text, int32_t s, int32_t r,
                     int32_t direction) {
  const bool upce = (symbconf(EAN).FLAGS & kEanFlagUpceWithoutQuietTest) == 0 && codes.count == 8 &&
                    codes[7] == ean::kUpceEndGuard;
  return !upce || upce_quiet_zones_hold(ring, codes, text, s, r, direction);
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

// Whether the gap element beside a main symbol read without an add-on, on
// the add-on's side (step +1 after it, -1 before it), is no wider than an
// add-on's gap and has bars and spaces beyond it: the symbol may go on with
// an add-on that was not read.  (`width` over `modules` is the module.)
bool addon_may_follow(const ElementRing& ring, int32_t gap, int32_t step, uint64_t width, uint32_t modules) {
  if (uint64_t{element_width(ring, gap)} * modules > kWidestAddonGap * width) return false;
  // An add-on's guard and first digit.
  constexpr int32_t kGuardAndDigit = 7;
  // They are bars and spaces of the gap's own stretch (a frame element, or
  // an entry never written, ends it).
  for (int32_t k = 1; k <= kGuardAndDigit; ++k) {
    const uint8_t t = element_type(ring, gap + step * k);
    if ((t != ELEM_DARK && t != ELEM_LIGHT) || element_width(ring, gap + step * k) == 0) return false;
  }
  return true;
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

// Whether a main symbol read without an add-on may have left one unread
// beside it.  Such a read does not stand at once, and when it stands at the
// end for want of a better one, it stands with an add-on error.
bool addon_left_unread(const ElementRing& ring, Codewords codes, int32_t s, int32_t r, int32_t direction) {
  if (codes.count >= ean::kWithAddon) return false;
  const MainModule m = main_module(ring, codes, s, r, direction);
  return direction == 1 ? addon_may_follow(ring, r, 1, m.width, m.main.modules)
                        : addon_may_follow(ring, s, -1, m.width, m.main.modules);
}

int32_t ean_standing_error(const ElementRing& ring, Codewords codes, int32_t s, int32_t r, int32_t direction) {
  return addon_left_unread(ring, codes, s, r, direction) ? EADDELIM : 0;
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
  if (addon_left_unread(ring, codes, s, r, direction)) return false;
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
bool ean_weak_check(Codewords codes) { return codes.count == ean::kWithAddon + 3; }

constexpr FinderRules kEanFinderRules{nullptr, ean_read_stands, false, nullptr, ean_margins_hold,
                                      ean_standing_error, ean_weak_check};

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
