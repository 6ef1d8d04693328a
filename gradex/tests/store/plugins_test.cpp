// Plug-in results: the results text parser, the table and its limits, the
// exports; plug-in enumeration over tiny libraries built for the test.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gradex.h"
#include "store/plugins.h"
#include "support/process_state.h"

namespace gradex {
namespace {

namespace fs = std::filesystem;

// One row of the results table; defaulted equality lets whole vectors be compared, and operator<<
// prints rows when a comparison fails.
struct Result {
  std::string name, description, output;
  int32_t value;
  bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Result& r) {
  return os << "{" << r.name << "|" << r.description << "|" << r.output << "|" << r.value << "}";
}

// Reads every held result by index from 0 to the count, expecting each read to succeed, and copies
// the returned texts into strings at once.
std::vector<Result> held_results() {
  std::vector<Result> out;
  for (int32_t i = 0; i < plugin_result_count(); ++i) {
    const char *name = nullptr, *description = nullptr, *output = nullptr;
    int32_t value = 0;
    EXPECT_EQ(plugin_result(i, &name, &description, &output, &value), 0);
    out.push_back({name, description, output, value});
  }
  return out;
}

class PluginResultsTest : public ::testing::Test {
 protected:
  testing::PluginScope plugins_;  // no plug-ins, no results; the state before put back after
};

// Format as the cases show it: line one holds a header field then descriptions, line two a header
// field then name=output fields, line three key=value fields giving values; a result with no value
// keeps 1.
TEST_F(PluginResultsTest, ParserTable) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Result> expected;
  };
  // Both lines carry 40 columns, but the table keeps 31 results, so only n1 to n31 are expected,
  // each with its description and value 1.
  std::string wide1 = "hdr", wide2 = "h=v";
  for (int c = 1; c <= 40; ++c) {
    wide1 += ",d" + std::to_string(c);
    wide2 += ",n" + std::to_string(c) + "=o";
  }
  std::vector<Result> wide_expected;
  for (int c = 1; c <= 31; ++c)
    wide_expected.push_back({"n" + std::to_string(c), "d" + std::to_string(c), "o", 1});
  // Line three gets 32 fields x0 to x31 before ab=9, making ab the 33rd field, past the 32 that
  // are read, so ab keeps value 1.
  std::string many_values = "\n";
  for (int f = 0; f < 32; ++f) many_values += "x" + std::to_string(f) + "=0,";
  many_values += "ab=9";

  // The zero-byte case is 16 bytes: 12 of text, the zero byte, then a=5, which must be ignored.
  const Case cases[] = {
      {"two results, one value", "hdr,First,Second\nh=v,ab=1,cd=2\nab=5",
       {{"ab", "First", "1", 5}, {"cd", "Second", "2", 1}}},
      {"key is a prefix of the name", "h,D\nh=v,abc=x\nab=7", {{"abc", "D", "x", 7}}},
      {"name is a prefix of the key", "h,D\nh=v,ab=x\nabc=7", {{"ab", "D", "x", 1}}},
      {"keys compared with case", "h,D\nh=v,ab=x\nAB=7", {{"ab", "D", "x", 1}}},
      {"first matching field wins", "h,D\nh=v,ab=x\na=2,ab=3", {{"ab", "D", "x", 2}}},
      {"field without = in line 3 skipped", "h,D\nh=v,a=x\nfoo,a=4", {{"a", "D", "x", 4}}},
      {"quoted comma", "h,\"x,y\"\nh=v,\"n=a,b\"\n", {{"n", "x,y", "a,b", 1}}},
      {"doubled and escaped quotes", "h,a\"\"b\nh=v,n=\\\"q\\\"\n", {{"n", "a\"b", "\"q\"", 1}}},
      {"backslash before another character stays", "h,a\\tb\nh=v,n=o\n",
       {{"n", "a\\tb", "o", 1}}},
      {"trailing backslash, no line feed", "h,d\nh=v,n=o\\", {{"n", "d", "o\\", 1}}},
      {"name without =", "h,d\nh=v,plain\n", {{"plain", "d", "", 1}}},
      {"carriage returns dropped", "h,D\r\nh=v,n=o\r\nn=3\r\n", {{"n", "D", "o", 3}}},
      {"value saturates high", "h,D\nh=v,n=o\nn=99999999999", {{"n", "D", "o", INT32_MAX}}},
      {"value saturates low", "h,D\nh=v,n=o\nn=-99999999999", {{"n", "D", "o", INT32_MIN}}},
      {"value up to the first non-digit", "h,D\nh=v,n=o\nn= +12x", {{"n", "D", "o", 12}}},
      {"value without digits", "h,D\nh=v,n=o\nn=x", {{"n", "D", "o", 0}}},
      {"an empty field ends the columns", "h,A,,C\nh=v,a=1,b=2,c=3\n", {{"a", "A", "1", 1}}},
      {"the shorter line ends the columns", "h,A,B,C\nh=v,a=1\n", {{"a", "A", "1", 1}}},
      {"31 result columns at most", wide1 + "\n" + wide2 + "\n", wide_expected},
      {"only the first 32 value fields", "h,D\nh=v,ab=x" + many_values, {{"ab", "D", "x", 1}}},
      {"names merge without regard to case", "h,A,B\nh=v,n=1,N=2\n", {{"N", "B", "2", 1}}},
      {"text ends at a zero byte", std::string("h,A\nh=v,a=1\n\0a=5", 16), {{"a", "A", "1", 1}}},
      {"no line feed at all", "h,A", {}},
      {"empty first line", "\nh=v,a=1\n", {}},
      {"empty header", ",A\nh=v,a=1\n", {}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stale entry is added before each parse, so every case also shows that parsing replaces the
    // whole table, even when the text yields no result.
    add_plugin_result("stale", "s", "s", 1);
    parse_plugin_results(c.text);
    EXPECT_EQ(held_results(), c.expected);
  }
}

// Each add of a new name returns its index; the table holds 31 results, and a further new name
// gets -1 without changing the count.
TEST_F(PluginResultsTest, TableLimitsAndReplacement) {
  for (int i = 0; i < kMaxPluginResults; ++i)
    EXPECT_EQ(add_plugin_result(("n" + std::to_string(i)).c_str(), "d", "o", i), i);
  EXPECT_EQ(add_plugin_result("one too many", "d", "o", 0), -1);
  EXPECT_EQ(plugin_result_count(), 31);
  // Names match without regard to case, so N5 replaces n5 in place at index 5 and keeps the new
  // spelling.
  EXPECT_EQ(add_plugin_result("N5", "new", "out", 55), 5);  // a known name is still replaced
  EXPECT_EQ(plugin_result_count(), 31);
  EXPECT_EQ(held_results()[5], (Result{"N5", "new", "out", 55}));

  const char *name = nullptr, *description = nullptr, *output = nullptr;
  int32_t value = 0;
  // Index 31 equals the count, so it and -1 are out of range; a null output pointer or a null name
  // or output text also gives -1.
  EXPECT_EQ(plugin_result(31, &name, &description, &output, &value), -1);
  EXPECT_EQ(plugin_result(-1, &name, &description, &output, &value), -1);
  EXPECT_EQ(plugin_result(0, &name, nullptr, &output, &value), -1);
  EXPECT_EQ(add_plugin_result(nullptr, "d", "o", 0), -1);
  EXPECT_EQ(add_plugin_result("n0", "d", nullptr, 0), -1);
  clear_plugin_results();
  EXPECT_EQ(plugin_result_count(), 0);
}

// Name and NAME merge into one entry that takes the second call's spelling and texts; the pointers
// handed back point into the library's own storage.
TEST_F(PluginResultsTest, ExportsHandOutTheLibrarysTexts) {
  EXPECT_EQ(gradex_add_plugin_result("Name", "Description", "Output", -7), 0);
  EXPECT_EQ(gradex_add_plugin_result("NAME", "D2", "O2", 8), 0);
  EXPECT_EQ(gradex_plugin_result_count(), 1);
  const char *name = nullptr, *description = nullptr, *output = nullptr;
  int32_t value = 0;
  ASSERT_EQ(gradex_plugin_result(0, &name, &description, &output, &value), 0);
  EXPECT_STREQ(name, "NAME");
  EXPECT_STREQ(description, "D2");
  EXPECT_STREQ(output, "O2");
  EXPECT_EQ(value, 8);
  EXPECT_EQ(gradex_plugin_result(1, &name, &description, &output, &value), -1);
  EXPECT_EQ(gradex_plugin_result(0, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(gradex_add_plugin_result(nullptr, nullptr, nullptr, 0), -1);
}

// Each test gets an empty temporary folder; copy_plugin copies a prebuilt library from the test
// plug-in folder under a new name, and enumerate_capturing_output returns what gradex_plugins_init
// prints.
class PluginEnumerationTest : public PluginResultsTest {
 protected:
  void SetUp() override {
    PluginResultsTest::SetUp();
    dir_ = ::testing::TempDir() + "zvp_plugins";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void copy_plugin(const char* built, const std::string& as) const {
    fs::copy_file(std::string(GRADEX_TEST_PLUGIN_DIR) + "/" + built, dir_ + "/" + as);
  }
  std::string enumerate_capturing_output(const char* folder, int32_t enable = 1) const {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(gradex_plugins_init(folder, enable), 0);
    return ::testing::internal::GetCapturedStdout();
  }
  std::string dir_;
};

TEST_F(PluginEnumerationTest, FindsLibrariesWithAMainEntryPoint) {
  const std::string long_name = "A_very_long_plugin_file_name_beyond_31";
  copy_plugin("main_entry.zvp", "Alpha.zvp");
  copy_plugin("ex_entry.zvp", "beta.ZVP");
  copy_plugin("no_entry.zvp", "noentry.zvp");
  copy_plugin("main_entry.zvp", ".hidden.zvp");
  copy_plugin("main_entry.zvp", "other.zvp.bak");
  copy_plugin("main_entry.zvp", long_name + ".zvp");
  std::ofstream(dir_ + "/broken.zvp") << "not a library";
  fs::create_directories(dir_ + "/folder.zvp");

  // Only regular files ending in .zvp in any case and not starting with a dot are checked, in the
  // byte order of their names; the folder, the .bak file and the hidden file are skipped.
  const std::string out = enumerate_capturing_output(dir_.c_str());
  const auto checking = [&](const std::string& file) {
    return "checking '" + dir_ + "/" + file + "' for ZantorVerifierPlugIn function...\n";
  };
  // broken.zvp and noentry.zvp are checked but not listed, so indices 0 to 2 go to the three with
  // an entry point, and the long name is cut to 31 characters.
  EXPECT_EQ(out, "enumerating plugins in '" + dir_ + "'...\n" + checking(long_name + ".zvp") +
                     "found plugin 0:" + long_name.substr(0, 31) + "\n" + checking("Alpha.zvp") +
                     "found plugin 1:Alpha\n" + checking("beta.ZVP") + "found plugin 2:beta\n" +
                     checking("broken.zvp") + checking("noentry.zvp"));
  EXPECT_EQ(plugin_mode(), 2);
  // Alpha, copied from main_entry, has plugin_in, match_id and configure, while beta, from
  // ex_entry, has only plugin_ex.
  const std::span<const PluginEntry> list = loaded_plugins();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[1].name, "Alpha");
  EXPECT_NE(list[1].plugin_in, nullptr);
  EXPECT_EQ(list[1].plugin_ex, nullptr);
  EXPECT_NE(list[1].match_id, nullptr);
  EXPECT_NE(list[1].configure, nullptr);
  EXPECT_EQ(list[1].enabled, 1);
  EXPECT_EQ(list[2].plugin_in, nullptr);
  EXPECT_NE(list[2].plugin_ex, nullptr);
  EXPECT_EQ(list[2].match_id, nullptr);
  // The recorded entry points stay valid: the libraries stay loaded.
  EXPECT_EQ(reinterpret_cast<int (*)()>(list[1].plugin_in)(), 1);

  // Enable 0 loads nothing; a null folder lists nothing new.
  EXPECT_EQ(enumerate_capturing_output(dir_.c_str(), 0), "");
  // Enable 0 sets mode 1; a null folder afterwards sets mode 2 and keeps the three entries already
  // listed.
  EXPECT_EQ(plugin_mode(), 1);
  EXPECT_EQ(enumerate_capturing_output(nullptr), "");
  EXPECT_EQ(plugin_mode(), 2);
  EXPECT_EQ(loaded_plugins().size(), 3u);
}

TEST_F(PluginEnumerationTest, ListsAtMost32AndStartsAgainEachTime) {
  // Copies p100 to p132; only 32 are listed, ending at p131, so p132 is left out.
  for (int i = 0; i < 33; ++i) copy_plugin("main_entry.zvp", "p" + std::to_string(100 + i) + ".zvp");
  enumerate_capturing_output(dir_.c_str());
  ASSERT_EQ(loaded_plugins().size(), 32u);
  EXPECT_STREQ(loaded_plugins()[31].name, "p131");
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  copy_plugin("ex_entry.zvp", "only.zvp");
  enumerate_capturing_output(dir_.c_str());
  // Enumerating again rebuilds the list rather than adding to it, and a missing folder prints only
  // its header line and leaves the list empty.
  ASSERT_EQ(loaded_plugins().size(), 1u);
  EXPECT_STREQ(loaded_plugins()[0].name, "only");
  EXPECT_EQ(enumerate_capturing_output((dir_ + "/missing").c_str()),
            "enumerating plugins in '" + dir_ + "/missing'...\n");
  EXPECT_EQ(loaded_plugins().size(), 0u);
}

}  // namespace
}  // namespace gradex
