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

// The first line after "!?" that marks a stored scan file.
inline constexpr std::string_view kScanFileMagic = "Zantor Verifier 2.0 Stored Scan";

// Result codes of the reader, by the line that failed.
enum ScanFileReadResult : int32_t {
  kNotScanFile = -1,
  kBadMagic = -2,
  kBadPsp = -3,
  kBadHeader = -5,
  kBadDecode = -6,
  kBadProfile = -7,
  kBadTraditional = -8,
  kBadAnsi = -9,
  kBadScanResult = -10,
  kBadReader = -11,
  kBadOverallResult = -12,
  kNoScans = -13,
  kBadVersion = -99,
  kExtraFillsBuffer = -101,
};

// Result codes of the writer, by the step that failed.  The target is
// untouched by every failure.
enum ScanFileWriteResult : int32_t {
  kWriteNoVerification = -1,
  kWriteNoScans = -101,
  kWriteCannotCreate = -102,  // no path, no temporary file, or the rename failed
  kWriteHeaderFailed = -103,
  kWriteTextFailed = -104,
  kWriteCloseFailed = -105,
  kWriteExtraFailed = -106,
  kWriteExtraShort = -107,
  kWriteExtraCloseFailed = -108,
  kWriteExtraCannotOpen = -109,
};

// 0 or a ScanFileWriteResult.
int32_t write_scan_file(PSP psp, const char* path, uint32_t extra_length, const void* extra);
// The text part of a scan file for psp, up to and including the "extra="
// line that announces extra_length bytes.
std::string format_scan_file(const POLYSCAN_T& psp, uint32_t extra_length);

// Reads into psp at the configured `recalc` level; `capacity` is the
// extra-data buffer's size, `*extra_read` gets the extra-data bytes read.
// 0 or a ScanFileReadResult (kNotScanFile also when the file cannot be opened).
int32_t read_scan_file(PSP psp, const char* path, uint32_t capacity, void* buffer,
                       uint32_t* extra_read);
// The same over a file's bytes, at the given recalculation level.
int32_t read_scan_memory(PSP psp, std::string_view bytes, uint32_t capacity, void* buffer,
                         uint32_t* extra_read, int32_t recalc);

}  // namespace gradex
