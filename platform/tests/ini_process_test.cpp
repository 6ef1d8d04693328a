// Settings files and starting programs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "testsupport/env_guard.h"

namespace {

// Covers a trimmed value with inner spaces and a present but empty value (so the fallback "x" is
// not used). It also covers hex and negative integers, "12x" yielding nothing instead of the
// fallback, and a repeated key whose first value 1 wins.
TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
  const platform::IniFile ini = platform::IniFile::parse(
      "; comment\n[Application]\n CalibFile = /a b/c.cal \nDecodeConfig=\n"
      "[Numbers]\nhex=0x0312\nneg=-7\nbad=12x\nreal=0.85\ndup=1\ndup=2\n");
  EXPECT_EQ(ini.text("application", "calibfile"), "/a b/c.cal");
  EXPECT_TRUE(ini.has("Application", "DecodeConfig"));
  EXPECT_EQ(ini.text("Application", "DecodeConfig", "x"), "");
  EXPECT_EQ(ini.text("Application", "Missing", "fallback"), "fallback");
  EXPECT_TRUE(ini.has_section("NUMBERS"));
  EXPECT_FALSE(ini.has_section("Other"));
  EXPECT_EQ(ini.integer("Numbers", "hex", 0), 0x312);
  EXPECT_EQ(ini.integer("Numbers", "neg", 0), -7);
  EXPECT_EQ(ini.integer("Numbers", "absent", 5), 5);
  EXPECT_FALSE(ini.integer("Numbers", "bad", 0).has_value());
  EXPECT_DOUBLE_EQ(ini.number("Numbers", "real", 0).value_or(0), 0.85);
  EXPECT_EQ(ini.integer("Numbers", "dup", 0), 1);
  EXPECT_FALSE(platform::IniFile::load("/nonexistent/file.ini").has_value());
}

// Relies on true, false and test being found through PATH.
TEST(RunProgram, AnswersTheExitStatusAndPassesArgumentsAsTheyStand) {
  EXPECT_EQ(platform::run_program({"true"}), 0);
  EXPECT_EQ(platform::run_program({"false"}), 1);
  // A shell's special characters reach the program untouched.
  EXPECT_EQ(platform::run_program({"test", "a;b", "=", "a;b"}), 0);
  // A missing program and an empty vector both answer -1.
  EXPECT_EQ(platform::run_program({"/nonexistent/program"}), -1);
  EXPECT_EQ(platform::run_program({}), -1);
}

TEST(Paths, KnownConfigHomeIsEmptyWithoutAnAbsoluteFolder) {
  testsupport::EnvGuard xdg("XDG_CONFIG_HOME"), home("HOME");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(platform::known_config_home(), "");
  setenv("HOME", "relative", 1);
  // A relative HOME is refused just like an unset one.
  EXPECT_EQ(platform::known_config_home(), "");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(platform::known_config_home(), "/home/u/.config");
}

}  // namespace
