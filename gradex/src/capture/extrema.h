// Local extremes of a list of 16-bit values (the turns of a reflectance
// profile from which profile grading takes its candidate thresholds).
#pragma once

#include <cstdint>

namespace gradex {

inline constexpr int32_t EXTREME_PEAK = 0;
inline constexpr int32_t EXTREME_TROUGH = 1;

// One extreme: its value, kind (EXTREME_PEAK or EXTREME_TROUGH) and the
// index of the value one past it (the value that showed the turn).
struct EXTREME_T {
  uint16_t VALUE;
  int32_t KIND;
  int32_t INDEX;
};

// Finds the local extremes of v[0..count-1] and answers how many there are.
// Without a list (null or capacity 0) they are only counted.  Unsorted, the
// first `capacity` extremes go to list[0..] in order of appearance; sorted,
// the list keeps the `capacity` largest values in descending order (a newer
// extreme ahead of an older one of the same value).  A count of 0 reads
// nothing; nothing is read or written past the capacity.
int32_t find_extrema(const uint16_t* v, int32_t count, EXTREME_T* list, int32_t capacity,
                     bool sorted);

// Inserts e into a list kept in descending order of value: before the first
// entry whose value is not above e's; the last entry falls off.
void insert_extreme(EXTREME_T* list, int32_t capacity, const EXTREME_T& e);
// Stores e at list[n] when n is inside the capacity.
void set_extreme(EXTREME_T* list, int32_t capacity, int32_t n, const EXTREME_T& e);

}  // namespace gradex
