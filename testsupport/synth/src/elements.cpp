// Element widths in timer units, as edge detection hands them to the element ring.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "layout.h"
#include "synth/synth.h"

namespace synth {
namespace {

std::uint16_t to_width(double timer_units) {
  if (timer_units < 1 || timer_units > std::numeric_limits<std::uint16_t>::max()) {
    throw std::out_of_range("element width " + std::to_string(timer_units) +
                            " timer units does not fit 1..65535");
  }
  return static_cast<std::uint16_t>(timer_units);
}

// The row's elements in forward order.  Edges are rounded to whole timer units first, so
// rounding never accumulates along the row.
std::vector<Element> row_elements(const detail::Layout& layout, double x) {
  const std::vector<double>& b = layout.boundaries;
  std::vector<Element> result;
  for (std::size_t k = 0; k + 1 < b.size(); ++k) {
    const bool margin = k == 0 || k + 2 == b.size();
    if (margin && b[k + 1] == b[k]) continue;
    const double width = std::round(b[k + 1] * x) - std::round(b[k] * x);
    result.push_back({to_width(width), k % 2 == 1 ? kDark : kLight});
  }
  return result;
}

}  // namespace

std::vector<Element> elements(const Runs& runs, const ElementOptions& options) {
  if (!(options.x > 0)) throw std::invalid_argument("X must be positive");
  std::vector<Element> body = row_elements(detail::lay_out(runs, options.print), options.x);
  if (options.reversed) std::reverse(body.begin(), body.end());

  std::vector<Element> result;
  result.reserve(body.size() + 2);
  if (options.scan_start) result.push_back({0, kScanStart});
  result.insert(result.end(), body.begin(), body.end());
  if (options.last == Last::kTimeout) result.push_back({options.timeout_width, kTimeout});
  if (options.last == Last::kScanEnd) result.push_back({0, kScanEnd});
  return result;
}

}  // namespace synth
