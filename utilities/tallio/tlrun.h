// Command line and run control of tallio: the options into the run
// settings, the files of the run, the core's initialisation, and the walk
// over the scan files.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tltypes.h"

namespace tallio {

// The run: its settings plus what the command line and the opened files
// leave for processing.
struct TRun {
  TTLINF INF;
  std::vector<std::string> OPERANDS;        // non-option arguments, in order
  std::vector<std::string> TEMPLATE_LINES;  // the template, read once
  std::string PROGRAM_DIR;                  // folder of the program file
  std::set<std::string> OUTPUTS_WRITTEN;    // per-scan outputs of this run
  std::vector<char> EXTRA;                  // the extra-data buffer for gradex_load
};

// Ends the run with an exit code once the open files are flushed and closed.
struct TRunEnd {
  int CODE;
};

// The 22 lines of the usage text, to standard error.
void SHOWUSAGE();

// Parses `args` (without the program name) into the run.  False with a
// message, or with an empty message after the usage text was shown.
bool InitOpts(const std::vector<std::string>& args, TRun& run, std::string& error);

// Opens the template, output, log and input list and initialises the core.
bool InitTl(TRun& run, std::string& error);

// Reports on one scan file, or on every file of a folder.  Throws TRunEnd
// (exit code 3) when a scan file fails to load without -k, and TWriteError
// when report text cannot be written.
void PROCESSFILE(const std::string& FN_INPUT, TRun& run);

// The whole program: exit code 0 to 4.
int RUNTALLIO(const std::vector<std::string>& args);

}  // namespace tallio
