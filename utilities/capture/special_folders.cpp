#include "special_folders.h"

#include "platform/paths.h"

namespace snapcap {

// Passes on the platform's configuration-home path unchanged.
std::string GetSpecialFolderPath() { return platform::known_config_home(); }

}  // namespace snapcap
