// The reader library's description helpers.
#pragma once

#include <cstdint>

#include "reader.h"

namespace snapcap {

// The buffer that SERIALNUMBER and GETINFO fill from reader_info.
extern TNEWREADERINFO READERINFO;

// The serial number from a fresh reader_info, or 0 when that call fails.
uint16_t SERIALNUMBER();
// A copy of the description from reader_info (whose answer is not looked at).
TNEWREADERINFO GETINFO();

}  // namespace snapcap
