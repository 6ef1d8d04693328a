// Path helpers of tallio: the parts of a path as given, and what a path
// names on disk.
#pragma once

#include <string>

namespace tallio {

// The folder part of a path as given, with its "/"; empty when it has none.
std::string FOLDEROF(const std::string& path);
// The name after the folder part.
std::string NAMEOF(const std::string& path);
// The extension of the path's name with its "."; empty when it has none.
std::string EXTENSIONOF(const std::string& path);
// The path's name without its extension.
std::string NAMEWITHOUTEXTENSION(const std::string& path);
// The absolute, normalised form of a path (links are not resolved).
std::string FULLPATH(const std::string& path);
// The absolute path of what `path` names: its folder resolved through the
// file system (links and ".." as the system follows them) and its own name
// kept, so that a link to a file stays that link.  A path whose folder does
// not exist gets its FULLPATH.
std::string RESOLVEDPATH(const std::string& path);

bool ISFOLDER(const std::string& path);
// Exists and is no folder.
bool ISFILE(const std::string& path);
// Exists and is a regular file (links followed): reading it cannot block.
bool ISREGULARFILE(const std::string& path);
bool EXISTS(const std::string& path);
// Both paths name the same existing file (device and inode).
bool SAMEFILE(const std::string& a, const std::string& b);

}  // namespace tallio
