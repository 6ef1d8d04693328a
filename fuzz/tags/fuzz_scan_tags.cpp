// Feeds arbitrary bytes to the scan file reader from memory and fills the
// report's tag table from whatever the reader left in the verification,
// loaded or not: no read outside the verification's records, whatever its
// counts claim.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "base/records.h"
#include "gradex.h"
#include "store/scan_file.h"
#include "tltags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  char extra[64];
  uint32_t read = 0;
  PSP v = gradex::create_verification(MAXSCANS + 1, gradex::kElementCapacity);
  gradex::read_scan_memory(v, bytes, sizeof extra, extra, &read, 0);
  for (bool genspec : {true, false}) {
    std::unique_ptr<tallio::TTagResultArray> table;
    tallio::INITTAGRESULTARRAY(table, v, genspec);
    if (!table || table->size() == 0) std::abort();
  }
  gradex::free_verification(v);
  return 0;
}
