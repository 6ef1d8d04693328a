// Scan-file processing: loading through the core, the file, -s and
// plug-in tags, and the report of one scan file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "gradex.h"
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
  const std::string full = FULLPATH(path);
  ADDTAGRESULT(tr, "Filename", NAMEOF(path));
  ADDTAGRESULT(tr, "Filepath", FOLDEROF(full));
  ADDTAGRESULT(tr, "Template", FULLPATH(run.INF.FN_TEMPLATE));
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

void output_failure(const std::string& why) {
  WRITEMESSAGE("Could not create output file for writing (" + why + ")!");
}

// The input of the run that the per-scan output `out_path` of `scan` would
// be written over, described; empty when it names none.
std::string input_at(const std::string& out_path, const std::string& scan, const TRun& run) {
  if (SAMEFILE(out_path, scan)) return "the scan file being read";
  const std::string* input = run.INPUTS.find(out_path);
  return input == nullptr ? std::string() : *input;
}

// Creates (or empties) a per-scan output as a regular file of its own: a
// link in its place is replaced, never written through, and a FIFO or
// device there is refused rather than waited on.  False with the reason.
bool create_scan_output(const std::string& path, TTextFile& file, std::string& why) {
  const auto fail = [&](const char* reason) {
    why = reason;
    return false;
  };
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0) return fail(std::strerror(errno));
    if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode)) return fail("not a regular file");
  }
  // Without O_NONBLOCK a FIFO put there after the check would hold the run
  // until someone reads it; regular files do not heed the flag.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return fail(std::strerror(errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  std::FILE* stream = ::fdopen(fd, "wb");
  if (stream == nullptr) {
    const int error = errno;
    ::close(fd);
    return fail(std::strerror(error));
  }
  file.adopt(stream);
  return true;
}

// Creates the per-scan output of `scan`; false (after the message) when it
// cannot or must not be written.
bool open_scan_output(const std::string& scan, TRun& run, std::string& out_path) {
  TTLINF& inf = run.INF;
  const std::string folder = inf.OUT_PATH.empty() ? FOLDEROF(scan) : inf.OUT_PATH;
  out_path = folder + NAMEWITHOUTEXTENSION(scan) + inf.OUT_EXT;
  if (out_path.size() > OPTION_ARG_LIMIT) {
    output_failure(std::strerror(ENAMETOOLONG));
    return false;
  }
  const std::string input = input_at(out_path, scan, run);
  if (!input.empty()) {
    output_failure("\"" + out_path + "\" is " + input);
    return false;
  }
  if (!run.OUTPUTS_WRITTEN.insert(FULLPATH(out_path)).second)
    WRITEMESSAGE("Warning: output file \"" + out_path + "\" is written more than once in this run");
  std::string why;
  if (!create_scan_output(out_path, inf.F_OUTPUT, why)) {
    output_failure(why);
    return false;
  }
  return true;
}

void report(const std::string& path, TRun& run) {
  TTLINF& inf = run.INF;
  if (inf.LOG) TFileSink(inf.F_LOG.get(), STREAMNAME(inf.F_LOG.get(), inf.FN_LOG)).write(FULLPATH(path) + "\n");
  const PSP psp = gradex_data();
  const std::vector<TPluginData> plugins = plugin_results();
  std::unique_ptr<TTagResultArray> tr;
  INITTAGRESULTARRAY(tr, psp, inf.APPLY_GENSPEC, inf.REGIONAL);
  add_file_tags(*tr, path, run, plugins);

  std::string out_path = inf.FN_OUTPUT;
  if (inf.AUTO_OUT && !open_scan_output(path, run, out_path)) return;
  TFileSink sink(inf.F_OUTPUT.get(), STREAMNAME(inf.F_OUTPUT.get(), out_path));

  TExpansion x(*tr);
  x.CWD = FOLDEROF(inf.FN_TEMPLATE);
  x.SCRIPT_EOL = inf.EOL;
  x.LINE_END = std::string(inf.LINEEND());
  x.EOL_IS_DEFAULT = inf.EOL_IS_DEFAULT;
  x.VERBOSE = inf.VERBOSE;
  x.NUMSCANS = psp->NUMSCANS;
  for (const TPluginData& p : plugins) x.PLUGINS.push_back(p.NAME);

  const TScriptTagsBinding bound(*tr);
  const bool complete = EXPANDTEMPLATE(run.TEMPLATE_LINES, x, sink);
  if (complete && inf.SHOW_ALL) SHOWALLTAGRESULTS(*tr, stdout);
  if (inf.AUTO_OUT && !inf.F_OUTPUT.close()) throw TWriteError(out_path, errno);
}

}  // namespace

void PROCESSFILE(const std::string& FN_INPUT, TRun& run) {
  // A name holding a NUL byte (from an input list) names no file.
  const bool nameable = FN_INPUT.find('\0') == std::string::npos;
  // Reading a FIFO or device would block the run or never end.
  if (nameable && EXISTS(FN_INPUT) && !ISREGULARFILE(FN_INPUT)) {
    WRITEMESSAGE("Refusing to read \"" + FN_INPUT + "\": it is not a regular file!");
    if (!run.INF.KEEP_GOING) throw TRunEnd{3};
    return;
  }
  run.EXTRA.resize(PLUGIN_BUF_SIZE);
  uint32_t length = PLUGIN_BUF_SIZE;
  const int32_t r = nameable ? gradex_load(FN_INPUT.c_str(), &length, run.EXTRA.data()) : -1;
  if (r != 0) {
    if (run.INF.VERBOSE || lower_ascii(EXTENSIONOF(FN_INPUT)) == ".scn")
      WRITEMESSAGE("Failed to load \"" + FN_INPUT + "\" (" + std::to_string(r) + ")!");
    if (!run.INF.KEEP_GOING) throw TRunEnd{3};
    return;
  }
  report(FN_INPUT, run);
}

}  // namespace tallio
