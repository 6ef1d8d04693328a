// Stored scan file: the writer and reader are not in the core yet.
#include "scan_file.h"

namespace gradex {

int32_t write_scan_file(PSP, const char*, uint32_t, const void*) { return -101; }
int32_t read_scan_file(PSP, const char*, uint32_t, void*, uint32_t* extra_read) {
  if (extra_read) *extra_read = 0;
  return -1;
}

}  // namespace gradex
