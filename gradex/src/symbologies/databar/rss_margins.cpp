// The margins of an Omnidirectional or Expanded read: each finder's and
// data character's pair sums against the rounding that takes them to whole
// modules, as rss_finder_value and rss_char_value round them.
#include <algorithm>

#include "base/element_ring.h"
#include "symbologies/char_margins.h"
#include "symbologies/databar/rss.h"
#include "symbologies/databar/rss_tables.h"

namespace gradex {

using namespace rss;

namespace {

constexpr int32_t kGuardElements = 1;
constexpr int32_t kDataElements = 8;

// The elements a codeword of the list stands for in the sweep.
int32_t elements_of(uint32_t c) {
  if (c == kUndecoded) return kDataElements;  // only characters fail to decode
  if (is_guard(c, kGuard)) return kGuardElements;
  return is_pattern(c) ? kFinderElements : kDataElements;
}

// The finder from q: its four pair sums on the module of its first and
// third pairs (14 modules) in the reading direction.
float finder_margin(const ElementRing& ring, int32_t q, bool backwards) {
  int64_t s[4];
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t k = backwards ? 3 - i : i;
    s[i] = int64_t{element_width(ring, q + k)} + element_width(ring, q + k + 1);
  }
  const int64_t x = (1000 * (s[0] + s[2]) + 7) / 14;
  float least = kUnknownMargin;
  for (const int64_t pair : s) least = std::min(least, rounding_margin(1000 * pair, x));
  return least;
}

// The data character of m modules from x: read forwards before a finder
// (its eighth pair ends on the finder's first element), backwards after
// one (its eighth pair ends on the finder's last element).
float data_margin(const ElementRing& ring, int32_t x, int32_t m, bool before_finder) {
  int64_t total = 0;
  for (int32_t i = 0; i < kDataElements; ++i) total += element_width(ring, x + i);
  const int64_t module = 1000 * total / m;
  const int32_t first = before_finder ? x : x - 1;
  float least = kUnknownMargin;
  for (int32_t i = first; i < first + kDataElements; ++i) {
    const int64_t pair = int64_t{element_width(ring, i)} + element_width(ring, i + 1);
    least = std::min(least, rounding_margin(1000 * pair, module));
  }
  return least;
}

// The codeword of sweep entry j as the read found it (before a reversed
// read's list was put in symbol order, which flips the reversed bits).
uint32_t as_swept(const SweepMargins& out, Codewords codes, uint32_t j) {
  const uint32_t c = codes[out.entry(j)];
  return c != kUndecoded && out.reversed() ? c ^ kReversedBit : c;
}

// The position of the first element of sweep entry j, the list's elements
// laid from `first` on.
int32_t entry_position(const SweepMargins& out, Codewords codes, int32_t first, uint32_t j) {
  int32_t p = first;
  for (uint32_t k = 0; k < j; ++k) p += elements_of(codes[out.entry(k)]);
  return p;
}

// Where the read's first element lies: after s, or after the bar after s
// when the read began there (kStartAfterBar); told by a finder.
int32_t first_element(const ElementRing& ring, const SweepMargins& out, Codewords codes,
                      int32_t s) {
  for (uint32_t j = 0; j < out.count(); ++j) {
    const uint32_t c = codes[out.entry(j)];
    if (c == kUndecoded || !is_pattern(c)) continue;
    const int32_t at = entry_position(out, codes, s + 1, j);
    return rss_detect_finder(ring, at) == 0 && rss_detect_finder(ring, at + 1) != 0 ? s + 2 : s + 1;
  }
  return s + 1;
}

// The modules of a data character beside a finder: 17 in Expanded; in
// Omnidirectional 16 outside and 15 inside, the outside one lying before
// a finder read forwards.
int32_t data_modules(uint32_t c, uint32_t finder, bool before_finder) {
  if ((finder & kExpandedBit) != 0 || (c != kUndecoded && (c & kExpandedBit) != 0)) return 17;
  const bool backwards = (finder & kReversedBit) != 0;
  return before_finder != backwards ? 16 : 15;
}

}  // namespace

void rss_char_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t,
                      int32_t direction, CharMargins& margins) {
  if (codes.count > 0 && is_guard(codes[0], kLimitedLeftGuard)) {
    rss_limited_margins(ring, codes, s, direction, margins);
    return;
  }
  SweepMargins out(margins, codes, direction);
  const uint32_t n = out.count();
  int32_t p = first_element(ring, out, codes, s);
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t c = as_swept(out, codes, j);
    if (c != kUndecoded && is_pattern(c)) {
      out.set_sweep(j, finder_margin(ring, p, (c & kReversedBit) != 0));
    } else if (c == kUndecoded || !is_guard(c, kGuard)) {
      const bool before = j + 1 < n && is_pattern(as_swept(out, codes, j + 1)) &&
                          as_swept(out, codes, j + 1) != kUndecoded;
      const uint32_t finder = as_swept(out, codes, before ? j + 1 : (j > 0 ? j - 1 : j));
      out.set_sweep(j, data_margin(ring, p, data_modules(c, finder, before), before));
    }
    p += elements_of(codes[out.entry(j)]);
  }
  out.finish();
}

}  // namespace gradex
