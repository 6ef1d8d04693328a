// The core's version text.
#pragma once

namespace gradex {
// "%d.%d.%d.%d" of the version this library was built as.
const char* version_string();
}  // namespace gradex
