// Scan-file processing: the folder walk, loading through the core, the
// file, -s and plug-in tags, and the report of one scan file.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "gradex.h"
#include "tloutput.h"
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

// Folder part of a path as given, with its "/"; empty when it has none.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) { return path.substr(folder_of(path).size()); }

std::string extension_of(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string without_extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string full_path(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// The entries of a folder, sorted bytewise; "." and ".." left out.
std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

enum class EntryKind { kFolder, kFile, kOther };

// Folders are walked only as themselves, never through a link; files are
// regular files or links to them.  Anything else (a FIFO, a device, a
// broken link) is never opened, so it cannot hold the run up.
EntryKind entry_kind(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return EntryKind::kOther;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return EntryKind::kOther;
  return S_ISREG(st.st_mode) ? EntryKind::kFile : EntryKind::kOther;
}

void walk_folder(std::string folder, TRun& run) {
  if (folder.back() != '/') folder += '/';
  if (run.INF.VERBOSE) WRITEMESSAGE("Entering directory: " + folder);
  for (const std::string& name : folder_entries(folder)) {
    const std::string path = folder + name;
    const EntryKind kind = entry_kind(path);
    if (kind == EntryKind::kFile || (kind == EntryKind::kFolder && run.INF.RECURSE))
      PROCESSFILE(path, run);
  }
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
  const std::string full = full_path(path);
  ADDTAGRESULT(tr, "Filename", name_of(path));
  ADDTAGRESULT(tr, "Filepath", folder_of(full));
  ADDTAGRESULT(tr, "Template", full_path(run.INF.FN_TEMPLATE));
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

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void output_failure(const std::string& why) {
  WRITEMESSAGE("Could not create output file for writing (" + why + ")!");
}

// Creates the per-scan output of `scan`; false (after the message) when it
// cannot or must not be written.
bool open_scan_output(const std::string& scan, TRun& run, std::string& out_path) {
  TTLINF& inf = run.INF;
  const std::string folder = inf.OUT_PATH.empty() ? folder_of(scan) : inf.OUT_PATH;
  out_path = folder + without_extension(name_of(scan)) + inf.OUT_EXT;
  if (out_path.size() > OPTION_ARG_LIMIT) {
    output_failure(std::strerror(ENAMETOOLONG));
    return false;
  }
  for (const auto& [input, what] :
       {std::pair{scan, "the scan file being read"}, std::pair{inf.FN_TEMPLATE, "the template file"},
        std::pair{inf.LISTINPUT ? inf.FN_LISTINPUT : std::string(), "the input list"}}) {
    if (same_file(out_path, input)) {
      output_failure("\"" + out_path + "\" is " + what);
      return false;
    }
  }
  if (!run.OUTPUTS_WRITTEN.insert(full_path(out_path)).second)
    WRITEMESSAGE("Warning: output file \"" + out_path + "\" is written more than once in this run");
  if (!inf.F_OUTPUT.open(out_path, "wb")) {
    output_failure(std::strerror(errno));
    return false;
  }
  return true;
}

void report(const std::string& path, TRun& run) {
  TTLINF& inf = run.INF;
  if (inf.LOG) TFileSink(inf.F_LOG.get(), STREAMNAME(inf.F_LOG.get(), inf.FN_LOG)).write(full_path(path) + "\n");
  const PSP psp = gradex_data();
  const std::vector<TPluginData> plugins = plugin_results();
  std::unique_ptr<TTagResultArray> tr;
  INITTAGRESULTARRAY(tr, psp, inf.APPLY_GENSPEC, inf.REGIONAL);
  add_file_tags(*tr, path, run, plugins);

  std::string out_path = inf.FN_OUTPUT;
  if (inf.AUTO_OUT && !open_scan_output(path, run, out_path)) return;
  TFileSink sink(inf.F_OUTPUT.get(), STREAMNAME(inf.F_OUTPUT.get(), out_path));

  TExpansion x(*tr);
  x.CWD = folder_of(inf.FN_TEMPLATE);
  x.SCRIPT_EOL = inf.EOL;
  x.LINE_END = std::string(inf.LINEEND());
  x.EOL_IS_DEFAULT = inf.EOL_IS_DEFAULT;
  x.VERBOSE = inf.VERBOSE;
  x.NUMSCANS = psp->NUMSCANS;
  for (const TPluginData& p : plugins) x.PLUGINS.push_back(p.NAME);

  BINDSCRIPTTAGS(*tr);
  const bool complete = EXPANDTEMPLATE(run.TEMPLATE_LINES, x, sink);
  if (complete && inf.SHOW_ALL) SHOWALLTAGRESULTS(*tr, stdout);
  if (inf.AUTO_OUT && !inf.F_OUTPUT.close()) throw TWriteError(out_path, errno);
}

}  // namespace

void PROCESSFILE(const std::string& FN_INPUT, TRun& run) {
  struct stat st{};
  if (!FN_INPUT.empty() && ::stat(FN_INPUT.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    walk_folder(FN_INPUT, run);
    return;
  }
  run.EXTRA.resize(PLUGIN_BUF_SIZE);
  uint32_t length = PLUGIN_BUF_SIZE;
  const int32_t r = gradex_load(FN_INPUT.c_str(), &length, run.EXTRA.data());
  if (r != 0) {
    if (run.INF.VERBOSE || lower_ascii(extension_of(name_of(FN_INPUT))) == ".scn")
      WRITEMESSAGE("Failed to load \"" + FN_INPUT + "\" (" + std::to_string(r) + ")!");
    if (!run.INF.KEEP_GOING) throw TRunEnd{3};
    return;
  }
  report(FN_INPUT, run);
}

}  // namespace tallio
