#include "base/element_ring.h"

#include <algorithm>
#include <utility>

#include "base/settings.h"

namespace gradex {

namespace {

bool is_edge_element(uint8_t t) { return t == ELEM_DARK || t == ELEM_LIGHT; }

// The repeated entries made equal to entries 0 .. kRingWindow - 1 again.
void repeat_window(ElementRing& r) {
  std::copy_n(r.width, kRingWindow, r.width + kRingSize);
  std::copy_n(r.type, kRingWindow, r.type + kRingSize);
}

// Sets entries first..first+count-1 (count at most the ring's size, none
// past the ring's end) as emptied.
void empty_range(ElementRing& r, int32_t first, int32_t count) {
  std::fill_n(r.width + first, count, uint16_t{0});
  std::fill_n(r.sample + first, count, kNoPosition);
  std::fill_n(r.type + first, count, uint8_t{ELEM_SCAN_START});
  if (first < kRingWindow) repeat_window(r);
}

// A new pass starts: every entry is emptied (no width, no sample, the
// scan-start type) before the pass's scan-start element is stored, so that
// reading past either end of the pass never finds another pass's elements.
// Entries not stored to since the last emptying still are, so only the
// stored ones are rewritten.
void empty_entries(ElementRing& r) {
  if (r.stored_since_empty >= kRingSize) {
    empty_range(r, 0, kRingSize);
  } else {
    const int32_t first = r.emptied_at;
    const int32_t to_end = std::min(r.stored_since_empty, kRingSize - first);
    empty_range(r, first, to_end);
    empty_range(r, 0, r.stored_since_empty - to_end);
  }
  r.emptied_at = r.write;
  r.stored_since_empty = 0;
}

// A narrow edge element is merged when it can take back the element stored
// before it: no carry is pending and that element is itself edge-ended.
bool merges(const ElementRing& r, uint16_t w, uint8_t t) {
  const int32_t smallbar = general().smallbar;
  if (smallbar <= 0 || !is_edge_element(t) || w >= smallbar) return false;
  if (r.merge_count > 0 || r.serial == 0) return false;
  return is_edge_element(r.type[ring_pos(r.write - 1)]);
}

}  // namespace

namespace ring_detail {

namespace {

// A new pass: nothing of the previous one carries over.
void begin_pass(ElementRing& r) {
  ++r.rewrites;
  r.merge_carry = 0;
  r.merge_count = 0;
  empty_entries(r);
}

// Takes back the element before a narrow one when smallbar merging applies
// (true: merged, nothing is to be stored).
bool merge_narrow(ElementRing& r, uint16_t width, uint8_t type) {
  if (!merges(r, width, type)) return false;
  ++r.rewrites;
  r.write = ring_pos(r.write - 1);
  --r.serial;
  r.merge_carry = merged_width(uint32_t{r.merge_carry} + width + r.width[r.write]);
  ++r.merge_count;
  return true;
}

}  // namespace

int32_t push_framing_or_merging(ElementRing& r, uint16_t width, int32_t sample, uint8_t type) {
  ++r.edits;
  if (type == ELEM_SCAN_START) {
    begin_pass(r);
  } else if (general().smallbar > 0 && merge_narrow(r, width, type)) {
    return -1;
  }
  return store_at_write(r, width, sample, type);
}

}  // namespace ring_detail

void begin_streamed_sweep_entries(ElementRing& r, int32_t first_sample) {
  ring_detail::begin_pass(r);
  const int32_t before = ring_pos(r.write - 1);
  r.sample[before] = first_sample;
  r.emptied_at = before;  // so that the next emptying clears it again
  r.stored_since_empty = 1;
}

void reverse_words(uint32_t* first, uint32_t* last) {
  if (first == nullptr || last == nullptr) return;
  while (first < last) std::swap(*first++, *last--);
}

void save_ring_span(const ElementRing& r, RingSpan& span, int32_t first, int32_t count) {
  span.first = ring_pos(first);
  span.count = std::clamp(count, 0, kRingSize);
  for (int32_t i = 0; i < span.count; ++i) {
    const int32_t pos = ring_pos(first + i);
    span.width[i] = r.width[pos];
    span.sample[i] = r.sample[pos];
    span.type[i] = r.type[pos];
  }
}

void restore_ring_span(ElementRing& r, const RingSpan& span) {
  ++r.edits;
  ++r.rewrites;
  r.stored_since_empty = kRingSize;  // the span may lie anywhere
  for (int32_t i = 0; i < span.count; ++i)
    ring_detail::store_entry(r, ring_pos(span.first + i), span.width[i], span.sample[i], span.type[i]);
}

PassOfWidths store_pass_of_widths(ElementRing& r, const uint16_t* widths, int32_t count,
                                  uint8_t first_type, uint16_t end_width) {
  PassOfWidths pass;
  pass.start = push_element(r, 0, 0, ELEM_SCAN_START);
  int32_t sample = 0;
  uint8_t type = first_type;
  for (int32_t i = 0; i < count; ++i) {
    sample += widths[i];
    push_element(r, widths[i], sample, type);
    type = type == ELEM_DARK ? ELEM_LIGHT : ELEM_DARK;
  }
  pass.end = push_element(r, end_width, sample + end_width, ELEM_SCAN_END);
  return pass;
}

}  // namespace gradex
