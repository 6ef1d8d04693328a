// A file written under a temporary name beside its target and renamed over
// the target once complete, so that readers never see a partial file.  A
// target that is a symbolic link has the file it points to replaced, the
// link itself stays.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

class ReplacingFile {
 public:
  // Creates a new, empty temporary file beside `target` that only this
  // process uses, open for writing; stream() is null when it cannot.
  explicit ReplacingFile(const char* target);
  // Removes the temporary file unless it was committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  std::FILE* stream() const { return stream_; }
  // Closes the stream; false when the close reports an error.
  bool close();
  // Opens the (closed) temporary file again to append to it; null on failure.
  std::FILE* reopen_for_append();
  // Renames the closed temporary file over the target; false on failure.
  bool commit();

 private:
  std::string target_;
  std::string temp_;
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

}  // namespace platform
