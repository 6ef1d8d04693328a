#include "base/element_ring.h"

#include <algorithm>
#include <utility>

#include "base/settings.h"

namespace gradex {

ElementRing g_element_ring;
uint64_t g_ring_edits = 0;
uint64_t g_ring_rewrites = 0;

namespace {

ElementRing& g_ring = g_element_ring;

bool is_edge_element(uint8_t t) { return t == ELEM_DARK || t == ELEM_LIGHT; }

// The repeated entries made equal to entries 0 .. kRingWindow - 1 again.
void repeat_window() {
  ElementRing& r = g_ring;
  std::copy_n(r.width, kRingWindow, r.width + kRingSize);
  std::copy_n(r.type, kRingWindow, r.type + kRingSize);
}

// Sets entries first..first+count-1 (count at most the ring's size, none
// past the ring's end) as emptied.
void empty_range(int32_t first, int32_t count) {
  ElementRing& r = g_ring;
  std::fill_n(r.width + first, count, uint16_t{0});
  std::fill_n(r.sample + first, count, kNoPosition);
  std::fill_n(r.type + first, count, uint8_t{ELEM_SCAN_START});
  if (first < kRingWindow) repeat_window();
}

// A new pass starts: every entry is emptied (no width, no sample, the
// scan-start type) before the pass's scan-start element is stored, so that
// reading past either end of the pass never finds another pass's elements.
// Entries not stored to since the last emptying still are, so only the
// stored ones are rewritten.
void empty_entries() {
  ElementRing& r = g_ring;
  if (r.stored_since_empty >= kRingSize) {
    empty_range(0, kRingSize);
  } else {
    const int32_t first = r.emptied_at;
    const int32_t to_end = std::min(r.stored_since_empty, kRingSize - first);
    empty_range(first, to_end);
    empty_range(0, r.stored_since_empty - to_end);
  }
  r.emptied_at = r.write;
  r.stored_since_empty = 0;
}

// A narrow edge element is merged when it can take back the element stored
// before it: no carry is pending and that element is itself edge-ended.
bool merges(uint16_t w, uint8_t t) {
  const int32_t smallbar = general().smallbar;
  if (smallbar <= 0 || !is_edge_element(t) || w >= smallbar) return false;
  if (g_ring.merge_count > 0 || g_ring.serial == 0) return false;
  return is_edge_element(g_ring.type[ring_pos(g_ring.write - 1)]);
}

}  // namespace

namespace ring_detail {

// A new pass: nothing of the previous one carries over.
void begin_pass() {
  ++g_ring_rewrites;
  g_ring.merge_carry = 0;
  g_ring.merge_count = 0;
  empty_entries();
}

bool merge_narrow(uint16_t width, uint8_t type) {
  if (!merges(width, type)) return false;
  ElementRing& r = g_ring;
  ++g_ring_rewrites;
  r.write = ring_pos(r.write - 1);
  --r.serial;
  r.merge_carry = merged_width(uint32_t{r.merge_carry} + width + r.width[r.write]);
  ++r.merge_count;
  return true;
}

}  // namespace ring_detail

void begin_streamed_sweep_entries(int32_t first_sample) {
  ring_detail::begin_pass();
  ElementRing& r = g_ring;
  const int32_t before = ring_pos(r.write - 1);
  r.sample[before] = first_sample;
  r.emptied_at = before;  // so that the next emptying clears it again
  r.stored_since_empty = 1;
}

void reverse_words(uint32_t* first, uint32_t* last) {
  if (first == nullptr || last == nullptr) return;
  while (first < last) std::swap(*first++, *last--);
}

void save_ring_span(RingSpan& span, int32_t first, int32_t count) {
  span.first = ring_pos(first);
  span.count = std::clamp(count, 0, kRingSize);
  for (int32_t i = 0; i < span.count; ++i) {
    const int32_t pos = ring_pos(first + i);
    span.width[i] = g_ring.width[pos];
    span.sample[i] = g_ring.sample[pos];
    span.type[i] = g_ring.type[pos];
  }
}

void restore_ring_span(const RingSpan& span) {
  ++g_ring_edits;
  ++g_ring_rewrites;
  g_ring.stored_since_empty = kRingSize;  // the span may lie anywhere
  for (int32_t i = 0; i < span.count; ++i)
    ring_detail::store_entry(ring_pos(span.first + i), span.width[i], span.sample[i], span.type[i]);
}

void reset_element_ring_for_tests() {
  g_element_ring = ElementRing{};
  ++g_ring_edits;
  ++g_ring_rewrites;
}

}  // namespace gradex
