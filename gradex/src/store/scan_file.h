// The stored scan file (".scn"): one verification as CR LF text lines,
// followed by an "extra=" line and an optional raw tail (the plug-in results
// text).  The writer never leaves a partial file: it writes a temporary file
// beside the target and renames it into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gradex.h"

namespace gradex {

// Slots a loaded file may ask for when the verification must be rebuilt.
inline constexpr int kMaxLoadedSlots = 1024;
// Larger files are not read.
inline constexpr size_t kMaxScanFileBytes = size_t{256} << 20;
// Characters of VERSION a file can carry: its line is read through a
// 256-byte buffer that must also hold the line break.
inline constexpr size_t kMaxVersionChars = VERSIONLENGTH - 2;

// 0, or -101 .. -109 from the writer.
int32_t write_scan_file(PSP psp, const char* path, uint32_t extra_length, const void* extra);
// The text part of a scan file for psp, up to and including the "extra="
// line that announces extra_length bytes.
std::string format_scan_file(const POLYSCAN_T& psp, uint32_t extra_length);

// Reads into psp at the configured `recalc` level; `capacity` is the
// extra-data buffer's size, `*extra_read` gets the extra-data bytes read.
// 0, -1 (cannot open or not a scan file), -2 .. -13, -99, -101.
int32_t read_scan_file(PSP psp, const char* path, uint32_t capacity, void* buffer,
                       uint32_t* extra_read);
// The same over a file's bytes, at the given recalculation level.
int32_t read_scan_memory(PSP psp, std::string_view bytes, uint32_t capacity, void* buffer,
                         uint32_t* extra_read, int32_t recalc);

}  // namespace gradex
