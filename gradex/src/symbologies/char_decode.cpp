/*
 * Decodes single characters from their element widths and writes the results into a CHARINFO_T.
 * The edge-to-similar-edge path derives thresholds from the total width, sums neighbouring widths,
 * ranks each sum into a class and passes the classes to a mapper callback. The two-width path
 * splits elements against one threshold and passes the resulting pattern to its own mapper. A
 * binary search finds entries in key-sorted pattern tables.
 */
#include "symbologies/char_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "symbologies/two_width.h"

namespace gradex {

// in_class_of_module answers as in_module_class for modules above 0 (its
// bounds are multiples of the module, so small modules show every case;
// the range stays within the compilers' constant-evaluation limits).
static_assert([] {
  for (int32_t m = 1; m <= 12; ++m)
    for (int32_t d = -2 * m; d <= 10 * m; ++d)
      for (int32_t cls = 0; cls <= 10; ++cls)
        if (in_class_of_module<2, 9>(d, m, cls) != in_module_class<2, 9>(d, m, cls)) return false;
  return true;
}());

namespace {
constexpr uint32_t kNotDecoded = BADCHAR;
}

// --- Edge-to-similar-edge family ---------------------------------------------

void set_reference_thresholds(float* rt, float s, int n, int modules) {
  // Thresholds sit at 1.5, 2.5, ... modules: an s of 22 over 11 modules with n 4 gives 3, 5, 7 and
  // 9.
  for (int i = 0; i < n; ++i) rt[i] = s * (static_cast<float>(i) + 1.5f) / modules;
}

void similar_edge_distances(float* tn, const BARINFO_T* elems, int count) {
  for (int i = 0; i < count; ++i) tn[i] = elems[i].WIDTH + elems[i + 1].WIDTH;
}

void classify_distances(uint16_t* ti, const float* tn, const float* rt, int count, int n) {
  for (int i = 0; i < count; ++i) {
    const float t = tn[i];
    uint16_t cls = 1;
    for (int j = 1; j < n; ++j)
      if (rt[j - 1] < t && t < rt[j]) cls = static_cast<uint16_t>(j + 1);
    if (n > 0 && t > rt[n - 1]) cls = static_cast<uint16_t>(n);
    ti[i] = cls;
  }
}

void reverse_classes(uint16_t* ti, int count) {
  if (count > 1) std::reverse(ti, ti + count);
}

float threshold_margin(const float* tn, const float* rt, int count, int n) {
  if (count <= 0 || n <= 0) return 0;
  float margin = std::numeric_limits<float>::infinity();
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < n; ++j) margin = std::min(margin, std::fabs(tn[i] - rt[j]));
  return margin;
}

float sum_widths(const BARINFO_T* elems, int k) {
  float s = 0;
  for (int i = 0; i < k; ++i) s += elems[i].WIDTH;
  return s;
}

float sum_bar_widths(const BARINFO_T* elems, int k) {
  float s = 0;
  for (int i = 0; i < k; i += 2) s += elems[i].WIDTH;
  return s;
}

void copy_elements_reversed(BARINFO_T* dst, const BARINFO_T* src, int k) {
  for (int i = 0; i < k; ++i) dst[i] = *(src - i);
}

void decode_similar_edges(CHARINFO_T& ci, const BARINFO_T* elems, int count, int n, int modules,
                          bool shifted, SimilarEdgeMapper mapper) {
  // s covers count + 2 elements from elems itself, even when the classes come from the shifted
  // base.
  const float s = sum_widths(elems, count + 2);
  ci.S = s;
  const BARINFO_T* base = shifted ? elems + 1 : elems;
  set_reference_thresholds(ci.RT, s, n, modules);
  similar_edge_distances(ci.TN, base, count);
  classify_distances(ci.TI, ci.TN, ci.RT, count, n);
  if (shifted) reverse_classes(ci.TI, count);
  const float wb = sum_bar_widths(base, count + 2);
  ci.WB = wb;
  // A total width of 0 or less yields BADCHAR without calling the mapper. Otherwise the mapper
  // also gets the even-position width sum in modules: 11 * 10 / 22 = 5 for a wb of 10.
  ci.C = s > 0 ? static_cast<uint32_t>(mapper(ci.TI, modules * wb / s)) : kNotDecoded;
}

// --- Two-width family ----------------------------------------------------------

void decode_two_width(CHARINFO_T& ci, ELEMS_T& totals, const BARINFO_T* elems, int count,
                      float divisor, TwoWidthMapper mapper) {
  // This character's tallies start at zero and are merged into the caller's running totals; the
  // mean of this character's tallies alone goes to the mapper.
  ELEMS_T tallies{};
  ci.S = sum_widths(elems, count);
  ci.RTB = ci.S / divisor;
  const uint32_t pattern =
      split_narrow_wide(1, 0, count, ci.RTB, ci.E[1][1], ci.E[0][1], tallies, elems);
  elems_merge(totals, tallies);
  ci.A = elems_mean(tallies);
  ci.C = static_cast<uint32_t>(mapper(pattern, ci.A));
  ci.WB = sum_bar_widths(elems, count);
}

void two_width_decodability(CHARINFO_T& ci, float z, float n) {
  if (ci.C == kNotDecoded) {
    ci.V = 0;
    return;
  }
  const float narrow_side = margin_ratio(ci.RTB, ci.E[0][1], z);
  const float wide_side = margin_ratio(ci.RTB, ci.E[1][1], n * z);
  ci.V = std::min(narrow_side, wide_side);
}

// --- Lookup ----------------------------------------------------------------------

const void* binary_search(const void* key, const void* base, size_t count, size_t size,
                          EntryCompare compare) {
  const auto* entries = static_cast<const unsigned char*>(base);
  size_t low = 0;
  size_t high = count;
  while (low != high) {
    // low + (high - low) / 2 cannot overflow. The search keeps the half-open range [low, high) and
    // needs the table sorted in ascending order by compare.
    const size_t mid = low + (high - low) / 2;
    const void* entry = entries + mid * size;
    const int c = compare(key, entry);
    if (c == 0) return entry;
    if (c < 0)
      high = mid;
    else
      low = mid + 1;
  }
  return nullptr;
}

int compare_keys(const void* a, const void* b) {
  int32_t ka;
  int32_t kb;
  std::memcpy(&ka, a, sizeof ka);
  std::memcpy(&kb, b, sizeof kb);
  // The difference is taken in 64 bits and then clamped, so -2147483648 against 1 still returns a
  // negative value instead of overflowing.
  const int64_t d = static_cast<int64_t>(ka) - kb;
  return static_cast<int>(std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()));
}

const PATTERNKEY_T* lookup_pattern(int32_t key, const PATTERNKEY_T* table, size_t count) {
  // compare_keys reads four bytes from the start of each entry, and this assert ties those bytes
  // to KEY.
  static_assert(sizeof(PATTERNKEY_T) == 8 && offsetof(PATTERNKEY_T, KEY) == 0);
  return static_cast<const PATTERNKEY_T*>(
      binary_search(&key, table, count, sizeof(PATTERNKEY_T), compare_keys));
}

}  // namespace gradex
