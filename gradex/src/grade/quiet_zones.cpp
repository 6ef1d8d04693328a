#include "grade/quiet_zones.h"

#include <algorithm>
#include <cmath>

#include "base/settings.h"

namespace gradex {

namespace {

// EAN/UPC codewords (symbol reading order).
constexpr uint32_t kEanCentreGuard = 43;
constexpr uint32_t kUpcEEndGuard = 45;
constexpr uint32_t kEanAddOnGuard = 46;
constexpr uint32_t kEanOddParity = 0x10;
// GS1 DataBar Limited flag of a character codeword.
constexpr uint32_t kDataBarLimited = 0x08000000;

struct Nominal {
  uint16_t modules;
  float leeway;
};

void set(MARGINFO_T& m, Nominal n) {
  m.NOMINAL = n.modules;
  m.LEEWAY = n.leeway;
}

int records(const TRADSCAN_T& ts) {
  return ts.CGP == nullptr ? 0 : std::min<int>(ts.CC, CODESIZE);
}

bool has_record(const TRADSCAN_T& ts, int i) { return i < records(ts); }

uint32_t codeword(const TRADSCAN_T& ts, int i) { return ts.CGP[i].C; }

bool odd_parity(const TRADSCAN_T& ts, int i) {
  return has_record(ts, i) && (codeword(ts, i) & kEanOddParity) != 0;
}

bool has_add_on(const TRADSCAN_T& ts) {
  if (records(ts) > 16) return true;
  for (int i = 0; i < records(ts); ++i)
    if (codeword(ts, i) == kEanAddOnGuard) return true;
  return false;
}

// EAN/UPC: the variant is read from the character records.  Record 0 is the
// start guard, records 1-3 the first digits (their parity tells EAN-13 from
// UPC-A), record 5 the EAN-8 centre guard, record 7 the UPC-E end guard.
void ean_nominal(TRADSCAN_T& ts) {
  if (records(ts) == 0) {
    set(ts.LMAR, {9, 0.5f});
    set(ts.RMAR, {9, 0.5f});
    return;
  }
  const bool a = odd_parity(ts, 1);
  const bool b = odd_parity(ts, 2) && odd_parity(ts, 3);
  const bool ean8 = has_record(ts, 5) && codeword(ts, 5) == kEanCentreGuard;
  // UPC-E needs 9 modules before and 7 after whatever its number system
  // (number system 1 flips the parity of every digit).
  const bool upce = has_record(ts, 7) && codeword(ts, 7) == kUpcEEndGuard;

  if (upce)
    set(ts.LMAR, {9, 1.0f});
  else if (a && !b)
    set(ts.LMAR, {11, 1.0f});
  else if (ean8)
    set(ts.LMAR, {7, 0.8f});
  else
    set(ts.LMAR, {9, 1.0f});

  if (has_add_on(ts))
    set(ts.RMAR, {5, 0.8f});
  else if (!upce && a && b && !ean8)
    set(ts.RMAR, {9, 1.0f});
  else
    set(ts.RMAR, {7, 0.8f});
}

float mean_z(const TRADSCAN_T& ts, int first, int count) {
  if (count <= 0) return 0.0f;
  float sum = 0.0f;
  for (int i = first; i < first + count; ++i) sum += ts.CGP[i].Z;
  return sum / static_cast<float>(count);
}

int end_records(const TRADSCAN_T& ts) {
  const int cc = records(ts);
  const int marginz = general().marginz;
  return (marginz > 0 && cc >= marginz) ? marginz : cc;
}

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

void nominal_quiet_zones(SCANINFO_T& scan) {
  TRADSCAN_T& ts = *scan.TSP;
  switch (scan.BCP->SYMB) {
    case EAN:
      ean_nominal(ts);
      break;
    case RSS: {
      set(ts.LMAR, {1, 0.5f});
      const bool limited = has_record(ts, 2) && (codeword(ts, 2) & kDataBarLimited) != 0;
      set(ts.RMAR, {static_cast<uint16_t>(limited ? 5 : 1), 0.5f});
      break;
    }
    default:
      set(ts.LMAR, {10, 0.5f});
      set(ts.RMAR, {10, 0.5f});
      break;
  }
}

float left_module_width(const TRADSCAN_T& ts) { return mean_z(ts, 0, end_records(ts)); }

float right_module_width(const TRADSCAN_T& ts) {
  const int m = end_records(ts);
  return mean_z(ts, records(ts) - m, m);
}

void measure_quiet_zones(SCANINFO_T& scan, float before, float after) {
  TRADSCAN_T& ts = *scan.TSP;
  const bool have_chars = records(ts) > 0;
  measure(ts.LMAR, before, left_module_width(ts), have_chars);
  measure(ts.RMAR, after, right_module_width(ts), have_chars);
}

MVAL_E quiet_zone_validity(const MARGINFO_T& m, bool measurable, bool edge_found) {
  if (!measurable) return MARGIN_UNKNOWN;
  // A quiet zone of no width is too small, whatever the time-out says.
  if (m.ACTUAL == 0 || m.MODULES == 0.0f) return MARGIN_BAD;
  const bool timed_out = m.ACTUAL >= static_cast<uint16_t>(general().timeout);
  const auto nominal = static_cast<float>(m.NOMINAL);
  if (nominal > m.MODULES) {
    if (nominal >= m.MODULES + m.LEEWAY) return timed_out ? MARGIN_NOCHK : MARGIN_BAD;
    return MARGIN_DODGY;
  }
  if (timed_out) return MARGIN_TIMEOUT;
  return edge_found ? MARGIN_OK : MARGIN_TIMEOUT;
}

void judge_quiet_zones(SCANINFO_T& scan, bool left_edge_found, bool right_edge_found) {
  TRADSCAN_T& ts = *scan.TSP;
  const bool have_chars = records(ts) > 0;
  ts.LMAR.VALIDITY =
      quiet_zone_validity(ts.LMAR, have_chars && usable_width(left_module_width(ts)), left_edge_found);
  ts.RMAR.VALIDITY = quiet_zone_validity(
      ts.RMAR, have_chars && usable_width(right_module_width(ts)), right_edge_found);
}

}  // namespace gradex
