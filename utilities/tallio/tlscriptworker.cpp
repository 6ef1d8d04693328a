// tlscriptworker - the worker process of the script host (see tlscriptworker.h).
#include "tlscriptworker.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tlscriptframe.h"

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

// A worker whose resident size grew this much beyond its start retires:
// beyond its copy of a scan file's tags (at most REPORT_LIMIT) and what a
// job moves through it.  A retired worker's successor is sent the whole
// table again.
constexpr long kRetireGrowthKiB = static_cast<long>((REPORT_LIMIT * 2 + (std::size_t{64} << 20)) >> 10);
// The host's frames carry a job: its source and code, bounded by the
// engine's heap, and the tags of a scan file's table.
constexpr uint64_t kNoBound = UINT64_MAX;

// ---- the worker process ----

#ifndef TALLIO_NO_ADDRESS_LIMIT
// The worker's own needs beyond what a job's limits give it.
constexpr uint64_t kWorkerSlack = uint64_t{128} << 20;

uint64_t address_space() {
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
uint64_t job_budget(const TScriptLimits& l) {
  return static_cast<uint64_t>(l.MAX_MEMORY) + (uint64_t{64} << 20) +
         static_cast<uint64_t>(std::max<int64_t>(l.MAX_STACK, 0)) + (uint64_t{2} << 20) +
         2 * uint64_t{l.MAX_OUTPUT} + 2 * uint64_t{l.MAX_ADDED} + 4 * uint64_t{l.MAX_SOURCE} +
         kWorkerSlack;
}
#endif

void limit_self(const TScriptLimits& limits) {
  const rlimit nocore{0, 0};
  ::setrlimit(RLIMIT_CORE, &nocore);
#ifndef TALLIO_NO_ADDRESS_LIMIT
  if (limits.MAX_MEMORY > 0 && limits.MAX_OUTPUT > 0 && limits.MAX_ADDED > 0) {
    const uint64_t bound = address_space() + job_budget(limits);
    const rlimit as{bound, bound};
    ::setrlimit(RLIMIT_AS, &as);
  }
#else
  (void)limits;
#endif
}

// The CPU time of this job: what the worker used so far plus the job's
// time limit (rounded up to seconds) and one second.
void limit_cpu(int64_t millis) {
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

long resident_kib() {
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  return used.ru_maxrss;
}

// The worker keeps its socket (moved to kSocketFd), standard error, and
// /dev/null as standard input and output; every other descriptor it
// inherited (the template, the output, the log...) is closed, so that no
// script can reach them.
constexpr int kSocketFd = 3;

void close_inherited(int& fd) {
  if (fd != kSocketFd) {
    ::dup2(fd, kSocketFd);
    ::close(fd);
    fd = kSocketFd;
  }
  if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (null != kSocketFd && null > STDERR_FILENO) ::close(null);
  }
  if (::syscall(SYS_close_range, kSocketFd + 1, ~0U, 0) != 0) {
    const long open_max = ::sysconf(_SC_OPEN_MAX);
    for (long other = kSocketFd + 1; other < open_max; ++other) ::close(static_cast<int>(other));
  }
}

void become_worker(pid_t host, int& fd) {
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
  close_inherited(fd);
}

[[noreturn]] void serve(int fd, pid_t host, const TScriptLimits& limits) {
  become_worker(host, fd);
  limit_self(limits);
  const long start_kib = resident_kib();
  TTagMirror mirror;
  std::string bytes;
  for (;;) {
    uint8_t kind = 0;
    if (RECVFRAME(fd, kind, bytes, TClock::time_point::max(), kNoBound) != TIo::OK || kind != JOB)
      ::_exit(0);
    TScriptJob job;
    if (!DECODEJOB(bytes, job)) ::_exit(2);
    limit_cpu(job.LIMITS.MAX_MILLIS);
    // The code goes to the host as soon as it is compiled, so that a run
    // that ends the worker needs no compiling again.
    TScriptOutcome outcome = RUNSCRIPTJOB(job, mirror, [fd](const std::string& code) {
      SENDFRAME(fd, COMPILED, code, TClock::time_point::max());
    });
    outcome.CODE.clear();
    const bool retiring = resident_kib() - start_kib > kRetireGrowthKiB;
    if (SENDFRAME(fd, retiring ? OUTCOME_RETIRING : OUTCOME, ENCODEOUTCOME(outcome),
                  TClock::time_point::max()) != TIo::OK ||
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

bool same_budget(const TScriptLimits& a, const TScriptLimits& b) {
  return a.MAX_MEMORY == b.MAX_MEMORY && a.MAX_STACK == b.MAX_STACK &&
         a.MAX_OUTPUT == b.MAX_OUTPUT && a.MAX_ADDED == b.MAX_ADDED && a.MAX_SOURCE == b.MAX_SOURCE;
}

// tallio waits for its worker at exit, so that no process of it outlives it.
void end_at_exit() { reap(worker(), true); }

std::string start(TWorker& w, const TScriptLimits& limits) {
  static const bool ends_at_exit = std::atexit(end_at_exit) == 0;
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

std::string ended_text(int status) {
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
void add_tags(const TWorker& w, TScriptJob& job, const TTagResultArray* table, uint64_t generation) {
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
std::string send_job(TWorker& w, TScriptJob& job, const TTagResultArray* table, uint64_t generation,
                    TClock::time_point deadline) {
  if (w.PID > 0 && !same_budget(w.LIMITS, job.LIMITS)) reap(w, true);
  for (int attempt = 0;; ++attempt) {
    if (w.PID < 0)
      if (std::string error = start(w, job.LIMITS); !error.empty()) return error;
    add_tags(w, job, table, generation);
    const TIo io = SENDFRAME(w.FD, JOB, ENCODEJOB(job), deadline);
    if (io == TIo::OK) return {};
    const int status = reap(w, true);
    if (io == TIo::TIMEOUT) return TIMELIMITTEXT(job.LIMITS.MAX_MILLIS);
    if (attempt > 0) return ended_text(status);
  }
}

void take_tags(TWorker& w, const TScriptOutcome& out, TTagResultArray* table, uint64_t generation) {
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
  const TClock::time_point deadline =
      millis > 0 ? TClock::now() + std::chrono::milliseconds(millis) : TClock::time_point::max();
  bool compiling = job.CODE.empty();
  if (const std::string error = send_job(w, job, table, generation, deadline); !error.empty())
    return failed(compiling, error);
  std::string bytes, code;
  for (;;) {
    uint8_t kind = 0;
    // Before the code comes, the outcome of a failed compilation may.
    const uint64_t bound =
        compiling ? std::max(CODEBOUND(job), OUTCOMEBOUND(job)) : OUTCOMEBOUND(job);
    const TIo io = RECVFRAME(w.FD, kind, bytes, deadline, bound);
    if (io == TIo::OK && kind == COMPILED) {
      compiling = false;
      code = std::move(bytes);
      continue;
    }
    TScriptOutcome out;
    if (io == TIo::TIMEOUT) {
      reap(w, true);
      out = failed(compiling, TIMELIMITTEXT(millis));
    } else if (io == TIo::TOO_LONG) {
      reap(w, true);
      out = failed(compiling, "the script engine answered beyond the job's bounds");
    } else if (io != TIo::OK || (kind != OUTCOME && kind != OUTCOME_RETIRING) ||
               !DECODEOUTCOME(bytes, out)) {
      const int status = reap(w, true);
      const bool cpu = WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU;
      out = failed(compiling, cpu ? TIMELIMITTEXT(millis) : ended_text(status));
    } else {
      if (kind == OUTCOME_RETIRING) reap(w, false);
      take_tags(w, out, table, generation);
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
