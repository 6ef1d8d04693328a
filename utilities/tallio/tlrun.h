// Command line and run control of tallio: the options into the run
// settings, the files of the run, the core's initialisation, and the walk
// over the scan files.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tlinputs.h"
#include "tlopen.h"
#include "tltypes.h"

namespace tallio {

// The run: its settings plus what the command line and the opened files
// leave for processing.
struct TRun {
  TTLINF INF;
  std::vector<std::string> OPERANDS;        // non-option arguments, in order
  std::vector<std::string> TEMPLATE_LINES;  // the template, read once
  std::vector<TScanStep> SCANS;             // the scan files, gathered by InitTl
  TFileRegistry INPUTS;                     // every file the run reads
  TFileRegistry OUTPUTS;                    // every file the run writes
  TFd CONFIG;                               // the configuration, until the core read it
  std::string PROGRAM_DIR;                  // folder of the program file
  std::set<std::string> OUTPUTS_WRITTEN;    // per-scan outputs of this run, resolved
  std::vector<char> EXTRA;                  // the extra-data buffer for gradex_load
  // A scan file's report was not written whole (refused, not created,
  // stopped at REPORT_LIMIT): the run ends with exit code 4.
  bool REPORT_LOST = false;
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

// Reads the template and the input list, gathers the scan files (folders
// walked) and every input of the run, refuses an output or log that names
// one of them, opens the output and the log and initialises the core.
bool InitTl(TRun& run, std::string& error);

// Reports on one scan file of the run; a FIFO or other file that is not a
// regular one is refused unread.  Throws TRunEnd (exit code 3) when it
// fails to load or is refused without -k, and TWriteError when report text
// cannot be written.
void PROCESSFILE(const std::string& FN_INPUT, TRun& run);

// The per-scan report path of the scan file `scan`.
std::string SCANOUTPUTPATH(const std::string& scan, const TTLINF& inf);

// The whole program: exit code 0 to 4.
int RUNTALLIO(const std::vector<std::string>& args);

}  // namespace tallio
