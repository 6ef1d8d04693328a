// Plug-in host and the plug-in results a verification carries.
//
// Plug-in results reach the core from a scan file's extra data (the plug-in
// results text) or from callers; the table holds at most 31.  Plug-in
// libraries (".zvp") are found in a folder on request; their entry points
// are recorded and never called.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace gradex {

inline constexpr int kMaxPluginResults = 31;
inline constexpr int kMaxPlugins = 32;
inline constexpr int kPluginNameChars = 31;

// ------------------------------------------------------------ results table

// Replaces the result of the same name (compared without regard to case)
// or adds one; answers its index, or -1 when the table is full or an
// argument is null.
int32_t add_plugin_result(const char* name, const char* description, const char* output,
                          int32_t result);
void clear_plugin_results();
int32_t plugin_result_count();
// The entry's texts (valid until the table changes next) and value; -1 for
// an index out of range or a null argument.
int32_t plugin_result(int32_t index, const char** name, const char** description,
                      const char** output, int32_t* result);

// Rebuilds the table from the plug-in results text (read up to its first
// zero byte or its end).
void parse_plugin_results(std::string_view text);
// The same for a scan file's extra data.
void plugin_results_from_extra(const void* data, uint32_t length);

// ---------------------------------------------------------------- plug-ins

// 0 before gradex_plugins_init, 1 after a call with enable 0, 2 otherwise.
int32_t plugin_mode();
// enable not 0: enumerate the folder, mode 2; enable 0: mode 1.  Answers 0.
int32_t plugins_init(const char* folder, int32_t enable);

struct PluginEntry {
  char name[kPluginNameChars + 1];  // file name without ".zvp"
  void* plugin_in;                  // ZantorVerifierPlugIn
  void* plugin_ex;                  // ZantorVerifierPluginEx
  void* match_id;                   // PlugInMatchID
  void* configure;                  // PlugInConfigure
  int32_t enabled;
};

// What the plug-in host holds: its mode and the plug-ins listed.  A global,
// as the gradex_plugins_ exports share it between calls and take no handle;
// a plain value, since the libraries behind the entry points stay loaded
// until process end whatever the list holds.
struct PluginHost {
  int32_t mode = 0;
  PluginEntry list[kMaxPlugins] = {};
  int32_t count = 0;
};
PluginHost& plugin_host();

// Loads the ".zvp" libraries in `folder` that export either main entry
// point and lists them (at most 32); answers the number listed.  A null
// folder changes nothing.
int32_t enumerate_plugins(const char* folder);
std::span<const PluginEntry> loaded_plugins();

}  // namespace gradex
