// tlopen - how tallio opens the files of a run, so that what is checked is
// what is read or written: inputs are opened without blocking and taken
// only when the descriptor is a regular file; outputs are opened without
// following a final symbolic link and without emptying them, so that the
// caller can compare the descriptor's device and inode with the run's
// inputs before anything is lost.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace tallio {

// A descriptor of the run, closed when it goes.
class TFd {
 public:
  TFd() = default;
  explicit TFd(int fd) : fd_(fd) {}
  TFd(TFd&& other) noexcept : fd_(other.release()) {}
  TFd& operator=(TFd&& other) noexcept;
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd();
  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

// Opens `path` for reading.  Closed, with the reason in `why` ("not a
// regular file", or the system's), unless it is a regular file; `st` is
// what the descriptor is.  `missing` tells that nothing is at `path`.
TFd OPENINPUT(const std::string& path, struct stat& st, std::string& why, bool* missing = nullptr);

// Reads the rest of an open input; false with the reason when it fails or
// holds more than `limit` bytes ("larger than <limit> bytes").
bool READINPUT(int fd, std::size_t limit, std::string& text, std::string& why);

// How an output may be.
enum class TOutputKind {
  kAny,          // a file, a device or a FIFO (waited on, as a writer does)
  kRegularOnly,  // a regular file; a FIFO is refused, never waited on
};

// Opens (creating it when missing) `path` for writing, appending with
// `append`, without following a final link and without emptying it.  `st`
// is what the descriptor is.
TFd OPENOUTPUT(const std::string& path, bool append, TOutputKind kind, struct stat& st,
               std::string& why);

// Empties a regular output opened by OPENOUTPUT (unless appending) and puts
// it behind a stream; null with the reason when that fails (the
// descriptor is then closed).
std::FILE* STARTOUTPUT(TFd fd, bool append, const struct stat& st, std::string& why);

// A path that opens the file behind the descriptor itself, for libraries
// that open files by name; `path` where the system offers none.
std::string DESCRIPTORPATH(int fd, const std::string& path);

}  // namespace tallio
