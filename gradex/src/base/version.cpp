#include "base/version.h"

#include <string>

#ifndef GRADEX_VERSION_MAJOR
#error "the build defines GRADEX_VERSION_MAJOR .. GRADEX_VERSION_BUILD"
#endif

namespace gradex {

const char* version_string() {
  // The numbers are the build's own, so the text is known from the first
  // call on; four 16-bit numbers take at most 23 characters.
  static const std::string text = std::to_string(GRADEX_VERSION_MAJOR & 0xFFFF) + "." +
                                  std::to_string(GRADEX_VERSION_MINOR & 0xFFFF) + "." +
                                  std::to_string(GRADEX_VERSION_PATCH & 0xFFFF) + "." +
                                  std::to_string(GRADEX_VERSION_BUILD & 0xFFFF);
  return text.c_str();
}

}  // namespace gradex
