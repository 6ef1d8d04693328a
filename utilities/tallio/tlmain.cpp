// The main flow of tallio: options, files, every scan file, close, exit code.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>

#include "platform/paths.h"
#include "tloutput.h"
#include "tlrun.h"
#include "tlscripthook.h"

namespace tallio {

namespace {

// Written once InitTl has found standard error safe to write (it may be
// an input of the run).
std::string verbose_settings(const TTLINF& inf) {
  return "InitOpts OK\n  Gradex ini: " + inf.FN_GXINI + "\n  Template: " + inf.FN_TEMPLATE +
         "\n  Input: " + inf.FN_INPUT + "\n  Output: " + inf.FN_OUTPUT;
}

// A closed standard output or error would be taken by the first file the
// run opens, and reports or messages would go into it.  In its place
// stands /dev/null opened for reading: writes to it fail, as they failed
// on the closed descriptor.
void hold_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
      }
    }
  }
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

int run_tallio(const std::vector<std::string>& args) {
  TRun run;
  run.PROGRAM_DIR = platform::program_dir();
  run.INF.REGIONAL = USERREGIONALSETTINGS();
  std::string error;
  if (!InitOpts(args, run, error)) {
    if (!error.empty()) WRITEMESSAGE(error);
    return 1;
  }
  const bool started = InitTl(run, error);
  if (run.INF.VERBOSE) WRITEMESSAGE(verbose_settings(run.INF));
  if (!started) {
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
  if (code == 0 && run.REPORT_LOST) code = 4;
  return code;
}

}  // namespace

int RUNTALLIO(const std::vector<std::string>& args) {
  hold_standard_descriptors();
  // A closed pipe, or a file grown to the size limit, is a write error of
  // its own, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return run_tallio(args);
  } catch (const std::bad_alloc&) {
    WRITEMESSAGE("Out of memory");
    return 4;
  }
}

}  // namespace tallio
