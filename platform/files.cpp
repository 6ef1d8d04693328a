/*
 * Thin POSIX helpers. list_files walks a folder with readdir, keeps regular files whose names end
 * in the extension (ignoring case) and sorts their full paths; read_file reads the whole file in
 * 64 KiB chunks up to a size limit; the remaining helpers wrap stat.
 */
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "platform/paths.h"

namespace platform {

namespace {
bool ends_with_nocase(const std::string& name, const std::string& ext) {
  // The size check comes first so the pointer stays inside the name; an empty extension matches
  // every name.
  return name.size() >= ext.size() &&
         ::strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) == 0;
}
bool is_regular(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is listed as well.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::vector<std::string> list_files(const std::string& folder, const std::string& extension) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return out;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !ends_with_nocase(name, extension)) continue;
    std::string path = join_path(folder, name);
    if (is_regular(path)) out.push_back(path);
  }
  ::closedir(dir);
  // readdir returns entries in no particular order; sorting makes the list repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> read_file(const std::string& path, size_t max_bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string data;
  char buf[65536];
  size_t n;
  bool too_big = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // A file of exactly max_bytes passes and one byte more fails; with max_bytes 0, any file that
    // is not empty fails.
    if (data.size() + n > max_bytes) {
      too_big = true;
      break;
    }
    data.append(buf, n);
  }
  // The error flag is read before fclose, so a failed read returns nothing instead of a partial
  // string.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || too_big) return std::nullopt;
  return data;
}

std::optional<long long> modification_time(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<long long>(st.st_mtime);
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
