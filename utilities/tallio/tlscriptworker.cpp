// tlscriptworker - the worker process of the script host (see tlscriptworker.h).
#include "tlscriptworker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Sanitizers reserve terabytes of address space: no address-space bound
// there (the engine's heap limit still holds).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALLIO_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TALLIO_NO_ADDRESS_LIMIT 1
#endif
#endif

namespace tallio {
namespace {

using Clock = std::chrono::steady_clock;

// Frames on the socket: a kind byte, a 64-bit length, the bytes.
enum TFrameKind : uint8_t { JOB = 1, COMPILED = 2, OUTCOME = 3, OUTCOME_RETIRING = 4 };
constexpr std::size_t kHeader = 1 + sizeof(uint64_t);
// A worker whose resident size grew this much beyond its start retires.
constexpr long kRetireGrowthKiB = 64 << 10;

enum class TIo { OK, CLOSED, TIMEOUT };

// Waits for `events` on fd until the deadline.
TIo await(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    int wait_ms = -1;
    if (deadline != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return TIo::TIMEOUT;
      wait_ms = static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
    }
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, wait_ms);
    if (n > 0) return (p.revents & events) ? TIo::OK : TIo::CLOSED;
    if (n < 0 && errno != EINTR) return TIo::CLOSED;
  }
}

TIo sendall(int fd, const char* data, std::size_t len, Clock::time_point deadline) {
  while (len > 0) {
    if (const TIo io = await(fd, POLLOUT, deadline); io != TIo::OK) return io;
    const ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return TIo::CLOSED;
    data += n;
    len -= static_cast<std::size_t>(n);
  }
  return TIo::OK;
}

TIo recvall(int fd, char* data, std::size_t len, Clock::time_point deadline) {
  while (len > 0) {
    if (const TIo io = await(fd, POLLIN, deadline); io != TIo::OK) return io;
    const ssize_t n = ::recv(fd, data, len, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return TIo::CLOSED;
    data += n;
    len -= static_cast<std::size_t>(n);
  }
  return TIo::OK;
}

TIo sendframe(int fd, TFrameKind kind, const std::string& bytes, Clock::time_point deadline) {
  char header[kHeader];
  header[0] = static_cast<char>(kind);
  const uint64_t len = bytes.size();
  std::memcpy(header + 1, &len, sizeof len);
  const TIo io = sendall(fd, header, kHeader, deadline);
  return io == TIo::OK ? sendall(fd, bytes.data(), bytes.size(), deadline) : io;
}

TIo recvframe(int fd, uint8_t& kind, std::string& bytes, Clock::time_point deadline) {
  char header[kHeader];
  if (const TIo io = recvall(fd, header, kHeader, deadline); io != TIo::OK) return io;
  kind = static_cast<uint8_t>(header[0]);
  uint64_t len = 0;
  std::memcpy(&len, header + 1, sizeof len);
  try {
    bytes.resize(len);
  } catch (...) {
    return TIo::CLOSED;
  }
  return recvall(fd, bytes.data(), len, deadline);
}

// ---- the worker process ----

#ifndef TALLIO_NO_ADDRESS_LIMIT
// The worker's own needs beyond what a job's limits give it.
constexpr uint64_t kWorkerSlack = uint64_t{128} << 20;

uint64_t addressspace() {
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The address space a job may add to the worker: the engine's heap limit
// and the room it keeps to unwind, the value stacks, the output and the
// tags in the worker and on their way, the source and code.
uint64_t jobbudget(const TScriptLimits& l) {
  return static_cast<uint64_t>(l.MAX_MEMORY) + (uint64_t{64} << 20) +
         static_cast<uint64_t>(std::max<int64_t>(l.MAX_STACK, 0)) + (uint64_t{2} << 20) +
         2 * uint64_t{l.MAX_OUTPUT} + 2 * uint64_t{l.MAX_ADDED} + 4 * uint64_t{l.MAX_SOURCE} +
         kWorkerSlack;
}
#endif

void limitself(const TScriptLimits& limits) {
  const rlimit nocore{0, 0};
  ::setrlimit(RLIMIT_CORE, &nocore);
#ifndef TALLIO_NO_ADDRESS_LIMIT
  if (limits.MAX_MEMORY > 0 && limits.MAX_OUTPUT > 0 && limits.MAX_ADDED > 0) {
    const uint64_t bound = addressspace() + jobbudget(limits);
    const rlimit as{bound, bound};
    ::setrlimit(RLIMIT_AS, &as);
  }
#else
  (void)limits;
#endif
}

// The CPU time of this job: what the worker used so far plus the job's
// time limit (rounded up to seconds) and one second.
void limitcpu(int64_t millis) {
  rlimit cpu{};
  ::getrlimit(RLIMIT_CPU, &cpu);
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  if (millis > 0) {
    const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1);
    cpu.rlim_cur =
        std::min<rlim_t>(spent + static_cast<rlim_t>((millis + 999) / 1000) + 1, cpu.rlim_max);
  } else {
    cpu.rlim_cur = cpu.rlim_max;
  }
  ::setrlimit(RLIMIT_CPU, &cpu);
}

long residentkib() {
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  return used.ru_maxrss;
}

void becomeworker(pid_t host) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != host) ::_exit(0);
  // Faults end the worker at once: no handler of the host's (a sanitizer's
  // or the fuzzer's) reports them as the host's own.
  for (const int sig :
       {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGXCPU, SIGTERM, SIGINT, SIGHUP, SIGALRM}) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
  if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (null > STDERR_FILENO) ::close(null);
  }
}

[[noreturn]] void serve(int fd, pid_t host, const TScriptLimits& limits) {
  becomeworker(host);
  limitself(limits);
  const long start_kib = residentkib();
  TTagMirror mirror;
  std::string bytes;
  for (;;) {
    uint8_t kind = 0;
    if (recvframe(fd, kind, bytes, Clock::time_point::max()) != TIo::OK || kind != JOB) ::_exit(0);
    TScriptJob job;
    if (!DECODEJOB(bytes, job)) ::_exit(2);
    limitcpu(job.LIMITS.MAX_MILLIS);
    // The code goes to the host as soon as it is compiled, so that a run
    // that ends the worker needs no compiling again.
    TScriptOutcome outcome = RUNSCRIPTJOB(job, mirror, [fd](const std::string& code) {
      sendframe(fd, COMPILED, code, Clock::time_point::max());
    });
    outcome.CODE.clear();
    const bool retiring = residentkib() - start_kib > kRetireGrowthKiB;
    if (sendframe(fd, retiring ? OUTCOME_RETIRING : OUTCOME, ENCODEOUTCOME(outcome),
                  Clock::time_point::max()) != TIo::OK ||
        retiring)
      ::_exit(0);
  }
}

// ---- the host's side ----

struct TWorker {
  pid_t PID = -1;
  int FD = -1;
  TScriptLimits LIMITS;     // those it was started with
  bool SYNCED = false;      // its mirror holds the first SYNCEDCOUNT entries of
  uint64_t GENERATION = 0;  // the table of this generation
  std::size_t SYNCEDCOUNT = 0;
  std::size_t PEAK = 0;  // largest resident size of the workers ended
};

TWorker& worker() {
  static TWorker w;
  return w;
}

// Waits for the worker to end (killing it first when `kill`), noting its
// peak size; answers its wait status.
int reap(TWorker& w, bool kill) {
  int status = 0;
  if (w.PID > 0) {
    if (kill) ::kill(w.PID, SIGKILL);
    ::close(w.FD);
    rusage used{};
    while (::wait4(w.PID, &status, 0, &used) < 0 && errno == EINTR) {
    }
    w.PEAK = std::max(w.PEAK, static_cast<std::size_t>(used.ru_maxrss) * 1024);
  }
  w.PID = -1;
  w.FD = -1;
  w.SYNCED = false;
  return status;
}

bool samebudget(const TScriptLimits& a, const TScriptLimits& b) {
  return a.MAX_MEMORY == b.MAX_MEMORY && a.MAX_STACK == b.MAX_STACK &&
         a.MAX_OUTPUT == b.MAX_OUTPUT && a.MAX_ADDED == b.MAX_ADDED && a.MAX_SOURCE == b.MAX_SOURCE;
}

// tallio waits for its worker at exit, so that no process of it outlives it.
void endatexit() { reap(worker(), true); }

std::string start(TWorker& w, const TScriptLimits& limits) {
  static const bool ends_at_exit = std::atexit(endatexit) == 0;
  (void)ends_at_exit;
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    return std::string("the script engine could not be started: ") + std::strerror(errno);
  std::fflush(nullptr);
  const pid_t host = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(sv[0]);
    serve(sv[1], host, limits);
  }
  ::close(sv[1]);
  if (pid < 0) {
    ::close(sv[0]);
    return std::string("the script engine could not be started: ") + std::strerror(errno);
  }
  w.PID = pid;
  w.FD = sv[0];
  w.LIMITS = limits;
  w.SYNCED = false;
  return {};
}

std::string endedtext(int status) {
  if (WIFSIGNALED(status))
    return "the script engine ended with signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  return "the script engine ended with exit code " + std::to_string(WEXITSTATUS(status));
}

// A job the worker did not finish: failed in the step it was in.
TScriptOutcome failed(bool compiling, const std::string& text) {
  TScriptOutcome out;
  if (compiling) {
    out.STATUS = TScriptStatus::COMPILE_FAILED;
    out.MESSAGES = ' ' + text + '\n';
  } else {
    out.STATUS = TScriptStatus::RUN_FAILED;
    out.ERROR = text;
  }
  return out;
}

// Puts into the job what the worker's copy of the table lacks.
void addtags(const TWorker& w, TScriptJob& job, const TTagResultArray* table, uint64_t generation) {
  job.HAS_TABLE = table != nullptr;
  job.TABLE_RESET = !(w.SYNCED && w.GENERATION == generation && table);
  job.TAGS.clear();
  if (!table) return;
  const auto& keys = table->keys();
  for (std::size_t i = job.TABLE_RESET ? 0 : w.SYNCEDCOUNT; i < keys.size(); ++i)
    job.TAGS.emplace_back(keys[i], *table->find(keys[i]));
}

// Sends the job to a running worker, starting one when none runs or the
// one that runs has other bounds, or ended since its last job.
std::string sendjob(TWorker& w, TScriptJob& job, const TTagResultArray* table, uint64_t generation,
                    Clock::time_point deadline) {
  if (w.PID > 0 && !samebudget(w.LIMITS, job.LIMITS)) reap(w, true);
  for (int attempt = 0;; ++attempt) {
    if (w.PID < 0)
      if (std::string error = start(w, job.LIMITS); !error.empty()) return error;
    addtags(w, job, table, generation);
    const TIo io = sendframe(w.FD, JOB, ENCODEJOB(job), deadline);
    if (io == TIo::OK) return {};
    const int status = reap(w, true);
    if (io == TIo::TIMEOUT) return TIMELIMITTEXT(job.LIMITS.MAX_MILLIS);
    if (attempt > 0) return endedtext(status);
  }
}

void taketags(TWorker& w, const TScriptOutcome& out, TTagResultArray* table, uint64_t generation) {
  if (!table) return;
  for (const auto& [key, value] : out.ADDED) table->add(key, value);
  w.SYNCED = w.PID > 0;
  w.GENERATION = generation;
  w.SYNCEDCOUNT = table->size();
}

}  // namespace

TScriptOutcome RUNINSCRIPTWORKER(TScriptJob& job, TTagResultArray* table, uint64_t generation) {
  auto& w = worker();
  const int64_t millis = job.LIMITS.MAX_MILLIS;
  const Clock::time_point deadline =
      millis > 0 ? Clock::now() + std::chrono::milliseconds(millis) : Clock::time_point::max();
  bool compiling = job.CODE.empty();
  if (const std::string error = sendjob(w, job, table, generation, deadline); !error.empty())
    return failed(compiling, error);
  std::string bytes, code;
  for (;;) {
    uint8_t kind = 0;
    const TIo io = recvframe(w.FD, kind, bytes, deadline);
    if (io == TIo::OK && kind == COMPILED) {
      compiling = false;
      code = std::move(bytes);
      continue;
    }
    TScriptOutcome out;
    if (io == TIo::TIMEOUT) {
      reap(w, true);
      out = failed(compiling, TIMELIMITTEXT(millis));
    } else if (io != TIo::OK || (kind != OUTCOME && kind != OUTCOME_RETIRING) ||
               !DECODEOUTCOME(bytes, out)) {
      const int status = reap(w, true);
      const bool cpu = WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU;
      out = failed(compiling, cpu ? TIMELIMITTEXT(millis) : endedtext(status));
    } else {
      if (kind == OUTCOME_RETIRING) reap(w, false);
      taketags(w, out, table, generation);
    }
    out.CODE = std::move(code);
    return out;
  }
}

std::size_t STOPSCRIPTWORKER() {
  auto& w = worker();
  reap(w, true);
  return std::exchange(w.PEAK, 0);
}

}  // namespace tallio
