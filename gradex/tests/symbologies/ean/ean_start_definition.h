// The EAN/UPC start test and digit decoding as their definitions state
// them, read element by element from the ring with nothing kept between
// calls: the references the optimised start test is compared with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/ean/ean.h"

namespace gradex::testing::ean_definition {

// Under the address sanitizer the comparisons run a fixed part of their
// samples: the first rings of their tables and every third width of a
// swept element.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kSmallSample = true;
#else
inline constexpr bool kSmallSample = false;
#endif

inline constexpr uint32_t kFails = 0xFFFFFFFFu;  // a digit that fails its test

// The three values of the packed start setting.
struct Start {
  int32_t quiet;  // quiet-zone test mode
  int32_t guard;  // guard-test mode
  int32_t k;      // digits decoded
  explicit Start(int32_t start)
      : quiet(unpack_start(start).quiet_mode), guard(unpack_start(start).second), k(unpack_start(start).third) {}
};

// The definition over one ring: widths and sums as the definition states
// them, W(q) the width at q, M(q) the 16-bit sum of the four widths from q
// over seven, P(q) the 16-bit sum of the pair from q.  Every position goes
// through the ring's own wrapping, one element at a time.
struct Definition {
  const ElementRing& ring;

  int32_t W(int32_t q) const { return element_width(ring, q); }
  int32_t M(int32_t q) const {
    return static_cast<uint16_t>(W(q) + W(q + 1) + W(q + 2) + W(q + 3)) / 7;
  }
  int32_t P(int32_t q) const { return static_cast<uint16_t>(W(q) + W(q + 1)); }

  // A pair is about two modules of m.
  bool fits(int32_t pair, int32_t m) const { return 3 * pair >= 4 * m && 3 * pair <= 8 * m; }

  // The digit of edge distances t1 and t2 (in modules), b the bar modules in
  // sixteenths.
  int32_t table_digit(int32_t t1, int32_t t2, int32_t b) const {
    if (t1 == 2 || t1 == 5) {
      constexpr int32_t kRow[] = {6, 0, 4, 3};
      return kRow[t2 - 2];
    }
    if (t2 == 2) return 9;
    if (t2 == 5) return 5;
    if (t2 == 3) return (t1 == 3 ? b > 48 : b <= 64) ? 2 : 8;
    return (t1 == 3 ? b > 64 : b <= 48) ? 7 : 1;
  }

  // The digit of the four elements from q: direction d, r the widths in
  // reverse order, c the correction in sixteenths of a module.
  uint32_t digit_at(int32_t q, int32_t d, bool r, int32_t c) const {
    int32_t w[4];
    for (int32_t i = 0; i < 4; ++i) w[i] = W(r ? q + 3 - i : q + i);
    const int32_t m = static_cast<uint16_t>(w[0] + w[1] + w[2] + w[3]) / 7;
    if (m == 0) return kFails;
    const int32_t t1 = ((w[2] + w[3]) * 2 / m + 1) / 2;
    const int32_t t2 = ((w[1] + w[2]) * 2 / m + 1) / 2;
    if (t1 < 2 || t1 > 5 || t2 < 2 || t2 > 5) return kFails;
    const int32_t b = w[3] * 16 / m + w[1] * 16 / m + c;
    uint32_t v = static_cast<uint32_t>(table_digit(t1, t2, b));
    if ((t1 + t2) % 2 == 1) v |= 0x10;
    if (r) v ^= 0x30;
    if (d == 2) v ^= 0x10;
    return v;
  }

  bool decodes(int32_t q, int32_t d, bool r) const { return digit_at(q, d, r, 0) != kFails; }

  // The quiet-zone test of the element at q, on its side after: a time-out
  // or a zone cut by the sweep's edge is always wide enough.
  bool quiet_zone(int32_t q, int32_t o, int32_t n, int32_t mode) const {
    if (W(q) >= general().timeout || cut_by_sweep_edge(ring, q)) return true;
    switch (mode) {
      case 0:
        return true;
      case 1:
        return W(q) >= P(q + 1);
      case 2:
        return W(q) >= M(q + o) * n / 2;
      default:
        return W(q) >= M(q + o) * n;
    }
  }

  // The start guard read forwards and the end guard read in reverse: the
  // pair after q is about two modules of the digit after them.
  bool guard_after(int32_t q) const { return fits(P(q + 1), M(q + 4)); }

  // The UPC-E end guard read in reverse from q.
  bool upce_end_guard_reversed(int32_t q) const {
    for (int32_t i = 1; i <= 5; ++i)
      if (!fits(P(q + i), M(q + 7))) return false;
    return true;
  }

  // The add-on guard read in reverse, q its first element, the gap after it.
  bool addon_guard_before(int32_t q) const {
    const int32_t m = M(q - 4), a = P(q + 1), b = P(q);
    return m < a && a < 3 * m && 2 * m < b && b < 4 * m && a + b < W(q + 3);
  }

  bool addon_delimiter(int32_t q) const {
    const int32_t t = 2 * P(q);
    return 3 * M(q + 2) < t && t < 5 * M(q + 2) && 3 * M(q - 4) < t && t < 5 * M(q - 4);
  }

  int32_t forward_test(int32_t p, const Start& st) const {
    if (!quiet_zone(p, 4, 7, st.quiet)) return 0;
    if (st.guard >= 2 && !guard_after(p)) return 0;
    const int32_t q = st.guard != 0 ? p + 4 : p;
    if (st.k == 0) return 15;
    bool f = false, all = true, any = false;
    for (int32_t i = 0; i < st.k; ++i) {
      const uint32_t v = digit_at(q + 4 * i, 1, false, 0);
      if (v == kFails) return 0;
      const bool odd = (v & 0x10) != 0;
      if (i == 0) {
        f = odd;
      } else {
        all = all && odd;
        any = any || odd;
      }
    }
    int32_t r = 15;
    if (f && !all) r = 12;
    if (!f && any) r &= 8;
    if (st.k >= 4 && ((f && all) || (!f && !any))) r &= 3;
    return r;
  }

  int32_t addon_first_test(int32_t p, const Start& st) const {
    if (!quiet_zone(p, 1, 5, st.quiet)) return 0;
    int32_t r = 0x70;
    int32_t q = p + 1;
    for (int32_t i = 0; i < st.k; ++i) {
      if (r & 0x40) {
        if (!decodes(q, 2, false)) {
          if (i < 2) return 0;
          r &= ~0x40;
        }
        if (i < 3 && !addon_delimiter(q + 4)) {
          if (i == 0) return 0;
          r &= ~0x40;
        }
      }
      if (i == 2) {
        if (!addon_guard_before(q - 2)) {
          r &= ~0x30;
        } else {
          if (!upce_end_guard_reversed(q + 1)) r &= ~0x10;
          if (!guard_after(q + 1)) r &= ~0x20;
        }
      }
      if (i == 3) {
        if ((r & 0x10) && !decodes(q + 2, 2, true)) r &= ~0x10;
        if ((r & 0x20) && !decodes(q - 1, 2, true)) r &= ~0x20;
      }
      q += 6;
    }
    return r;
  }

  int32_t reversed_upce_test(int32_t p, const Start& st) const {
    if (!quiet_zone(p, 7, 7, st.quiet > 1 ? st.quiet : 1)) return 0;
    if (st.guard >= 2 && !upce_end_guard_reversed(p)) return 0;
    const int32_t q = st.guard != 0 ? p + 7 : p;
    for (int32_t i = 0; i < st.k; ++i)
      if (!decodes(q + 4 * i, 1, false)) return 0;
    return 0x80;
  }

  int32_t expected_start(int32_t p, int32_t start) const {
    const Start st(start);
    return forward_test(p, st) | addon_first_test(p, st) | reversed_upce_test(p, st);
  }
};

inline int32_t expected_start(const ElementRing& ring, int32_t p, int32_t start) {
  return Definition{ring}.expected_start(p, start);
}

// Each direction, width order and a spread of corrections (a correction
// moves the bar modules across the table's thresholds).
inline void expect_digits_agree(const ElementRing& ring, int32_t p) {
  const Definition def{ring};
  for (const int32_t d : {1, 2}) {
    for (const bool r : {false, true}) {
      for (const int32_t c : {0, -20, 17}) {
        ASSERT_EQ(ean_decode_digit(ring, p, d, r, c), def.digit_at(p, d, r, c))
            << "position " << p << " direction " << d << (r ? " reversed" : "") << " correction "
            << c;
      }
    }
  }
}

}  // namespace gradex::testing::ean_definition
