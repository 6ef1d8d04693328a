// The Linux layer: folders from the environment, directory listing, files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "testsupport/env_guard.h"

namespace {

using testsupport::EnvGuard;

TEST(Paths, FoldersFollowTheEnvironment) {
  // The guarded names are exactly the variables this test sets or unsets below.
  EnvGuard g1("XDG_CONFIG_HOME"), g2("HOME"), g3("TMPDIR");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(platform::config_home(), "/cfg");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  // With XDG_CONFIG_HOME unset, the folder falls back to HOME followed by /.config.
  EXPECT_EQ(platform::config_home(), "/home/u/.config");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(platform::config_home(), "/home/u/.config");
  setenv("TMPDIR", "/scratch", 1);
  EXPECT_EQ(platform::temp_dir(), "/scratch");
  unsetenv("TMPDIR");
  EXPECT_EQ(platform::temp_dir(), "/tmp");
  // A trailing slash on the first part is not doubled, so both forms give /a/b.
  EXPECT_EQ(platform::join_path("/a/", "b"), "/a/b");
  EXPECT_EQ(platform::join_path("/a", "b"), "/a/b");
  EXPECT_FALSE(platform::program_dir().empty());
}

TEST(Files, ListsByExtensionWithoutRegardToCase) {
  std::string dir = ::testing::TempDir() + "platform_list";
  // Starting from an empty folder keeps the count exact, and the sub.zvp directory shows that a
  // directory with a matching name is not listed.
  std::system(("rm -rf " + dir + " && mkdir -p " + dir + "/sub.zvp").c_str());
  for (const char* n : {"b.zvp", "a.ZVP", "c.txt"}) std::ofstream(dir + "/" + n) << "x";
  auto files = platform::list_files(dir, ".zvp");
  // Two matches: a.ZVP counts despite its upper-case extension, c.txt does not, and a.ZVP comes
  // back before b.zvp.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], dir + "/a.ZVP");
  EXPECT_EQ(files[1], dir + "/b.zvp");
  EXPECT_TRUE(platform::list_files(dir + "/missing", ".zvp").empty());
  EXPECT_EQ(platform::read_file(dir + "/c.txt", 10).value_or(""), "x");
  // With a limit of 0 the one-byte file is refused, which is the same empty answer a missing file
  // gets.
  EXPECT_FALSE(platform::read_file(dir + "/c.txt", 0).has_value());
  EXPECT_FALSE(platform::read_file(dir + "/none", 10).has_value());
  EXPECT_TRUE(platform::is_directory(dir));
}

// The target changes only on commit, through a link it is the linked file
// that is replaced, and no temporary file stays behind either way.
TEST(ReplacingFile, ReplacesTheTargetOnlyOnCommit) {
  std::string dir = ::testing::TempDir() + "platform_replace";
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  const std::string real = dir + "/real.txt", link = dir + "/link.txt";
  std::ofstream(real) << "old";
  // The link target is relative, so it resolves against the link's own folder.
  ASSERT_EQ(::symlink("real.txt", link.c_str()), 0);
  {
    // Destroyed without commit, so the half-written text must never reach real.txt.
    platform::ReplacingFile abandoned(link.c_str());
    ASSERT_NE(abandoned.stream(), nullptr);
    std::fputs("half", abandoned.stream());
  }
  EXPECT_EQ(platform::read_file(real, 10).value_or(""), "old");
  {
    platform::ReplacingFile file(link.c_str());
    ASSERT_NE(file.stream(), nullptr);
    std::fputs("new", file.stream());
    ASSERT_TRUE(file.close());
    // Reopening after close appends to the pending text, so the committed content is "new"
    // followed by "er".
    std::FILE* more = file.reopen_for_append();
    ASSERT_NE(more, nullptr);
    std::fputs("er", more);
    ASSERT_TRUE(file.close());
    EXPECT_TRUE(file.commit());
  }
  EXPECT_EQ(platform::read_file(real, 10).value_or(""), "newer");
  EXPECT_EQ(platform::read_file(link, 10).value_or(""), "newer");
  struct stat st {};
  EXPECT_EQ(::lstat(link.c_str(), &st), 0);
  // The link is still a link: only the file it points to was replaced.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // An empty extension lists every file, here exactly real.txt and link.txt.
  EXPECT_EQ(platform::list_files(dir, "").size(), 2u);  // no temporary file left
  // A target whose folder is missing cannot be opened, so stream() is null.
  EXPECT_EQ(platform::ReplacingFile((dir + "/missing/x.txt").c_str()).stream(), nullptr);
}

TEST(DynLib, MissingLibraryReportsAnError) {
  platform::SharedLibrary lib("/nonexistent/lib.so");
  EXPECT_FALSE(lib.loaded());
  EXPECT_FALSE(lib.error().empty());
  EXPECT_EQ(lib.symbol("x"), nullptr);
}

}  // namespace
