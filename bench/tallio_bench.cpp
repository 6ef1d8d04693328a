// Report generation against the bare load: tallio with the per-scan report
// template over 1,000 copies of an example scan file, and only gradex_load
// of the same files, in one run.  Prints the files per second of each and
// their ratio; the report generator should stay within 3 times the load.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

std::vector<std::string> scan_files() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(scan_folder() + "/scans")) files.push_back(e.path());
  return files;
}

int run_tallio() {
  const std::string dir = scan_folder();
  std::vector<std::string> args = {TALLIO_EXE,       "-c", GRADEX_INI,    "-t",
                                   std::string(TALLIO_EXAMPLES) + "/report.txt", "-o",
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

void BM_TallioReports(benchmark::State& state) {
  scan_folder();
  for (auto _ : state) {
    if (run_tallio() != 0) {
      state.SkipWithError("tallio failed");
      return;
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(kCopies), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TallioReports)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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

// Keeps the files per second of every run to print their ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const auto it = r.counters.find("files/s");
      if (it == r.counters.end()) continue;
      if (r.benchmark_name().find("Tallio") != std::string::npos) tallio_ = it->second;
      if (r.benchmark_name().find("BareLoad") != std::string::npos) load_ = it->second;
    }
  }
  double tallio_ = 0, load_ = 0;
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
  fs::remove_all(scan_folder());
  return 0;
}
