// Plug-in host: the plug-in mode and the enumeration of plug-in libraries.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "platform/dynlib.h"
#include "platform/files.h"
#include "store/plugins.h"

namespace gradex {

namespace {

constexpr std::string_view kExtension = ".zvp";

// The libraries of every plug-in listed: they stay loaded until process
// end, so recorded entry points stay valid.
std::deque<platform::SharedLibrary>& loaded_libraries() {
  static std::deque<platform::SharedLibrary> libraries;
  return libraries;
}

std::string_view file_name(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Loads one candidate; true when it exports a main entry point and was listed.
bool try_plugin(PluginHost& h, const std::string& path, std::string_view name) {
  std::printf("checking '%s' for ZantorVerifierPlugIn function...\n", path.c_str());
  platform::SharedLibrary library(path);
  if (!library.loaded()) return false;
  void* plugin_in = library.symbol("ZantorVerifierPlugIn");
  void* plugin_ex = library.symbol("ZantorVerifierPluginEx");
  if (plugin_in == nullptr && plugin_ex == nullptr) return false;  // unloaded on return

  PluginEntry& e = h.list[h.count];
  e = PluginEntry{};
  const std::string_view stem = name.substr(0, name.size() - kExtension.size());
  const size_t n = std::min<size_t>(stem.size(), kPluginNameChars);
  std::memcpy(e.name, stem.data(), n);
  std::printf("found plugin %d:%s\n", h.count, e.name);
  e.plugin_in = plugin_in;
  e.plugin_ex = plugin_ex;
  e.match_id = library.symbol("PlugInMatchID");
  e.configure = library.symbol("PlugInConfigure");
  e.enabled = 1;
  loaded_libraries().push_back(std::move(library));
  ++h.count;
  return true;
}

}  // namespace

PluginHost& plugin_host() {
  static PluginHost h;
  return h;
}

int32_t plugin_mode() { return plugin_host().mode; }

int32_t plugins_init(const char* folder, int32_t enable) {
  if (enable != 0) {
    enumerate_plugins(folder);
    plugin_host().mode = 2;
  } else {
    plugin_host().mode = 1;
  }
  return 0;
}

int32_t enumerate_plugins(const char* folder) {
  PluginHost& h = plugin_host();
  if (folder == nullptr) return h.count;
  h.count = 0;
  std::printf("enumerating plugins in '%s'...\n", folder);
  // list_files matches the extension without regard to case.
  for (const std::string& listed : platform::list_files(folder, std::string(kExtension))) {
    if (h.count >= kMaxPlugins) break;
    const std::string_view name = file_name(listed);
    if (name.empty() || name.front() == '.') continue;
    const std::string path = std::string(folder) + "/" + std::string(name);
    if (path.size() >= PATH_MAX) continue;
    try_plugin(h, path, name);
  }
  std::fflush(stdout);
  return h.count;
}

std::span<const PluginEntry> loaded_plugins() {
  const PluginHost& h = plugin_host();
  return {h.list, static_cast<size_t>(h.count)};
}

}  // namespace gradex
