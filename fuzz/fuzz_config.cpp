// Feeds arbitrary bytes to the configuration reader as a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/config.h"
#include "base/settings.h"
#include "support/process_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char path[] = "/tmp/fuzz_config_XXXXXX";
  // The file is created once and reused for every input; mkstemp fills in the XXXXXX of the static
  // path.
  static int fd = mkstemp(path);
  if (fd < 0) return 0;
  // Truncating first stops the bytes of a longer earlier input from trailing a shorter one.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  gradex::testing::use_default_settings();
  gradex::read_config(path);
  return 0;
}
