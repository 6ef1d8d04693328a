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

std::string refuse(const std::string& path, const char* why, int error_number, std::string& error) {
  return refuse(path, std::string(why) + " (" + std::strerror(error_number) + ")", error);
}

// `path` when the user may make files in it (the save makes a folder there
// and renames the file into place); the access check covers permission bits,
// access lists and read-only file systems.
std::string writable(const std::string& path, std::string& error) {
  if (::access(path.c_str(), W_OK | X_OK) != 0)
    return refuse(path, "it is not writable", errno, error);
  return path;
}

// Others may make files in it and the sticky bit is set, so a file another
// user saved under the scan file's name cannot be replaced by the user.
bool shared_sticky(const struct stat& st) {
  return (st.st_mode & S_ISVTX) != 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string own_folder_name(uid_t uid) { return "snapcap-" + std::to_string(uid); }

}  // namespace

std::string scan_folder(std::string& error) {
  error.clear();
  const uid_t uid = ::getuid();
  for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
    if (const char* value = set_variable(name)) {
      const std::string folder = trim(value);
      return folder.empty() ? folder : checked_folder(folder, uid, error);
    }
  }
  return private_folder("/tmp/" + own_folder_name(uid), uid, error);
}

std::string checked_folder(const std::string& path, uid_t uid, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return refuse(path, "it does not exist", error);
    return refuse(path, "it cannot be examined", errno, error);
  }
  if (!S_ISDIR(st.st_mode)) return refuse(path, "it is not a folder", error);
  if (shared_sticky(st)) {
    const std::string own = path + (path.back() == '/' ? "" : "/") + own_folder_name(uid);
    return private_folder(own, uid, error);
  }
  if (st.st_uid != uid) return refuse(path, "it belongs to another user", error);
  return writable(path, error);
}

std::string private_folder(const std::string& path, uid_t uid, std::string& error) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return refuse(path, "it cannot be made", errno, error);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return refuse(path, "it cannot be examined", errno, error);
  if (S_ISLNK(st.st_mode)) return refuse(path, "it is a symbolic link", error);
  if (!S_ISDIR(st.st_mode)) return refuse(path, "it is not a folder", error);
  if (st.st_uid != uid) return refuse(path, "it belongs to another user", error);
  if ((st.st_mode & 077) != 0) return refuse(path, "other users may enter it", error);
  return writable(path, error);
}

}  // namespace snapcap
