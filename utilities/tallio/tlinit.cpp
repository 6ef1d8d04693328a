// Opening the run's files and initialising the core (InitTl).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "gradex.h"
#include "tllimits.h"
#include "tllines.h"
#include "tlopen.h"
#include "tlpaths.h"
#include "tlrun.h"
#include "tltemplate.h"

namespace tallio {

namespace {

std::string open_failure(const char* what, const std::string& path, const std::string& why) {
  return std::string("Could not open ") + what + " \"" + path + "\" for reading (" + why + ")!";
}

std::string refusal(const std::string& what, const std::string& path, const std::string& input) {
  return "Refusing to write " + what + " \"" + path + "\": it is " + input + "!";
}

// Reads a whole input of at most `limit` bytes, registered under `what`.
bool read_input(const char* what, const std::string& path, std::size_t limit, TRun& run,
                const std::string& description, std::string& text, std::string& error) {
  struct stat st{};
  std::string why;
  const TFd fd = OPENINPUT(path, st, why);
  if (!fd.is_open() || !READINPUT(fd.get(), limit, text, why)) {
    error = open_failure(what, path, why);
    return false;
  }
  run.INPUTS.add(FILEIDOF(st), description);
  return true;
}

bool read_template(TRun& run, std::string& error) {
  std::string text;
  if (!read_input("template file", run.INF.FN_TEMPLATE, TEMPLATE_LIMIT, run, "the template file",
                  text, error))
    return false;
  run.TEMPLATE_LINES = SPLITLINES(text);
  return true;
}

// The configuration is read by the core, by name: it gets the path of the
// descriptor checked here, so that no FIFO or other file can take the
// file's place in between.  A file that cannot be opened is left to the
// core to report.
bool open_config(TRun& run, std::string& error) {
  struct stat st{};
  std::string why;
  bool missing = false;
  run.CONFIG = OPENINPUT(run.INF.FN_GXINI, st, why, &missing);
  if (run.CONFIG.is_open()) {
    run.INPUTS.add(FILEIDOF(st), "the configuration file");
    return true;
  }
  if (why != "not a regular file") return true;
  error = open_failure("gradex ini file", run.INF.FN_GXINI, why);
  return false;
}

// The included script files the template names, known before any output
// is opened.
void register_includes(TRun& run) {
  const std::string cwd = FOLDEROF(run.INF.FN_TEMPLATE);
  for (const std::string& name : INCLUDEDSCRIPTNAMES(run.TEMPLATE_LINES)) {
    if (const std::optional<std::string> path = FINDSCRIPTFILE(name, cwd))
      run.INPUTS.add(*path, "the included script \"" + *path + "\"");
  }
}

// Gathers the scan files and registers every file the run reads.
bool gather_inputs(TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  std::vector<std::string> arguments;
  if (!inf.LISTINPUT) {
    arguments = run.OPERANDS;
  } else {
    std::string text;
    if (!read_input("input list file", inf.FN_LISTINPUT, INPUT_LIST_LIMIT, run, "the input list",
                    text, error))
      return false;
    arguments = SPLITLINES(text);
  }
  run.SCANS = PLANSCANS(arguments, inf.RECURSE);
  for (const TScanStep& step : run.SCANS) {
    if (!step.FOLDER) run.INPUTS.add(step.PATH, "the scan file \"" + step.PATH + "\"");
  }
  register_includes(run);
  return true;
}

// Standard output and error are outputs too: a shell may have opened
// either on an input ("1<>b.scn", ">> report.txt").  Nothing reaches
// standard error when it is an input, not even this message.
bool check_standard_streams(const TRun& run, std::string& error) {
  if (const std::string* input = run.INPUTS.find_fd(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
    error = "Refusing to write standard error: it is " + *input + "!";
    return false;
  }
  if (const std::string* input = run.INPUTS.find_fd(STDOUT_FILENO)) {
    error = "Refusing to write standard output: it is " + *input + "!";
    return false;
  }
  return true;
}

// Two paths of regular files (or of files still to be made) that name the
// same file; a device or FIFO may take several outputs.
bool same_target(const std::string& a, const std::string& b) {
  const auto special = [](const std::string& p) { return EXISTS(p) && !ISREGULARFILE(p); };
  if (special(a) || special(b)) return false;
  return RESOLVEDPATH(a) == RESOLVEDPATH(b) || SAMEFILE(a, b);
}

// The log is none of the reports: not the output file, not a per-scan
// report of any scan file of the run.
bool check_log_against_reports(const TRun& run, std::string& error) {
  const TTLINF& inf = run.INF;
  if (!inf.LOG || inf.FN_LOG == LOG_STDOUT) return true;
  const auto refuse = [&](const std::string& report) {
    error = refusal("log file", inf.FN_LOG, report);
    return false;
  };
  if (!inf.AUTO_OUT) {
    if (!inf.FN_OUTPUT.empty() && same_target(inf.FN_LOG, inf.FN_OUTPUT))
      return refuse("the output file");
    return true;
  }
  for (const TScanStep& step : run.SCANS) {
    if (!step.FOLDER && same_target(inf.FN_LOG, SCANOUTPUTPATH(step.PATH, inf)))
      return refuse("the report of the scan file \"" + step.PATH + "\"");
  }
  return true;
}

// Refuses to write `path` when it names one of the run's inputs.
bool refuse_overwrite(const char* what, const std::string& path, const TRun& run,
                      std::string& error) {
  const std::string* input = run.INPUTS.find(path);
  if (input == nullptr) return false;
  error = refusal(what, path, *input);
  return true;
}

// Nothing is created before both the output and the log are known to be
// safe to write.
bool check_outputs(const TRun& run, std::string& error) {
  const TTLINF& inf = run.INF;
  if (!inf.AUTO_OUT && !inf.FN_OUTPUT.empty() &&
      refuse_overwrite("output file", inf.FN_OUTPUT, run, error))
    return false;
  if (inf.LOG && inf.FN_LOG != LOG_STDOUT && refuse_overwrite("log file", inf.FN_LOG, run, error))
    return false;
  return check_log_against_reports(run, error);
}

// Opens an output of the run and checks what was opened, before it is
// emptied: no input, and none of the outputs opened before it.
bool open_checked(const char* what, const std::string& path, bool append, TTextFile& file,
                  TRun& run, std::string& error, const std::string& open_message) {
  struct stat st{};
  std::string why;
  TFd fd = OPENOUTPUT(path, append, TOutputKind::kAny, st, why);
  if (!fd.is_open()) return error = open_message + why + ")!", false;
  const TFileId id = FILEIDOF(st);
  const bool regular = S_ISREG(st.st_mode);
  const std::string* taken = regular ? run.INPUTS.find(id) : nullptr;
  if (taken == nullptr && regular) taken = run.OUTPUTS.find(id);
  if (taken != nullptr) return error = refusal(what, path, *taken), false;
  std::FILE* stream = STARTOUTPUT(std::move(fd), append, st, why);
  if (stream == nullptr) return error = open_message + why + ")!", false;
  file.adopt(stream);
  if (regular) run.OUTPUTS.add(id, std::string("the ") + what);
  return true;
}

bool open_output(TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  if (inf.AUTO_OUT) return true;
  if (inf.FN_OUTPUT.empty()) {
    inf.F_OUTPUT.attach(stdout);
    return true;
  }
  const std::string message =
      std::string(inf.APPEND ? "Could not open output file \"" : "Could not create output file \"") +
      inf.FN_OUTPUT + (inf.APPEND ? "\" for appending (" : "\" for writing (");
  return open_checked("output file", inf.FN_OUTPUT, inf.APPEND, inf.F_OUTPUT, run, error, message);
}

bool open_log(TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  if (!inf.LOG) return true;
  if (inf.FN_LOG == LOG_STDOUT) {
    inf.F_LOG.attach(stdout);
    return true;
  }
  return open_checked("log file", inf.FN_LOG, false, inf.F_LOG, run, error,
                      "Could not create log file \"" + inf.FN_LOG + "\" for writing (");
}

bool init_core(TRun& run, std::string& error) {
  const std::string config =
      run.CONFIG.is_open() ? DESCRIPTORPATH(run.CONFIG.get(), run.INF.FN_GXINI) : run.INF.FN_GXINI;
  const int32_t r = gradex_init(config.c_str(), nullptr, nullptr, nullptr, nullptr);
  run.CONFIG = TFd();
  if (r != 0) {
    error = "Gradex init(\"" + run.INF.FN_GXINI + "\") failed (" + std::to_string(r) + ")!";
    return false;
  }
  const int32_t p = gradex_plugins_init(nullptr, 0);
  if (p != 0) {
    error = "Plugins init failed (" + std::to_string(p) + ")!";
    return false;
  }
  return true;
}

}  // namespace

bool InitTl(TRun& run, std::string& error) {
  error.clear();
  return read_template(run, error) && open_config(run, error) && gather_inputs(run, error) &&
         check_standard_streams(run, error) && check_outputs(run, error) &&
         open_output(run, error) && open_log(run, error) && init_core(run, error);
}

}  // namespace tallio
