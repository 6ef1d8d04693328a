// Decoder error codes: their fixed messages and their ERRMASK bits.
#pragma once

#include <cstdint>

namespace gradex {

// The message of a decoder error code; "Unknown" for codes without one.
const char* error_message(int32_t code);
// The ERRMASK bit of a decoder error code; ERRMASK_UNKNOWN for codes not listed.
uint32_t error_mask(int32_t code);

}  // namespace gradex
