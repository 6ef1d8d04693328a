// Plug-in host: not in the core yet; no plug-in results are held.
#include "plugins.h"

namespace gradex {

namespace {
int32_t g_mode = 0;
}

int32_t plugins_init(const char*, int32_t enable) {
  g_mode = enable;
  return 0;
}
int32_t plugin_mode() { return g_mode; }
void clear_plugin_results() {}
void plugin_results_from_extra(const void*, uint32_t) {}
int32_t plugin_result(int32_t, char*, char*, char*, int32_t*) { return -1; }
int32_t plugin_result_count() { return 0; }
int32_t add_plugin_result(const char*, const char*, const char*, int32_t) { return -1; }

}  // namespace gradex
