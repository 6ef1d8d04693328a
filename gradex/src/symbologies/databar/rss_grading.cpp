// What grading asks of GS1 DataBar: its tolerance, its quiet zones, its
// aperture under the GS1 rules and its decode checks.
#include "symbologies/databar/rss.h"

namespace gradex {

namespace {

// Quiet zones in modules after ISO/IEC 24724:2011 (quiet zones): 1 before
// and 1 after the symbol, 5 after a Limited one (its third record a Limited
// character).  The leeway is this system's own.
QuietZoneNominals rss_quiet_zones(const TRADSCAN_T& ts) {
  const bool limited = char_records(ts) > 2 && (ts.CGP[2].C & rss::kLimitedBit) != 0;
  return {{1, 0.5f}, {static_cast<uint16_t>(limited ? 5 : 1), 0.5f}};
}

uint16_t rss_aperture(float x, const CODESTR*, uint16_t) { return gs1_aperture(x, false); }

// The character analysis finds characters: their records need not match
// the codewords one for one.
uint32_t rss_structure_check(const BARCODE_T&, const ANSISCAN_T& as, uint32_t) {
  return as.CC == 0 ? ERRMASK_REFFAIL : 0;
}

uint32_t rss_codeword_agreement(const BARCODE_T&, const ANSISCAN_T&) { return 0; }

}  // namespace

constexpr GradingRules kRssGradingRules{
    .measure = CharacterMeasure::kModules,
    .tolerance = third_module_tolerance,
    .quiet_zones = rss_quiet_zones,
    .aperture = rss_aperture,
    .structure_check = rss_structure_check,
    .codeword_agreement = rss_codeword_agreement,
};

}  // namespace gradex
