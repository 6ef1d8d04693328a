// Scan-file processing: loading through the core, the file, -s and
// plug-in tags, and the report of one scan file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "gradex.h"
#include "tlopen.h"
#include "tloutput.h"
#include "tlpaths.h"
#include "tlrun.h"
#include "tlscripthook.h"
#include "tltags.h"
#include "tltemplate.h"

namespace tallio {

namespace {

constexpr uint32_t PLUGIN_BUF_SIZE = 65536;

struct TPluginData {
  std::string NAME, OUTPUT, DESC;
  int32_t RESULT = 0;
};

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::vector<TPluginData> plugin_results() {
  std::vector<TPluginData> list;
  const int32_t count = gradex_plugin_result_count();
  for (int32_t i = 0; i < count; ++i) {
    const char *name = nullptr, *desc = nullptr, *output = nullptr;
    int32_t result = 0;
    if (gradex_plugin_result(i, &name, &desc, &output, &result) != 0) continue;
    list.push_back({name ? name : "", output ? output : "", desc ? desc : "", result});
  }
  return list;
}

const char* verdict(int32_t result) { return result < 0 ? "Fail" : result > 0 ? "Pass" : "n/a"; }

void add_file_tags(TTagResultArray& tr, const std::string& path, const TRun& run,
                   const std::vector<TPluginData>& plugins) {
  ADDTAGRESULT(tr, "Filename", NAMEOF(path));
  ADDTAGRESULT(tr, "Filepath", FOLDEROF(RESOLVEDPATH(path)));
  ADDTAGRESULT(tr, "Template", RESOLVEDPATH(run.INF.FN_TEMPLATE));
  for (const TCmdlineTag& t : run.INF.CMDLINE_TAGS) ADDTAGRESULT(tr, t.NAME, t.VALUE);
  const std::string count = std::to_string(plugins.size());
  ADDTAGRESULT(tr, "NumPlugins", count);
  ADDTAGRESULT(tr, "PluginCount", count);
  for (std::size_t i = 0; i < plugins.size(); ++i) {
    const TPluginData& p = plugins[i];
    ADDTAGRESULT(tr, "Plugin_Name_" + std::to_string(i + 1), p.NAME);
    ADDTAGRESULT(tr, "Plugin_Name_" + p.NAME, p.NAME);
    ADDTAGRESULT(tr, "Plugin_Output_" + p.NAME, p.OUTPUT);
    ADDTAGRESULT(tr, "Plugin_Desc_" + p.NAME, p.DESC);
    ADDTAGRESULT(tr, "Plugin_Return_" + p.NAME, std::to_string(p.RESULT));
    ADDTAGRESULT(tr, "Plugin_Result_" + p.NAME, verdict(p.RESULT));
  }
}

void output_failure(const std::string& why, TRun& run) {
  WRITEMESSAGE("Could not create output file for writing (" + why + ")!");
  run.REPORT_LOST = true;
}

// The file of the run that the per-scan output `out_path` is, described;
// empty when it is none.  `scan` is what the scan file being read is.
std::string taken_by(TFileId id, TFileId scan, const TRun& run) {
  if (id == scan) return "the scan file being read";
  if (const std::string* input = run.INPUTS.find(id)) return *input;
  if (const std::string* output = run.OUTPUTS.find(id)) {
    // A report written before in this run may be written again (a warning
    // says so); the output file and the log may not.
    if (output->rfind("the report of", 0) != 0) return *output;
  }
  return std::string();
}

// Creates (or empties) a per-scan output as a regular file of its own: a
// link in its place is replaced, never written through, and a FIFO or
// device there is refused rather than waited on.  What is opened is
// checked against the run's files before it is emptied.  False with the
// reason.
bool create_scan_output(const std::string& path, TFileId scan, TRun& run, std::string& why) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0) return why = std::strerror(errno), false;
    if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode)) return why = "not a regular file", false;
  }
  TFd fd = OPENOUTPUT(path, false, TOutputKind::kRegularOnly, st, why);
  if (!fd.is_open()) return false;
  const TFileId id = FILEIDOF(st);
  const std::string taken = taken_by(id, scan, run);
  if (!taken.empty()) {
    why = "\"" + path + "\" is " + taken;
    return false;
  }
  std::FILE* stream = STARTOUTPUT(std::move(fd), false, st, why);
  if (stream == nullptr) return false;
  run.INF.F_OUTPUT.adopt(stream);
  run.OUTPUTS.add(id, "the report of the scan file \"" + path + "\"");
  return true;
}

// Creates the per-scan output of `scan`; false (after the message) when it
// cannot or must not be written.
bool open_scan_output(const std::string& scan, TFileId scan_id, TRun& run,
                      std::string& out_path) {
  out_path = SCANOUTPUTPATH(scan, run.INF);
  if (out_path.size() > OPTION_ARG_LIMIT) {
    output_failure(std::strerror(ENAMETOOLONG), run);
    return false;
  }
  // Refused by name first, so that nothing is created for an input.
  if (const std::string* input = run.INPUTS.find(out_path)) {
    output_failure("\"" + out_path + "\" is " + (SAMEFILE(out_path, scan) ? "the scan file being read" : *input), run);
    return false;
  }
  if (!run.OUTPUTS_WRITTEN.insert(RESOLVEDPATH(out_path)).second)
    WRITEMESSAGE("Warning: output file \"" + out_path + "\" is written more than once in this run");
  std::string why;
  if (!create_scan_output(out_path, scan_id, run, why)) {
    output_failure(why, run);
    return false;
  }
  return true;
}

// An included script file may run unless it is one of the run's outputs;
// once read it is an input, which no later output may be written over.
TIncludeCheck include_check(TRun& run) {
  return [&run](const std::string& path, const struct stat& st, std::string& why) {
    const TFileId id = FILEIDOF(st);
    if (const std::string* output = run.OUTPUTS.find(id)) {
      why = *output;
      return false;
    }
    run.INPUTS.add(id, "the included script \"" + path + "\"");
    return true;
  };
}

// The -g listing, on standard output; a write that fails ends the run.
void write_listing(const TTagResultArray& tr) {
  errno = 0;
  SHOWALLTAGRESULTS(tr, stdout);
  if (std::ferror(stdout) || std::fflush(stdout) != 0) throw TWriteError("standard output", errno);
}

void report(const std::string& path, TFileId scan_id, TRun& run) {
  TTLINF& inf = run.INF;
  if (inf.LOG)
    TFileSink(inf.F_LOG.get(), STREAMNAME(inf.F_LOG.get(), inf.FN_LOG)).write(RESOLVEDPATH(path) + "\n");
  const PSP psp = gradex_data();
  const std::vector<TPluginData> plugins = plugin_results();
  std::unique_ptr<TTagResultArray> tr;
  INITTAGRESULTARRAY(tr, psp, inf.APPLY_GENSPEC, inf.REGIONAL);
  add_file_tags(*tr, path, run, plugins);

  std::string out_path = inf.FN_OUTPUT;
  if (inf.AUTO_OUT && !open_scan_output(path, scan_id, run, out_path)) return;
  TFileSink sink(inf.F_OUTPUT.get(), STREAMNAME(inf.F_OUTPUT.get(), out_path));

  TReportBudget budget;
  TExpansion x(*tr);
  x.CWD = FOLDEROF(inf.FN_TEMPLATE);
  x.SCRIPT_EOL = inf.EOL;
  x.LINE_END = std::string(inf.LINEEND());
  x.EOL_IS_DEFAULT = inf.EOL_IS_DEFAULT;
  x.VERBOSE = inf.VERBOSE;
  x.NUMSCANS = psp->NUMSCANS;
  for (const TPluginData& p : plugins) x.PLUGINS.push_back(p.NAME);
  x.BUDGET = &budget;
  x.ADMIT_INCLUDE = include_check(run);

  const TScriptTagsBinding bound(*tr);
  const bool complete = EXPANDTEMPLATE(run.TEMPLATE_LINES, x, sink);
  if (budget.OVER) run.REPORT_LOST = true;
  if (complete && inf.SHOW_ALL) write_listing(*tr);
  if (inf.AUTO_OUT && !inf.F_OUTPUT.close()) throw TWriteError(out_path, errno);
}

void refuse_scan(const std::string& path, TRun& run) {
  WRITEMESSAGE("Refusing to read \"" + path + "\": it is not a regular file!");
  if (!run.INF.KEEP_GOING) throw TRunEnd{3};
}

}  // namespace

std::string SCANOUTPUTPATH(const std::string& scan, const TTLINF& inf) {
  const std::string folder = inf.OUT_PATH.empty() ? FOLDEROF(scan) : inf.OUT_PATH;
  return folder + NAMEWITHOUTEXTENSION(scan) + inf.OUT_EXT;
}

void PROCESSFILE(const std::string& FN_INPUT, TRun& run) {
  // The scan file is opened here, without blocking, and the core reads
  // what was checked: a FIFO or device would block the run or never end.
  struct stat st{};
  std::string why;
  const TFd fd = OPENINPUT(FN_INPUT, st, why);
  if (!fd.is_open() && why == "not a regular file") return refuse_scan(FN_INPUT, run);
  run.EXTRA.resize(PLUGIN_BUF_SIZE);
  uint32_t length = PLUGIN_BUF_SIZE;
  // A name holding a NUL byte (from an input list) names no file.
  const bool nameable = FN_INPUT.find('\0') == std::string::npos;
  const std::string load = fd.is_open() ? DESCRIPTORPATH(fd.get(), FN_INPUT) : FN_INPUT;
  const int32_t r = nameable ? gradex_load(load.c_str(), &length, run.EXTRA.data()) : -1;
  if (r != 0) {
    if (run.INF.VERBOSE || lower_ascii(EXTENSIONOF(FN_INPUT)) == ".scn")
      WRITEMESSAGE("Failed to load \"" + FN_INPUT + "\" (" + std::to_string(r) + ")!");
    if (!run.INF.KEEP_GOING) throw TRunEnd{3};
    return;
  }
  report(FN_INPUT, FILEIDOF(st), run);
}

}  // namespace tallio
