/*
 * Checks the plain helpers behind the window. It covers how the options become the command-line
 * text, and how that text plus the chosen inputs split back into process arguments. It also covers
 * how a path yields an extension, folder and report name, how child output bytes become lines, and
 * how an exit is worded. The command-line cases run as a parameterized table named per row. The
 * other tests loop over small local tables and tag each failure with its input.
 */
#include "commandline.h"

#include <gtest/gtest.h>

#include "outputpaths.h"
#include "qtprint.h"
#include "runner.h"

namespace tallioconf {
namespace {

// One table row: name becomes the instance suffix, and expected is the exact text BuildCommandLine
// must return, leading space included.
struct CommandLineCase {
  const char* name;
  CommandLineOptions options;
  const char* expected;
};

// Shorthand for a row that sets only the template file and leaves every other option at its
// default.
CommandLineOptions Options(const char* templateFile) { return {.templateFile = templateFile}; }

// The rows pin these rules. With no template the line is empty whatever else is set. Otherwise -n
// comes first, then -t, -c, -o, -e, -r, -k, -v, and -a last. Paths are quoted but the extension is
// not, and an extension typed without a dot stays that way. -e is dropped when appending, and -r
// appears only for folder and sub-folders. A quote inside a path becomes three quotes, so
// /t/q"x.txt comes out quoted as /t/q"""x.txt.
const CommandLineCase kCommandLineCases[] = {
    {"NoTemplateGivesNothing", {.output = "/out/", .verbose = true}, ""},
    {"TemplateOnly", Options("/t/a.txt"), " -t \"/t/a.txt\""},
    {"FolderRecursiveKeepGoingVerbose",
     {.templateFile = "/t/a.txt",
      .output = "/out/",
      .keepGoing = true,
      .verbose = true,
      .process = ProcessItem::kFolderRecursive},
     " -t \"/t/a.txt\" -o \"/out/\" -r -k -v"},
    {"AppendLeavesOutTheExtension",
     {.templateFile = "/t/a.txt",
      .output = "/out/report.txt",
      .fileExt = ".txt",
      .appendOutputFile = true},
     " -t \"/t/a.txt\" -o \"/out/report.txt\" -a"},
    {"ExtensionAsTyped",
     {.templateFile = "/t/a.txt", .fileExt = ".htm"},
     " -t \"/t/a.txt\" -e .htm"},
    {"EveryOptionInOrder",
     {.templateFile = "/t/my template.txt",
      .gradexIni = "/etc/gradex.ini",
      .output = "/out dir/",
      .fileExt = "txt",
      .singleLine = true,
      .keepGoing = true,
      .verbose = true,
      .process = ProcessItem::kFolderRecursive},
     " -n -t \"/t/my template.txt\" -c \"/etc/gradex.ini\" -o \"/out dir/\" -e txt -r -k -v"},
    {"FolderWithoutSubfoldersHasNoRecurse",
     {.templateFile = "/t/a.txt", .process = ProcessItem::kFolder},
     " -t \"/t/a.txt\""},
    {"QuoteInPathIsTripled", Options("/t/q\"x.txt"), " -t \"/t/q\"\"\"x.txt\""},
};

// Lets GoogleTest name a failing row by its name field instead of printing the struct's bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class BuildCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(BuildCommandLineTest, OptionsInTheirOrder) {
  EXPECT_EQ(BuildCommandLine(GetParam().options), QString::fromUtf8(GetParam().expected));
}

// Names each instance after its row, e.g.
// Table/BuildCommandLineTest.OptionsInTheirOrder/TemplateOnly.
INSTANTIATE_TEST_SUITE_P(Table, BuildCommandLineTest, ::testing::ValuesIn(kCommandLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the paths hold, the arguments a run gets are the paths themselves.
TEST(ExecuteArgumentsTest, PathsSurviveTheCommandLineBox) {
  // Each path holds something that could split or end a quoted argument: a quote at the start, end
  // or doubled, shell substitutions, a leading dash, or a tab. Built by BuildCommandLine and split
  // again by ExecuteArguments with no inputs, every path must come back whole, in the -t, -c, -o
  // order.
  const QStringList paths = {
      "/t/q\"x.txt", "/t/\"lead",   "/t/trail\"", "/t/two\"\"in", "/t/$(touch PWNED) and `id`",
      "/t/-o.txt",   "/t/tab\there"};
  for (const QString& path : paths) {
    CommandLineOptions options = Options("tmpl");
    options.output = path;
    options.gradexIni = path;
    const QStringList arguments = ExecuteArguments(BuildCommandLine(options), {});
    EXPECT_EQ(arguments, QStringList({"-t", "tmpl", "-c", path, "-o", path}));
  }
}

TEST(ExecuteArgumentsTest, InputsAreSeparateArgumentsAfterTheBox) {
  const QStringList inputs = {"/s/a b.scn", "/s/q\"x.scn", "-o.scn"};
  // Extra spaces between and after options give no empty arguments, and the quoted path with a
  // space stays one argument. The inputs are appended verbatim, even one starting with a dash or
  // holding a quote, and an empty box yields just the inputs.
  EXPECT_EQ(ExecuteArguments(" -t \"/t/a b.txt\"  -k ", inputs),
            QStringList({"-t", "/t/a b.txt", "-k"}) + inputs);
  EXPECT_EQ(ExecuteArguments("", inputs), inputs);
}

struct PathCase {
  const char* path;
  const char* extension;
  const char* folder;
};

TEST(OutputPathsTest, ExtensionAndFolderPart) {
  // The extension runs from the last dot of the final name, dot included, so a trailing dot gives
  // ".". A dot only in the folder part, or a name that starts with a dot, gives none. The folder
  // part keeps its trailing slash and is empty for a bare name.
  const PathCase cases[] = {
      {"/t/a.txt", ".txt", "/t/"},
      {"/t/a.b.htm", ".htm", "/t/"},
      {"/t.d/noext", "", "/t.d/"},
      {"/t/.hidden", "", "/t/"},
      {"name.tpl", ".tpl", ""},
      {"/out/", "", "/out/"},
      {"", "", ""},
      {"/t/a.", ".", "/t/"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(FileExtension(c.path), QString(c.extension)) << c.path;
    EXPECT_EQ(FolderPart(c.path), QString(c.folder)) << c.path;
  }
}

TEST(OutputPathsTest, ReportNameAndFolderSeparator) {
  // The report name is "report" plus the extension, put after the folder text as given. A
  // separator is added only when missing, so "/" stays "/".
  EXPECT_EQ(AppendReportName("/out/", ".txt"), "/out/report.txt");
  EXPECT_EQ(AppendReportName("", ""), "report");
  EXPECT_EQ(FolderWithSeparator("/out"), "/out/");
  EXPECT_EQ(FolderWithSeparator("/"), "/");
}

struct LinesCase {
  const char* name;
  QByteArray output;
  QStringList lines;
};

TEST(SplitOutputLinesTest, EveryLineBreakKind) {
  // LF, CR LF and a lone CR each end one line, and a final break adds no empty line. So
  // "a\n\r\n\rb\n\n" gives a, two empty lines, b and one empty line. Bytes are read as
  // Windows-1252 one by one, so 0x80 is the euro sign and the two UTF-8 bytes of é become two
  // characters.
  const LinesCase cases[] = {
      {"empty", "", {}},
      {"no final break", "a\nb", {"a", "b"}},
      {"final LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"mixed with empty lines", "a\n\r\n\rb\n\n", {"a", "", "", "b", ""}},
      {"only a break", "\n", {""}},
      {"windows-1252 letters",
       "caf\xe9\n\xc9t\xe9",
       {QString::fromUtf8("caf\u00e9"), QString::fromUtf8("\u00c9t\u00e9")}},
      {"windows-1252 marks",
       "\xb9\xab\xbb\x80\x99\n",
       {QString::fromUtf8("\u00b9\u00ab\u00bb\u20ac\u2122")}},
      {"UTF-8 is not decoded", "\xc3\xa9\n", {QString::fromUtf8("\u00c3\u00a9")}},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(SplitOutputLines(c.output), c.lines) << c.name;
}

TEST(ExitStatusLineTest, CodeOrSignal) {
  // A normal exit is shown with its code; a crash shows the same number as a signal.
  EXPECT_EQ(ExitStatusLine(QProcess::NormalExit, 0), "tallio exited with code 0");
  EXPECT_EQ(ExitStatusLine(QProcess::NormalExit, 3), "tallio exited with code 3");
  EXPECT_EQ(ExitStatusLine(QProcess::CrashExit, 15), "tallio ended by signal 15");
}

}  // namespace
}  // namespace tallioconf
