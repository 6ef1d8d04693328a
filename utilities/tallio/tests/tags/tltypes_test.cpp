/*
 * Tests the tag table, the Windows-1252 lowering of its keys, the run settings before and after
 * parsing, and the text file wrapper. Keys are checked through the test helpers value_of and
 * listing. The per-scan adds (ADDTAGRESULTS) turn a zero-based scan index into a suffix counted
 * from one. Duplicate adds are traced through the message captured on standard error.
 */
#include "tltypes.h"

#include "tag_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tallio {
namespace {

using testing::listing;
using testing::value_of;

TEST(TagTable, LookupIgnoresCaseAndTellsEmptyFromMissing) {
  TTagResultArray table;
  ADDTAGRESULT(table, "Grade", "3.5");
  ADDTAGRESULT(table, "Empty", "");
  ADDTAGRESULT(table, "Dotted", ".5");
  for (const char* name : {"GRADE", "Grade", "grade"}) EXPECT_EQ(value_of(table, name), "3.5");
  EXPECT_EQ(value_of(table, "empty"), "");
  EXPECT_EQ(value_of(table, "dotted"), ".5");
  std::string value = "stale";
  // A missing key answers false and clears the out value ("stale" becomes ""), which is how a
  // missing tag differs from the empty one.
  EXPECT_FALSE(FINDTAGRESULT(table, "never", value));
  EXPECT_EQ(value, "");
}

TEST(TagTable, SecondAddOfAKeyIsRefusedOnStandardError) {
  TTagResultArray table;
  ADDTAGRESULT(table, "Grade", "3.5");
  // Scan index 0 stores the key as "rmin_1", as the lookup further down shows.
  ADDTAGRESULTS(table, 0, "RMin", "4.0");
  ::testing::internal::CaptureStderr();
  // Each add collides with a stored key whatever its case. "RMin_1" meets the per-scan key added
  // above. The last message shows the key lowered and suffixed, while the others show it as given.
  ADDTAGRESULT(table, "grade", "1.0");
  ADDTAGRESULT(table, "GRADE", "4.0");
  ADDTAGRESULT(table, "RMin_1", "0.0");
  ADDTAGRESULTS(table, 0, "rmin", "2.0");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Adding grade=1.0 failed!\nAdding GRADE=4.0 failed!\nAdding RMin_1=0.0 failed!\n"
            "Adding rmin_1=2.0 failed!\n");
  EXPECT_EQ(value_of(table, "Grade"), "3.5");
  EXPECT_EQ(value_of(table, "rmin_1"), "4.0");
  // Only the first add of each key stays, so the table holds 2 entries.
  EXPECT_EQ(table.size(), 2u);
}

TEST(TagTable, PerScanKeysCountScansFromOne) {
  TTagResultArray table;
  ADDTAGRESULTS(table, 0, "RMin", "a");
  // Index 2 becomes "_3", appended after the "_0" already in the name.
  ADDTAGRESULTS(table, 2, "TradDeviations_0", "b");
  EXPECT_EQ(table.keys(), (std::vector<std::string>{"rmin_1", "traddeviations_0_3"}));
  EXPECT_EQ(value_of(table, "RMIN_1"), "a");
}

TEST(TagTable, ListingWritesEveryEntryInTheOrderAdded) {
  TTagResultArray table;
  // Many keys, so that a listing by hash bucket would both reorder and
  // drop some.
  std::string expected;
  // 7919 and 1000 share no factor, so the 500 tags are distinct and out of order. For example, i=1
  // gives Tag919 and i=2 gives Tag838.
  for (int i = 0; i < 500; ++i) {
    const std::string tag = "Tag" + std::to_string((i * 7919) % 1000);
    ADDTAGRESULT(table, tag, "v" + std::to_string(i));
    // Each listed line is the lowered key between percent signs, then "=" and the value.
    expected += "%tag" + std::to_string((i * 7919) % 1000) + "%=v" + std::to_string(i) + "\n";
  }
  ADDTAGRESULT(table, "Empty", "");
  expected += "%empty%=\n";
  EXPECT_EQ(listing(table), expected);
}

TEST(TagTable, KeysAreLowerCasedByTheWindows1252Table) {
  // Capitals of code page 1252 and the bytes that must stay as they are.
  EXPECT_EQ(LOWERCASE1252("AZ az 09 _%"), "az az 09 _%");
  EXPECT_EQ(LOWERCASE1252("\xC0\xC9\xD6\xD8\xDE"), "\xE0\xE9\xF6\xF8\xFE");
  EXPECT_EQ(LOWERCASE1252("\xD7\xDF\xFF\xE0"), "\xD7\xDF\xFF\xE0");
  EXPECT_EQ(LOWERCASE1252("\x8A\x8C\x8E\x9F"), "\x9A\x9C\x9E\xFF");
  EXPECT_EQ(LOWERCASE1252("\x80\x8B\x8D\x9A\xBF"), "\x80\x8B\x8D\x9A\xBF");
  TTagResultArray table;
  // The key is found under the other case of its letters, because adding and lookup both lower it
  // through the same table.
  ADDTAGRESULT(table, "\xC9t\xC9", "summer");
  EXPECT_EQ(value_of(table, "\xE9T\xE9"), "summer");
}

TEST(RunSettings, DefaultsBeforeParsing) {
  const TTLINF settings;
  EXPECT_TRUE(settings.APPLY_GENSPEC);
  EXPECT_EQ(settings.EOL, "\n");
  EXPECT_TRUE(settings.EOL_IS_DEFAULT);
  for (bool flag : {settings.RECURSE, settings.VERBOSE, settings.AUTO_OUT, settings.APPEND,
                    settings.LOG, settings.LISTINPUT, settings.KEEP_GOING, settings.SHOW_ALL})
    EXPECT_FALSE(flag);
  for (const std::string* text : {&settings.FN_INPUT, &settings.FN_GXINI, &settings.FN_TEMPLATE,
                                  &settings.FN_OUTPUT, &settings.FN_LOG, &settings.FN_LISTINPUT,
                                  &settings.OUT_PATH, &settings.OUT_EXT})
    EXPECT_TRUE(text->empty());
  EXPECT_TRUE(settings.CMDLINE_TAGS.empty());
  EXPECT_FALSE(settings.F_TEMPLATE.is_open());
  EXPECT_FALSE(settings.F_OUTPUT.is_open());
  EXPECT_EQ(settings.REGIONAL.DECIMALSEPARATOR(), '.');
}

TEST(RunSettings, ChosenLineEndIsNeverTakenForTheDefault) {
  TTLINF settings;
  // Before SETEOL, LINEEND answers PLATFORM_EOL even though EOL holds "\n".
  EXPECT_EQ(settings.LINEEND(), PLATFORM_EOL);
  settings.SETEOL("\n");  // -m with a line feed: the user's text, not the default
  EXPECT_FALSE(settings.EOL_IS_DEFAULT);
  EXPECT_EQ(settings.LINEEND(), "\n");
  // An empty line end stays empty; it does not fall back to the default.
  settings.SETEOL("");  // -n
  EXPECT_EQ(settings.LINEEND(), "");
  settings.SETEOL("=<br>");
  EXPECT_EQ(settings.EOL, "=<br>");
}

TEST(RunSettings, TextFilesCloseOwnedFilesAndOnlyFlushAttachedStreams) {
  TTextFile file;
  EXPECT_FALSE(file.open("/nonexistent-folder/x.txt", "w"));
  EXPECT_FALSE(file.is_open());
  // An attached stream is not owned, so close only flushes it and stdout stays open and
  // error-free.
  file.attach(stdout);
  EXPECT_FALSE(file.owned());
  EXPECT_TRUE(file.close());
  EXPECT_EQ(std::ferror(stdout), 0);  // still usable

  const std::string path = ::testing::TempDir() + "tltypes_textfile.txt";
  ASSERT_TRUE(file.open(path, "w"));
  EXPECT_TRUE(file.owned());
  std::fputs("report", file.get());
  // The move carries the open file over, leaving the source closed, so only moved closes it.
  TTextFile moved = std::move(file);
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(moved.close());
  std::FILE* back = std::fopen(path.c_str(), "r");
  ASSERT_NE(back, nullptr);
  char text[16] = {};
  // Six bytes read back show that close flushed what fputs wrote.
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, back), 6u);
  std::fclose(back);
  EXPECT_STREQ(text, "report");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tallio
