// Adding 1.0f to a float many times over, with the rounding of every single
// addition, in a few operations.
#pragma once

#include <cstdint>

namespace gradex {

// The float that `count` additions of 1.0f to u give, one after another.
//
// Below 2^24 the unit in the last place of a float is at most 1, so a
// whole-numbered u and all its sums are exact: u + count.
//
// A fraction u in [0, 1] rounds once into [1, 2] with the first addition.
// From then on a sum in [2^(e-1), 2^e) is a multiple of its unit in the last
// place, itself a divisor of 1, so additions stay exact until the one that
// crosses 2^e, which rounds the fraction to the coarser grid of [2^e,
// 2^(e+1)).  With v = 2^(e-1) + F (F at most 1) the 2^(e-1) additions that
// take the whole part from 2^(e-1) to 2^e are all exact but the last, so
// they equal the one addition v + 2^(e-1): one rounding per power of two
// passed, the rest added at once.
//
// Anything else (a negative or non-finite u, a sum beyond 2^22) takes the
// additions one at a time.
inline float add_unit_steps(float u, int32_t count) {
  constexpr float kExactLimit = 4194304.0f;  // 2^22
  if (count <= 0) return u;
  const float n = static_cast<float>(count);
  if (u >= 0.0f && u + n < kExactLimit && count < (1 << 22)) {
    // u below 2^22 converts to a whole number and back exactly when it is one.
    if (static_cast<float>(static_cast<int32_t>(u)) == u) return u + n;
    if (u < 1.0f) {
      float v = u + 1.0f;
      int32_t whole = 1;  // whole part of v before any carry of the fraction
      for (int32_t step = 1; 2 * step <= count; step *= 2) {
        v += static_cast<float>(step);
        whole += step;
      }
      return v + static_cast<float>(count - whole);
    }
  }
  for (int32_t t = 0; t < count; ++t) u += 1.0f;
  return u;
}

}  // namespace gradex
