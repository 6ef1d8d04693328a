// tlformat - the report generator's fixed-point number formatter, shared
// with the display and measurement modules (fixedformat).
#ifndef TALLIO_TLFORMAT_H
#define TALLIO_TLFORMAT_H

#include "fixedformat.h"

namespace tallio {

using fixedformat::FORMATFIXED;

}  // namespace tallio

#endif
