/*
 * Works out each quiet zone's nominal width from the symbology's rules, measures it on the profile
 * in timer units and in modules, and judges it. nominal_quiet_zones sets NOMINAL and LEEWAY,
 * measure_quiet_zones sets ACTUAL and MODULES, and judge_quiet_zones reads all four, so they run
 * in that order. Module widths are the Z of the character records at each end, so those records
 * must be filled first.
 */
#include "grade/quiet_zones.h"

#include <algorithm>
#include <cmath>

#include "base/settings.h"
#include "symbologies/symbology.h"

namespace gradex {

namespace {

void set(MARGINFO_T& m, QuietZoneNominal n) {
  m.NOMINAL = n.modules;
  m.LEEWAY = n.leeway;
}

float mean_z(const TRADSCAN_T& ts, int first, int count) {
  if (count <= 0) return 0.0f;
  float sum = 0.0f;
  for (int i = first; i < first + count; ++i) sum += ts.CGP[i].Z;
  return sum / static_cast<float>(count);
}

// With marginz 3 and 10 records this gives 3; with 2 records it gives 2.
int end_records(const TRADSCAN_T& ts) {
  const int cc = char_records(ts);
  const int marginz = general().marginz;
  return (marginz > 0 && cc >= marginz) ? marginz : cc;
}

// A zero, negative or NaN product gives 0; from 65534.5 up it saturates at 65535, so the uint16_t
// cast never wraps.
uint16_t timer_units(float samples) {
  const float t = static_cast<float>(general().timerdiv) * samples;
  if (!(t > 0.0f)) return 0;
  if (t >= 65534.5f) return 65535;
  return static_cast<uint16_t>(std::lround(t));
}

bool usable_width(float w) { return w > 0.0f && std::isfinite(w); }

void measure(MARGINFO_T& m, float samples, float module_width, bool have_chars) {
  m.ACTUAL = timer_units(samples);
  m.MODULES = (have_chars && usable_width(module_width))
                  ? static_cast<float>(m.ACTUAL) / module_width
                  : 0.0f;
}

}  // namespace

void nominal_quiet_zones(const SymbologyTable& symbologies, SCANINFO_T& scan) {
  TRADSCAN_T& ts = *scan.TSP;
  const GradingRules* rules = grading_rules(symbologies, scan.BCP->SYMB);
  // Symbologies without rules or a quiet_zones hook get kSharedQuietZones.
  const QuietZoneNominals n = (rules != nullptr && rules->quiet_zones != nullptr)
                                  ? rules->quiet_zones(ts)
                                  : kSharedQuietZones;
  set(ts.LMAR, n.left);
  set(ts.RMAR, n.right);
}

float left_module_width(const TRADSCAN_T& ts) { return mean_z(ts, 0, end_records(ts)); }

float right_module_width(const TRADSCAN_T& ts) {
  const int m = end_records(ts);
  return mean_z(ts, char_records(ts) - m, m);
}

void measure_quiet_zones(SCANINFO_T& scan, float before, float after) {
  TRADSCAN_T& ts = *scan.TSP;
  const bool have_chars = char_records(ts) > 0;
  measure(ts.LMAR, before, left_module_width(ts), have_chars);
  measure(ts.RMAR, after, right_module_width(ts), have_chars);
}

MVAL_E quiet_zone_validity(const MARGINFO_T& m, bool measurable, bool edge_found) {
  if (!measurable) return MARGIN_UNKNOWN;
  // A quiet zone of no width is too small, whatever the time-out says.
  if (m.ACTUAL == 0 || m.MODULES == 0.0f) return MARGIN_BAD;
  const bool timed_out = m.ACTUAL >= static_cast<uint16_t>(general().timeout);
  const auto nominal = static_cast<float>(m.NOMINAL);
  // Example: NOMINAL 10 and LEEWAY 1 give DODGY at 9.5 modules (10 < 10.5). At 8.8 modules they
  // give BAD (10 >= 9.8), or NOCHK if the zone timed out.
  if (nominal > m.MODULES) {
    if (nominal >= m.MODULES + m.LEEWAY) return timed_out ? MARGIN_NOCHK : MARGIN_BAD;
    return MARGIN_DODGY;
  }
  // A zone of full width still counts as TIMEOUT unless the edge finder met a dark mark beyond it.
  if (timed_out) return MARGIN_TIMEOUT;
  return edge_found ? MARGIN_OK : MARGIN_TIMEOUT;
}

void judge_quiet_zones(SCANINFO_T& scan, bool left_edge_found, bool right_edge_found) {
  TRADSCAN_T& ts = *scan.TSP;
  const bool have_chars = char_records(ts) > 0;
  ts.LMAR.VALIDITY =
      quiet_zone_validity(ts.LMAR, have_chars && usable_width(left_module_width(ts)), left_edge_found);
  ts.RMAR.VALIDITY = quiet_zone_validity(
      ts.RMAR, have_chars && usable_width(right_module_width(ts)), right_edge_found);
}

}  // namespace gradex
