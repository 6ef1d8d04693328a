// Starting other programs, always with an argument vector and never
// through a shell.
#pragma once

#include <string>

namespace platform {

// Opens a document with the program the desktop associates with it
// (xdg-open).  Answers true when the opener could be started.
bool open_document(const std::string& path);

}  // namespace platform
