// The accept step: a decoded scan becomes a stored, graded and averaged
// scan of the current verification.
#pragma once

#include "gradex.h"

namespace gradex {

// Called by the scan driver after DECODE_T gave reader description r for
// the scan decoded into slot `slot` of the current verification.
void accept_scan(int slot, const TNEWREADERINFO& r, SCANINFO_T& scan);

// Appends `text` to the NUL-terminated VERSIONLENGTH-byte buffer, keeping
// at most VERSIONLENGTH - 1 characters.
void append_version(char* version, const char* text);

// Seconds since 1970-01-01 UTC, or -1 when the value does not fit 31 bits.
int32_t current_time_seconds();

}  // namespace gradex
