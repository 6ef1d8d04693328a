// The reader description graded sweeps are measured with, shared by the
// tests, the benchmarks and the sweep fuzz target.
#pragma once

#include "gradex.h"

namespace gradex::testing {

// A reader of 33 micrometre samples with its calibration range on the
// converter's full scale.
inline TNEWREADERINFO graded_reader() {
  TNEWREADERINFO r{};
  r.SIZEOFSAMPLE = 33000;
  r.RESOLUTION = 1;
  r.WAVELENGTH = 660;
  r.CALMAX = 65280;
  r.ADMAX = 65280;
  return r;
}

}  // namespace gradex::testing
