// The user's application-data folder: on Linux the configuration folder
// ($XDG_CONFIG_HOME, else ~/.config).
#pragma once

#include <string>

namespace snapcap {

// The folder's path, or an empty text when the user has none.
std::string GetSpecialFolderPath();

}  // namespace snapcap
