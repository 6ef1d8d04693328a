// What grading asks of a symbology beyond the shared rules: how its
// characters are measured, its printing tolerance, its quiet zones, its
// reference aperture, its minimum print contrast and the decode checks that
// differ from the shared ones.  Each family defines its rules in its own
// folder and hangs them on its descriptor (SYMBDESC_T::GRADING); grading
// reads them there and never asks which symbology a scan is.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gradex.h"

namespace gradex {

struct Codewords;

// How the traditional parameters measure a symbology's characters.
enum class CharacterMeasure : uint8_t {
  kNone,      // nothing measured: GAIN, WNR and Z are 0
  kModules,   // bar gain and module width from each character's modules
  kTwoWidth,  // narrow and wide elements, their ratio and the gain
};

// A quiet zone a symbology asks for, in modules, and how far short of it a
// measured zone may fall before it counts as too small.
struct QuietZoneNominal {
  uint16_t modules;
  float leeway;
};

struct QuietZoneNominals {
  QuietZoneNominal left;
  QuietZoneNominal right;
};

// The character records (TRADSCAN_T::CGP) a scan holds, at most CODESIZE.
inline int char_records(const TRADSCAN_T& ts) {
  return ts.CGP == nullptr ? 0 : std::min<int>(ts.CC, CODESIZE);
}

// A slot left out keeps its default (kNone, false, null): the shared rule
// then applies, as it does for a descriptor whose GRADING is null.
struct GradingRules {
  // Traditional parameters.
  CharacterMeasure measure = CharacterMeasure::kNone;
  // Two-width symbologies: the last character has no intercharacter gap
  // after it, so its record counts one element less.
  bool stop_without_gap = false;
  // Two-width symbologies: the last character's ratio (N) is the scan's
  // wide-to-narrow ratio (a stop pattern too short to have a ratio of its own).
  bool stop_takes_scan_ratio = false;
  // The printing tolerance, a fraction of the X dimension x (micrometres);
  // two-width symbologies read t.WNR.  Shared: 0.
  float (*tolerance)(const TRADINFO_T& t, float x) = nullptr;
  // The first character record of an add-on printed beside the main symbol
  // (cc when none of the records is one), or -1 when the decode has no
  // add-on: X is then the main symbol's, and an add-on printed at another
  // width is flagged.  Shared: -1.
  int (*add_on_record)(const TRADSCAN_T& ts, Codewords raw, int cc) = nullptr;

  // Print contrast: the minimum PCS for the light mean `light` (full-scale
  // units) with reader r.  Shared: kSharedPcsMinimum.
  float (*pcs_minimum)(float light, const TNEWREADERINFO& r) = nullptr;

  // The nominal quiet zones from the scan's character records.  Shared:
  // kSharedQuietZones.
  QuietZoneNominals (*quiet_zones)(const TRADSCAN_T& ts) = nullptr;

  // The reference aperture (micrometres) for X dimension x (micrometres)
  // and the decoded text, given the shared choice by X alone.  Shared: that
  // choice.
  uint16_t (*aperture)(float x, const CODESTR* text, uint16_t shared) = nullptr;

  // Decode checks.  The ERRMASK bits of the decode's structure against the
  // profile's character records, given the shared rule's bits (one record
  // per stored codeword).  Shared: those bits.
  uint32_t (*structure_check)(const BARCODE_T& bc, const ANSISCAN_T& as, uint32_t shared) = nullptr;
  // The ERRMASK bits of the codewords' agreement with the character
  // records, in place of the shared rule (each codeword equals its record).
  uint32_t (*codeword_agreement)(const BARCODE_T& bc, const ANSISCAN_T& as) = nullptr;
  // ERRMASK bits of checks of the decode the symbology adds to the shared
  // ones (null: none).
  uint32_t (*own_checks)(const BARCODE_T& bc) = nullptr;
};

// The rules of a descriptor without GRADING: every slot shared.
inline constexpr GradingRules kSharedGradingRules{};

// Two-width tolerance formulas read the scan's wide-to-narrow ratio up to
// 3, the widest these symbologies' standards allow.
inline float tolerance_ratio(const TRADINFO_T& t) { return std::min(t.WNR, 3.0f); }

// A tolerance is never negative (a NaN counts as 0).
inline float floored_tolerance(float v) { return v > 0.0f ? v : 0.0f; }

// A third of a module at any X dimension: this system's own traditional
// tolerance for Code 128 and GS1 DataBar, whose standards (ISO/IEC
// 15417:2007, ISO/IEC 24724:2011) judge their widths through the
// decodability of their edge-to-similar-edge measures instead.
inline float third_module_tolerance(const TRADINFO_T&, float) { return 0.33f; }

// The measuring aperture (micrometres) for X dimension x (micrometres) of
// GS1-128 and GS1 DataBar under the GS1 rules, after the GS1 General
// Specifications (symbol specification tables): 0 below 100, 75 below 166,
// 150 up to 494.5 and 250 beyond; `boundary_is_wide` puts an X of exactly
// 494.5 on the 250 side.
inline uint16_t gs1_aperture(float x, bool boundary_is_wide) {
  if (!(x >= 100)) return 0;  // also a NaN
  if (x < 166) return 75;
  if (x < 494.5f || (x == 494.5f && !boundary_is_wide)) return 150;
  return 250;
}

// The shared minimum PCS: this system's traditional figure for every
// symbology without one of its own.
inline constexpr float kSharedPcsMinimum = 0.75f;

// The shared quiet zones: 10 modules on either side, the quiet zone that
// ISO/IEC 16388:2007 (Code 39), ISO/IEC 16390:2007 (ITF), ISO/IEC
// 15417:2007 (Code 128), ANSI/AIM BC3-1995 (Codabar) and ANSI/AIM BC5-1995
// (Code 93) ask for (each in its "Quiet zones" section; MSI, with no public
// standard, takes the same).  The half-module leeway is this system's own.
inline constexpr QuietZoneNominals kSharedQuietZones{{10, 0.5f}, {10, 0.5f}};

}  // namespace gradex
