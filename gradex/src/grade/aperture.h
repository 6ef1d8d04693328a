// Reference measuring aperture and the profile filter that emulates it.
//
// ISO/IEC 15416:2016 grades a symbol through an aperture chosen by its X
// dimension (and, by the symbology's own rules, by its application).  The reader
// measures with its own smaller aperture; averaging n consecutive profile
// samples widens it to about the reference aperture.
#pragma once

#include <array>
#include <cstdint>

#include "gradex.h"
#include "symbologies/symbology.h"

namespace gradex {

// The filter never has more taps than the coefficient table holds.
inline constexpr int32_t kMaxFilterTaps = 32;

// Q14 weights (16384 = 1.0) of the profile filter: a plain moving mean.
inline constexpr std::array<int16_t, kMaxFilterTaps> kFilterCoefficients = [] {
  std::array<int16_t, kMaxFilterTaps> c{};
  for (auto& w : c) w = 16384;
  return c;
}();

// Division by a tap count (1 to 32) of a sum of at most 33 samples, as a
// multiplication: with m = floor(2^40 / d) + 1, m d = 2^40 + e, 0 < e <= d,
// and x m / 2^40 = x / d + x e / (d 2^40), the second term below 2^-18 for
// x below 2^22, while x / d falls short of the next whole number by at
// least 1 / d >= 1/32: the quotient truncates to floor(x / d) exactly.
struct UnitDivisor {
  explicit constexpr UnitDivisor(uint32_t d) : m((uint64_t{1} << 40) / d + 1) {}
  constexpr uint32_t operator()(uint32_t x) const {
    return static_cast<uint32_t>((uint64_t{x} * m) >> 40);
  }
  uint64_t m;
};

// Aperture (micrometres) for an X dimension in micrometres: 0 below 100,
// then 75, 125, 250 and 500 from 180, 330 and 635 on.
uint16_t aperture_for_x(float x);

// The reference aperture of a scan by its symbology's GradingRules::aperture
// in `symbologies`
// (aperture_for_x without one), X dimension (TIP->Z x UNITSIZE) and decoded
// text; 0 for a scan without a symbology.
uint16_t reference_aperture(const SymbologyTable& symbologies, const CODEINFO_T& scan);

// Taps that emulate aperture `target` (micrometres) with reader r: 1 to 32;
// 1 means no filtering.
int32_t filter_length(const TNEWREADERINFO& r, float target);

// Aperture that n averaged samples give, for a reader of resolution `res`
// and sample size s micrometres.  n below 1 counts as 1.
float effective_aperture(uint16_t res, float s, int32_t n);

// Filters the profile in place with the first n coefficients: each sample
// becomes the weighted mean of the n samples centred on it (n odd), or of
// the n + 1 centred on it with the two outermost at half weight (n even),
// so that the filter moves no edge; beyond the profile's ends its end
// samples repeat.  Nothing happens for n < 2; n above 32 counts as 32.
void filter_profile(ANALOGUE_T& profile, const int16_t* coef, int32_t n);

// The filter a run of scans chose, kept from one scan of the run to the
// next by the run's owner; a fresh one holds no choice.
struct RunFilter {
  bool valid = false;
  uint16_t aperture = 0;
  uint16_t resolution = 0;
  int32_t sample_size = 0;
  int32_t taps = 1;
  bool chosen = true;  // by a scan with a measured X dimension
};

// The filter of a run of scans, kept in `run`.  The first scan of a run
// (follow_on false) chooses the tap count for its reference aperture and
// stores the effective aperture in run_aperture (the verification's
// AVGE[0].APERTURE); later scans of the run reuse that tap count.  A scan without a measured X
// dimension (measured_x false) chooses only for itself: the run's choice
// falls to its first scan with an X, and *chosen_now (when given) tells
// that this follow-on scan made it.  A reader without a sample size gets
// run_aperture := its RESOLUTION and no filter.  Answers the taps (1 = no
// filter).
int32_t run_filter_taps(RunFilter& run, const TNEWREADERINFO& r, uint16_t reference,
                        bool follow_on, uint16_t& run_aperture, bool measured_x = true,
                        bool* chosen_now = nullptr);

}  // namespace gradex
