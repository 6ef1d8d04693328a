// Template expansion on an in-memory tag table: every line of the template
// language, block kinds and line-end rules, with the messages they give.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <utility>
#include <vector>

#include "tllines.h"
#include "tlscripthook.h"
#include "tltemplate.h"

namespace tallio {
namespace {

// One expansion run: a template, the scan count and plug-in names that drive the blocks, the line
// end, and the expected report and standard error.
struct TemplateCase {
  const char* name;
  std::string templ;  // lines separated by "\n"
  // The number of copies a %beginscans% block produces, with %scanindex% running from 1 to this
  // count.
  int32_t scans;
  // Each name is one pass of a %beginplugins% block. It is the value of %pluginindex%, and it
  // replaces _n in tag names: Plugin_Result_n becomes Plugin_Result_ab.
  std::vector<std::string> plugins;
  // Any value other than "default", including "", sets both the line end and the script line end
  // and clears EOL_IS_DEFAULT.
  std::string eol;  // "default" keeps the default line end
  std::string expected;
  std::string expected_stderr;
};

void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

class TemplateExpansion : public ::testing::TestWithParam<TemplateCase> {};

// The table of every case: a value per scan (grade_1, grade_2), the value
// of a plug-in, and a tag whose value looks like a tag.
TTagResultArray sample_tags() {
  TTagResultArray tr;
  ADDTAGRESULT(tr, "Code", "4012345678901");
  ADDTAGRESULT(tr, "Grade", "3.5");
  // Per-scan values are indexed from 0. In ScanBlockOnOneLine, scan 1 reads Grade_n as 4.0 and
  // scan 2 reads it as 2.5.
  ADDTAGRESULTS(tr, 0, "Grade", "4.0");
  ADDTAGRESULTS(tr, 1, "Grade", "2.5");
  ADDTAGRESULT(tr, "Plugin_Result_ab", "Pass");
  ADDTAGRESULT(tr, "Plugin_Result_cd", "Fail");
  // NoReexpansion shows that this value is written as it stands and never expanded again.
  ADDTAGRESULT(tr, "Tricky", "%Grade%");
  ADDTAGRESULT(tr, "Empty", "");
  return tr;
}

TEST_P(TemplateExpansion, WritesTheReport) {
  const TemplateCase& c = GetParam();
  TTagResultArray tr = sample_tags();
  TExpansion x(tr);
  x.NUMSCANS = c.scans;
  x.PLUGINS = c.plugins;
  if (c.eol != "default") {
    x.LINE_END = c.eol;
    x.SCRIPT_EOL = c.eol;
    x.EOL_IS_DEFAULT = false;
  } else {
    x.LINE_END = "\n";
    x.SCRIPT_EOL = "\n";
  }
  TStringSink out;
  // This binds tr for scripts run during the expansion, which the cases calling TLGetTagResult and
  // TLAddTagResult rely on.
  const TScriptTagsBinding bound(tr);
  ::testing::internal::CaptureStderr();
  // SPLITLINES breaks at "\n", "\r\n" and "\r", as CrLfAndCrEndLines shows.
  EXPANDTEMPLATE(SPLITLINES(c.templ), x, out);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.text(), c.expected);
  EXPECT_EQ(err, c.expected_stderr);
}

const char kUnmatchedFoo[] = "Error in template file: Unmatched tag \"%foo%\"\n";

// Tag names ignore case (%GRADE%, %made%). An unmatched tag empties its whole line and gives one
// message per copy. With the default line end, each line ends in "\n" and an empty template writes
// nothing. With an empty chosen line end, lines run together and one final "\n" follows, so the
// empty template writes "\n". A missing closing tag stops the report at that point.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateExpansion,
    ::testing::Values(
        TemplateCase{"PlainTag", "Code %Code%, grade %GRADE%", 1, {}, "default",
                     "Code 4012345678901, grade 3.5\n", ""},
        TemplateCase{"DoublePercent", "100%%", 1, {}, "default", "100%\n", ""},
        TemplateCase{"UnclosedPercent", "50% done", 1, {}, "default", "50% done\n", ""},
        TemplateCase{"TrailingPercent", "%Grade% %", 1, {}, "default", "3.5 %\n", ""},
        TemplateCase{"EmptyValue", "[%Empty%]", 1, {}, "default", "[]\n", ""},
        TemplateCase{"UnmatchedEmptiesItsLine", "a %foo% b\nnext", 1, {}, "default", "\nnext\n",
                     kUnmatchedFoo},
        TemplateCase{"MissingPluginTagIsSilent", "a%plugin_foo%b", 1, {}, "default", "ab\n", ""},
        TemplateCase{"NoReexpansion", "%Tricky%", 1, {}, "default", "%Grade%\n", ""},
        TemplateCase{"ScanIndexOutsideBlock", "x%scanindex%", 1, {}, "default", "\n",
                     "Error in template file: %scanindex% used outside %beginscans%/%endscans%\n"},
        TemplateCase{
            "PluginIndexOutsideBlock", "%pluginindex%", 1, {}, "default", "\n",
            "Error in template file: %pluginindex% used outside %beginplugins%/%endplugins%\n"},
        TemplateCase{"ScanBlockOverLines", "%beginscans%\nScan %scanindex%\n%endscans%", 2, {},
                     "default", "\nScan 1\n\nScan 2\n\n", ""},
        TemplateCase{"ScanBlockOnOneLine", "A%beginscans%[%scanindex%:%Grade_n%]%endscans%B", 2,
                     {}, "default", "A[1:4.0][2:2.5]B\n", ""},
        TemplateCase{"NameEndingInNOutsideBlocks", "%Grade_n%", 2, {}, "default", "\n",
                     "Error in template file: Unmatched tag \"%Grade_n%\"\n"},
        TemplateCase{"PluginBlock",
                     "%beginplugins%%pluginindex%=%Plugin_Result_n%;%endplugins%end", 1,
                     {"ab", "cd"}, "default", "ab=Pass;cd=Fail;end\n", ""},
        TemplateCase{"PluginBlockWithoutPlugins", "<%beginplugins%x%endplugins%>", 1, {},
                     "default", "<>\n", ""},
        TemplateCase{"ScanBlockWinsOverPluginBlock",
                     "%beginplugins%%beginscans%%scanindex%%endscans%", 2, {"ab"}, "default",
                     "12\n", "Error in template file: Unmatched tag \"%beginplugins%\"\n"},
        TemplateCase{"ErrorRepeatsPerCopy", "%beginscans%%foo%%endscans%", 2, {}, "default", "\n",
                     std::string(kUnmatchedFoo) + kUnmatchedFoo},
        TemplateCase{"MissingClosingTagStopsTheReport", "before\nX%beginscans%\nScan\nmore", 2,
                     {}, "default", "before\nX",
                     "Error in template file: \"%endscans%\" not found\n"},
        TemplateCase{"MissingEndPlugins", "%beginplugins%", 1, {"ab"}, "-",
                     "", "Error in template file: \"%endplugins%\" not found\n"},
        TemplateCase{"BlockTagsInsideABlockAreText", "%beginscans%%beginplugins%%endscans%", 1,
                     {}, "default", "\n",
                     "Error in template file: Unmatched tag \"%beginplugins%\"\n"},
        TemplateCase{"OneLineWithN", "a\n%beginscans%%scanindex%%endscans%\nb", 2, {}, "",
                     "a12b\n", ""},
        TemplateCase{"ChosenEol", "a\nb", 1, {}, "|", "a|b|\n", ""},
        TemplateCase{"EmptyTemplateDefaultEol", "", 3, {}, "default", "", ""},
        TemplateCase{"EmptyTemplateChosenEol", "", 3, {}, "", "\n", ""},
        TemplateCase{"ScriptBlockEndingItsLine",
                     "%beginscript%begin TLWrite('s'); end.%endscript%\nnext", 1, {}, "default",
                     "snext\n", ""},
        TemplateCase{"ScriptBlockOverLinesWithTail",
                     "x%beginscript%\nbegin TLWriteln(TLGetTagResult('Code'));\nend.\n"
                     "%endscript%tail %Grade%",
                     1, {}, "default", "x4012345678901\ntail 3.5\n", ""},
        TemplateCase{"ScriptWritelnUnderEmptyEol",
                     "%beginscript%begin TLWriteln('A'); TLWrite('B'); end.%endscript%", 1, {}, "",
                     "AB\n", ""},
        TemplateCase{"ScriptAddsATagForLaterLines",
                     "%beginscript%begin TLAddTagResult('Made', 'yes'); end.%endscript%\n%made%",
                     1, {}, "default", "yes\n", ""},
        TemplateCase{"ScriptOutputIsNotExpanded",
                     "%beginscript%begin TLWrite('%Grade% 100%%'); end.%endscript%", 1, {},
                     "default", "%Grade% 100%%", ""},
        TemplateCase{"MissingEndScript", "a\n%beginscript%begin end.", 1, {}, "default", "a\n",
                     "Error in template file: \"%endscript%\" not found\n"},
        TemplateCase{"CrLfAndCrEndLines", "a\r\nb\rc", 1, {}, "default", "a\nb\nc\n", ""}));

TEST(WhereContainsTag, ReadsTagsAsTheExpansionDoes) {
  // The result is the 1-based position of the tag's opening '%', or 0 if absent. In
  // "ab%BeginScans%" the '%' is the third character, so the result is 3, and the name matches
  // regardless of case.
  EXPECT_EQ(WHERECONTAINSTAG("beginscans", "ab%BeginScans%"), 3u);
  EXPECT_EQ(WHERECONTAINSTAG("beginscans", "%%beginscans%%"), 0u);  // "%%" then text
  EXPECT_EQ(WHERECONTAINSTAG("x", "100% of %x"), 0u);               // "% of %" is a tag name
  // "%a%" is read as a tag first, so "%x%" starts at the fourth character.
  EXPECT_EQ(WHERECONTAINSTAG("x", "%a%%x%"), 4u);
  EXPECT_EQ(WHERECONTAINSTAG("x", ""), 0u);
}

TEST(FilePathIsRelative, OnlyRootedPathsAreAbsolute) {
  // Only a leading '/' makes a path absolute; an empty path counts as relative.
  EXPECT_TRUE(FILEPATHISRELATIVE(""));
  EXPECT_TRUE(FILEPATHISRELATIVE("a/b.pas"));
  EXPECT_TRUE(FILEPATHISRELATIVE("./b.pas"));
  EXPECT_FALSE(FILEPATHISRELATIVE("/etc/b.pas"));
}

TEST(IncludeScript, OnlyPlainFileNamesAreLookedUp) {
  TTagResultArray tr;
  // A parent-relative name, an absolute name, a blank name and a missing file all give "not
  // found!" and no output.
  for (const char* line : {"%IncludeScript ../secret.pas%", "%IncludeScript /etc/passwd%",
                           "%IncludeScript   %", "%IncludeScript missing.pas%"}) {
    ::testing::internal::CaptureStderr();
    const std::string out = PROCESSSTR(tr, line, -1, nullptr, "", "\n", false);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "") << line;
    EXPECT_NE(err.find("not found!"), std::string::npos) << line << ": " << err;
  }
}

TEST(IncludeScript, FileBesideTheTemplateRuns) {
  const std::string dir = ::testing::TempDir() + "tallio_include_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  // The script mixes "\r\n" and "\n" line ends, and runs as expected.
  std::ofstream(dir + "hello.pas") << "begin\r\n  TLWrite('hello ' + TLGetTagResult('Who'));\nend.\n";
  TTagResultArray tr;
  ADDTAGRESULT(tr, "Who", "QA");
  const TScriptTagsBinding bound(tr);
  ::testing::internal::CaptureStderr();
  // The spaces around the name are trimmed, and the loading message names the trimmed file. That
  // message appears when the last argument is true; elsewhere in this file the argument is false
  // and standard error stays empty on success.
  const std::string out = PROCESSSTR(tr, "[%IncludeScript  hello.pas %]", -1, nullptr, dir, "\n", true);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "[hello QA]");
  EXPECT_EQ(err, "%IncludeScript hello.pas%: loading " + dir + "hello.pas...\n");
  std::filesystem::remove_all(dir);
}

TEST(IncludeScript, FileOverTheLimitIsTooLarge) {
  const std::string dir = ::testing::TempDir() + "tallio_include_big_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  // The text run is the file's line and a line break.
  for (const std::size_t size : {SCRIPT_FILE_LIMIT - 2, SCRIPT_FILE_LIMIT + 1}) {
    std::ofstream(dir + "big.pas", std::ios::binary)
        << "begin TLWrite('x'); end." << std::string(size - 24, ' ');
    TTagResultArray tr;
    const TScriptTagsBinding bound(tr);
    ::testing::internal::CaptureStderr();
    const std::string out = PROCESSSTR(tr, "%IncludeScript big.pas%", -1, nullptr, dir, "\n", false);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (size < SCRIPT_FILE_LIMIT) {
      EXPECT_EQ(out, "x");
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(out, "");
      // The size reported is the file's own size, limit + 1.
      EXPECT_EQ(err, "%IncludeScript big.pas%: script big.pas is too large (1048577 bytes, limit "
                     "1048576)!\n");
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(IncludeScript, PluginNameIsNotPutIntoTheFileName) {
  TTagResultArray tr;
  const std::string plugin = "../x";
  ::testing::internal::CaptureStderr();
  // Even with "../x" as the plug-in name, the message names a_n unchanged, so the plug-in name
  // never becomes part of the file looked up.
  PROCESSSTR(tr, "%IncludeScript a_n%", -1, &plugin, "", "\n", false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "%IncludeScript a_n%: file a_n not found!\n");
}

}  // namespace
}  // namespace tallio
