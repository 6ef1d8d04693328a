// Feeds arbitrary bytes to the plug-in results parser as extra data.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "store/plugins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gradex::plugin_results_from_extra(data, static_cast<uint32_t>(size));
  const int32_t count = gradex::plugin_result_count();
  // Abort when the parser reports a count below zero or above the table's limit, whatever the
  // bytes were.
  if (count < 0 || count > gradex::kMaxPluginResults) std::abort();
  for (int32_t i = 0; i < count; ++i) {
    const char *name = nullptr, *description = nullptr, *output = nullptr;
    int32_t value = 0;
    // Every index below the reported count must be readable without an error.
    if (gradex::plugin_result(i, &name, &description, &output, &value) != 0) std::abort();
    // One result's name, description and output together must be no longer than the input they
    // were parsed from.
    if (std::strlen(name) + std::strlen(description) + std::strlen(output) > size) std::abort();
  }
  return 0;
}
