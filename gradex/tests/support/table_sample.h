// Large property tables run whole in the normal build; under the address
// sanitizer (many times slower) a fixed sample of their cases runs instead.
#pragma once

#include <cstddef>

namespace gradex::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kWholeTables = false;
#else
inline constexpr bool kWholeTables = true;
#endif

// Whether case number `index` of a table runs: every case in the normal
// build, every `stride`-th under the sanitizer.
constexpr bool case_runs(std::size_t index, std::size_t stride) {
  return kWholeTables || index % stride == 0;
}

}  // namespace gradex::testing
