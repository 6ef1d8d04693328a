// fixedformat - the one fixed-point number formatter of the reports.
//
// FORMATFIXED(v, n) writes v with n decimals like printf's "%.nf", except
// that the exact binary value is rounded half away from zero: 42.5 gives
// "43" and -42.5 "-43" (printf rounds exact ties to even and gives "42").
// The sign is kept as printf keeps it (-0.3 gives "-0").  Values that are
// not finite give "nan", "-nan", "inf" or "-inf".  The decimal point is the
// separator given.
#ifndef GRADEX_COMMON_FIXEDFORMAT_H
#define GRADEX_COMMON_FIXEDFORMAT_H

#include <string>

namespace fixedformat {

std::string FORMATFIXED(double value, int decimals, char decimal_separator = '.');

}  // namespace fixedformat

#endif
