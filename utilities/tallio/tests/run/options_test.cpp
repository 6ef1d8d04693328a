// The command line: the short-option parser on its own, then InitOpts
// turning argument vectors into run settings, messages and results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tlgetopt.h"
#include "tlrun.h"

namespace tallio {
namespace {

using Args = std::vector<std::string>;

// Events rendered as "t=x r k" and operands as "|a b".
std::string render(const ParsedCommandLine& p) {
  // Events are joined by single spaces, with a '?' before an unknown letter and a '!' before a
  // letter that lacks its argument, so "-r -t" renders as "r !t".
  std::string s;
  for (const OptionEvent& e : p.options) {
    if (!s.empty()) s += ' ';
    if (e.kind == OptionEvent::kUnknown) s += '?';
    if (e.kind == OptionEvent::kMissingArgument) s += '!';
    s += e.letter;
    // The test is on has_argument rather than on the argument being non-empty, so "-m" with an
    // empty argument still renders as "m=".
    if (e.has_argument) s += "=" + e.argument;
  }
  // The bar is written every time, so an empty command line renders as just "|".
  s += '|';
  // Operands keep their order; only the first one gets no leading space.
  for (std::size_t i = 0; i < p.operands.size(); ++i) s += (i ? " " : "") + p.operands[i];
  return s;
}

TEST(ShortOptions, ParsesAsTheCommandLineDescribes) {
  const struct {
    Args args;
    const char* expected;
  } cases[] = {
      {{}, "|"},
      {{"-rk", "a.scn"}, "r k|a.scn"},
      {{"-tfile", "-o", "out"}, "t=file o=out|"},
      {{"a", "-r", "b", "-t", "x", "c"}, "r t=x|a b c"},
      {{"-r", "--", "-k", "-t"}, "r|-k -t"},
      {{"-", "-r"}, "r|-"},
      {{"-rt", "x"}, "r t=x|"},
      {{"-rtx", "y"}, "r t=x|y"},
      {{"-m=<br>"}, "m==<br>|"},
      {{"-m", ""}, "m=|"},
      {{"-o", "-r"}, "o=-r|"},
      {{"-r", "-t"}, "r !t|"},
      {{"-rz", "-k"}, "r ?z|"},
      {{"-x", "a"}, "?x|"},  // parsing stops at the first fault
  };
  for (const auto& c : cases) {
    // The first letter set takes arguments and the second is plain flags, as the rows show:
    // "-tfile" gives t=file, "-rtx y" gives r then t=x with y left as an operand, and "-o -r"
    // takes "-r" as o's argument. Operands may sit anywhere, "--" makes everything after it an
    // operand, and a lone "-" is an operand.
    EXPECT_EQ(render(PARSESHORTOPTIONS(c.args, "tcoelispm", "nrvakgdh")), c.expected)
        << ::testing::PrintToString(c.args);
  }
}

// A folder with a template, a core configuration beside the "program" and
// a scan file; InitOpts runs with the folder as the program's folder.
class InitOptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrently running test binaries apart. The trailing slash lets p()
    // append a file name directly.
    dir_ = ::testing::TempDir() + "tallio_opts_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir_ + "out");
    // Each file gets one byte so that it exists as a regular file. gradex.ini is the core
    // configuration that InitOpts finds beside the program when no -c is given.
    for (const char* f : {"report.txt", "plain", "gradex.ini", "a.scn"}) std::ofstream(dir_ + f) << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs InitOpts; answers its result, with the message and stderr.
  bool init(const Args& args) {
    // A fresh TRun on each call keeps settings from an earlier call out of the next one.
    // PROGRAM_DIR is the only field preset, and it points at the test folder.
    run_ = TRun{};
    run_.PROGRAM_DIR = dir_;
    ::testing::internal::CaptureStderr();
    // Failures come back as a false result with a message in error_. Standard error is captured
    // separately, so the usage text can be told apart from the message.
    const bool ok = InitOpts(args, run_, error_);
    stderr_ = ::testing::internal::GetCapturedStderr();
    return ok;
  }
  std::string p(const char* name) const { return dir_ + name; }
  Args base(Args more) const {
    // A valid template and one scan come first. Extra options go after the operand, which the
    // parser accepts.
    Args a = {"-t", p("report.txt"), p("a.scn")};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }

  std::string dir_, error_, stderr_;
  TRun run_;
};

TEST_F(InitOptsTest, FailuresGiveTheirMessage) {
  // At 300 bytes this is past the 255-byte bound that the -o case checks.
  const std::string big(300, 'x');
  const struct {
    Args args;
    std::string message;
  } cases[] = {
      {{"-t", p("nothere"), p("a.scn")}, "\"" + p("nothere") + "\" doesn't exist!"},
      {{"-t", "", p("a.scn")}, "\"\" doesn't exist!"},
      {{"-t", dir_, p("a.scn")}, "\"" + dir_ + "\" doesn't exist!"},
      {base({"-c", p("none.ini")}), "\"" + p("none.ini") + "\" doesn't exist!"},
      {base({"-o", ""}), "Output file name must be given with -o!"},
      {base({"-e", ""}), "Extension must be given with -e!"},
      {base({"-l", ""}), "Log file name (or \"-\") must be given with -l!"},
      {base({"-i", ""}), "Input list file name must be given with -i!"},
      {base({"-s", ""}), "<tag>=<value> must be given with -s!"},
      {base({"-s", "=4"}), "-s <tag>=<value>: missing tag or \"=\"!"},
      {base({"-s", "novalue"}), "-s <tag>=<value>: missing tag or \"=\"!"},
      {base({"-o", big}), "Argument of -o is longer than 255 bytes!"},
      {{p("a.scn")}, "Template file must be specified (use -t)"},
      {{"-t", p("report.txt")}, "No input file specified!"},
      {{"-t", p("report.txt"), p("b.scn"), p("a.scn")}, "\"" + p("b.scn") + "\" doesn't exist!"},
      {base({"-l", "-"}),
       "Cannot write both log and output to standard output, please specify a filename for one "
       "(or both) of them!"},
      // The first failing option ends parsing: -o is never looked at.
      {{"-t", p("x"), "-o", "", p("a.scn")}, "\"" + p("x") + "\" doesn't exist!"},
  };
  // Each failure must leave standard error empty; the message travels only through error_.
  for (const auto& c : cases) {
    EXPECT_FALSE(init(c.args)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(error_, c.message) << ::testing::PrintToString(c.args);
    EXPECT_EQ(stderr_, "");
  }
}

TEST_F(InitOptsTest, UsageCasesShowTheUsageWithoutMessage) {
  // The cases are no arguments, -h, an unknown letter (-z), -t at the end with no argument, and -h
  // after a flag. In each, the usage goes to standard error and error_ stays empty.
  for (const Args& args : {Args{}, Args{"-h"}, base({"-z"}), base({"-t"}), Args{"-r", "-h"}}) {
    EXPECT_FALSE(init(args));
    EXPECT_EQ(error_, "");
    // rfind at position 0 checks that standard error starts with the banner. The count of 22 line
    // breaks pins the length of the whole usage text.
    EXPECT_EQ(stderr_.rfind("Tallio, version 0.0.5\n\nUsage: tallio [options] <scan file/s>\n", 0), 0u);
    EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 22);
  }
}

TEST_F(InitOptsTest, DefaultConfigurationIsBesideTheProgram) {
  ASSERT_TRUE(init(base({})));
  EXPECT_EQ(run_.INF.FN_GXINI, p("gradex.ini"));
  // Once the default configuration is removed, a run without -c must fail. With -c, any existing
  // file is accepted, even one whose name has no .ini ending.
  std::filesystem::remove(p("gradex.ini"));
  EXPECT_FALSE(init(base({})));
  EXPECT_EQ(error_, "No gradex ini file found (use -c to specify)!");
  EXPECT_TRUE(init(base({"-c", p("plain")})));
}

TEST_F(InitOptsTest, SettingsFollowTheOptions) {
  // -rvakgd sets six flags in one word. -s "B=" gives an empty value, and "C=x=y" splits at the
  // first '=', so the value is "x=y".
  ASSERT_TRUE(init(base({"-e", "txt", "-rvakgd", "-p", "whatever", "-s", "A=1", "-s", "B=",
                         "-s", "C=x=y"})));
  const TTLINF& inf = run_.INF;
  EXPECT_TRUE(inf.AUTO_OUT);
  // A missing leading dot is added: "txt" becomes ".txt". An argument that already has the dot is
  // kept, and when -e is repeated the later one wins.
  EXPECT_EQ(inf.OUT_EXT, ".txt");
  EXPECT_EQ(inf.OUT_PATH, "");
  EXPECT_TRUE(inf.RECURSE && inf.VERBOSE && inf.APPEND && inf.KEEP_GOING && inf.SHOW_ALL);
  // One of the options above clears APPLY_GENSPEC, which is set when no options are given.
  EXPECT_FALSE(inf.APPLY_GENSPEC);
  ASSERT_EQ(inf.CMDLINE_TAGS.size(), 3u);
  EXPECT_EQ(inf.CMDLINE_TAGS[1].NAME, "B");
  EXPECT_EQ(inf.CMDLINE_TAGS[1].VALUE, "");
  EXPECT_EQ(inf.CMDLINE_TAGS[2].VALUE, "x=y");
  EXPECT_EQ(inf.FN_INPUT, p("a.scn"));

  ASSERT_TRUE(init(base({"-e", ".txt", "-e", "csv"})));
  EXPECT_EQ(run_.INF.OUT_EXT, ".csv");  // the last value counts
  ASSERT_TRUE(init(base({"-m=<br>"})));
  // The argument of -m is everything after the letter, so "-m=<br>" keeps its '='.
  EXPECT_EQ(run_.INF.EOL, "=<br>");
  EXPECT_FALSE(run_.INF.EOL_IS_DEFAULT);
  ASSERT_TRUE(init(base({"-n"})));
  EXPECT_EQ(run_.INF.EOL, "");
  ASSERT_TRUE(init(base({})));
  EXPECT_TRUE(run_.INF.EOL_IS_DEFAULT);
  EXPECT_TRUE(run_.INF.APPLY_GENSPEC);
}

TEST_F(InitOptsTest, OutputModes) {
  // A folder given to -o turns on per-scan output. The folder gets a trailing slash, and the
  // extension is taken from the template's name.
  ASSERT_TRUE(init(base({"-o", p("out")})));  // a folder: per scan, the template's extension
  EXPECT_TRUE(run_.INF.AUTO_OUT);
  EXPECT_EQ(run_.INF.OUT_PATH, p("out/"));
  EXPECT_EQ(run_.INF.OUT_EXT, ".txt");
  // A template with no extension gives an empty OUT_EXT. A folder that already ends in a slash is
  // kept as it is.
  ASSERT_TRUE(init({"-t", p("plain"), "-o", p("out/"), p("a.scn")}));
  EXPECT_EQ(run_.INF.OUT_PATH, p("out/"));
  EXPECT_EQ(run_.INF.OUT_EXT, "");
  ASSERT_TRUE(init(base({"-o", p("out"), "-e", "csv"})));
  EXPECT_EQ(run_.INF.OUT_EXT, ".csv");
  ASSERT_TRUE(init(base({"-o", p("one.txt"), "-e", "csv"})));  // a file: -e is not used
  EXPECT_FALSE(run_.INF.AUTO_OUT);
  EXPECT_EQ(run_.INF.FN_OUTPUT, p("one.txt"));
  // Logging to standard output is accepted here because the report goes to a file. With the
  // default output to standard output, the failure table refuses it.
  ASSERT_TRUE(init(base({"-o", p("one.txt"), "-l", "-"})));
  EXPECT_TRUE(run_.INF.LOG);
  ASSERT_TRUE(init(base({})));
  EXPECT_EQ(run_.INF.FN_OUTPUT, "");
  EXPECT_FALSE(run_.INF.AUTO_OUT);
}

TEST_F(InitOptsTest, InputListIgnoresTheArguments) {
  // The list file "list" is never created, so InitOpts does not require it to exist at this point.
  // Scan operands are dropped in list mode, and the missing one is not checked.
  ASSERT_TRUE(init({"-t", p("report.txt"), "-i", p("list")}));
  EXPECT_TRUE(run_.INF.LISTINPUT);
  EXPECT_EQ(run_.INF.FN_INPUT, "");
  ASSERT_TRUE(init({"-t", p("report.txt"), "-i", p("list"), p("missing.scn")}));
}

}  // namespace
}  // namespace tallio
