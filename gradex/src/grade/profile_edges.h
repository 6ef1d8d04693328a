// Splitting a reflectance profile into element records: quiet zones, bars
// and spaces, with their reflectance extremes and non-uniformity, and edges
// placed midway between the extremes of neighbouring elements.
#pragma once

#include <cstdint>

#include "gradex.h"

namespace gradex {

// The element records stop at this many.
inline constexpr int32_t kMaxElementRecords = 4096;

struct EdgeSearch {
  uint16_t threshold = 0;
  bool lead_dark = false;   // the leading quiet zone is dark (negative image)
  bool trail_dark = false;  // the trailing quiet zone is dark
  float quiet_left = 0.0f;  // nominal quiet-zone extents, samples
  float quiet_right = 0.0f;
};

struct EdgeResult {
  int32_t last = 0;          // index of the last element record written
  bool left_edge = false;    // a mark was met beyond the leading quiet zone
  bool right_edge = false;   // ... beyond the trailing quiet zone
  // The quiet zones' widths in samples, up to where the profile crosses the
  // threshold at the first and last bar.  The records place that edge
  // midway between the peaks beside it, which a blurred narrow bar (whose
  // peak stays shallow) moves into the quiet zone; the crossing stays where
  // the bar begins.  Without an edge both are the one record's width.
  float quiet_before = 0.0f;
  float quiet_after = 0.0f;
};

// Writes element records 0 .. result.last into `records` (room for
// `capacity`, at most 4096 are used).  Samples are MEM[0 .. count), count
// being ANALOGUE_COUNT within the buffer's SIZ.  The widths of the records
// add up to the analysed stretch of the profile.
EdgeResult find_profile_edges(BARINFO_T* records, int32_t capacity, const ANALOGUE_T& profile,
                              const EdgeSearch& search);

// Non-uniformity of one element from its own turning points: for each inner
// maximum of a dark element (inner minimum of a light one) its rise above
// (fall below) the most extreme opposite turning point on each side, the
// larger side weighted by min(1, smaller side / (weight x 65280)); the
// element takes the largest value.  A side without an opposite turning
// point is 0 (a shoulder on an edge is no defect).  An element with fewer
// than two turning points keeps `fallback`.
uint16_t turning_point_ern(const uint16_t* samples, int32_t count, bool dark, float weight,
                           uint16_t fallback);

// Samples of the profile that may be read: ANALOGUE_COUNT within SIZ.
int32_t profile_samples(const ANALOGUE_T& profile);

}  // namespace gradex
