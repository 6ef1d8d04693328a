// Scopes over the library's process-wide state (the configuration, the
// plug-in host and its results): each saves the state by value, gives the
// test the state the library has when loaded and puts the saved state back
// when it ends, so no test's configuration or plug-ins reach the next.
#pragma once

#include <string>
#include <vector>

#include "base/settings.h"
#include "store/plugins.h"

namespace gradex::testing {

// The configuration as the library has it when loaded.
inline void use_default_settings() {
  general() = GeneralSettings{};
  persistent() = PersistentSettings{};
}

class SettingsScope {
 public:
  SettingsScope() : general_(general()), persistent_(persistent()) { use_default_settings(); }
  ~SettingsScope() {
    general() = general_;
    persistent() = persistent_;
  }
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;

 private:
  GeneralSettings general_;
  PersistentSettings persistent_;
};

class PluginScope {
 public:
  PluginScope() : host_(plugin_host()), results_(saved_results()) {
    plugin_host() = PluginHost{};
    clear_plugin_results();
  }
  ~PluginScope() {
    plugin_host() = host_;
    clear_plugin_results();
    for (const Result& r : results_)
      add_plugin_result(r.name.c_str(), r.description.c_str(), r.output.c_str(), r.value);
  }
  PluginScope(const PluginScope&) = delete;
  PluginScope& operator=(const PluginScope&) = delete;

 private:
  struct Result {
    std::string name, description, output;
    int32_t value;
  };
  static std::vector<Result> saved_results() {
    std::vector<Result> saved;
    for (int32_t i = 0; i < plugin_result_count(); ++i) {
      const char* name = nullptr;
      const char* description = nullptr;
      const char* output = nullptr;
      int32_t value = 0;
      plugin_result(i, &name, &description, &output, &value);
      saved.push_back({name, description, output, value});
    }
    return saved;
  }

  PluginHost host_;
  std::vector<Result> results_;
};

}  // namespace gradex::testing
