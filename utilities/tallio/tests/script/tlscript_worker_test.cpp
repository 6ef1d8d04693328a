// The worker as a boundary: it holds none of the host's descriptors, the
// host reads no frame longer than the job allows, and no failing script is
// compiled twice in a run, however many there are.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../hostile_scripts.h"
#include "tlscript.h"
#include "tlscriptframe.h"
#include "tlscriptworker.h"

namespace tallio {
namespace {

// Scans `/proc` for processes whose status `PPid` equals `parent`. `atoi` gives 0 for non-numeric
// entries such as "self", which are skipped.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  while (const dirent* e = proc ? ::readdir(proc) : nullptr) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream status("/proc/" + std::string(e->d_name) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("PPid:", 0) == 0 && std::atoi(line.c_str() + 5) == parent) found.push_back(pid);
  }
  if (proc) ::closedir(proc);
  return found;
}

// Lists the numbered entries of the process's `fd` folder, skipping "." and "..".
std::vector<int> descriptors_of(pid_t pid) {
  std::vector<int> fds;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* e = dir ? ::readdir(dir) : nullptr)
    if (e->d_name[0] != '.') fds.push_back(std::atoi(e->d_name));
  if (dir) ::closedir(dir);
  return fds;
}

TEST(ScriptWorker, HoldsOnlyItsSocketAndTheStandardDescriptors) {
  // Stopping any existing worker first means the run below starts a new one while `held` is open.
  STOPSCRIPTWORKER();
  const std::string file = ::testing::TempDir() + "tallio_worker_fd_" + std::to_string(::getpid());
  std::ofstream(file) << "template";
  const int held = ::open(file.c_str(), O_RDONLY);  // inherited by a fork
  ASSERT_GE(held, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(EXECSCRIPT("begin TLWrite('x'); end.", "\n"), "x");
  ::testing::internal::GetCapturedStderr();
  // Exactly one child is expected, the worker; its descriptors must be the three standard ones and
  // one socket.
  const std::vector<pid_t> workers = children_of(::getpid());
  ASSERT_EQ(workers.size(), 1u);
  std::vector<int> fds = descriptors_of(workers.front());
  std::sort(fds.begin(), fds.end());
  EXPECT_EQ(fds, (std::vector<int>{0, 1, 2, 3}));
  STOPSCRIPTWORKER();
  ::close(held);
  ::unlink(file.c_str());
}

// A frame is read only when its announced length is within the bound.
TEST(ScriptFrames, LongerThanTheBoundIsNeverRead) {
  // The header is 9 bytes: the kind byte, then the announced length copied in native byte order.
  struct Case {
    uint64_t announced;
    uint64_t bound;
    TIo expected;
  };
  // The last case announces a length within an unbounded limit, but no payload follows and the
  // sender is closed, so the read ends as CLOSED.
  for (const Case c : {Case{10, 10, TIo::OK}, Case{10, 9, TIo::TOO_LONG},
                       Case{uint64_t{1} << 62, uint64_t{1} << 20, TIo::TOO_LONG},
                       Case{UINT64_MAX, UINT64_MAX, TIo::CLOSED}}) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    char header[9] = {static_cast<char>(OUTCOME)};
    std::memcpy(header + 1, &c.announced, sizeof c.announced);
    ASSERT_EQ(::write(sv[0], header, sizeof header), 9);
    // Only the 10-byte case sends a payload; the TOO_LONG cases must be decided from the header
    // alone.
    if (c.announced == 10) {
      ASSERT_EQ(::write(sv[0], "0123456789", 10), 10);
    }
    ::close(sv[0]);
    uint8_t kind = 0;
    std::string bytes;
    const TIo io = RECVFRAME(sv[1], kind, bytes, TClock::now() + std::chrono::seconds(5), c.bound);
    EXPECT_EQ(io, c.expected) << c.announced << " within " << c.bound;
    if (io == TIo::OK) {
      EXPECT_EQ(bytes, "0123456789");
    }
    ::close(sv[1]);
  }
}

TEST(ScriptCompileFailures, EveryOneIsCompiledOnceARun) {
  CLEARSCRIPTCACHE();
  TScriptLimits l;
  l.MAX_MILLIS = 200;
  SETSCRIPTLIMITS(l);
  // Two more scripts than the cache holds, each made distinct by its leading comment, so cached
  // failures cannot explain the later passes' speed.
  const std::size_t scripts = MAX_SCRIPT_CACHE + 2;
  const auto source = [](std::size_t i) {
    return "{ " + std::to_string(i) + " }\n" + testing::many_variables(20000);
  };
  // Compiling any of them takes the whole time limit: a later pass that
  // compiled even a few again would take seconds.
  for (int pass = 0; pass < 3; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < scripts; ++i) {
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(EXECSCRIPT(source(i), "\n"), "");
      EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                "Compile error:\n time limit of 200 ms exceeded\n");
    }
    if (pass > 0) {
      // Each compile takes the full 200 ms, so a pass compiling even five of them again would pass
      // the 1,000 ms bound.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000))
          << "pass " << pass << " compiled again";
    }
  }
  CLEARSCRIPTCACHE();
  SETSCRIPTLIMITS(TScriptLimits{});
}

}  // namespace
}  // namespace tallio
