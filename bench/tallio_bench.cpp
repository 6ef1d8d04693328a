// Report generation against the bare load: tallio with the per-scan report
// template over 1,000 copies of an example scan file, the same with a small
// script block before the report, and only gradex_load of the same files,
// in one run.  Prints the files per second of each and their ratios: the
// report generator should stay within 3 times the load, and the script
// block within 1.5 times the plain report.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gradex.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kCopies = 1000;

// A folder of kCopies copies of the five-scan EAN-13 example.
const std::string& scan_folder() {
  static const std::string folder = [] {
    const std::string dir = fs::temp_directory_path().string() + "/tallio_bench_" +
                            std::to_string(::getpid());
    fs::create_directories(dir + "/scans");
    fs::create_directories(dir + "/reports");
    for (int i = 0; i < kCopies; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/scans/scan%04d.scn", i);
      fs::copy_file(std::string(TALLIO_EXAMPLES) + "/ean13.scn", dir + name);
    }
    return dir;
  }();
  return folder;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> scan_files() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(scan_folder() + "/scans")) files.push_back(e.path());
  return files;
}

// The per-scan report template, and the same report after a small script
// block (the one of examples/summary.txt, which reads a tag and adds one).
std::string plain_template() { return std::string(TALLIO_EXAMPLES) + "/report.txt"; }

const std::string& script_template() {
  static const std::string path = [] {
    const std::string summary = slurp(std::string(TALLIO_EXAMPLES) + "/summary.txt");
    const std::string end = "%endscript%";
    const std::string block = summary.substr(0, summary.find(end) + end.size());
    const std::string file = scan_folder() + "/script-report.txt";
    std::ofstream(file, std::ios::binary) << block << "\n" << slurp(plain_template());
    return file;
  }();
  return path;
}

int run_tallio(const std::string& template_file) {
  const std::string dir = scan_folder();
  std::vector<std::string> args = {TALLIO_EXE, "-c", GRADEX_INI, "-t", template_file, "-o",
                                   dir + "/reports", dir + "/scans"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void tallio_reports(benchmark::State& state, const std::string& template_file) {
  for (auto _ : state) {
    // Each run writes fresh reports, as a first run over new scan files does.
    state.PauseTiming();
    fs::remove_all(scan_folder() + "/reports");
    fs::create_directories(scan_folder() + "/reports");
    state.ResumeTiming();
    if (run_tallio(template_file) != 0) {
      state.SkipWithError("tallio failed");
      return;
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(kCopies), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TallioReports(benchmark::State& state) { tallio_reports(state, plain_template()); }
BENCHMARK(BM_TallioReports)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_TallioScriptReports(benchmark::State& state) { tallio_reports(state, script_template()); }
BENCHMARK(BM_TallioScriptReports)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_BareLoad(benchmark::State& state) {
  const std::vector<std::string> files = scan_files();
  if (gradex_init(GRADEX_INI, nullptr, nullptr, nullptr, nullptr) != 0 ||
      gradex_plugins_init(nullptr, 0) != 0) {
    state.SkipWithError("gradex_init failed");
    return;
  }
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    for (const std::string& f : files) {
      uint32_t length = static_cast<uint32_t>(buffer.size());
      if (gradex_load(f.c_str(), &length, buffer.data()) != 0) {
        state.SkipWithError("gradex_load failed");
        return;
      }
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(kCopies), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps the files per second of every benchmark to print their ratios at
// the end: of a single run, or the mean of the repetitions (the other
// aggregates, such as the standard deviation, are no rate).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const auto it = r.counters.find("files/s");
      if (it == r.counters.end()) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      const std::string name = r.run_name.function_name;
      if (name == "BM_TallioReports") tallio_ = it->second;
      if (name == "BM_TallioScriptReports") script_ = it->second;
      if (name == "BM_BareLoad") load_ = it->second;
    }
  }
  double tallio_ = 0, script_ = 0, load_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.tallio_ > 0 && reporter.load_ > 0) {
    std::printf("tallio %.0f files/s, gradex_load %.0f files/s: the load is %.2f times as fast "
                "(target: at most 3)\n",
                reporter.tallio_, reporter.load_, reporter.load_ / reporter.tallio_);
  }
  if (reporter.tallio_ > 0 && reporter.script_ > 0) {
    std::printf("with a script block %.0f files/s: a report costs %.2f times the plain one "
                "(target: at most 1.5)\n",
                reporter.script_, reporter.tallio_ / reporter.script_);
  }
  fs::remove_all(scan_folder());
  return 0;
}
