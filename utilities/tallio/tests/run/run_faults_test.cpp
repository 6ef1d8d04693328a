// tallio as a careless or hostile user runs it: standard streams opened on
// inputs, outputs aimed at included scripts, links and FIFOs, logs aimed at
// reports, reports that outgrow their bound, files past the size limit,
// listings that cannot be written.  Every run is bounded in time, and every
// file that stood in the folder before the run is compared byte for byte
// afterwards, except those the case writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tallio_process.h"

namespace tallio {
namespace {

namespace fs = std::filesystem;
using testing::Finished;
using testing::Launch;
using testing::Stream;

// Files past this size are made sparse, all zero bytes; they are compared
// by their size and by holding no data extent (so every byte is zero).
constexpr std::uintmax_t kSparseFrom = std::uintmax_t{64} << 20;

// Each case gets a fresh folder holding two example scans, a copy of the core configuration, a
// one-line template, and a template that includes the script inc.pas. The destructor removes the
// folder and everything in it.
class RunDir {
 public:
  RunDir() {
    // All parameterised cases run in one process, so the counter gives each RunDir its own folder
    // under the same process id.
    static int counter = 0;
    dir_ = ::testing::TempDir() + "tallio_faults_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter++);
    fs::create_directories(dir_ + "/scans");
    // The folder is made canonical after it is created, so %DIR% in expected text matches fully
    // resolved paths, as PathsNameWhatTheSystemOpens expects.
    dir_ = fs::canonical(dir_).string();
    fs::copy_file(std::string(TALLIO_EXAMPLES) + "/ean13.scn", path("scans/a.scn"));
    fs::copy_file(std::string(TALLIO_EXAMPLES) + "/code128.scn", path("scans/b.scn"));
    fs::copy_file(GRADEX_INI, path("gradex.ini"));
    write("report.txt", "File %Filename%\n");
    write("inc.pas", "begin TLWrite('x'); end.\n");
    // Through inc.txt, the file inc.pas counts as an included script, which the cases aim outputs
    // and logs at.
    write("inc.txt", "[%IncludeScript inc.pas%]\n");
  }
  ~RunDir() { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& dir() const { return dir_; }
  void write(const std::string& name, const std::string& text) const {
    // Binary mode writes the text byte for byte, with no line-end conversion.
    std::ofstream(path(name), std::ios::binary) << text;
  }
  void copy(const std::string& from, const std::string& to) const {
    fs::copy_file(path(from), path(to));
  }
  void sparse(const std::string& name, off_t size) const {
    // ftruncate grows the file to the given size without writing data, so a 6 GiB file takes no
    // disk space.
    const int fd = ::open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // An ASSERT failure here returns from sparse() only; the test goes on and later reports the
    // case as failed.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }

  // Every regular file (not through links) with what it holds.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      // Links are skipped by their own status. recursive_directory_iterator, with its default
      // options, does not descend through directory links either, so the self link cannot loop.
      if (!fs::is_regular_file(e.symlink_status())) continue;
      const std::string name = fs::relative(e.path(), dir_).string();
      // At 64 << 20, which is 67108864 bytes or more, a file is summarised rather than read into
      // memory, so multi-gigabyte sparse files stay cheap to compare.
      files[name] = e.file_size() >= kSparseFrom ? sparse_form(e.path().string())
                                                 : testing::slurp(e.path().string());
    }
    return files;
  }

 private:
  static std::string sparse_form(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    // From offset 0, SEEK_DATA fails with ENXIO when there is no data anywhere to the end of the
    // file, which means the file is all holes.
    const bool all_holes = ::lseek(fd, 0, SEEK_DATA) < 0 && errno == ENXIO;
    ::close(fd);
    return "sparse " + std::to_string(fs::file_size(file)) + (all_holes ? " zero" : " data");
  }

  std::string dir_;
};

struct FaultCase {
  const char* name;
  std::function<void(const RunDir&)> setup;
  Launch launch;  // "-c gradex.ini" goes in front of its arguments
  // The exit code the run must give. It is compared with Finished::code, where -1 means the run
  // was killed at the timeout.
  int code;
  std::string err = "";  // regular expression over all of standard error (when collected)
  std::string out = "";  // standard output (when collected); %DIR% is the run's folder
  std::vector<std::pair<std::string, std::string>> written = {};  // file, text (%DIR% as above)
  std::vector<std::string> absent = {};                           // files the run must not make
};

// Prints only the case's name, so gtest does not dump the struct's bytes in failure messages.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::string with_dir(std::string text, const std::string& dir) {
  // Each pass replaces the first remaining "%DIR%" (5 characters) until none is left.
  for (std::size_t at; (at = text.find("%DIR%")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

std::string repeated(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// Apart from the arguments, everything else keeps the Launch defaults: both streams are collected
// and no resource bound is set.
Launch args(std::vector<std::string> a) {
  Launch l;
  l.args = std::move(a);
  return l;
}

Launch with_out(Launch l, Stream out, std::string file = "") {
  l.out = out;
  l.out_file = std::move(file);
  return l;
}

void nothing(const RunDir&) {}

// This message is matched in the three report-limit cases below.
const std::string kReportLimit = "report limit of 67108864 bytes exceeded";

std::vector<FaultCase> fault_cases() {
  std::vector<FaultCase> c = {
      // ---- inputs: every one, on every path, at the moment of opening ----
      {"StandardOutputOpenOnAScanFile", nothing,
       with_out(args({"-t", "report.txt", "scans/a.scn", "scans/b.scn"}), Stream::kReadWrite,
                "scans/b.scn"),
       2, "^Refusing to write standard output: it is the scan file \"scans/b.scn\"!\n$"},
      {"StandardOutputAppendedToTheTemplate", nothing,
       with_out(args({"-t", "report.txt", "scans/a.scn"}), Stream::kAppend, "report.txt"), 2,
       "^Refusing to write standard output: it is the template file!\n$"},
      {"StandardErrorAppendedToTheTemplate", nothing,
       [] {
         // -v makes tallio write to standard error, which is appended to the template here.
         // Standard error is not collected, so the empty expected text is never matched; only the
         // exit code and the unchanged template are checked.
         Launch l = args({"-v", "-t", "report.txt", "scans/a.scn"});
         l.err = Stream::kAppend;
         l.err_file = "report.txt";
         return l;
       }(),
       2, ""},
      {"OutputOverAnIncludedScript", nothing,
       args({"-t", "inc.txt", "-o", "inc.pas", "scans/a.scn"}), 2,
       "^Refusing to write output file \"inc.pas\": it is the included script \"inc.pas\"!\n$"},
      {"LogOverAnIncludedScript", nothing,
       args({"-t", "inc.txt", "-o", "all.txt", "-l", "inc.pas", "scans/a.scn"}), 2,
       "^Refusing to write log file \"inc.pas\": it is the included script \"inc.pas\"!\n$", "",
       {},
       {"all.txt"}},
      {"PerScanReportOverAnIncludedScript",
       [](const RunDir& d) { d.copy("scans/a.scn", "inc.scn"); },
       args({"-t", "inc.txt", "-e", ".pas", "inc.scn", "scans/a.scn"}), 4,
       "^Could not create output file for writing \\(\"inc.pas\" is the included script "
       "\"inc.pas\"\\)!\n$",
       "",
       {{"scans/a.pas", "[x]\n"}}},
      {"PerScanReportOverAScanBlockInclude",
       [](const RunDir& d) {
         // Inside the scan block, inc_n names inc_1 for the first scan. With -o ".", the first
         // scan's report is "./inc_1", because the template blk has no extension. That report
         // would overwrite the script the block includes.
         d.write("blk", "%beginscans%%IncludeScript inc_n%%endscans%\n");
         d.write("inc_1", "begin TLWrite('1'); end.\n");
         d.copy("scans/a.scn", "inc_1.scn");
       },
       args({"-t", "blk", "-o", ".", "inc_1.scn"}), 4,
       "^Could not create output file for writing \\(\"./inc_1\" is the included script "
       "\"inc_1\"\\)!\n$"},
      {"OutputThroughALinkIsNotFollowed",
       [](const RunDir& d) {
         // out.txt is a link to victim.txt. The expected message is the system's text for a final
         // link that is not followed, and the snapshot shows victim.txt still reads "keep me".
         d.write("victim.txt", "keep me");
         fs::create_symlink(d.path("victim.txt"), d.path("out.txt"));
       },
       args({"-t", "report.txt", "-o", "out.txt", "scans/a.scn"}), 2,
       "^Could not create output file \"out.txt\" for writing \\(Too many levels of symbolic "
       "links\\)!\n$"},
      {"LogThroughALinkIsNotFollowed",
       [](const RunDir& d) {
         // This is the same setup as the output case above, this time for the log file.
         d.write("victim.txt", "keep me");
         fs::create_symlink(d.path("victim.txt"), d.path("log.txt"));
       },
       args({"-t", "report.txt", "-o", "all.txt", "-l", "log.txt", "scans/a.scn"}), 2,
       "^Could not create log file \"log.txt\" for writing \\(Too many levels of symbolic "
       "links\\)!\n$"},
      {"InputListThatIsAFifo",
       [](const RunDir& d) { ASSERT_EQ(::mkfifo(d.path("list").c_str(), 0600), 0); },
       args({"-t", "report.txt", "-i", "list"}), 2,
       "^Could not open input list file \"list\" for reading \\(not a regular file\\)!\n$"},
      {"InputListThatIsADevice", nothing, args({"-t", "report.txt", "-i", "/dev/zero"}), 2,
       "^Could not open input list file \"/dev/zero\" for reading \\(not a regular file\\)!\n$"},
      {"LogThatIsAPerScanReport", nothing,
       args({"-t", "report.txt", "-e", ".txt", "-l", "scans/a.txt", "scans/a.scn", "scans/b.scn"}),
       2,
       "^Refusing to write log file \"scans/a.txt\": it is the report of the scan file "
       "\"scans/a.scn\"!\n$",
       "",
       {},
       {"scans/a.txt", "scans/b.txt"}},
      {"LogThatIsTheOutput", nothing,
       args({"-t", "report.txt", "-o", "same.txt", "-l", "./same.txt", "scans/a.scn"}), 2,
       "^Refusing to write log file \"./same.txt\": it is the output file!\n$", "", {},
       {"same.txt"}},
      {"PathsNameWhatTheSystemOpens",
       [](const RunDir& d) {
         // ln points at real/deep, so the system resolves ln/../x.scn to real/x.scn. A textual
         // cleanup would give x.scn in the run folder, which does not exist. The log on standard
         // output and %Filepath% in the report must both name the resolved file.
         fs::create_directories(d.path("real/deep"));
         fs::create_directory_symlink(d.path("real/deep"), d.path("ln"));
         d.copy("scans/a.scn", "real/x.scn");
         d.write("paths.txt", "%Filepath%|%Filename%\n");
       },
       args({"-t", "paths.txt", "-o", "all.txt", "-l", "-", "ln/../x.scn"}), 0, "^$",
       "%DIR%/real/x.scn\n",
       {{"all.txt", "%DIR%/real/|x.scn\n"}}},
      {"ReportWrittenTwiceThroughALinkIsWarnedOf",
       [](const RunDir& d) { fs::create_directory_symlink(".", d.path("self")); },
       args({"-t", "report.txt", "-e", ".rep", "scans/a.scn", "self/scans/a.scn"}), 0,
       "^Warning: output file \"self/scans/a.rep\" is written more than once in this run\n$", "",
       {{"scans/a.rep", "File a.scn\n"}}},

      // ---- every run bounded, no abort ----
      {"TemplateLargerThanItsBound",
       [](const RunDir& d) { d.sparse("huge.txt", off_t{6} << 30); },
       args({"-t", "huge.txt", "scans/a.scn"}), 2,
       "^Could not open template file \"huge.txt\" for reading \\(larger than 4194304 "
       "bytes\\)!\n$"},
      {"InputListLargerThanItsBound", [](const RunDir& d) { d.sparse("list", off_t{6} << 30); },
       args({"-t", "report.txt", "-i", "list"}), 2,
       "^Could not open input list file \"list\" for reading \\(larger than 4194304 "
       "bytes\\)!\n$"},
      {"IncludesPastTheReportLimit",
       [](const RunDir& d) {
         // Each include writes 34000000 bytes. Two of them come to 68000000, which is past the
         // 67108864-byte limit. The regex wants exactly one error per scan, and standard output
         // holds only the two "File" lines.
         d.write("big.pas", "begin TLWrite(StringOfChar('x', 34000000)); end.\n");
         d.write("big.txt", "File %Filename%\n" + repeated("%IncludeScript big.pas%", 60) +
                                "\nnot reached\n");
       },
       args({"-t", "big.txt", "scans/a.scn", "scans/b.scn"}), 4,
       "^(Error executing script: " + kReportLimit + " at [0-9]+\n){2}$",
       "File a.scn\nFile b.scn\n"},
      {"TagRepeatedPastTheReportLimit",
       [](const RunDir& d) {
         // Each %Big% writes 16000000 bytes. Four of them come to 64000000, which still fits, and
         // the fifth passes 67108864. This overflow is reported as a template error, not a script
         // error.
         d.write("big.txt",
                 "File %Filename%\n"
                 "%beginscript%begin TLAddTagResult('Big', StringOfChar('x', 16000000)); "
                 "end.%endscript%\n" +
                     repeated("%Big%", 250) + "\nnot reached\n");
       },
       args({"-t", "big.txt", "scans/a.scn", "scans/b.scn"}), 4,
       "^(Error in template file: " + kReportLimit + "\n){2}$", "File a.scn\nFile b.scn\n"},
      {"FreshTagsPastTheReportLimit",
       [](const RunDir& d) {
         // Two hundred tags of 16000000 bytes each. Adding the fifth, Big5, would bring the table
         // to 80000000 bytes, past the limit. The message shows the first 64 characters of the
         // value.
         std::string t = "File %Filename%\n";
         for (int i = 1; i <= 200; ++i)
           t += "%beginscript%begin TLAddTagResult('Big" + std::to_string(i) +
                "', StringOfChar('x', 16000000)); end.%endscript%\n";
         d.write("big.txt", t + "not reached\n");
       },
       args({"-t", "big.txt", "scans/a.scn", "scans/b.scn"}), 4,
       "^(Adding Big5=x{64}\\.\\.\\. failed!\nError executing script: " + kReportLimit +
           " at [0-9]+\n){2}$",
       "File a.scn\nFile b.scn\n"},
      {"FileSizeLimitIsAWriteError",
       [](const RunDir& d) { d.write("long.txt", repeated(std::string(99, 'y') + "\n", 100)); },
       [] {
         // RLIMIT_FSIZE is set to 8192 bytes. long.txt is 100 lines of 100 bytes, 10000 bytes in
         // all, so writing out.txt passes the bound and the write fails with EFBIG.
         Launch l = args({"-t", "long.txt", "-o", "out.txt", "scans/a.scn"});
         l.file_size = 8192;
         return l;
       }(),
       4, "^Write error on out.txt \\(File too large\\)\n$"},

      // ---- failures in the exit code ----
      {"EveryPerScanReportRefused", nothing,
       args({"-t", "report.txt", "-e", ".scn", "scans/a.scn", "scans/b.scn"}), 4,
       "^Could not create output file for writing \\(\"scans/a.scn\" is the scan file being "
       "read\\)!\nCould not create output file for writing \\(\"scans/b.scn\" is the scan file "
       "being read\\)!\n$"},
      {"ListingOnAFullDevice", nothing,
       with_out(args({"-g", "-t", "report.txt", "-o", "all.txt", "scans/a.scn"}), Stream::kDevFull),
       4, "^Write error on standard output \\(No space left on device\\)\n$", "",
       {{"all.txt", "File a.scn\n"}}},
      {"ListingOnAClosedOutput", nothing,
       with_out(args({"-g", "-t", "report.txt", "-o", "all.txt", "scans/a.scn"}), Stream::kClosed),
       4, "^Write error on standard output \\(Bad file descriptor\\)\n$", "",
       {{"all.txt", "File a.scn\n"}}},
  };
#if !defined(__SANITIZE_ADDRESS__)
  // An address-space bound cannot be set under AddressSanitizer, which
  // reserves terabytes at start.
  c.push_back({"AllocationFailureEndsTheRun",
               [](const RunDir& d) { d.write("lines.txt", std::string(4'000'000, '\n')); },
               [] {
                 // RLIMIT_AS is capped at 160 MiB. The template holds 4000000 empty lines, and the
                 // run must end with "Out of memory" and code 4 instead of an abort.
                 Launch l = args({"-t", "lines.txt", "scans/a.scn"});
                 l.address_space = rlim_t{160} << 20;
                 return l;
               }(),
               4, "^Out of memory\n$"});
#endif
  return c;
}

class RunFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RunFaults, RefusedOrBoundedAndEveryInputKept) {
  const FaultCase& c = GetParam();
  const RunDir d;
  c.setup(d);
  // The snapshot is taken after setup, so files the case itself made, such as victim.txt, are
  // protected too.
  const std::map<std::string, std::string> before = d.snapshot();
  Launch launch = c.launch;
  // Prepending "-c gradex.ini" points every run at the copied configuration instead of one beside
  // the program.
  launch.args.insert(launch.args.begin(), {"-c", "gradex.ini"});
  // This overrides whatever timeout the case set. A killed run gets code -1, which no case
  // expects.
  launch.timeout_seconds = 60;
  const Finished f = testing::launch_tallio(launch, d.dir());

  // Only the first 2000 bytes of standard error are printed, since the overflow cases can write
  // long messages.
  EXPECT_EQ(f.code, c.code) << f.err.substr(0, 2000);
  if (launch.err == Stream::kCollect) {
    EXPECT_TRUE(std::regex_search(f.err, std::regex(c.err))) << f.err.substr(0, 2000);
  }
  if (launch.out == Stream::kCollect) {
    EXPECT_EQ(f.out, with_dir(c.out, d.dir()));
  }
  const std::map<std::string, std::string> after = d.snapshot();
  for (const auto& [name, text] : before) {
    const auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name << " is gone";
    // EXPECT_TRUE on == is used so a mismatch does not print file contents that can run to
    // megabytes.
    EXPECT_TRUE(it->second == text) << name << " changed";
  }
  for (const auto& [name, text] : c.written)
    EXPECT_EQ(testing::slurp(d.path(name)), with_dir(text, d.dir())) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(d.path(name))) << name;
}

// Test names come from the case names, which must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, RunFaults, ::testing::ValuesIn(fault_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallio
