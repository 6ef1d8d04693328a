// Hostile scripts against the script host: each ends with its message
// within the time limit, its worker stays within the memory limit (plus the
// worker's own needs), and the next script runs against the same tag table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <regex>
#include <string>

#include "../hostile_scripts.h"
#include "tlscript.h"
#include "tlscriptworker.h"

namespace tallio {
namespace {

using testing::HostileScript;

TScriptLimits hostile_limits() {
  TScriptLimits l;
  l.MAX_MILLIS = 2'000;
  l.MAX_MEMORY = 64 << 20;
  return l;
}

std::size_t own_peak_bytes() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<std::size_t>(r.ru_maxrss) * 1024;
}

class HostileScriptTest : public ::testing::TestWithParam<HostileScript> {
 protected:
  void SetUp() override {
    CLEARSCRIPTCACHE();
    SETSCRIPTLIMITS(hostile_limits());
    ADDTAGRESULT(table, "Filename", "run.scn");
    INITSCRIPT(&table);
    STOPSCRIPTWORKER();
  }
  void TearDown() override {
    INITSCRIPT(nullptr);
    CLEARSCRIPTCACHE();
    SETSCRIPTLIMITS(TScriptLimits{});
  }
  TTagResultArray table;
};

TEST_P(HostileScriptTest, EndsWithinItsLimitsAndTheHostGoesOn) {
  const TScriptLimits l = hostile_limits();
  const std::size_t host_peak = own_peak_bytes();
  const auto start = std::chrono::steady_clock::now();
  ::testing::internal::CaptureStderr();
  const std::string out = EXECSCRIPT(GetParam().source, "\n");
  const std::string err = ::testing::internal::GetCapturedStderr();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const std::size_t worker_peak = STOPSCRIPTWORKER();

  EXPECT_TRUE(std::regex_search(err, std::regex(testing::with_limits(GetParam().err, l.MAX_MILLIS,
                                                                     l.MAX_MEMORY, l.MAX_ADDED))))
      << err.substr(0, 500);
  if (!err.empty()) {
    EXPECT_EQ(out, "");
  }
  EXPECT_LT(elapsed, std::chrono::milliseconds(l.MAX_MILLIS + 250));
  // The worker is a copy of this process: its own size plus the limit and
  // the room the engine keeps to unwind a run that hit it.
  EXPECT_LT(worker_peak, host_peak + static_cast<std::size_t>(l.MAX_MEMORY) + (96u << 20));

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(EXECSCRIPT("begin TLWrite(TLGetTagResult('Filename')); end.", "\n"), "run.scn");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostileScriptTest,
                         ::testing::ValuesIn(testing::hostile_scripts()),
                         [](const auto& info) { return std::string(info.param.name); });

// A script that failed to compile is not compiled again: its messages come
// again at once.
TEST(HostileScriptCompile, FailureIsWrittenAgainWithoutCompilingAgain) {
  CLEARSCRIPTCACHE();
  TScriptLimits l = hostile_limits();
  l.MAX_MILLIS = 500;
  SETSCRIPTLIMITS(l);
  const std::string script = testing::many_variables(20000);
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(EXECSCRIPT(script, "\n"), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Compile error:\n time limit of 500 ms exceeded\n");
    if (i > 0) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    }
  }
  CLEARSCRIPTCACHE();
  SETSCRIPTLIMITS(TScriptLimits{});
}

}  // namespace
}  // namespace tallio
