// Feeds arbitrary bytes to the scan file reader from memory, at recalc 0 and
// 3.  Whatever a load at level 0 leaves in the verification, loaded or not,
// must save to a file that loads back and saves again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/records.h"
#include "gradex.h"
#include "store/scan_file.h"

namespace {

PSP fresh(int slots) { return gradex::create_verification(slots, gradex::kElementCapacity); }

void check_saves_and_loads_back(const POLYSCAN_T& v) {
  if (v.NUMSCANS == 0) return;  // nothing a writer would save
  const std::string first = gradex::format_scan_file(v, 0);
  PSP again = fresh(v.MAXSCANS);
  uint32_t read = 0;
  if (gradex::read_scan_memory(again, first, 0, nullptr, &read, 0) != 0) std::abort();
  if (gradex::format_scan_file(*again, 0) != first) std::abort();
  gradex::free_verification(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  char extra[64];
  uint32_t read = 0;
  for (int32_t level : {0, 3}) {
    PSP v = fresh(MAXSCANS + 1);
    const int32_t rc = gradex::read_scan_memory(v, bytes, sizeof extra, extra, &read, level);
    if (read > sizeof extra || (rc == 0 && read == sizeof extra)) std::abort();
    if (level == 0) check_saves_and_loads_back(*v);
    gradex::free_verification(v);
  }
  return 0;
}
