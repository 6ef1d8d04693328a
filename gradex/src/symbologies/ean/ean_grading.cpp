// What grading asks of EAN/UPC: its printing tolerance by magnification,
// the X dimension of a symbol with an add-on, its minimum print contrast,
// its quiet zones by variant, its reference aperture and the decode checks
// of its add-on gap and its character records.
#include <algorithm>
#include <cmath>

#include "base/settings.h"
#include "symbologies/ean/ean.h"
#include "symbologies/ean/ean_tables.h"

namespace gradex {

namespace {

using namespace ean;

// Printing tolerance by magnification factor (the nominal X dimension being
// 330 micrometres): the bar width tolerance of ISO/IEC 15420:2009
// (dimensions and tolerances), 0.305 X at 100 %, less below, more above.
// The floor of 70 %, below which there is none, is this system's own.
float ean_tolerance(const TRADINFO_T&, float x) {
  // Magnification in whole percent, halves up.
  const double m = std::floor(x * 100.0 / 330.0 + 0.5);
  if (!(m >= 70)) return 0.0f;  // also a NaN
  if (m < 100) return static_cast<float>(1.0 - 900.0 / (13.0 * m));
  if (m == 100) return 0.305f;
  return static_cast<float>(0.47 - 216.0 / (13.0 * m));
}

// A list longer than kWithAddon carries an add-on; its first record is the
// add-on guard's.
int ean_add_on_record(const TRADSCAN_T& ts, Codewords raw, int cc) {
  if (raw.count <= kWithAddon) return -1;
  for (int r = 0; r < cc; ++r)
    if (ts.CGP[r].C == kAddonGuard) return r;
  return cc;
}

// The minimum PCS for the light reflectance of the symbol: the dark
// reflectance allowed is that of a density 2.6 Dl + 0.3, Dl being the light
// one's density.  This system's traditional EAN/UPC rule; the ISO/IEC 15416
// grades ask for no PCS.
float ean_pcs_minimum(float light, const TNEWREADERINFO& r) {
  if (r.ADMAX == 0) return 1.0f;
  const float ratio = light / r.ADMAX;
  if (!(ratio > 0)) return 1.0f;
  const float dl = -std::log10(ratio);
  const float dd = 2.6f * dl + 0.3f;
  const float rd = r.ADMAX * std::pow(10.0f, -dd);
  return (light - rd) / light;
}

bool has_record(const TRADSCAN_T& ts, int i) { return i < char_records(ts); }

uint32_t record_codeword(const TRADSCAN_T& ts, int i) { return ts.CGP[i].C; }

bool odd_parity(const TRADSCAN_T& ts, int i) {
  return has_record(ts, i) && (record_codeword(ts, i) & kOddParity) != 0;
}

bool has_add_on(const TRADSCAN_T& ts) {
  if (char_records(ts) > static_cast<int>(kWithAddon)) return true;
  for (int i = 0; i < char_records(ts); ++i)
    if (record_codeword(ts, i) == kAddonGuard) return true;
  return false;
}

// Quiet zones in modules, ISO/IEC 15420:2009, quiet zones: EAN-13 11 before
// and 7 after, UPC-A 9 and 9, EAN-8 7 and 7, UPC-E 9 and 7, an add-on 5
// after it.  The leeways are this system's own.
//
// The variant is read from the character records.  Record 0 is the start
// guard, records 1-3 the first digits (their parity tells EAN-13 from
// UPC-A), record 5 the EAN-8 centre guard, record 7 the UPC-E end guard.
QuietZoneNominals ean_quiet_zones(const TRADSCAN_T& ts) {
  if (char_records(ts) == 0) return {{9, 0.5f}, {9, 0.5f}};
  const bool a = odd_parity(ts, 1);
  const bool b = odd_parity(ts, 2) && odd_parity(ts, 3);
  const bool ean8 = has_record(ts, 5) && record_codeword(ts, 5) == kCentreGuard;
  // UPC-E needs 9 modules before and 7 after whatever its number system
  // (number system 1 flips the parity of every digit).
  const bool upce = has_record(ts, 7) && record_codeword(ts, 7) == kUpceEndGuard;

  QuietZoneNominals n{};
  if (upce)
    n.left = {9, 1.0f};
  else if (a && !b)
    n.left = {11, 1.0f};
  else if (ean8)
    n.left = {7, 0.8f};
  else
    n.left = {9, 1.0f};

  if (has_add_on(ts))
    n.right = {5, 0.8f};
  else if (!upce && a && b && !ean8)
    n.right = {9, 1.0f};
  else
    n.right = {7, 0.8f};
  return n;
}

// 150 micrometres (aperture 06), or 250 (aperture 10) above an X of 0.495 mm
// when the wide-aperture switch is on: the measuring apertures of the GS1
// General Specifications (symbol specification tables) for EAN/UPC.
uint16_t ean_aperture(float x, const CODESTR*, uint16_t) {
  return (general().wide_aperture != 0 && x > 494.5f) ? 250 : 150;
}

// Required add-on gap in modules for the main symbol's variant.  The gap is
// that of ISO/IEC 15420:2009 (add-on symbols); the limits 6.2 and 8.0
// modules, and 12.5 at most, are this system's own measuring limits.
float addon_gap_minimum(const BARCODE_T& bc) {
  if (bc.COOKED->LEN < 11) return 0.0f;
  const Codewords cw = view(*bc.RAW);
  if (bc.COOKED->TEXT[0] != '0') return 6.2f;
  if (cw.count >= 6 && cw[5] == kCentreGuard) return 6.2f;
  if (cw.count >= 8 && cw[7] == kUpceEndGuard) return 6.2f;
  return 8.0f;
}

// Measured add-on gap in modules, from the profile's element and character records.
float addon_gap_modules(const ANSISCAN_T& as) {
  int gap_element = 60, last_data = 13;
  if (as.CC > 5 && as.CIP[5].C == kCentreGuard) {
    gap_element = 44;
    last_data = 9;
  } else if (as.CC > 7 && as.CIP[7].C == kUpceEndGuard) {
    gap_element = 34;
    last_data = 6;
  }
  if (gap_element > as.BC || last_data >= std::min<int>(as.CC, CODESIZE)) return 0.0f;
  const float s = as.CIP[last_data].S;
  if (!(s > 0.0f)) return 0.0f;
  return 7.0f * as.BIP[gap_element].WIDTH / s;
}

// Codewords that have a character record of their own: all but the add-on
// fillers.
uint32_t recorded_codewords(const Codewords& cw) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < cw.count; ++i) n += cw[i] != kFiller;
  return n;
}

// A decode with an add-on is checked by its add-on gap, one without by the
// shared rule.  The gap is measured only in a profile whose character
// records are the decode's characters: where the profile holds other
// elements (narrow elements merged under the aperture, or print beside the
// symbol), the element at the gap's place is no gap, and the profile fails
// to hold the decode as the shared rule says.
uint32_t ean_structure_check(const BARCODE_T& bc, const ANSISCAN_T& as, uint32_t shared) {
  const Codewords cw = view(*bc.RAW);
  if (cw.count < kWithAddon) return shared;
  if (recorded_codewords(cw) != as.CC) return ERRMASK_REFFAIL;
  const float gap = addon_gap_modules(as);
  return (!(gap >= addon_gap_minimum(bc)) || gap > 12.5f) ? ERRMASK_EADDELIM : 0;
}

// Each codeword but the add-on fillers agrees with its character record in
// the digit (the low four bits): the records tell no parity.
uint32_t ean_codeword_agreement(const BARCODE_T& bc, const ANSISCAN_T& as) {
  const Codewords cw = view(*bc.RAW);
  const uint32_t records = std::min<uint32_t>(as.CC, CODESIZE);
  uint32_t rec = 0;
  for (uint32_t i = 0; i < cw.count; ++i) {
    if (cw[i] == kFiller) continue;
    if (rec >= records || (cw[i] & 15) != (as.CIP[rec].C & 15)) return ERRMASK_REFFAIL;
    ++rec;
  }
  return 0;
}

}  // namespace

constexpr GradingRules kEanGradingRules{
    .measure = CharacterMeasure::kModules,
    .tolerance = ean_tolerance,
    .add_on_record = ean_add_on_record,
    .pcs_minimum = ean_pcs_minimum,
    .quiet_zones = ean_quiet_zones,
    .aperture = ean_aperture,
    .structure_check = ean_structure_check,
    .codeword_agreement = ean_codeword_agreement,
};

}  // namespace gradex
