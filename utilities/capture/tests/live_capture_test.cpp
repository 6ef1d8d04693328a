// Live capture in this process on the stand-in reader when it delivers from a
// thread of its own, sweep after sweep whatever the capture does meanwhile:
// every sweep reaches the core whole, and the capture sleeps while the reader
// is idle.  Run under ThreadSanitizer by the test command.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>

#include "capture_test_support.h"
#include "vfinterface.h"

namespace snapcap {
namespace {

using testing::CaptureFolder;
using testing::ReaderSetup;

std::chrono::nanoseconds process_cpu_time() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// 52 sweeps in a row finish the capture at the last one only when none was
// lost or cut; the reader waits 1.5 s before the first, which the capture
// spends waiting.  Its CPU time is taken from 0.6 s on, when even a slow
// build (the sanitizers, a loaded machine) has long set the capture up.
TEST(WorkerThreadLiveCapture, BackToBackSweepsAreAllCountedAndTheIdleWaitUsesNoCpu) {
  using namespace std::chrono_literals;
  CaptureFolder folder;
  testing::EnvGuard xdg{"XDG_CONFIG_HOME"};
  setenv("XDG_CONFIG_HOME", folder.config_home().c_str(), 1);
  ReaderSetup reader;
  reader.sweeps =
      "symbology=ean13\ndata=590123412345\ncount=52\nthread=2\nstart_ms=1500\n"
      "gap_min_us=100\ngap_max_us=1000\n";
  folder.write_all(reader);
  TVerifier verifier(false);
  ASSERT_TRUE(verifier.Initialise()) << verifier.Status;

  const std::string path = folder.tmp() + "/snapcap.scn";
  bool captured = false;
  std::thread capture([&] { captured = verifier.Scan(path); });
  std::this_thread::sleep_for(600ms);
  const auto idle_start = process_cpu_time();
  std::this_thread::sleep_for(600ms);
  const auto idle_cpu = process_cpu_time() - idle_start;
  capture.join();
  verifier.Stop();

  ASSERT_TRUE(captured) << verifier.Status;
  EXPECT_LT(idle_cpu, 30ms) << "CPU time over 600 ms of waiting for the reader";
  testing::expect_captured_ean13(path, 48);
}

}  // namespace
}  // namespace snapcap
