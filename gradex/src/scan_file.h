// The stored scan file: writer and reader.
#pragma once

#include <cstdint>

#include "gradex.h"

namespace gradex {

// 0, or -101 .. -109 from the writer.
int32_t write_scan_file(PSP psp, const char* path, uint32_t extra_length, const void* extra);
// Reads into psp; `capacity` is the extra-data buffer's size, `*extra_read`
// gets the extra-data bytes read.  0, -1 (cannot open), -2 .. -13, -99, -101.
int32_t read_scan_file(PSP psp, const char* path, uint32_t capacity, void* buffer,
                       uint32_t* extra_read);

}  // namespace gradex
