// The Linux layer: folders from the environment, directory listing, files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "testsupport/env_guard.h"

namespace {

using testsupport::EnvGuard;

TEST(Paths, FoldersFollowTheEnvironment) {
  EnvGuard g1("XDG_CONFIG_HOME"), g2("HOME"), g3("TMPDIR");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(platform::config_home(), "/cfg");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(platform::config_home(), "/home/u/.config");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(platform::config_home(), "/home/u/.config");
  setenv("TMPDIR", "/scratch", 1);
  EXPECT_EQ(platform::temp_dir(), "/scratch");
  unsetenv("TMPDIR");
  EXPECT_EQ(platform::temp_dir(), "/tmp");
  EXPECT_EQ(platform::join_path("/a/", "b"), "/a/b");
  EXPECT_EQ(platform::join_path("/a", "b"), "/a/b");
  EXPECT_FALSE(platform::program_dir().empty());
}

TEST(Files, ListsByExtensionWithoutRegardToCase) {
  std::string dir = ::testing::TempDir() + "platform_list";
  std::system(("rm -rf " + dir + " && mkdir -p " + dir + "/sub.zvp").c_str());
  for (const char* n : {"b.zvp", "a.ZVP", "c.txt"}) std::ofstream(dir + "/" + n) << "x";
  auto files = platform::list_files(dir, ".zvp");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], dir + "/a.ZVP");
  EXPECT_EQ(files[1], dir + "/b.zvp");
  EXPECT_TRUE(platform::list_files(dir + "/missing", ".zvp").empty());
  EXPECT_EQ(platform::read_file(dir + "/c.txt", 10).value_or(""), "x");
  EXPECT_FALSE(platform::read_file(dir + "/c.txt", 0).has_value());
  EXPECT_FALSE(platform::read_file(dir + "/none", 10).has_value());
  EXPECT_TRUE(platform::is_directory(dir));
}

TEST(DynLib, MissingLibraryReportsAnError) {
  platform::SharedLibrary lib("/nonexistent/lib.so");
  EXPECT_FALSE(lib.loaded());
  EXPECT_FALSE(lib.error().empty());
  EXPECT_EQ(lib.symbol("x"), nullptr);
}

}  // namespace
