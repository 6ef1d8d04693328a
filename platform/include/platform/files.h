// Directory listing and whole-file reading.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Regular files directly inside `folder` whose names end with `extension`
// (compared without regard to case), sorted by name; full paths.
std::vector<std::string> list_files(const std::string& folder, const std::string& extension);
// Whole contents of a file, or nothing when it cannot be read or is larger
// than `max_bytes`.
std::optional<std::string> read_file(const std::string& path, size_t max_bytes);
bool is_directory(const std::string& path);
// When a file was last modified, in seconds since 1970-01-01 00:00:00 UTC;
// nothing when it cannot be looked at.
std::optional<long long> modification_time(const std::string& path);

}  // namespace platform
