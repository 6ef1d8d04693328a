// tallio as users run it: a temporary folder of scan files made by our
// core (the shipped examples), the program started as a child process, its
// outputs, messages and exit codes checked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tallio_process.h"

namespace tallio {
namespace {

namespace fs = std::filesystem;
using testing::Finished;
using testing::run_tallio;
using testing::slurp;

// Each test gets its own folder under the test temporary directory, holding copies of three
// shipped scan files in scans/ and a one-line template, and the folder is removed afterwards.
// Because tallio runs with this folder as its working directory, every relative path in the
// arguments and expectations resolves inside it.
class TallioRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart, and this counter keeps the tests of one
    // process apart, so no test sees files left by another.
    static int counter = 0;
    dir_ = ::testing::TempDir() + "tallio_e2e_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter++);
    fs::create_directories(dir_ + "/scans");
    for (const char* f : {"ean13.scn", "code128.scn", "ean13-plugin.scn"})
      fs::copy_file(std::string(TALLIO_EXAMPLES) + "/" + f, dir_ + "/scans/" + f);
    // Prints the file name, then each scan's index in angle brackets. The expected reports end in
    // a newline although the template has none, so that line end comes from tallio.
    write("report.txt", "File %Filename%%beginscans% <%scanindex%>%endscans%");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) const {
    // Binary mode writes the bytes exactly as given, including the carriage returns and the
    // embedded NUL that the input-list test needs.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const { return slurp(dir_ + "/" + name); }
  // Runs tallio in the folder with the shipped core configuration.
  Finished run(std::vector<std::string> args) const {
    // The core configuration is put first. Tests that need another configuration, no arguments or
    // their own standard output call run_tallio directly.
    args.insert(args.begin(), {"-c", GRADEX_INI});
    return run_tallio(args, dir_);
  }

  std::string dir_;
};

// One line per report: ean13.scn holds five scans, code128.scn three and ean13-plugin.scn two.
const char kEan13[] = "File ean13.scn <1> <2> <3> <4> <5>\n";
const char kCode128[] = "File code128.scn <1> <2> <3>\n";
const char kPlugin[] = "File ean13-plugin.scn <1> <2>\n";

// The option between the two scan files does not change their order. Both reports go to standard
// output one after the other, and nothing goes to standard error.
TEST_F(TallioRun, ReportsGoToStandardOutputInArgumentOrder) {
  const Finished f = run({"scans/ean13.scn", "-t", "report.txt", "scans/code128.scn"});
  EXPECT_EQ(f.code, 0) << f.err;
  EXPECT_EQ(f.out, std::string(kEan13) + kCode128);
  EXPECT_EQ(f.err, "");
}

// With -e, each scan file in the folder gets its report beside it with that extension. With -o
// naming a folder and no -e, the report takes the template's extension, so ean13.scn becomes
// reports/ean13.txt.
TEST_F(TallioRun, PerScanOutputsBesideTheScansOrInAFolder) {
  Finished f = run({"-t", "report.txt", "-e", "out", "scans"});
  EXPECT_EQ(f.code, 0) << f.err;
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(read("scans/ean13.out"), kEan13);
  EXPECT_EQ(read("scans/code128.out"), kCode128);
  fs::create_directory(dir_ + "/reports");
  f = run({"-t", "report.txt", "-o", "reports", "scans/ean13.scn"});
  EXPECT_EQ(f.code, 0) << f.err;
  EXPECT_EQ(read("reports/ean13.txt"), kEan13);  // the template's extension
}

// The second plain run replaces all.txt rather than adding to it. Only -a makes the third run
// append a second copy.
TEST_F(TallioRun, OneOutputFileIsReplacedOrAppendedTo) {
  const std::vector<std::string> args = {"-t", "report.txt", "-o", "all.txt", "scans/ean13.scn"};
  ASSERT_EQ(run(args).code, 0);
  ASSERT_EQ(run(args).code, 0);
  EXPECT_EQ(read("all.txt"), kEan13);
  std::vector<std::string> append = args;
  append.push_back("-a");
  ASSERT_EQ(run(append).code, 0);
  EXPECT_EQ(read("all.txt"), std::string(kEan13) + kEan13);
}

// Names are sorted by byte, so ean13-plugin.scn ('-' is 0x2D) comes before ean13.scn ('.' is
// 0x2E). The symbolic link to a file is read under its own name. The link back to the parent
// folder is not followed, which would otherwise repeat the walk. The fifo is passed over without
// blocking the run.
TEST_F(TallioRun, FolderWalkIsSortedSkipsLinksToFoldersAndFifos) {
  fs::create_directory(dir_ + "/scans/sub");
  fs::copy_file(dir_ + "/scans/code128.scn", dir_ + "/scans/sub/x.scn");
  fs::create_directory_symlink("..", dir_ + "/scans/sub/loop");
  fs::create_symlink("ean13.scn", dir_ + "/scans/link.scn");
  ASSERT_EQ(::mkfifo((dir_ + "/scans/fifo").c_str(), 0600), 0);
  Finished f = run({"-t", "report.txt", "-r", "scans"});
  EXPECT_EQ(f.code, 0) << f.err;
  EXPECT_EQ(f.out, std::string(kCode128) + kPlugin + kEan13 + "File link.scn <1> <2> <3> <4> <5>\n" +
                       "File x.scn <1> <2> <3>\n");
  f = run({"-t", "report.txt", "scans"});  // without -r the sub-folder is left out
  EXPECT_EQ(f.out, std::string(kCode128) + kPlugin + kEan13 + "File link.scn <1> <2> <3> <4> <5>\n");
}

// The bad file ends the run with code 3, so code128.scn is never reported, but the report already
// written for ean13.scn stays in all.txt. With -k the unreadable file is skipped and the run ends
// with code 0.
TEST_F(TallioRun, FailedLoadEndsTheRunAndKeepsEarlierReports) {
  write("scans/bad.scn", "not a scan file\n");
  write("scans/notes.txt", "not a scan file either\n");
  Finished f = run({"-t", "report.txt", "-o", "all.txt", "scans/ean13.scn", "scans/bad.scn",
                    "scans/code128.scn"});
  EXPECT_EQ(f.code, 3);
  EXPECT_NE(f.err.find("Failed to load \"scans/bad.scn\" ("), std::string::npos) << f.err;
  EXPECT_EQ(read("all.txt"), kEan13);
  f = run({"-t", "report.txt", "scans/ean13.scn", "scans/notes.txt"});
  EXPECT_EQ(f.code, 3);
  EXPECT_EQ(f.out, kEan13);
  EXPECT_EQ(f.err, "");  // not a .scn file, not verbose: no message
  f = run({"-t", "report.txt", "-k", "scans/notes.txt", "scans/code128.scn"});
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.out, kCode128);
}

// Refusals of -o and -l end the run with code 2 before anything is written. A per-scan output that
// resolves to its own scan file ends it with code 4. The message names scans/ean13.scn, so the dot
// in ".scn" is not doubled. The last two checks prove no input was changed.
TEST_F(TallioRun, OutputsThatWouldDestroyAnInputAreRefused) {
  const std::string scan = read("scans/ean13.scn");
  Finished f = run({"-t", "report.txt", "-o", "report.txt", "scans/ean13.scn"});
  EXPECT_EQ(f.code, 2);
  EXPECT_EQ(f.err, "Refusing to write output file \"report.txt\": it is the template file!\n");
  f = run({"-t", "report.txt", "-o", "all.txt", "-l", "scans/ean13.scn", "scans/ean13.scn"});
  EXPECT_EQ(f.code, 2);
  EXPECT_EQ(f.err,
            "Refusing to write log file \"scans/ean13.scn\": it is the scan file "
            "\"scans/ean13.scn\"!\n");
  write("list", "scans/ean13.scn\n");
  f = run({"-t", "report.txt", "-i", "list", "-o", "list"});
  EXPECT_EQ(f.code, 2);
  f = run({"-t", "report.txt", "-e", ".scn", "scans/ean13.scn"});
  EXPECT_EQ(f.code, 4);
  EXPECT_EQ(f.err,
            "Could not create output file for writing (\"scans/ean13.scn\" is the scan file being "
            "read)!\n");
  EXPECT_EQ(read("scans/ean13.scn"), scan);
  EXPECT_EQ(read("report.txt"), "File %Filename%%beginscans% <%scanindex%>%endscans%");
}

// ean13.scn and ean13.dat both map to scans/ean13.txt. The run still succeeds, and the clash is
// reported only as a warning.
TEST_F(TallioRun, AnOutputWrittenTwiceIsWarnedOf) {
  fs::copy_file(dir_ + "/scans/ean13.scn", dir_ + "/scans/ean13.dat");
  const Finished f = run({"-t", "report.txt", "-e", "txt", "scans/ean13.scn", "scans/ean13.dat"});
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.err, "Warning: output file \"scans/ean13.txt\" is written more than once in this run\n");
}

// Plugin tags can be reached by position, by plugin name and inside a plugin loop, and an unknown
// plugin tag becomes empty. For a scan file with no plugins every such tag is empty and both
// counts are 0.
TEST_F(TallioRun, PluginResultsBecomeTags) {
  write("plugins.txt",
        "%NumPlugins% %PluginCount% %Plugin_Name_1% / %Plugin_Name_2%\n"
        "%Plugin_Desc_EAN check%: %Plugin_Output_EAN check% (%Plugin_Return_EAN check%)\n"
        "%beginplugins%%pluginindex%=%Plugin_Result_n%;%endplugins%\n"
        "[%plugin_nosuch%]");
  Finished f = run({"-t", "plugins.txt", "scans/ean13-plugin.scn"});
  EXPECT_EQ(f.code, 0) << f.err;
  EXPECT_EQ(f.out,
            "2 2 EAN check / Contrast\n"
            "Digit count and check digit: 13 digits, check digit 0 (1)\n"
            "EAN check=Pass;Contrast=Fail;\n[]\n");
  f = run({"-t", "plugins.txt", "scans/code128.scn"});
  EXPECT_EQ(f.out, "0 0  / \n:  ()\n\n[]\n");
}

// %Filepath% and %Template% are absolute and normalised: "scans/../scans" becomes dir_/scans/ and
// the leading "./" is dropped.
TEST_F(TallioRun, FileTagsNameTheFullPaths) {
  write("paths.txt", "%Filename%|%Filepath%|%Template%");
  const Finished f = run({"-t", "./paths.txt", "scans/../scans/code128.scn"});
  EXPECT_EQ(f.out, "code128.scn|" + dir_ + "/scans/|" + dir_ + "/paths.txt\n");
}

// Tag names match regardless of case, so %who% finds Who=QA. Setting the built-in FILENAME fails
// with a message, and the real file name is still used. The -g listing follows the report and
// writes each tag name in lower case.
TEST_F(TallioRun, CommandLineTagsAndTheListing) {
  write("tags.txt", "%who% %Filename%");
  const Finished f = run({"-t", "tags.txt", "-s", "Who=QA", "-s", "FILENAME=x", "-g", "-n",
                          "scans/code128.scn"});
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.err, "Adding FILENAME=x failed!\n");
  EXPECT_EQ(f.out.rfind("QA code128.scn\n", 0), 0u) << f.out;
  EXPECT_NE(f.out.find("\n%filename%=code128.scn\n"), std::string::npos);
  EXPECT_NE(f.out.find("\n%who%=QA\n"), std::string::npos);
}

// When -i is given, the scan file named on the command line (which does not exist) is not read.
TEST_F(TallioRun, InputListLinesLoseTheirCarriageReturn) {
  write("list", "scans/ean13.scn\r\nscans/code128.scn\r\n");
  Finished f = run({"-t", "report.txt", "-i", "list", "ignored.scn"});
  EXPECT_EQ(f.code, 0) << f.err;
  EXPECT_EQ(f.out, std::string(kEan13) + kCode128);
  write("list", "scans/ean13.scn\n\nscans/code128.scn\n");
  f = run({"-t", "report.txt", "-i", "list"});
  // The report for ean13.scn is written before the empty line stops the run.
  EXPECT_EQ(f.code, 3);  // the empty line names no file
  EXPECT_EQ(f.out, kEan13);
  EXPECT_EQ(f.err, "");
  // 21 bytes, NUL included: the listed name must be taken whole, not cut at the NUL.
  write("list", std::string("scans/ean13.scn\0.txt\n", 21));
  f = run({"-t", "report.txt", "-i", "list", "-v"});
  EXPECT_EQ(f.code, 3);  // never the file the name would be cut to
  EXPECT_EQ(f.out, "");
  write("list", "");
  f = run({"-t", "report.txt", "-i", "list"});
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.out, "");
}

// A failed write ends the run with code 4 and a message carrying the system error text.
TEST_F(TallioRun, WriteErrorsEndTheRunWithCodeFour) {
  Finished f = run({"-t", "report.txt", "-o", "/dev/full", "scans/ean13.scn"});
  EXPECT_EQ(f.code, 4);
  EXPECT_EQ(f.err, "Write error on /dev/full (No space left on device)\n");
  int fds[2];
  // Closing the only read end makes tallio's writes to standard output fail with a broken pipe.
  // The expected code 4 and message show the child reports this itself rather than being ended by
  // the signal.
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody reads
  f = run_tallio({"-c", GRADEX_INI, "-t", "report.txt", "scans/ean13.scn"}, dir_, fds[1]);
  ::close(fds[1]);
  EXPECT_EQ(f.code, 4);
  EXPECT_EQ(f.err, "Write error on standard output (Broken pipe)\n");
}

// The relative output path is "scans" plus three 91-byte components plus "/e.txt", 284 bytes in
// all. Creating it fails with the system's name-too-long error, and the run ends with code 4.
TEST_F(TallioRun, PerScanPathsBeyondTheLimitAreRefused) {
  std::string deep = "scans";
  for (int i = 0; i < 3; ++i) deep += "/" + std::string(90, 'd');
  fs::create_directories(dir_ + "/" + deep);
  fs::copy_file(dir_ + "/scans/ean13.scn", dir_ + "/" + deep + "/e.scn");
  const Finished f = run({"-t", "report.txt", "-e", "txt", deep + "/e.scn"});
  EXPECT_EQ(f.code, 4);
  EXPECT_EQ(f.err, "Could not create output file for writing (File name too long)!\n");
}

// A failed core initialisation and an append target in a missing folder end the run with code 2.
// An -o argument of 256 bytes is an argument error with code 1, one byte over the stated 255-byte
// limit.
TEST_F(TallioRun, StartUpFailures) {
  write("bad.ini", "[Version]\nfileformat=3\n");
  Finished f = run_tallio({"-c", "bad.ini", "-t", "report.txt", "scans/ean13.scn"}, dir_);
  EXPECT_EQ(f.code, 2);
  EXPECT_EQ(f.err, "Gradex init(\"bad.ini\") failed (-2)!\n");
  f = run({"-t", "report.txt", "-o", "nofolder/x.txt", "-a", "scans/ean13.scn"});
  EXPECT_EQ(f.code, 2);
  EXPECT_EQ(f.err,
            "Could not open output file \"nofolder/x.txt\" for appending (No such file or "
            "directory)!\n");
  f = run({"-t", "report.txt", "-o", std::string(256, 'o'), "scans/ean13.scn"});
  EXPECT_EQ(f.code, 1);
  EXPECT_EQ(f.err, "Argument of -o is longer than 255 bytes!\n");
}

// Without arguments the usage text goes to standard error, never standard output, and the run ends
// with code 1.
TEST_F(TallioRun, UsageTextWithoutArguments) {
  const Finished f = run_tallio({}, dir_);
  EXPECT_EQ(f.code, 1);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err,
            "Tallio, version 0.0.5\n"
            "\n"
            "Usage: tallio [options] <scan file/s>\n"
            "\n"
            "Options:\n"
            "  -t <template file> the template file to process (required)\n"
            "  -c <gradex ini>  gradex ini file to use\n"
            "  -o <output file>   file to write the results to (default is standard output)\n"
            "  -e <extension>     output file extension (when using multiple scan files)\n"
            "  -l <log file>      log file to write to (use \"-\" to write to standard output)\n"
            "  -i <input list>    text file with list of scan files to process (one per line)\n"
            "  -s <tag>=<value>   set <tag> to <value>\n"
            "  -n                 output all on one line\n"
            "  -m=<s>             set EOL to <s>\n"
            "\n"
            "  -r  recurse sub-directories\n"
            "  -v  verbose output (to standard error)\n"
            "  -a  append output file (when using multiple scan files)\n"
            "  -k  keep going when a scan file can not be opened\n"
            "  -g  show all available tags and their values\n"
            "  -d  disable GS-1 General Specifications\n"
            "  -h  display these usage instructions\n");
}

// With "-l -", the log goes to standard output and lists the absolute path of each scan file in
// walk order, while the reports go to all.txt. Verbose progress goes to standard error, with the
// folder shown as entered with a trailing slash.
TEST_F(TallioRun, VerboseRunAndTheLog) {
  const Finished f = run({"-v", "-t", "report.txt", "-o", "all.txt", "-l", "-", "scans"});
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.out, dir_ + "/scans/code128.scn\n" + dir_ + "/scans/ean13-plugin.scn\n" + dir_ +
                       "/scans/ean13.scn\n");
  EXPECT_EQ(f.err, std::string("InitOpts OK\n  Gradex ini: ") + GRADEX_INI +
                       "\n  Template: report.txt\n  Input: scans\n  Output: all.txt\nInitTl OK\n"
                       "Entering directory: scans/\nDone\n");
}

}  // namespace
}  // namespace tallio
