// Starting other programs, always with an argument vector and never
// through a shell.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Opens a document with the program the desktop associates with it
// (xdg-open).  Answers true when the opener ran and reported success.
bool open_document(const std::string& path);

// Starts argv[0] (looked up in PATH when it holds no '/') with the argument
// vector as it stands, waits for it and answers its exit status; -1 when it
// could not be started or did not end normally.
int run_program(const std::vector<std::string>& argv);

}  // namespace platform
