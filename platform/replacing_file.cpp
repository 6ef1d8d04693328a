/*
 * Replaces a file whole. The constructor resolves a target that is a symbolic link, creates an
 * exclusive temporary file named target.~pid-counter beside it and opens a stream on it. Callers
 * write, close(), may reopen_for_append and close again, then commit() renames the file over the
 * target; commit refuses while a stream is open. The destructor removes an uncommitted temporary
 * file.
 */
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// Writing through a symbolic link replaces the file it points to.
std::string resolve_target(const char* path) {
  struct stat st {};
  // lstat sees the link itself; when realpath fails, the link's own path is kept.
  if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path, nullptr)) {
      std::string resolved = real;
      std::free(real);
      return resolved;
    }
  }
  return path;
}

// A new, empty file beside `target` that only this process uses.
std::string create_temp_beside(const std::string& target, int& fd) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    // O_EXCL refuses a name that already exists, and such a clash moves on to the next counter;
    // any other error stops at once.
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return name;
    if (errno != EEXIST) break;
  }
  fd = -1;
  return {};
}

}  // namespace

ReplacingFile::ReplacingFile(const char* target) : target_(resolve_target(target)) {
  int fd = -1;
  temp_ = create_temp_beside(target_, fd);
  if (fd < 0) return;
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    ::close(fd);
    std::remove(temp_.c_str());
    temp_.clear();
  }
}

ReplacingFile::~ReplacingFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!committed_ && !temp_.empty()) std::remove(temp_.c_str());
}

bool ReplacingFile::close() {
  if (stream_ == nullptr) return false;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  return closed;
}

std::FILE* ReplacingFile::reopen_for_append() {
  if (stream_ != nullptr || temp_.empty()) return nullptr;
  stream_ = std::fopen(temp_.c_str(), "ab");
  return stream_;
}

bool ReplacingFile::commit() {
  if (stream_ != nullptr || temp_.empty() || committed_) return false;
  committed_ = std::rename(temp_.c_str(), target_.c_str()) == 0;
  return committed_;
}

}  // namespace platform
