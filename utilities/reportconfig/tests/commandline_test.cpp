#include "commandline.h"

#include <gtest/gtest.h>

#include "outputpaths.h"
#include "qtprint.h"
#include "runner.h"

namespace tallioconf {
namespace {

struct CommandLineCase {
  const char* name;
  CommandLineOptions options;
  const char* expected;
};

CommandLineOptions Options(const char* templateFile) {
  CommandLineOptions options;
  options.templateFile = QString::fromUtf8(templateFile);
  return options;
}

std::vector<CommandLineCase> CommandLineCases() {
  std::vector<CommandLineCase> cases;
  auto add = [&](const char* name, CommandLineOptions options, const char* expected) {
    cases.push_back({name, std::move(options), expected});
  };
  add("NoTemplateGivesNothing", [] {
    CommandLineOptions o;
    o.output = "/out/";
    o.verbose = true;
    return o;
  }(), "");
  add("TemplateOnly", Options("/t/a.txt"), " -t \"/t/a.txt\"");
  add("FolderRecursiveKeepGoingVerbose", [] {
    CommandLineOptions o = Options("/t/a.txt");
    o.output = "/out/";
    o.process = ProcessItem::kFolderRecursive;
    o.keepGoing = true;
    o.verbose = true;
    return o;
  }(), " -t \"/t/a.txt\" -o \"/out/\" -r -k -v");
  add("AppendLeavesOutTheExtension", [] {
    CommandLineOptions o = Options("/t/a.txt");
    o.output = "/out/report.txt";
    o.fileExt = ".txt";
    o.appendOutputFile = true;
    return o;
  }(), " -t \"/t/a.txt\" -o \"/out/report.txt\" -a");
  add("ExtensionAsTyped", [] {
    CommandLineOptions o = Options("/t/a.txt");
    o.fileExt = ".htm";
    return o;
  }(), " -t \"/t/a.txt\" -e .htm");
  add("EveryOptionInOrder", [] {
    CommandLineOptions o = Options("/t/my template.txt");
    o.gradexIni = "/etc/gradex.ini";
    o.output = "/out dir/";
    o.fileExt = "txt";
    o.singleLine = true;
    o.process = ProcessItem::kFolderRecursive;
    o.keepGoing = true;
    o.verbose = true;
    return o;
  }(), " -n -t \"/t/my template.txt\" -c \"/etc/gradex.ini\" -o \"/out dir/\" -e txt -r -k -v");
  add("FolderWithoutSubfoldersHasNoRecurse", [] {
    CommandLineOptions o = Options("/t/a.txt");
    o.process = ProcessItem::kFolder;
    return o;
  }(), " -t \"/t/a.txt\"");
  add("QuoteInPathIsTripled", Options("/t/q\"x.txt"), " -t \"/t/q\"\"\"x.txt\"");
  return cases;
}

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class BuildCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(BuildCommandLineTest, OptionsInTheirOrder) {
  EXPECT_EQ(BuildCommandLine(GetParam().options), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, BuildCommandLineTest, ::testing::ValuesIn(CommandLineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the paths hold, the arguments a run gets are the paths themselves.
TEST(ExecuteArgumentsTest, PathsSurviveTheCommandLineBox) {
  const QStringList paths = {"/t/q\"x.txt", "/t/\"lead", "/t/trail\"", "/t/two\"\"in",
                             "/t/$(touch PWNED) and `id`", "/t/-o.txt", "/t/tab\there"};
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
  const PathCase cases[] = {
      {"/t/a.txt", ".txt", "/t/"},      {"/t/a.b.htm", ".htm", "/t/"},
      {"/t.d/noext", "", "/t.d/"},      {"/t/.hidden", "", "/t/"},
      {"name.tpl", ".tpl", ""},         {"/out/", "", "/out/"},
      {"", "", ""},                     {"/t/a.", ".", "/t/"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(FileExtension(c.path), QString(c.extension)) << c.path;
    EXPECT_EQ(FolderPart(c.path), QString(c.folder)) << c.path;
  }
}

TEST(OutputPathsTest, ReportNameAndFolderSeparator) {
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
  const LinesCase cases[] = {
      {"empty", "", {}},
      {"no final break", "a\nb", {"a", "b"}},
      {"final LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"mixed with empty lines", "a\n\r\n\rb\n\n", {"a", "", "", "b", ""}},
      {"only a break", "\n", {""}},
      {"UTF-8", "\xc3\xa9t\xc3\xa9\n", {QString::fromUtf8("\xc3\xa9t\xc3\xa9")}},
      {"invalid byte replaced", "a\xff" "b\n", {QString("a") + QChar(0xfffd) + "b"}},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(SplitOutputLines(c.output), c.lines) << c.name;
}

TEST(ExitStatusLineTest, CodeOrSignal) {
  EXPECT_EQ(ExitStatusLine(QProcess::NormalExit, 0), "tallio exited with code 0");
  EXPECT_EQ(ExitStatusLine(QProcess::NormalExit, 3), "tallio exited with code 3");
  EXPECT_EQ(ExitStatusLine(QProcess::CrashExit, 15), "tallio ended by signal 15");
}

}  // namespace
}  // namespace tallioconf
