/*
 * Write errors name the file and the system's reason. A sink writes its text with one fwrite, and
 * a short count throws TWriteError with errno, or with EIO when errno stayed zero.
 */
#include "tloutput.h"

#include <cerrno>
#include <cstring>

namespace tallio {

TWriteError::TWriteError(const std::string& file, int error)
    : std::runtime_error("write error"),
      message_("Write error on " + file + " (" + std::strerror(error != 0 ? error : EIO) + ")") {}

void TFileSink::write(std::string_view text) {
  if (text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) throw TWriteError(name_, errno);
}

std::string STREAMNAME(std::FILE* file, const std::string& path) {
  return file == stdout ? std::string("standard output") : path;
}

}  // namespace tallio
