// The script host: scripts compiled and run on the Pascal Script engine
// against a tag table, their output, their messages on standard error, the
// cache of compiled scripts and the bounds of a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tlscript.h"

namespace tallio {
namespace {

// Small bounds so that a runaway script ends within a fraction of a second.
TScriptLimits test_limits() {
  // 8 << 20 is 8,388,608 stack bytes and 16 << 20 is 16,777,216 memory bytes; these exact numbers
  // appear in the expected limit messages below.
  TScriptLimits l;
  l.MAX_STATEMENTS = 2'000'000;
  l.MAX_MILLIS = 3'000;
  l.MAX_STACK = 8 << 20;
  l.MAX_MEMORY = 16 << 20;
  l.MAX_OUTPUT = 100'000;
  l.MAX_SOURCE = 64 << 10;
  return l;
}

struct ScriptRun {
  std::string out;
  std::string err;
};

// Each test starts with an empty cache, the test limits, default regional settings and the
// fixture's table attached, in that order, before any run.
class ScriptHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLEARSCRIPTCACHE();
    SETSCRIPTLIMITS(test_limits());
    SETSCRIPTREGIONAL(TRegionalSettings{});
    INITSCRIPT(&table);
  }
  void TearDown() override {
    // The table is detached before the fixture member is destroyed, and the cache and limits are
    // reset so no test sees another's state.
    INITSCRIPT(nullptr);
    CLEARSCRIPTCACHE();
    SETSCRIPTLIMITS(TScriptLimits{});
  }
  // Static: runs against whichever table is attached at the time, returning standard output and
  // captured standard error separately.
  static ScriptRun run(const std::string& script, const std::string& eol = "\n") {
    ::testing::internal::CaptureStderr();
    ScriptRun r;
    r.out = EXECSCRIPT(script, eol);
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
  }
  // The table is attached by pointer in `SetUp`, so tags added here afterwards are still seen by
  // the next run.
  void add(std::string_view tag, std::string_view value) { ADDTAGRESULT(table, tag, value); }

  TTagResultArray table;
};

// `regex_search` finds the pattern anywhere, so patterns anchor with ^ and $ to match the whole
// message.
MATCHER_P(Matches, pattern, "matches /" + std::string(pattern) + "/") {
  return std::regex_search(arg, std::regex(pattern));
}

// `eol` is what `TLWriteln` appends; the `Case` tests below show output built from it.
struct Case {
  const char* name;
  std::string script;
  std::vector<std::pair<std::string, std::string>> tags;
  std::string eol;
  std::string out;
  std::string err;  // regular expression; empty: nothing on standard error
};

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"WritelnAppendsDefaultEol", "begin TLWriteln('A'); TLWrite('B'); end.", {}, "\n", "A\nB", ""},
      {"WritelnWithEmptyEol", "begin TLWriteln('A'); TLWrite('B'); end.", {}, "", "AB", ""},
      {"WritelnWithOwnEol", "begin TLWriteln('A'); TLWriteln('B'); end.", {}, "<br>", "A<br>B<br>",
       ""},
      {"MissingTagIsEmptyAndSilent",
       "begin TLWrite('[' + TLGetTagResult('NoSuchTag') + ']'); end.", {}, "\n", "[]", ""},
      {"TagLookupIgnoresCase", "begin TLWrite(TLGetTagResult('GRADE')); end.", {{"Grade", "3.5"}},
       "\n", "3.5", ""},
      {"EmptyTagValue", "begin TLWrite('[' + TLGetTagResult('Note') + ']'); end.", {{"Note", ""}},
       "\n", "[]", ""},
      // Scan data reaches a script only as a string value, never as source.
      {"TagValueIsDataNotSource", "begin TLWrite(TLGetTagResult('Text')); end.",
       {{"Text", "'); TLWrite('injected"}}, "\n", "'); TLWrite('injected", ""},
      {"AddingAnExistingTagKeepsTheFirst",
       "begin TLAddTagResult('grade', '4.0'); TLWrite(TLGetTagResult('Grade')); end.",
       {{"Grade", "3.5"}}, "\n", "3.5", "^Adding grade=4\\.0 failed!\n$"},
      {"UsesOtherUnitFailsToCompile", "uses Foo; begin TLWrite('x'); end.", {}, "\n", "",
       "^Compile error:\n \\[Error\\] \\(1:\\d+\\): Unknown identifier 'FOO'\n$"},
      {"NoDllOrClassesUnit", "uses Classes; begin end.", {}, "\n", "",
       "^Compile error:\n .*Unknown identifier 'CLASSES'\n$"},
      {"UnknownIdentifier", "begin Foo(1); end.", {}, "\n", "",
       "^Compile error:\n \\[Error\\] \\(1:7\\): Unknown identifier 'Foo'\n$"},
      {"NotAProgram", "TLWrite('x')", {}, "\n", "", "^Compile error:\n \\[Error\\] .+\n$"},
      {"RunTimeErrorDropsOutput",
       "var a: array of Integer; begin TLWrite('before'); a[3] := 1; end.", {}, "\n", "",
       "^Error executing script: Out Of Range at \\d+\n$"},
      {"RaisedExceptionDropsOutput", "begin TLWrite('x'); RaiseException(erCustomError, 'boom'); end.",
       {}, "\n", "", "^Error executing script: boom at \\d+\n$"},
      {"IntegerDivByZero",
       "var a, b: Integer; begin a := 1; b := 0; TLWrite('x'); TLWrite(IntToStr(a div b)); end.",
       {}, "\n", "", "^Error executing script: divide by Zero at \\d+\n$"},
      {"IntegerModByZero",
       "var a, b: Integer; begin a := 1; b := 0; TLWrite(IntToStr(a mod b)); end.", {}, "\n", "",
       "^Error executing script: divide by Zero at \\d+\n$"},
      {"ConstantDivByZero", "begin TLWrite(IntToStr(1 div 0)); end.", {}, "\n", "",
       "^Compile error:\n .*[Dd]ivide by [Zz]ero\n$"},
      {"ConstantModByZero", "begin TLWrite(IntToStr(1 mod 0)); end.", {}, "\n", "",
       "^Compile error:\n .*[Dd]ivide by [Zz]ero\n$"},
      // Floating-point exceptions are masked in the engine: no trap.
      {"FloatDivByZeroDoesNotTrap", "var x, y: Double; begin y := 0; x := 1 / y; TLWrite('ok'); end.",
       {}, "\n", "ok", ""},
      {"EmptySource", "", {}, "\n", "", "^Compile error:\n .+\n$"},
  };
  return c;
}

class ScriptCaseTest : public ScriptHostTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ScriptCaseTest, OutputAndMessages) {
  const Case& c = GetParam();
  // Tags are added before the run, into the table already attached by `SetUp`.
  for (const auto& [tag, value] : c.tags) add(tag, value);
  const ScriptRun r = run(c.script, c.eol);
  EXPECT_EQ(r.out, c.out);
  if (c.err.empty())
    EXPECT_EQ(r.err, "");
  else
    EXPECT_THAT(r.err, Matches(c.err));
  // A failed script is not cached, so its errors repeat.
  if (!c.err.empty() && c.out.empty()) {
    // `SEARCHCACHE` yields an empty string when no entry exists, so a failed script must have left
    // no code behind.
    EXPECT_EQ(SEARCHCACHE(c.script), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptCaseTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A tag added by a script lands in the attached table itself; the lookup with "extra" shows a
// case-insensitive key.
TEST_F(ScriptHostTest, AddedTagLivesForItsScanFileOnly) {
  const std::string reader = "begin TLWrite('[' + TLGetTagResult('Extra') + ']'); end.";
  EXPECT_EQ(run("begin TLAddTagResult('Extra', 'v1'); end.").out, "");
  std::string value;
  EXPECT_TRUE(FINDTAGRESULT(table, "extra", value));
  EXPECT_EQ(value, "v1");
  EXPECT_EQ(run(reader).out, "[v1]");

  // Attaching a fresh table stands for the next scan file, and the added tag is gone without any
  // message.
  TTagResultArray next_file;
  INITSCRIPT(&next_file);
  const ScriptRun r = run(reader);
  EXPECT_EQ(r.out, "[]");
  EXPECT_EQ(r.err, "");
}

TEST_F(ScriptHostTest, GlobalsDoNotSurviveARun) {
  // An uninitialised global starts at zero on each run: 0 + 1 prints "1" both times, so no state
  // carries over.
  const std::string script = "var n: Integer; begin n := n + 1; TLWrite(IntToStr(n)); end.";
  EXPECT_EQ(run(script).out, "1");
  EXPECT_EQ(run(script).out, "1");
}

// The failed run prints nothing even though it wrote "x", and the third run shows no leftover from
// either.
TEST_F(ScriptHostTest, FailureAfterSuccessLeavesNoOutputBehind) {
  EXPECT_EQ(run("begin TLWrite('first'); end.").out, "first");
  EXPECT_EQ(run("var a: array of Integer; begin TLWrite('x'); a[1] := 0; end.").out, "");
  EXPECT_EQ(run("begin TLWrite('third'); end.").out, "third");
}

// ---- the cache ----

TEST_F(ScriptHostTest, ScriptIsCompiledOnceAndReadsTheCurrentFile) {
  // Ten tables, each attached in turn: the code cached on the first run is the same every time,
  // yet the output follows the current file.
  const std::string script = "begin TLWrite(TLGetTagResult('Filename')); end.";
  std::vector<TTagResultArray> files(10);
  std::string code;
  for (size_t i = 0; i < files.size(); ++i) {
    ADDTAGRESULT(files[i], "Filename", "scan" + std::to_string(i));
    INITSCRIPT(&files[i]);
    EXPECT_EQ(run(script).out, "scan" + std::to_string(i));
    if (i == 0) code = SEARCHCACHE(script);
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(SEARCHCACHE(script), code);
  }
}

// Maps source A to B's compiled code. The run prints "B", so cached code is looked up by text and
// run without compiling A.
TEST_F(ScriptHostTest, CachedCodeIsRunWithoutCompiling) {
  // Code cached under another source text is what runs for it.
  ASSERT_EQ(run("begin TLWrite('B'); end.").out, "B");
  const std::string code_b = SEARCHCACHE("begin TLWrite('B'); end.");
  ASSERT_FALSE(code_b.empty());
  CLEARSCRIPTCACHE();
  ADDCACHE("begin TLWrite('A'); end.", code_b);
  EXPECT_EQ(run("begin TLWrite('A'); end.").out, "B");
}

// The cache holds ten entries; after that a new script runs but is never stored, so it is compiled
// on each run.
TEST_F(ScriptHostTest, EleventhScriptIsCompiledEveryTime) {
  for (int i = 0; i < 10; ++i) {
    const std::string s = "begin TLWrite('" + std::to_string(i) + "'); end.";
    ASSERT_EQ(run(s).out, std::to_string(i));
    ASSERT_FALSE(SEARCHCACHE(s).empty());
  }
  const std::string eleventh = "begin TLWrite('eleven'); end.";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(run(eleventh).out, "eleven");
    EXPECT_EQ(SEARCHCACHE(eleventh), "");
  }
  // The first ten keep their slots.
  EXPECT_FALSE(SEARCHCACHE("begin TLWrite('0'); end.").empty());
}

// The lookup is exact: different letter case or one trailing space misses, and an empty text finds
// nothing.
TEST_F(ScriptHostTest, CacheKeyIsTheExactText) {
  ASSERT_EQ(run("begin TLWrite('x'); end.").out, "x");
  EXPECT_EQ(SEARCHCACHE("BEGIN TLWrite('x'); END."), "");
  EXPECT_EQ(SEARCHCACHE("begin TLWrite('x'); end. "), "");
  EXPECT_EQ(SEARCHCACHE(""), "");
  // A second add of the same text keeps the first code.
  const std::string code = SEARCHCACHE("begin TLWrite('x'); end.");
  // A second add under an existing text is ignored, and the first code stays.
  ADDCACHE("begin TLWrite('x'); end.", "other");
  EXPECT_EQ(SEARCHCACHE("begin TLWrite('x'); end."), code);
}

// Bytes that are not compiled code fail to load, and the run prints only the load error, not a
// compile error.
TEST_F(ScriptHostTest, DamagedCachedCodeDoesNotLoad) {
  ADDCACHE("begin TLWrite('x'); end.", "not compiled code");
  const ScriptRun r = run("begin TLWrite('x'); end.");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error loading execute data!\n");
}

// ---- bounds of a run ----

struct LimitCase {
  const char* name;
  std::string script;
  std::string err;
};

class ScriptLimitTest : public ScriptHostTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ScriptLimitTest, EndsWithTheLimitError) {
  // Every limit must fire before the wall-clock bound of 3,000 ms, so the elapsed time is checked
  // against it.
  const auto start = std::chrono::steady_clock::now();
  const ScriptRun r = run(GetParam().script);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, Matches(GetParam().err));
  EXPECT_LT(elapsed, std::chrono::milliseconds(test_limits().MAX_MILLIS));
  // The host goes on: the next script runs normally.
  EXPECT_EQ(run("begin TLWrite('next'); end.").out, "next");
}

// Each case writes "x" before hitting its limit; the empty output checked above shows that text is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Limits, ScriptLimitTest,
    ::testing::Values(
        LimitCase{"EndlessLoop", "begin TLWrite('x'); while True do ; end.",
                  "^Error executing script: statement limit of 2000000 exceeded at \\d+\n$"},
        LimitCase{"EndlessRecursion",
                  "procedure P(n: Integer); begin P(n + 1); end; begin TLWrite('x'); P(0); end.",
                  "^Error executing script: call depth limit of 8388608 stack bytes exceeded at "
                  "\\d+\n$"},
        // The caller holds its result while the callee grows the stack.
        LimitCase{"EndlessRecursionInAnExpression",
                  "function F(n: Integer): Integer; begin Result := n * F(n - 1); end;"
                  " begin TLWrite(IntToStr(F(3))); end.",
                  "^Error executing script: call depth limit of 8388608 stack bytes exceeded at "
                  "\\d+\n$"},
        LimitCase{"GrowingString",
                  "var s: string; begin s := 'x'; while True do s := s + s; end.",
                  "^Error executing script: memory limit of 16777216 bytes exceeded at \\d+\n$"},
        LimitCase{"GrowingStringCaught",
                  "var s: string; begin s := 'x'; while True do try s := s + s; except end; end.",
                  "^Error executing script: memory limit of 16777216 bytes exceeded at \\d+\n$"},
        LimitCase{"EndlessOutput", "begin while True do TLWriteln(StringOfChar('x', 1000)); end.",
                  "^Error executing script: output limit of 100000 bytes exceeded at \\d+\n$"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptHostTest, WallClockLimit) {
  TScriptLimits l = test_limits();
  // With the statement bound at 0 this loop is expected to end only on the 200 ms bound; the 2 s
  // check leaves room for the ending itself.
  l.MAX_STATEMENTS = 0;
  l.MAX_MILLIS = 200;
  SETSCRIPTLIMITS(l);
  const auto start = std::chrono::steady_clock::now();
  const ScriptRun r = run("var i: Integer; begin while True do i := i + 1; end.");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, Matches("^Error executing script: time limit of 200 ms exceeded at \\d+\n$"));
}

TEST_F(ScriptHostTest, OversizedSourceIsRefused) {
  TScriptLimits l = test_limits();
  l.MAX_SOURCE = 100;
  SETSCRIPTLIMITS(l);
  const std::string body = "begin TLWrite('x'); end.";
  // The body is padded with spaces to exactly 100 bytes, which is accepted; one more byte gives
  // 101 and is refused with both numbers in the message.
  const std::string exact = body + std::string(100 - body.size(), ' ');
  EXPECT_EQ(run(exact).out, "x");
  const ScriptRun r = run(exact + " ");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Script too large: 101 bytes (limit 100)\n");
}

TEST_F(ScriptHostTest, DeepNestingFailsToCompile) {
  TScriptLimits l = test_limits();
  // The source is about 800,032 bytes (23 + 400,000 + 1 + 400,000 + 8), so the default 1 MiB bound
  // is restored in place of the test's 64 KiB.
  l.MAX_SOURCE = TScriptLimits{}.MAX_SOURCE;
  SETSCRIPTLIMITS(l);
  const std::size_t depth = 400'000;
  const ScriptRun r = run("begin TLWrite(IntToStr(" + std::string(depth, '(') + "1" +
                          std::string(depth, ')') + ")); end.");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Compile error:\n Stack overflow\n");
  // After the compiler's stack overflow, a shallow nesting still compiles and runs.
  EXPECT_EQ(run("begin TLWrite(IntToStr(((1)))); end.").out, "1");
}

TEST(ScriptLimitDefaults, AreThoseOfTheReportGenerator) {
  const TScriptLimits d;
  EXPECT_EQ(d.MAX_STATEMENTS, 50'000'000);
  EXPECT_EQ(d.MAX_MILLIS, 10'000);
  EXPECT_EQ(d.MAX_SOURCE, 1u << 20);
}

// ---- regional settings ----

struct RegionalCase {
  char decimal_separator;
  std::string grade;
  std::string out;
  std::string err;
};

class ScriptRegionalTest : public ScriptHostTest,
                           public ::testing::WithParamInterface<RegionalCase> {};

TEST_P(ScriptRegionalTest, NumbersFollowTheDecimalSeparator) {
  TRegionalSettings regional;
  regional.COMMON.decimal_separator = GetParam().decimal_separator;
  SETSCRIPTREGIONAL(regional);
  add("Grade", GetParam().grade);
  const ScriptRun r = run(
      "var g: Extended; begin g := StrToFloat(TLGetTagResult('Grade'));"
      " TLWrite(IntToStr(Round(g * 10)) + ' ' + FloatToStr(g / 2)); end.");
  EXPECT_EQ(r.out, GetParam().out);
  if (GetParam().err.empty())
    EXPECT_EQ(r.err, "");
  else
    EXPECT_THAT(r.err, Matches(GetParam().err));
}

INSTANTIATE_TEST_SUITE_P(
    Separators, ScriptRegionalTest,
    ::testing::Values(
        RegionalCase{'.', "3.5", "35 1.750000000000", ""},
        RegionalCase{',', "3,5", "35 1,750000000000", ""},
        RegionalCase{'.', "3,5", "", "^Error executing script: Exception: .*invalid float.* at \\d+\n$"},
        RegionalCase{',', "3.5", "", "^Error executing script: Exception: .*invalid float.* at \\d+\n$"}));

}  // namespace
}  // namespace tallio
