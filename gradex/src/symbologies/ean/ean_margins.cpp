// The margins of an EAN/UPC read: each digit's two edge distances against
// the bounds ean_read rounds them to modules by, and each guard's and
// delimiter's pairs against the tolerances the reader holds them to, laid
// out as the reader found them in the sweep.
#include <algorithm>

#include "base/element_ring.h"
#include "symbologies/char_margins.h"
#include "symbologies/ean/ean.h"
#include "symbologies/ean/ean_tables.h"

namespace gradex {

using namespace ean;

namespace {

constexpr uint32_t kMainEntries = 15;  // entries before an add-on's guard

// W, P and M as the reader takes them: a width, a pair of widths and the
// module of the digit from q (its four widths over 7), sums modulo 65536.
int32_t W(const ElementRing& ring, int32_t q) { return element_width(ring, q); }
int32_t P(const ElementRing& ring, int32_t q) {
  return static_cast<uint16_t>(W(ring, q) + W(ring, q + 1));
}
int32_t M(const ElementRing& ring, int32_t q) {
  return static_cast<uint16_t>(W(ring, q) + W(ring, q + 1) + W(ring, q + 2) + W(ring, q + 3)) / 7;
}

// An edge distance x of a digit of module m: rounded to 2..5 modules at
// 2.5, 3.5 and 4.5 modules, and no digit below 1.5 or from 5.5 on.
float distance_margin(int32_t x, int32_t m) {
  const int64_t twice = 2 * int64_t{x};
  if (m <= 0 || twice < 3 * m || twice >= 11 * m) return 0;
  const int64_t modules = 2 + (twice >= 5 * m) + (twice >= 7 * m) + (twice >= 9 * m);
  return interval_margin(twice, (2 * modules - 1) * m, (2 * modules + 1) * m, 2 * int64_t{m});
}

// The digit from q: T1 and T2 are the pairs 2-3 and 1-2 of its widths in
// reading order, read in reverse (r) for the second half of EAN-13 and
// EAN-8: the pairs from q + 1 or, in reverse, from q.
float digit_margin(const ElementRing& ring, int32_t q, bool r) {
  const int32_t m = M(ring, q);
  return least_pair_margin(ring, r ? q : q + 1, 2,
                           [m](int32_t x) { return distance_margin(x, m); });
}

// A guard pair of about two modules of m: 4/3 to 8/3 of it.
float fits_margin(int32_t pair, int32_t m) {
  return interval_margin(3 * int64_t{pair}, 4 * int64_t{m}, 8 * int64_t{m} + 1, 3 * int64_t{m});
}

// `pairs` guard pairs from q against the module m.
float guard_margin(const ElementRing& ring, int32_t q, int32_t pairs, int32_t m) {
  return least_pair_margin(ring, q, pairs, [m](int32_t x) { return fits_margin(x, m); });
}

// The add-on guard: its first pair a within 1..3 modules, its second b
// within 2..4.
float addon_guard_margin(int32_t m, int32_t a, int32_t b) {
  return std::min(interval_margin(a, m, 3 * int64_t{m}, m),
                  interval_margin(b, 2 * int64_t{m}, 4 * int64_t{m}, m));
}

// The delimiter pair at q: 1.5 to 2.5 modules of the digits on both sides.
float delimiter_margin(const ElementRing& ring, int32_t q) {
  const int64_t twice = 2 * int64_t{P(ring, q)};
  const auto within = [twice](int64_t m) { return interval_margin(twice, 3 * m, 5 * m, 2 * m); };
  return std::min(within(M(ring, q + 2)), within(M(ring, q - 4)));
}

// Margins of slots met in sweep order, slot k (1-based) of a stretch of
// `slots` list entries from `first` (1-based); swept in reverse, the
// stretch lies the other way round in the list.
struct Stretch {
  SweepMargins& out;
  uint32_t first;
  uint32_t slots;
  void set(uint32_t k, float margin) const {
    const uint32_t at = out.reversed() ? slots + 1 - k : k;
    out.set_entry(first + at - 2, margin);
  }
};

// EAN-13 (half 6) or EAN-8 (half 4) from s, the element before it in the
// sweep; answers the element after it.
int32_t two_halves(const ElementRing& ring, const Stretch& list, int32_t s, int32_t half) {
  const int32_t q1 = s + 4 + 4 * half;   // centre guard
  const int32_t q2 = q1 + 5 + 4 * half;  // the far guard
  const uint32_t h = static_cast<uint32_t>(half);
  list.set(1, guard_margin(ring, s + 1, 1, M(ring, s + 4)));
  for (uint32_t i = 0; i < h; ++i) {
    list.set(2 + i, digit_margin(ring, s + 4 + 4 * static_cast<int32_t>(i), false));
    list.set(3 + h + i, digit_margin(ring, q1 + 5 + 4 * static_cast<int32_t>(i), true));
  }
  list.set(2 + h, guard_margin(ring, q1, 4, (M(ring, q1 - 4) + M(ring, q1 + 5)) / 2));
  list.set(3 + 2 * h, guard_margin(ring, q2, 1, M(ring, q2 - 4)));
  return q2 + 3;
}

// UPC-E from s: from its start guard when forwards, else from its end guard.
int32_t upce(const ElementRing& ring, const Stretch& list, int32_t s, bool forwards) {
  const int32_t digits = s + (forwards ? 4 : 7);
  const int32_t q = digits + 4 * 6;  // the far guard
  if (forwards) {
    list.set(1, guard_margin(ring, s + 1, 1, M(ring, s + 4)));
    list.set(8, guard_margin(ring, q, 5, M(ring, q - 4)));
  } else {
    list.set(1, guard_margin(ring, s + 1, 5, M(ring, s + 7)));
    list.set(8, guard_margin(ring, q, 1, M(ring, q - 4)));
  }
  for (uint32_t i = 0; i < 6; ++i)
    list.set(2 + i, digit_margin(ring, digits + 4 * static_cast<int32_t>(i), false));
  return q + (forwards ? 6 : 3);
}

// The add-on after a main symbol read forwards, a the gap before it.
void addon_after(const ElementRing& ring, SweepMargins& out, int32_t a, uint32_t digits) {
  out.set_entry(15, addon_guard_margin(M(ring, a + 4), P(ring, a + 1), P(ring, a + 2)));
  out.set_entry(16, digit_margin(ring, a + 4, false));
  for (uint32_t k = 0; k + 1 < digits; ++k) {
    const int32_t q = a + 8 + 6 * static_cast<int32_t>(k);
    out.set_entry(17 + 2 * k, delimiter_margin(ring, q));
    out.set_entry(18 + 2 * k, digit_margin(ring, q + 2, false));
  }
}

// The add-on ahead of a main symbol swept in reverse, from s + 1.
void addon_before(const ElementRing& ring, SweepMargins& out, int32_t s, uint32_t digits) {
  const uint32_t last = out.count() - 1;
  for (uint32_t k = 0; k < digits; ++k) {
    const int32_t q = s + 1 + 6 * static_cast<int32_t>(k);
    out.set_entry(last - 2 * k, digit_margin(ring, q, false));
    if (k + 1 < digits) out.set_entry(last - 2 * k - 1, delimiter_margin(ring, q + 4));
  }
  const int32_t g = s + 1 + 6 * static_cast<int32_t>(digits - 1) + 4;
  out.set_entry(15, addon_guard_margin(M(ring, g - 4), P(ring, g + 1), P(ring, g)));
}

// The main symbol's entries: those before the fillers or the add-on guard.
uint32_t main_entries(Codewords codes) {
  const uint32_t n = std::min(codes.count, kMainEntries);
  for (uint32_t i = 0; i < n; ++i)
    if (codes[i] == kFiller || codes[i] == kAddonGuard) return i;
  return n;
}

}  // namespace

void ean_char_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t,
                      int32_t direction, CharMargins& margins) {
  SweepMargins out(margins, codes, direction);
  const uint32_t main = main_entries(codes);
  const uint32_t digits = out.count() > kMainEntries ? (out.count() - kMainEntries) / 2 : 0;
  const bool forwards = !out.reversed();
  // Swept in reverse, an add-on comes first: the main symbol follows it.
  int32_t from = s;
  if (!forwards && digits > 0) {
    addon_before(ring, out, s, digits);
    from = s + addon_lead_elements(static_cast<int>(digits));
  }
  // The main symbol alone lies the other way round in the list when
  // swept in reverse: a stretch of its own entries.
  const Stretch list{out, 1, main};
  int32_t end = from;
  if (main == 15 || main == 11) end = two_halves(ring, list, from, main == 15 ? 6 : 4);
  if (main == 8) end = upce(ring, list, from, forwards);
  if (forwards && digits > 0) addon_after(ring, out, end, digits);
  out.finish();
}

}  // namespace gradex
