#include "base/version.h"

#include <cstdio>

#ifndef GRADEX_VERSION_MAJOR
#error "the build defines GRADEX_VERSION_MAJOR .. GRADEX_VERSION_BUILD"
#endif

namespace gradex {

const char* version_string() {
  // Built once; at most 27 characters like the file-version text it stands for.
  static char text[28] = "Unknown";
  static bool built = false;
  if (!built) {
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", GRADEX_VERSION_MAJOR & 0xFFFF,
                  GRADEX_VERSION_MINOR & 0xFFFF, GRADEX_VERSION_PATCH & 0xFFFF,
                  GRADEX_VERSION_BUILD & 0xFFFF);
    built = true;
  }
  return text;
}

}  // namespace gradex
