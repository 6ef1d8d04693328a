// Runs the tallio program as a child process, with its standard output and
// standard error collected.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tallio::testing {

struct Finished {
  int code = -1;
  std::string out, err;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs tallio with `args` in `cwd`.  With `out_fd` >= 0 its standard output
// goes there instead of being collected.
inline Finished run_tallio(const std::vector<std::string>& args, const std::string& cwd,
                           int out_fd = -1) {
  const std::string out = cwd + "/.stdout", err = cwd + "/.stderr";
  std::vector<char*> argv;
  std::string exe = TALLIO_EXE;
  argv.push_back(exe.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0)
    posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = -1;
  Finished f;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    f.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  if (out_fd < 0) f.out = slurp(out);
  f.err = slurp(err);
  unlink(out.c_str());
  unlink(err.c_str());
  return f;
}

// Where a launched tallio's standard output or error goes.
enum class Stream {
  kCollect,        // a file of the test's own, read back into Finished
  kClosed,         // closed before tallio starts
  kDevFull,        // /dev/full: every write fails
  kAppend,         // ">> file" (the file in the run's folder)
  kReadWrite,      // "1<> file": opened for reading and writing, not emptied
};

struct Launch {
  std::vector<std::string> args;
  Stream out = Stream::kCollect;
  std::string out_file;  // for kAppend and kReadWrite
  Stream err = Stream::kCollect;
  std::string err_file;
  rlim_t file_size = RLIM_INFINITY;      // RLIMIT_FSIZE in bytes
  rlim_t address_space = RLIM_INFINITY;  // RLIMIT_AS in bytes
  int timeout_seconds = 60;              // then tallio is killed: code -1
};

namespace detail {

inline void redirect(int fd, Stream how, const std::string& file, const std::string& collect) {
  int opened = -1;
  switch (how) {
    case Stream::kCollect: opened = ::open(collect.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); break;
    case Stream::kClosed: ::close(fd); return;
    case Stream::kDevFull: opened = ::open("/dev/full", O_WRONLY); break;
    case Stream::kAppend: opened = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644); break;
    case Stream::kReadWrite: opened = ::open(file.c_str(), O_RDWR | O_CREAT, 0644); break;
  }
  if (opened < 0) ::_exit(126);
  if (opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

}  // namespace detail

// Runs tallio as `launch` says, in `cwd`, killed when it runs longer than
// the timeout.
inline Finished launch_tallio(const Launch& launch, const std::string& cwd) {
  const std::string out = cwd + "/.stdout", err = cwd + "/.stderr";
  std::vector<std::string> copy = launch.args;
  std::string exe = TALLIO_EXE;
  std::vector<char*> argv{exe.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    detail::redirect(1, launch.out, launch.out_file, out);
    detail::redirect(2, launch.err, launch.err_file, err);
    const rlimit fsize{launch.file_size, launch.file_size};
    const rlimit as{launch.address_space, launch.address_space};
    ::setrlimit(RLIMIT_FSIZE, &fsize);
    ::setrlimit(RLIMIT_AS, &as);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Finished f;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(launch.timeout_seconds);
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      f.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      f.code = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (launch.out == Stream::kCollect) f.out = slurp(out);
  if (launch.err == Stream::kCollect) f.err = slurp(err);
  ::unlink(out.c_str());
  ::unlink(err.c_str());
  return f;
}

}  // namespace tallio::testing
