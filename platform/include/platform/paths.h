// Folders the system uses, in their Linux form.
#pragma once

#include <string>

namespace platform {

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
std::string config_home();
// The same, but empty when neither $XDG_CONFIG_HOME nor $HOME names an
// absolute folder (the user has no configuration folder to speak of).
std::string known_config_home();
// The temporary folder: $TMPDIR, else /tmp.
std::string temp_dir();
// The folder of the running program (from /proc/self/exe), without a
// trailing slash; empty when it cannot be found.
std::string program_dir();
// Joins a folder and a name with exactly one '/'.
std::string join_path(const std::string& folder, const std::string& name);

}  // namespace platform
