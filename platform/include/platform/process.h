// Starting other programs, always with an argument vector and never
// through a shell.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (looked up in PATH when it holds no '/') with the argument
// vector as it stands, waits for it and answers its exit status; -1 when it
// could not be started or did not end normally.
int run_program(const std::vector<std::string>& argv);

}  // namespace platform
