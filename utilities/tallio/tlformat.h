// tlformat - the one fixed-point number formatter of the reports.
//
// FORMATFIXED(v, n) writes v with n decimals like printf's "%.nf", except
// that the exact binary value is rounded half away from zero: 42.5 gives
// "43" and -42.5 "-43" (printf rounds exact ties to even and gives "42").
// Values that are not finite give "nan", "-nan", "inf" or "-inf".  The
// decimal point is the separator given.
#ifndef TALLIO_TLFORMAT_H
#define TALLIO_TLFORMAT_H

#include <string>

namespace tallio {

std::string FORMATFIXED(double value, int decimals, char decimal_separator = '.');

}  // namespace tallio

#endif
