// Marks the whole-sweep tests print over a symbol, placed as the sweep
// survey places them.
#pragma once

#include <synth/synth.h>

#include <cstddef>

namespace gradex::testing {

// A spot over the middle of the widest space of the row's middle third, or
// a void over the middle of its widest bar: 0.4 of its width, 0.3 deep.
inline synth::Mark mark_in_widest(const synth::Runs& r, synth::Mark::Kind kind) {
  double total = 0;
  for (double w : r.widths) total += w;
  const std::size_t parity = kind == synth::Mark::kSpot ? 1 : 0;
  double at = r.light_before, best_at = 0, best = 0;
  for (std::size_t i = 0; i < r.widths.size(); ++i) {
    if (i % 2 == parity && at > total / 3 && at < 2 * total / 3 && r.widths[i] > best) {
      best = r.widths[i];
      best_at = at;
    }
    at += r.widths[i];
  }
  return {kind, best_at + best * 0.3, best * 0.4, 0.3};
}

}  // namespace gradex::testing
