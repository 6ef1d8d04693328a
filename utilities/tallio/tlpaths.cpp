/*
 * Paths are split as plain strings at their last "/" and ".", and the file system is asked what a
 * path names. NAMEOF, EXTENSIONOF and NAMEWITHOUTEXTENSION all work from FOLDEROF's length, so
 * they agree on where the name starts. The stat-based tests share stat_of, which follows links and
 * treats an empty path as absent.
 */
#include "tlpaths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace tallio {

namespace {

bool stat_of(const std::string& path, struct stat& st) {
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string FOLDEROF(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash is kept: "a/b.txt" gives "a/", and "/x" gives "/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NAMEOF(const std::string& path) { return path.substr(FOLDEROF(path).size()); }

std::string EXTENSIONOF(const std::string& path) {
  const std::string name = NAMEOF(path);
  const std::size_t dot = name.rfind('.');
  // The dot is searched for only in the name: "dir.d/file" gives "", and "a.tar.gz" gives ".gz".
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string NAMEWITHOUTEXTENSION(const std::string& path) {
  const std::string name = NAMEOF(path);
  return name.substr(0, name.size() - EXTENSIONOF(path).size());
}

std::string FULLPATH(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  // When absolute fails, the path is returned as given.
  return ec ? path : p.lexically_normal().string();
}

std::string RESOLVEDPATH(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return FULLPATH(path);
  const std::string name = NAMEOF(path);
  // A name of "", "." or ".." is no entry of its own to keep, so the whole path is resolved. For
  // example, "a/b/" resolves "a/b".
  const std::string folder = name.empty() || name == "." || name == ".." ? path : FOLDEROF(path);
  char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (real == nullptr) return FULLPATH(path);
  std::string resolved(real);
  std::free(real);
  if (folder == path) return resolved;
  // A folder that resolves to "/" would otherwise give "//name".
  return resolved == "/" ? "/" + name : resolved + "/" + name;
}

bool ISFOLDER(const std::string& path) {
  struct stat st{};
  return stat_of(path, st) && S_ISDIR(st.st_mode);
}

bool ISFILE(const std::string& path) {
  struct stat st{};
  return stat_of(path, st) && !S_ISDIR(st.st_mode);
}

bool ISREGULARFILE(const std::string& path) {
  struct stat st{};
  return stat_of(path, st) && S_ISREG(st.st_mode);
}

bool EXISTS(const std::string& path) {
  struct stat st{};
  return stat_of(path, st);
}

bool SAMEFILE(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  return stat_of(a, sa) && stat_of(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace tallio
