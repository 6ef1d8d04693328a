// Opening the run's files and initialising the core (InitTl).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "gradex.h"
#include "tllines.h"
#include "tlrun.h"

namespace tallio {

namespace {

std::string reason() { return std::strerror(errno); }

struct FileId {
  dev_t dev;
  ino_t ino;
};

std::optional<FileId> file_id(const std::string& path) {
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

bool same_file(const std::optional<FileId>& a, const std::optional<FileId>& b) {
  return a && b && a->dev == b->dev && a->ino == b->ino;
}

// The input that writing `path` would destroy, described for the message;
// empty when there is none.
std::string input_at(const std::string& path, const TRun& run) {
  const std::optional<FileId> id = file_id(path);
  if (!id) return std::string();
  const TTLINF& inf = run.INF;
  if (same_file(id, file_id(inf.FN_TEMPLATE))) return "the template file";
  if (inf.LISTINPUT && same_file(id, file_id(inf.FN_LISTINPUT))) return "the input list";
  if (!inf.LISTINPUT) {
    for (const std::string& scan : run.OPERANDS) {
      if (same_file(id, file_id(scan))) return "the scan file \"" + scan + "\"";
    }
  }
  return std::string();
}

bool refuse_overwrite(const char* what, const std::string& path, const TRun& run,
                      std::string& error) {
  const std::string input = input_at(path, run);
  if (input.empty()) return false;
  error = std::string("Refusing to write ") + what + " \"" + path + "\": it is " + input + "!";
  return true;
}

bool read_template(TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  const std::string& path = inf.FN_TEMPLATE;
  const auto fail = [&] {
    error = "Could not open template file \"" + path + "\" for reading (" + reason() + ")!";
    return false;
  };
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
  if (refuse_overwrite("output file", inf.FN_OUTPUT, run, error)) return false;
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
  if (refuse_overwrite("log file", inf.FN_LOG, run, error)) return false;
  if (inf.F_LOG.open(inf.FN_LOG, "wb")) return true;
  error = "Could not create log file \"" + inf.FN_LOG + "\" for writing (" + reason() + ")!";
  return false;
}

bool open_list(TRun& run, std::string& error) {
  TTLINF& inf = run.INF;
  if (!inf.LISTINPUT || inf.F_LISTINPUT.open(inf.FN_LISTINPUT, "rb")) return true;
  error = "Could not open input list file \"" + inf.FN_LISTINPUT + "\" for reading (" + reason() + ")!";
  return false;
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
  return read_template(run, error) && open_output(run, error) && open_log(run, error) &&
         open_list(run, error) && init_core(run, error);
}

}  // namespace tallio
