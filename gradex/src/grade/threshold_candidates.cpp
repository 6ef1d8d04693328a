// Candidate thresholds for a profile whose global threshold misses
// elements (a narrow space that never rises above it, a narrow bar that
// never falls below it).
#include <algorithm>
#include <vector>

#include "base/settings.h"
#include "capture/extrema.h"
#include "grade/profile_edges.h"
#include "grade/profile_grading.h"

namespace gradex {

namespace {

// What a turning value does to the number of threshold crossings of a
// threshold just below it.
enum PointType : int8_t {
  kMaximum = 0,       // +2
  kMinimum = 1,       // -2
  kDarkMargin = 2,    // -1: end point in a dark quiet zone
  kLightMargin = 3,   // +1: end point in a light quiet zone
  kPlainEnd = 4,      // 0: end point without a turn
};

struct Point {
  uint16_t value;
  PointType type;
};

constexpr int kCrossings[] = {+2, -2, -1, +1, 0};

}  // namespace

std::vector<uint16_t> threshold_candidates(const ANALOGUE_T& profile, int32_t elements,
                                           bool lead_dark, bool trail_dark) {
  std::vector<uint16_t> candidates;
  if (elements < general().minbars) return candidates;
  const int32_t n = profile_samples(profile);
  if (n == 0) return candidates;
  const uint16_t* mem = profile.MEM;
  const int32_t first = std::clamp(profile.FIRST_BAR_OFFSET, 0, n - 1);
  const int32_t last = std::clamp(profile.LAST_BAR_OFFSET, first, n - 1);

  // End points: the first turn outwards from the symbol into each quiet zone.
  auto lead_turns = [&](int32_t i) { return lead_dark ? mem[i] < mem[i - 1] : mem[i] > mem[i - 1]; };
  auto trail_turns = [&](int32_t j) { return trail_dark ? mem[j] < mem[j + 1] : mem[j] > mem[j + 1]; };
  const PointType lead_type = lead_dark ? kDarkMargin : kLightMargin;
  const PointType trail_type = trail_dark ? kDarkMargin : kLightMargin;

  int32_t i = first;
  while (i > 0 && !lead_turns(i)) --i;
  const Point left = i > 0 ? Point{mem[i], lead_type} : Point{mem[first], kPlainEnd};
  int32_t j = last;
  while (j < n - 1 && !trail_turns(j)) ++j;
  const Point right = j < n - 1 ? Point{mem[j], trail_type} : Point{mem[last], kPlainEnd};

  // The turns between the end points, counted first, then listed in order
  // of appearance.
  const int32_t turn_count = find_extrema(mem + i, j - i, nullptr, 0, false);
  std::vector<EXTREME_T> turns(static_cast<size_t>(turn_count));
  find_extrema(mem + i, j - i, turns.data(), turn_count, false);

  std::vector<Point> points;
  points.reserve(turns.size() + 2);
  points.push_back(left);
  for (const EXTREME_T& t : turns) points.push_back({t.VALUE, t.KIND == EXTREME_PEAK ? kMaximum : kMinimum});
  points.push_back(right);

  // Highest first; a value equal to entries already placed goes before them.
  std::reverse(points.begin(), points.end());
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.value > b.value; });

  int32_t crossings = 0;
  for (size_t s = 0; s + 1 < points.size(); ++s) {
    crossings += kCrossings[points[s].type];
    if (crossings < elements) continue;
    const auto candidate = static_cast<uint16_t>((points[s].value + points[s + 1].value) / 2);
    if (candidate == 0) break;  // no threshold lies below it
    candidates.push_back(candidate);
  }
  return candidates;
}

}  // namespace gradex
