// Opening the run's files and initialising the core (InitTl).
#include <cerrno>
#include <cstring>

#include "gradex.h"
#include "tllines.h"
#include "tlpaths.h"
#include "tlrun.h"

namespace tallio {

namespace {

std::string reason() { return std::strerror(errno); }

std::string open_failure(const char* what, const std::string& path, const std::string& why) {
  return std::string("Could not open ") + what + " \"" + path + "\" for reading (" + why + ")!";
}

// A FIFO or device is never read as a file: it could block the run or
// never end.
bool regular_or_missing(const char* what, const std::string& path, std::string& error) {
  if (!EXISTS(path) || ISREGULARFILE(path)) return true;
  error = open_failure(what, path, "not a regular file");
  return false;
}

// Refuses to write `path` when it names one of the run's inputs.
bool refuse_overwrite(const char* what, const std::string& path, const TRun& run,
                      std::string& error) {
  const std::string* input = run.INPUTS.find(path);
  if (input == nullptr) return false;
  error = std::string("Refusing to write ") + what + " \"" + path + "\": it is " + *input + "!";
  return true;
}

bool read_template(TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  const std::string& path = inf.FN_TEMPLATE;
  const auto fail = [&] {
    error = open_failure("template file", path, reason());
    return false;
  };
  if (!regular_or_missing("template file", path, error)) return false;
  if (!inf.F_TEMPLATE.open(path, "rb")) return fail();
  std::string text;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, inf.F_TEMPLATE.get())) > 0) text.append(buffer, n);
  if (std::ferror(inf.F_TEMPLATE.get())) return fail();
  run.TEMPLATE_LINES = SPLITLINES(text);
  return true;
}

bool open_output(TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  if (inf.AUTO_OUT) return true;
  if (inf.FN_OUTPUT.empty()) {
    inf.F_OUTPUT.attach(stdout);
    return true;
  }
  if (inf.F_OUTPUT.open(inf.FN_OUTPUT, inf.APPEND ? "ab" : "wb")) return true;
  error = std::string(inf.APPEND ? "Could not open output file \"" : "Could not create output file \"") +
          inf.FN_OUTPUT + (inf.APPEND ? "\" for appending (" : "\" for writing (") + reason() + ")!";
  return false;
}

bool open_log(TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  if (!inf.LOG) return true;
  if (inf.FN_LOG == LOG_STDOUT) {
    inf.F_LOG.attach(stdout);
    return true;
  }
  if (inf.F_LOG.open(inf.FN_LOG, "wb")) return true;
  error = "Could not create log file \"" + inf.FN_LOG + "\" for writing (" + reason() + ")!";
  return false;
}

// Reads the whole input list: its lines are the run's arguments.
bool read_list(TRun& run, std::vector<std::string>& lines, std::string& error) {
  TTLINF& inf = run.INF;
  const auto fail = [&] {
    error = open_failure("input list file", inf.FN_LISTINPUT, reason());
    return false;
  };
  if (!inf.F_LISTINPUT.open(inf.FN_LISTINPUT, "rb")) return fail();
  std::string line;
  while (READLINE(inf.F_LISTINPUT.get(), line)) lines.push_back(line);
  if (std::ferror(inf.F_LISTINPUT.get())) return fail();
  inf.F_LISTINPUT.close();
  return true;
}

// Gathers the scan files and registers every file the run reads.
bool gather_inputs(TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  std::vector<std::string> arguments;
  if (!inf.LISTINPUT)
    arguments = run.OPERANDS;
  else if (!read_list(run, arguments, error))
    return false;
  run.SCANS = PLANSCANS(arguments, inf.RECURSE);
  run.INPUTS.add(inf.FN_TEMPLATE, "the template file");
  run.INPUTS.add(inf.FN_GXINI, "the configuration file");
  if (inf.LISTINPUT) run.INPUTS.add(inf.FN_LISTINPUT, "the input list");
  for (const TScanStep& step : run.SCANS) {
    if (!step.FOLDER) run.INPUTS.add(step.PATH, "the scan file \"" + step.PATH + "\"");
  }
  return true;
}

// Nothing is created before both the output and the log are known to be
// safe to write.
bool check_outputs(const TRun& run, std::string& error) {
  const TTLINF& inf = run.INF;
  if (!inf.AUTO_OUT && !inf.FN_OUTPUT.empty() &&
      refuse_overwrite("output file", inf.FN_OUTPUT, run, error))
    return false;
  return !(inf.LOG && inf.FN_LOG != LOG_STDOUT &&
           refuse_overwrite("log file", inf.FN_LOG, run, error));
}

bool init_core(TRun& run, std::string& error) {
  const int32_t r = gradex_init(run.INF.FN_GXINI.c_str(), nullptr, nullptr, nullptr, nullptr);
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
  return read_template(run, error) &&
         regular_or_missing("gradex ini file", run.INF.FN_GXINI, error) &&
         gather_inputs(run, error) && check_outputs(run, error) && open_output(run, error) &&
         open_log(run, error) && init_core(run, error);
}

}  // namespace tallio
