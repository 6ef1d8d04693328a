// tallio over two scan files with a template whose script is hostile: the
// script fails with its message for each file within the time limit, and
// the rest of the report (the text after the script block) and the second
// scan file's report are written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "../hostile_scripts.h"
#include "tallio_process.h"

namespace tallio {
namespace {

namespace fs = std::filesystem;
using testing::HostileScript;

// tallio's own limits.
constexpr int64_t kMillis = 10'000;

std::string with_tallio_limits(const std::string& pattern) {
  return testing::with_limits(pattern, kMillis, int64_t{256} << 20, std::size_t{16} << 20);
}

class HostileTemplateTest : public ::testing::TestWithParam<HostileScript> {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "tallio_hostile_" + std::to_string(::getpid());
    fs::create_directories(dir_);
    for (const char* f : {"ean13.scn", "code128.scn"})
      fs::copy_file(std::string(TALLIO_EXAMPLES) + "/" + f, dir_ + "/" + f);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

TEST_P(HostileTemplateTest, ScriptFailsAndTheReportGoesOn) {
  std::ofstream(dir_ + "/t.txt", std::ios::binary)
      << "%beginscript%\n"
      << GetParam().source << "%endscript%[%Filename%]\nend\n";
  const auto start = std::chrono::steady_clock::now();
  const testing::Finished f =
      testing::run_tallio({"-c", GRADEX_INI, "-t", "t.txt", "ean13.scn", "code128.scn"}, dir_);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.out, "[ean13.scn]\nend\n[code128.scn]\nend\n");
  // The same message for both files (a compile failure is not compiled again).
  const std::string once =
      "(" + with_tallio_limits(GetParam().err.substr(1, GetParam().err.size() - 2)) + ")";
  EXPECT_TRUE(std::regex_match(f.err, std::regex(once + once))) << f.err.substr(0, 500);
  EXPECT_LT(elapsed, std::chrono::milliseconds(2 * kMillis + 2'000));
}

// The engine refuses an empty text: an empty script block is a compile
// error for every scan file, and the report goes on.
TEST_F(HostileTemplateTest, EmptyScriptBlockIsACompileErrorForEveryFile) {
  std::ofstream(dir_ + "/t.txt", std::ios::binary) << "%beginscript%%endscript%[%Filename%]\n";
  const testing::Finished f =
      testing::run_tallio({"-c", GRADEX_INI, "-t", "t.txt", "ean13.scn", "code128.scn"}, dir_);
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.out, "[ean13.scn]\n[code128.scn]\n");
  const std::string once = "Compile error:\n [Error] (2:1): Unexpected end of file\n";
  EXPECT_EQ(f.err, once + once);
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostileTemplateTest,
                         ::testing::ValuesIn(testing::hostile_scripts()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallio
