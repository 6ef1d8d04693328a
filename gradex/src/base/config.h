// Reader of the core configuration file (INI style: [Version], [General]
// and one section per symbology).
#pragma once

#include <cstdint>

namespace gradex {

// Reads the file over the current settings.  0 read; 1 [Version]
// fileformat is not 4 (reading stopped there); -1 the file cannot be
// opened, a read error occurred, or no fileformat key was met.
int32_t read_config(const char* path);

// The symbology section names, in table order.
extern const char* const kSymbologySectionNames[8];

}  // namespace gradex
