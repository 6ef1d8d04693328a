// Plug-in host and the plug-in results a verification carries.
#pragma once

#include <cstdint>

namespace gradex {

int32_t plugins_init(const char* folder, int32_t enable);
int32_t plugin_mode();
void clear_plugin_results();
// Rebuilds the results from a scan file's extra data (the plug-in results text).
void plugin_results_from_extra(const void* data, uint32_t length);
int32_t plugin_result(int32_t index, char* name, char* description, char* output,
                      int32_t* result);
int32_t plugin_result_count();
int32_t add_plugin_result(const char* name, const char* description, const char* output,
                          int32_t result);

}  // namespace gradex
