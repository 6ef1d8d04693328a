/*
 * Finds where a run of 16-bit values changes direction, in one pass, and records each such turn as
 * a peak or trough. The turns go either in order of appearance or into a list of the largest
 * values, kept in descending order.
 */
#include "capture/extrema.h"

namespace gradex {

void insert_extreme(EXTREME_T* list, int32_t capacity, const EXTREME_T& e) {
  int32_t at = 0;
  while (at < capacity && list[at].VALUE > e.VALUE) ++at;
  if (at >= capacity) return;
  for (int32_t i = capacity - 1; i > at; --i) list[i] = list[i - 1];
  list[at] = e;
}

void set_extreme(EXTREME_T* list, int32_t capacity, int32_t n, const EXTREME_T& e) {
  if (n >= 0 && n < capacity) list[n] = e;
}

int32_t find_extrema(const uint16_t* v, int32_t count, EXTREME_T* list, int32_t capacity,
                     bool sorted) {
  if (list == nullptr || capacity < 0) capacity = 0;
  for (int32_t i = 0; i < capacity; ++i) list[i].VALUE = 0;
  if (v == nullptr || count <= 0) return 0;

  int32_t direction = 0;
  int32_t n = 0;
  uint16_t previous = v[0];
  // The recorded value is `previous`, the value just before i. For v = {1,3,2}, i = 2 records a
  // peak of value 3 with index 2.
  auto record = [&](int32_t kind, int32_t index) {
    const EXTREME_T e{previous, kind, index};
    if (sorted)
      insert_extreme(list, capacity, e);
    else
      set_extreme(list, capacity, n, e);
    ++n;
  };
  for (int32_t i = 1; i < count; ++i) {
    const uint16_t current = v[i];
    if (previous > current) {
      // Equal neighbours leave `direction` unchanged, so a flat top or bottom is recorded once, at
      // the index just past its end.
      if (direction > 0) record(EXTREME_PEAK, i);
      direction = -1;
    } else if (previous < current) {
      if (direction < 0) record(EXTREME_TROUGH, i);
      direction = +1;
    }
    previous = current;
  }
  return n;
}

}  // namespace gradex
