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
// stands only when its check digit is right.
bool upce_quiet_zones_hold(Codewords codes, const CODESTR& text, int32_t s, int32_t r,
                           int32_t direction) {
  uint16_t left, left_ref, right, right_ref;
  if (direction == 1) {
    left = element_width(s);
    left_ref = four_sevenths(ring_width_sum(s + 4, 4));
    right = element_width(r);
    right_ref = four_sevenths(ring_width_sum(r - 10, 4));
  } else {
    left = element_width(r);
    left_ref = four_sevenths(ring_width_sum(r - 5, 4));
    right = element_width(s);
    right_ref = four_sevenths(ring_width_sum(s + 7, 4));
  }
  if (left > left_ref && right_ref < right) return true;
  const CDFUNC_T& cd = symbology(EAN).CD[0];
  return static_cast<int8_t>(cd.CALC(codes, text)) == static_cast<int8_t>(cd.READ(codes, text));
}

bool ean_read_stands(Codewords codes, const CODESTR& text, int32_t s, int32_t r,
                     int32_t direction) {
  const bool upce = (symbconf(EAN).FLAGS & kEanFlagUpceWithoutQuietTest) == 0 && codes.count == 8 &&
                    codes[7] == ean::kUpceEndGuard;
  return !upce || upce_quiet_zones_hold(codes, text, s, r, direction);
}

constexpr FinderRules kEanFinderRules{nullptr, ean_read_stands, false, nullptr};

bool codewords_agree_over_shorter(Codewords a, Codewords b) {
  const uint32_t n = std::min(a.count, b.count);
  return std::equal(a.words, a.words + n, b.words);
}

// Codewords of a read with an add-on.
constexpr uint32_t kWithAddon = 16;

// A decode with an add-on wins unless the add-on was seen once and the
// plain symbol more often; the plain one then counts as agreeing beside it.
DecodeChoice ean_addon_winner(const POLYSCAN_T& v, const uint16_t* agreeing, int base) {
  const Codewords first = view(*v.SIP[base].BCP->RAW);
  int a = -1, p = -1;
  for (int k = 0; k < v.NUMSCANS && (a < 0 || p < 0); ++k) {
    const SCANINFO_T& s = v.SIP[k];
    if (s.BCP->SYMB != EAN || !codewords_agree_over_shorter(view(*s.BCP->RAW), first)) continue;
    if (view(*s.BCP->RAW).count >= kWithAddon) {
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
  static const SYMBDESC_T desc = {kSymbologySectionNames[EAN],
                                  ean_analyse_chars,
                                  ean_init,
                                  ean_exit,
                                  ean_test_start,
                                  ean_read,
                                  ean_validate,
                                  ean_build_text,
                                  ean_char_modules,
                                  {check_method(EAN, 0), check_method(EAN, 1)},
                                  nullptr,
                                  &kEanFinderRules,
                                  &kEanAveragingRules};
  return desc;
}

}  // namespace gradex
