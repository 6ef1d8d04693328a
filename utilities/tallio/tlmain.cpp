// The main flow of tallio: options, files, every scan file, close, exit code.
#include <cerrno>
#include <csignal>

#include "platform/paths.h"
#include "tloutput.h"
#include "tlrun.h"
#include "tlscripthook.h"

namespace tallio {

namespace {

void verbose_settings(const TTLINF& inf) {
  WRITEMESSAGE("InitOpts OK");
  WRITEMESSAGE("  Gradex ini: " + inf.FN_GXINI);
  WRITEMESSAGE("  Template: " + inf.FN_TEMPLATE);
  WRITEMESSAGE("  Input: " + inf.FN_INPUT);
  WRITEMESSAGE("  Output: " + inf.FN_OUTPUT);
}

void process_all(TRun& run) {
  for (const TScanStep& step : run.SCANS) {
    if (!step.FOLDER)
      PROCESSFILE(step.PATH, run);
    else if (run.INF.VERBOSE)
      WRITEMESSAGE("Entering directory: " + step.PATH);
  }
}

// Flushes and closes the output and the log (reports written so far are
// kept whatever ended the run); false when that fails.  After a write
// error has been reported, a second one is not.
bool close_files(TRun& run, bool report_errors = true) {
  TTLINF& inf = run.INF;
  bool ok = true;
  const auto close = [&](TTextFile& f, const std::string& path) {
    if (!f.is_open()) return;
    const std::string name = STREAMNAME(f.get(), path);
    errno = 0;
    if (!f.close() && ok) {
      if (report_errors) WRITEMESSAGE(TWriteError(name, errno).message());
      ok = false;
    }
  };
  close(inf.F_OUTPUT, inf.FN_OUTPUT);
  close(inf.F_LOG, inf.FN_LOG);
  inf.F_TEMPLATE.close();
  inf.F_LISTINPUT.close();
  return ok;
}

}  // namespace

int RUNTALLIO(const std::vector<std::string>& args) {
  // A closed pipe is a write error of its own, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  TRun run;
  run.PROGRAM_DIR = platform::program_dir();
  run.INF.REGIONAL = USERREGIONALSETTINGS();
  std::string error;
  if (!InitOpts(args, run, error)) {
    if (!error.empty()) WRITEMESSAGE(error);
    return 1;
  }
  if (run.INF.VERBOSE) verbose_settings(run.INF);
  if (!InitTl(run, error)) {
    WRITEMESSAGE(error);
    close_files(run);
    return 2;
  }
  if (run.INF.VERBOSE) WRITEMESSAGE("InitTl OK");
  SETUPSCRIPTS(run.INF.REGIONAL);
  int code = 0;
  try {
    process_all(run);
    if (run.INF.VERBOSE) WRITEMESSAGE("Done");
  } catch (const TRunEnd& end) {
    code = end.CODE;
  } catch (const TWriteError& e) {
    WRITEMESSAGE(e.message());
    code = 4;
  }
  if (!close_files(run, code != 4) && code == 0) code = 4;
  return code;
}

}  // namespace tallio
