#include "scan_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace snapcap {

namespace {

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

const char* set_variable(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

std::string refuse(const std::string& path, const std::string& why, std::string& error) {
  error = "Cannot save the scan file in " + path + ": " + why + "!";
  return {};
}

}  // namespace

std::string scan_folder(std::string& error) {
  error.clear();
  if (const char* tmpdir = set_variable("TMPDIR")) return trim(tmpdir);
  if (const char* runtime = set_variable("XDG_RUNTIME_DIR")) return trim(runtime);
  const uid_t uid = ::getuid();
  return private_folder("/tmp/snapcap-" + std::to_string(uid), uid, error);
}

std::string private_folder(const std::string& path, uid_t uid, std::string& error) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return refuse(path, std::string("it cannot be made (") + std::strerror(errno) + ")", error);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return refuse(path, std::string("it cannot be examined (") + std::strerror(errno) + ")", error);
  if (S_ISLNK(st.st_mode)) return refuse(path, "it is a symbolic link", error);
  if (!S_ISDIR(st.st_mode)) return refuse(path, "it is not a folder", error);
  if (st.st_uid != uid) return refuse(path, "it belongs to another user", error);
  if ((st.st_mode & 077) != 0) return refuse(path, "other users may enter it", error);
  return path;
}

}  // namespace snapcap
