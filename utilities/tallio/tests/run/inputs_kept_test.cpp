// tallio never writes over a file it reads: every kind of output (one
// output file, appended to or not, the log, a per-scan report) aimed at
// every kind of input (a scan file named, walked or listed, the input list,
// the template, the core configuration), by its own path, through a
// symbolic link or through a hard link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tallio_process.h"

namespace tallio {
namespace {

namespace fs = std::filesystem;
using testing::Finished;
using testing::run_tallio;
using testing::slurp;

enum class OutputKind { kOutput, kAppend, kLog, kPerScan };
enum class InputKind { kNamedScan, kWalkedScan, kListedScan, kInputList, kTemplate, kConfig };
enum class LinkKind { kSamePath, kSymlink, kHardLink };

const char* name_of(OutputKind k) {
  static const char* const names[] = {"Output", "Append", "Log", "PerScan"};
  return names[static_cast<int>(k)];
}
const char* name_of(InputKind k) {
  static const char* const names[] = {"NamedScan", "WalkedScan", "ListedScan",
                                      "InputList", "Template",   "Config"};
  return names[static_cast<int>(k)];
}
const char* name_of(LinkKind k) {
  static const char* const names[] = {"SamePath", "Symlink", "HardLink"};
  return names[static_cast<int>(k)];
}

void PrintTo(OutputKind k, std::ostream* os) { *os << name_of(k); }
void PrintTo(InputKind k, std::ostream* os) { *os << name_of(k); }
void PrintTo(LinkKind k, std::ostream* os) { *os << name_of(k); }

const char kTemplate[] = "File %Filename%";

// A folder with a template, a core configuration and two scan files.
class RunFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = ::testing::TempDir() + "tallio_kept_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter++) + "/";
    for (const char* folder : {"scans", "in", "walk", "out"}) fs::create_directories(dir_ + folder);
    copy(std::string(TALLIO_EXAMPLES) + "/ean13.scn", "scans/target.scn");
    copy(std::string(TALLIO_EXAMPLES) + "/code128.scn", "scans/other.scn");
    copy(GRADEX_INI, "gradex.ini");
    write("report.txt", kTemplate);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void copy(const std::string& from, const std::string& to) const {
    fs::copy_file(from, dir_ + to);
  }
  void duplicate(const std::string& from, const std::string& to) const { copy(dir_ + from, to); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + name, std::ios::binary) << text;
  }

  std::string dir_;
};

// The input under test is at in/target.rep (walk/target.rep when walked).
// Every run reads scans/target.scn first and scans/other.scn last; with
// per-scan outputs named <scan>.rep, the report of scans/target.scn is the
// one aimed at the input.
class InputsKept
    : public RunFolder,
      public ::testing::WithParamInterface<std::tuple<OutputKind, InputKind, LinkKind>> {
 protected:
  // Makes the input of `kind`; answers its path, its description in the
  // messages, and the arguments of a run that reads it.
  std::string make_input(InputKind kind, std::string& what, std::vector<std::string>& args) const {
    const std::string first = "scans/target.scn", last = "scans/other.scn";
    std::string path = "in/target.rep";
    std::string config = "gradex.ini", templ = "report.txt";
    switch (kind) {
      case InputKind::kNamedScan:
        duplicate(first, path);
        args = {first, path, last};
        what = "the scan file \"" + path + "\"";
        break;
      case InputKind::kWalkedScan:
        path = "walk/target.rep";
        duplicate(first, path);
        args = {first, "walk", last};
        what = "the scan file \"" + path + "\"";
        break;
      case InputKind::kListedScan:
        duplicate(first, path);
        write("list.txt", first + "\n" + path + "\n" + last + "\n");
        args = {"-i", "list.txt"};
        what = "the scan file \"" + path + "\"";
        break;
      case InputKind::kInputList:
        write(path, first + "\n" + last + "\n");
        args = {"-i", path};
        what = "the input list";
        break;
      case InputKind::kTemplate:
        write(path, kTemplate);
        templ = path;
        args = {first, last};
        what = "the template file";
        break;
      case InputKind::kConfig:
        duplicate("gradex.ini", path);
        config = path;
        args = {first, last};
        what = "the configuration file";
        break;
    }
    args.insert(args.begin(), {"-c", config, "-t", templ});
    return path;
  }

  // The path the output is given as: the input itself, or a link to it.
  std::string aim_at(const std::string& input, LinkKind kind) const {
    if (kind == LinkKind::kSamePath) return input;
    const std::string link = "out/target.rep";
    if (kind == LinkKind::kSymlink)
      fs::create_symlink(dir_ + input, dir_ + link);
    else
      fs::create_hard_link(dir_ + input, dir_ + link);
    return link;
  }
};

std::string per_scan_refusal(const std::string& path, const std::string& what) {
  return "Could not create output file for writing (\"" + path + "\" is " + what + ")!\n";
}

TEST_P(InputsKept, OutputAimedAtAnInputIsRefusedAndTheInputKept) {
  const auto [output, input_kind, link] = GetParam();
  std::string what;
  std::vector<std::string> args;
  const std::string input = make_input(input_kind, what, args);
  const std::string before = slurp(dir_ + input);
  const std::string target = aim_at(input, link);
  const std::string target_folder = target.substr(0, target.find('/') + 1);
  switch (output) {
    case OutputKind::kOutput:
      args.insert(args.end(), {"-o", target});
      break;
    case OutputKind::kAppend:
      args.insert(args.end(), {"-a", "-o", target});
      break;
    case OutputKind::kLog:
      args.insert(args.end(), {"-l", target, "-o", "all.txt"});
      break;
    case OutputKind::kPerScan:
      args.insert(args.end(), {"-o", target_folder, "-e", ".rep"});
      break;
  }

  const Finished f = run_tallio(args, dir_);
  EXPECT_EQ(slurp(dir_ + input), before);
  switch (output) {
    case OutputKind::kOutput:
    case OutputKind::kAppend:
      EXPECT_EQ(f.code, 2);
      EXPECT_EQ(f.err, "Refusing to write output file \"" + target + "\": it is " + what + "!\n");
      break;
    case OutputKind::kLog:
      EXPECT_EQ(f.code, 2);
      EXPECT_EQ(f.err, "Refusing to write log file \"" + target + "\": it is " + what + "!\n");
      EXPECT_FALSE(fs::exists(dir_ + "all.txt"));  // nothing is created before the checks
      break;
    case OutputKind::kPerScan: {
      // That report is skipped, the run goes on; a scan file aimed at
      // itself is refused in its turn.  The lost report is in the exit code.
      std::string expected = per_scan_refusal(target, what);
      if (input_kind <= InputKind::kListedScan)
        expected += per_scan_refusal(target, "the scan file being read");
      EXPECT_EQ(f.code, 4);
      EXPECT_EQ(f.err, expected);
      EXPECT_EQ(slurp(dir_ + target_folder + "other.rep"), "File other.scn\n");
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputsKept,
    ::testing::Combine(
        ::testing::Values(OutputKind::kOutput, OutputKind::kAppend, OutputKind::kLog,
                          OutputKind::kPerScan),
        ::testing::Values(InputKind::kNamedScan, InputKind::kWalkedScan, InputKind::kListedScan,
                          InputKind::kInputList, InputKind::kTemplate, InputKind::kConfig),
        ::testing::Values(LinkKind::kSamePath, LinkKind::kSymlink, LinkKind::kHardLink)),
    [](const auto& info) {
      return std::string(name_of(std::get<0>(info.param))) + "_" +
             name_of(std::get<1>(info.param)) + "_" + name_of(std::get<2>(info.param));
    });

// Per-scan outputs that are no files of the run, and inputs that could
// never be read to their end.
using OddFiles = RunFolder;

TEST_F(OddFiles, PerScanOutputThatIsALinkIsReplacedNotWrittenThrough) {
  write("victim.txt", "keep me");
  fs::create_symlink(dir_ + "victim.txt", dir_ + "out/target.txt");
  const Finished f = run_tallio(
      {"-c", "gradex.ini", "-t", "report.txt", "-o", "out", "-e", "txt", "scans/target.scn"}, dir_);
  EXPECT_EQ(f.code, 0) << f.err;
  EXPECT_EQ(f.err, "");
  EXPECT_FALSE(fs::is_symlink(dir_ + "out/target.txt"));
  EXPECT_EQ(slurp(dir_ + "out/target.txt"), "File target.scn\n");
  EXPECT_EQ(slurp(dir_ + "victim.txt"), "keep me");
}

TEST_F(OddFiles, FifosAreRefusedWithoutWaitingOnThem) {
  for (const char* fifo : {"scans/fifo.scn", "fifo.txt", "fifo.ini", "out/other.txt"})
    ASSERT_EQ(::mkfifo((dir_ + fifo).c_str(), 0600), 0) << fifo;
  const std::vector<std::string> base = {"-c", "gradex.ini", "-t", "report.txt"};
  const auto run = [&](std::vector<std::string> more) {
    more.insert(more.begin(), base.begin(), base.end());
    return run_tallio(more, dir_);
  };
  Finished f = run({"scans/fifo.scn", "scans/target.scn"});
  EXPECT_EQ(f.code, 3);
  EXPECT_EQ(f.err, "Refusing to read \"scans/fifo.scn\": it is not a regular file!\n");
  EXPECT_EQ(f.out, "");
  f = run({"-k", "scans/fifo.scn", "scans/target.scn"});
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.out, "File target.scn\n");

  f = run_tallio({"-c", "gradex.ini", "-t", "fifo.txt", "scans/target.scn"}, dir_);
  EXPECT_EQ(f.code, 2);
  EXPECT_EQ(f.err, "Could not open template file \"fifo.txt\" for reading (not a regular file)!\n");
  f = run_tallio({"-c", "fifo.ini", "-t", "report.txt", "scans/target.scn"}, dir_);
  EXPECT_EQ(f.code, 2);
  EXPECT_EQ(f.err,
            "Could not open gradex ini file \"fifo.ini\" for reading (not a regular file)!\n");

  f = run({"-o", "out", "-e", "txt", "scans/other.scn", "scans/target.scn"});
  EXPECT_EQ(f.code, 4);
  EXPECT_EQ(f.err, "Could not create output file for writing (not a regular file)!\n");
  EXPECT_EQ(slurp(dir_ + "out/target.txt"), "File target.scn\n");
}

}  // namespace
}  // namespace tallio
