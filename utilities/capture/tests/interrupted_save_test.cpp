// A save interrupted by SIGHUP, SIGINT or SIGTERM: the process still ends by the
// signal, and nothing but the scan file is left in its folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "capture_core.h"
#include "capture_test_support.h"

namespace snapcap {
namespace {

using testing::CaptureFolder;

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  return names;
}

// A child saving a captured verification again and again, as the capture's
// last step does; it is killed at a different moment in each round, nearly
// always inside a save.
[[noreturn]] void save_forever(const std::string& target) {
  ::alarm(20);  // never outlives a parent that failed to signal it
  uint32_t extra = 0;
  if (gradex_init(GRADEX_INI, nullptr, nullptr, nullptr, nullptr) != 0 ||
      gradex_load(GRADEX_EXAMPLES "/ean13.scn", &extra, nullptr) != 0)
    ::_exit(99);
  LiveCore core;
  for (;;)
    if (core.savepsp(gradex_data(), target.c_str()) != 0) ::_exit(98);
}

class InterruptedSaveTest : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedSaveTest, LeavesNoTemporaryFileBehind) {
  const int signal = GetParam();
  CaptureFolder folder;
  const std::string target = folder.tmp() + "/snapcap.scn";
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) save_forever(target);
    std::this_thread::sleep_for(std::chrono::microseconds(3000 + 1700 * round));
    ASSERT_EQ(::kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), signal) << "round " << round;
    const std::vector<std::string> left = entries(folder.tmp());
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"snapcap.scn"})
        << "round " << round << ": " << ::testing::PrintToString(left);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedSaveTest, ::testing::Values(SIGHUP, SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(sigabbrev_np(i.param));
                         });

}  // namespace
}  // namespace snapcap
