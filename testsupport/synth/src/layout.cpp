// Placing the edges of a row: quiet zones, print gain and jitter.
#include "layout.h"

#include <stdexcept>

namespace synth::detail {
namespace {

void check_runs(const Runs& runs, const Print& print) {
  if (runs.widths.empty() || runs.widths.size() % 2 == 0) {
    throw std::invalid_argument("runs must start and end with a bar");
  }
  for (double w : runs.widths) {
    if (!(w > 0)) throw std::invalid_argument("every run needs a positive width");
  }
  if (!(runs.light_before >= 0 && runs.light_after >= 0 && print.quiet_before >= 0 &&
        print.quiet_after >= 0 && print.jitter >= 0)) {
    throw std::invalid_argument("quiet zones, light margins and jitter must not be negative");
  }
}

}  // namespace

Layout lay_out(const Runs& runs, const Print& print) {
  check_runs(runs, print);
  Layout layout;
  layout.row_start = print.quiet_before;
  std::vector<double>& b = layout.boundaries;
  b.push_back(0.0);
  double position = print.quiet_before + runs.light_before;
  b.push_back(position);
  for (double w : runs.widths) b.push_back(position += w);
  b.push_back(position + runs.light_after + print.quiet_after);

  // Interior boundaries alternate: bar start (odd index), bar end (even index).  Gain moves
  // each away from its bar by half the gain; jitter moves each by its own random amount.
  // Next to an empty margin there is no edge, so the outer side of the bar stays put.
  Random random(print.seed);
  const bool empty_before = b[1] == b[0];
  const bool empty_after = b[b.size() - 2] == b.back();
  for (std::size_t k = 1; k + 1 < b.size(); ++k) {
    const double shift = (k % 2 == 1 ? -0.5 : 0.5) * print.gain + random.symmetric(print.jitter);
    const bool no_edge = (k == 1 && empty_before) || (k + 2 == b.size() && empty_after);
    if (!no_edge) b[k] += shift;
  }
  for (std::size_t k = 1; k < b.size(); ++k) {
    const bool margin = k == 1 || k + 1 == b.size();
    if (margin ? b[k] < b[k - 1] : b[k] <= b[k - 1]) {
      throw std::invalid_argument("print gain and jitter leave an element without width");
    }
  }
  return layout;
}

}  // namespace synth::detail
