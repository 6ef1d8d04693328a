#include "tlopen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tallio {

TFd& TFd::operator=(TFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

TFd::~TFd() {
  if (fd_ >= 0) ::close(fd_);
}

int TFd::release() { return std::exchange(fd_, -1); }

namespace {

// Keeps the descriptor when it is a regular file.
TFd regular_only(TFd fd, struct stat& st, std::string& why) {
  if (::fstat(fd.get(), &st) != 0) {
    why = std::strerror(errno);
    return TFd();
  }
  if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return TFd();
  }
  return fd;
}

}  // namespace

TFd OPENINPUT(const std::string& path, struct stat& st, std::string& why, bool* missing) {
  if (missing) *missing = false;
  if (path.find('\0') != std::string::npos) {
    why = std::strerror(ENOENT);
    if (missing) *missing = true;
    return TFd();
  }
  // O_NONBLOCK: a FIFO put in the file's place opens at once (and is
  // refused); regular files do not heed the flag when read.
  TFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open()) {
    if (missing) *missing = errno == ENOENT;
    why = std::strerror(errno);
    return fd;
  }
  return regular_only(std::move(fd), st, why);
}

bool READINPUT(int fd, std::size_t limit, std::string& text, std::string& why) {
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      return false;
    }
    if (static_cast<std::size_t>(n) > limit - text.size()) {
      why = "larger than " + std::to_string(limit) + " bytes";
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

TFd OPENOUTPUT(const std::string& path, bool append, TOutputKind kind, struct stat& st,
               std::string& why) {
  // Without O_NONBLOCK a FIFO put in a regular output's place would hold
  // the run until someone reads it; regular files do not heed the flag.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY |
                    (append ? O_APPEND : 0) | (kind == TOutputKind::kRegularOnly ? O_NONBLOCK : 0);
  TFd fd(::open(path.c_str(), flags, 0666));
  if (!fd.is_open()) {
    why = std::strerror(errno);
    return fd;
  }
  if (kind == TOutputKind::kRegularOnly) return regular_only(std::move(fd), st, why);
  if (::fstat(fd.get(), &st) != 0) {
    why = std::strerror(errno);
    return TFd();
  }
  return fd;
}

std::FILE* STARTOUTPUT(TFd fd, bool append, const struct stat& st, std::string& why) {
  if (!append && S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd.get(), append ? "ab" : "wb");
  if (stream == nullptr) {
    why = std::strerror(errno);
    return nullptr;
  }
  fd.release();
  return stream;
}

std::string DESCRIPTORPATH(int fd, const std::string& path) {
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  return ::access(own.c_str(), R_OK) == 0 ? own : path;
}

}  // namespace tallio
