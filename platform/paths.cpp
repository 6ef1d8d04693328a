/*
 * Builds folder paths from environment variables and /proc. known_config_home accepts only an
 * absolute XDG_CONFIG_HOME or HOME; config_home falls back to HOME, or "/" when HOME is unset or
 * empty, plus ".config". join_path adds a '/' only when the folder does not already end in one.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {
std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? std::string(v) : fallback;
}
}  // namespace

std::string config_home() {
  std::string known = known_config_home();
  return known.empty() ? join_path(env_or("HOME", "/"), ".config") : known;
}

std::string known_config_home() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return join_path(home, ".config");
  return {};
}

std::string temp_dir() { return env_or("TMPDIR", "/tmp"); }

std::string program_dir() {
  char buf[4096];
  // readlink writes no terminating null, so the string is built from the length it returns.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  // A program in the root, such as "/prog", gives "/" instead of an empty folder.
  return slash == std::string::npos ? std::string{} : exe.substr(0, slash == 0 ? 1 : slash);
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace platform
