// A module row as alternating run widths, and the re-scaling of two-width rows.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "synth/synth.h"

namespace synth {

// Reads one module row as a bar-first run list. light_before counts the light modules before the
// first dark one, light_after those after the last dark one, and widths alternates bar, space,
// ..., bar between them. For example, the row 0011010 gives light_before 2, widths {2, 1, 1} and
// light_after 1.
Runs runs(const Symbol& symbol, int row) {
  if (row < 0 || row >= static_cast<int>(symbol.rows.size())) {
    throw std::out_of_range("symbol has no row " + std::to_string(row) +
                            (symbol.ok() ? "" : " (" + symbol.error + ")"));
  }
  const std::vector<bool>& modules = symbol.rows[row];
  const auto first = std::find(modules.begin(), modules.end(), true);
  if (first == modules.end()) {
    throw std::invalid_argument("row " + std::to_string(row) + " has no dark module");
  }
  // base() of the reverse iterator points one past the last dark module, so the final run counted
  // below is always a bar.
  const auto last = std::find(modules.rbegin(), modules.rend(), true).base();

  Runs result;
  result.light_before = static_cast<double>(first - modules.begin());
  result.light_after = static_cast<double>(modules.end() - last);
  for (auto m = first; m != last;) {
    const auto run_end = std::find(m, last, !*m);
    result.widths.push_back(static_cast<double>(run_end - m));
    m = run_end;
  }
  return result;
}

// Classes each run as narrow or wide by the midpoint of the smallest and largest width, then
// writes 1 or ratio. For example, {1, 3, 1, 3} with ratio 2.5 splits at 2 and gives {1, 2.5, 1,
// 2.5}. A row of equal widths becomes all 1.
Runs two_width(const Runs& runs, double ratio) {
  if (!(ratio > 1.0)) throw std::invalid_argument("wide-to-narrow ratio must exceed 1");
  if (runs.widths.empty()) throw std::invalid_argument("no runs to re-scale");
  const auto [narrow, wide] = std::minmax_element(runs.widths.begin(), runs.widths.end());
  const double split = (*narrow + *wide) / 2.0;
  Runs result = runs;
  for (double& w : result.widths) {
    // Widths are compared exactly with the two extremes, so any third width is refused.
    if (w != *narrow && w != *wide) {
      throw std::invalid_argument("row has more than two element widths");
    }
    w = w > split ? ratio : 1.0;
  }
  return result;
}

}  // namespace synth
