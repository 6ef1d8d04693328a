#include "device.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>

#include "platform/files.h"

namespace reader {

namespace {

// Four upper-case hex digits, zero-padded: id 786 gives "0312", and a negative id wraps through
// unsigned to eight digits.
std::string hex_id(int32_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(id));
  return buf;
}

void say(READERSTATUS_T status, const std::vector<std::string>& lines) {
  if (status == nullptr) return;
  for (const std::string& l : lines) status(l.c_str());
}

// The reader's last calibration: when its calibration file was written, in
// seconds since 1970; -1 when that is not known or does not fit in 31 bits.
int32_t calibration_date(const char* calibfile) {
  const std::optional<long long> when = platform::modification_time(calibfile);
  if (!when || *when < 0 || *when > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(*when);
}

}  // namespace

// A std::thread that is still joinable when destroyed calls std::terminate, so a worker that stop
// could not join is detached here.
Device::~Device() {
  stop();
  // Only left joinable when the process ends from inside the data callback.
  if (worker_.joinable()) worker_.detach();
}

// Reads the settings afresh on each call and leaves the active reader alone; every described entry
// gets a pointer to the one shared description, which lives only until this call returns.
int32_t Device::enumerate(READERENUM_T callback, const char* inifile) {
  if (inifile == nullptr) return READER_EBADARG;
  std::string error;
  std::optional<Settings> s = read_settings(inifile, error);
  if (!s) return READER_ESETTINGS;
  if (callback != nullptr) {
    for (const ReaderEntry& e : s->readers)
      callback(e.id, e.port.c_str(), e.described ? &s->description : nullptr);
  }
  return static_cast<int32_t>(s->readers.size());
}

int32_t Device::activate(READERSTATUS_T status, const char* calibfile, const char* inifile,
                         int32_t id) {
  // Any running stream is stopped and its worker joined before the state that worker reads is
  // replaced.
  stop();
  std::vector<std::string> lines;
  int32_t result = READER_OK;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Deactivating first means every failure below leaves the reader inactive with no source.
    active_ = false;
    source_.reset();
    std::string error;
    std::optional<Settings> s;
    const ReaderEntry* entry = nullptr;
    if (calibfile == nullptr || inifile == nullptr) {
      result = READER_EBADARG;
    } else if (!(s = read_settings(inifile, error))) {
      lines.push_back("Reader settings: " + error);
      result = READER_ESETTINGS;
    } else if (auto it = std::find_if(s->readers.begin(), s->readers.end(),
                                      [&](const ReaderEntry& e) { return e.id == id; });
               it == s->readers.end()) {
      lines.push_back("Reader " + hex_id(id) + " not found");
      result = READER_ENOREADER;
    } else if (entry = &*it; !platform::read_file(calibfile, size_t{16} << 20)) {
      lines.push_back(std::string("Calibration file ") + calibfile + " cannot be read");
      result = READER_ECALIBRATION;
    } else if (auto source = open_sweeps(s->sweeps, s->faults, error); !source) {
      lines.push_back("Reader " + hex_id(id) + ": " + error);
      result = READER_ESOURCE;
    } else {
      lines.push_back("Reader " + hex_id(id) + " on " + entry->port + " activated, " +
                      std::to_string(source->count()) + " sweeps");
      source_ = std::move(source);
      described_ = entry->described;
      settings_ = std::move(*s);
      settings_.description.LASTCAL = calibration_date(calibfile);
      active_ = true;
    }
  }
  // Status lines are sent after the lock is released, so the status callback never runs while
  // mutex_ is held.
  say(status, lines);
  return result;
}

int32_t Device::info(TNEWREADERINFO* out) {
  if (out == nullptr) return READER_EBADARG;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return READER_ENOTACTIVE;
  // An entry whose third field is 0 activates but gives no description.
  if (!described_) return READER_ENOREADER;
  *out = settings_.description;
  return READER_OK;
}

int32_t Device::start(READERDATA_T callback) {
  if (callback == nullptr) return READER_EBADARG;
  // stop joins any previous worker unless it runs on that worker, so a worker still joinable below
  // means start was called from inside the data callback.
  stop();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return READER_ENOTACTIVE;
  if (worker_.joinable()) return READER_EBADARG;  // restarted from inside the data callback
  data_ = callback;
  running_ = true;
  ended_ = false;
  delivered_ = 0;
  busy_left_ = settings_.faults.busy;
  quit_ = false;
  job_ = Job::kNone;
  ready_ = false;
  triggered_ = false;
  ended_sweeps_ = reported_ = 0;
  using Delivery = SweepPlan::Delivery;
  // With kCaller no thread is started, and getscan_here does the work on each call.
  if (settings_.sweeps.delivery == Delivery::kOnRequest) worker_ = std::thread(&Device::work, this);
  if (settings_.sweeps.delivery == Delivery::kFreeRunning)
    worker_ = std::thread(&Device::run_free, this);
  return READER_OK;
}

// quit_ and running_ are set in one locked step, so neither the worker's wait nor deliver's check
// can miss the stop.
int32_t Device::stop() {
  std::thread finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    quit_ = true;
    wake_.notify_all();
    // From inside the data callback the worker cannot be joined; it ends on its
    // own once the callback returns, and the next start, stop or unload joins it.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
      finished = std::move(worker_);
  }
  // Joined outside the lock, because the worker needs mutex_ to notice quit_ and finish.
  if (finished.joinable()) finished.join();
  return READER_OK;
}

int32_t Device::getscan() {
  SweepPlan::Delivery delivery;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the mode is read under the lock; each getscan variant takes the lock itself.
    delivery = settings_.sweeps.delivery;
  }
  switch (delivery) {
    case SweepPlan::Delivery::kOnRequest:
      return getscan_from_worker();
    case SweepPlan::Delivery::kFreeRunning:
      return getscan_free_running();
    default:
      return getscan_here();
  }
}

// Checks run in priority order: ended stream, stopped reader, injected failure, busy countdown,
// then exhaustion. With busy=2, two calls answer READER_EBUSY and the third hands out a sweep and
// reloads the countdown to 2. With fail_after=3, requests fail once three sweeps were handed out.
Device::Job Device::next_job(int32_t& answer, size_t& index) {
  const Faults& f = settings_.faults;
  if (ended_) {
    answer = READER_EENDED;
  } else if (!running_) {
    answer = READER_ENOTACTIVE;
  } else if (f.fail_after >= 0 && delivered_ >= static_cast<size_t>(f.fail_after)) {
    answer = f.fail_code;
  } else if (busy_left_ > 0) {
    --busy_left_;
    answer = READER_EBUSY;
  } else if (delivered_ >= source_->count()) {
    // delivered_ is not advanced for kEnd; whoever sends the end marker sets ended_.
    return Job::kEnd;
  } else {
    index = delivered_++;
    busy_left_ = f.busy;
    return Job::kSweep;
  }
  return Job::kNone;
}

bool Device::deliver(READERDATA_T callback, const std::vector<uint8_t>& samples) {
  const size_t chunk = static_cast<size_t>(settings_.sweeps.chunk);
  // With chunk 256 and a 1000-byte sweep, the sizes sent are 256, 256, 256 and 232, then the
  // closing 0.
  for (size_t at = 0; at < samples.size(); at += chunk) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!running_) return false;
    }
    callback(samples.data() + at, static_cast<int32_t>(std::min(chunk, samples.size() - at)));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Rechecked before the closing chunk too, so a sweep stopped midway never gets its end and is
    // reported incomplete.
    if (!running_) return false;
  }
  callback(samples.data(), 0);
  return true;
}

int32_t Device::getscan_here() {
  std::unique_lock<std::mutex> lock(mutex_);
  int32_t answer = READER_OK;
  size_t index = 0;
  const Job job = next_job(answer, index);
  if (job == Job::kNone) return answer;
  const READERDATA_T callback = data_;
  // Holding its own reference keeps the source alive if activate resets source_ while the sweep is
  // made unlocked.
  std::shared_ptr<const SweepSource> source = source_;
  // ended_ is set before the end marker goes out, so a getscan from inside that callback already
  // answers READER_EENDED.
  if (job == Job::kEnd) ended_ = true;
  lock.unlock();
  if (job == Job::kEnd) {
    callback(nullptr, -1);
    return READER_EENDED;
  }
  return deliver(callback, source->sweep(index)) ? READER_OK : READER_ENOTACTIVE;
}

int32_t Device::getscan_from_worker() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A sweep the worker completed is reported exactly once, then the flag clears.
  if (ready_) {
    ready_ = false;
    return READER_OK;
  }
  // While a job is in flight the answer is busy; once stopped, a pending sweep answers
  // READER_ENOTACTIVE, but a pending end is always sent by the worker and so stays busy.
  if (job_ != Job::kNone) return running_ || job_ == Job::kEnd ? READER_EBUSY : READER_ENOTACTIVE;
  int32_t answer = READER_OK;
  size_t index = 0;
  const Job job = next_job(answer, index);
  if (job == Job::kNone) return answer;
  job_ = job;
  job_index_ = index;
  wake_.notify_all();
  return READER_EBUSY;
}

void Device::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Woken by a new job or by stop; quit_ is tested first, so a job queued before a stop is
    // dropped.
    wake_.wait(lock, [this] { return quit_ || job_ != Job::kNone; });
    if (quit_) break;
    const Job job = job_;
    const size_t index = job_index_;
    const READERDATA_T callback = data_;
    std::shared_ptr<const SweepSource> source = source_;
    lock.unlock();
    bool complete = true;
    if (job == Job::kEnd)
      callback(nullptr, -1);
    else
      complete = deliver(callback, source->sweep(index));
    lock.lock();
    if (job == Job::kEnd) ended_ = true;
    // Only a complete sweep is reported; one cut short by stop leaves ready_ false.
    ready_ = job == Job::kSweep && complete;
    job_ = Job::kNone;
  }
}

int32_t Device::getscan_free_running() {
  std::lock_guard<std::mutex> lock(mutex_);
  // One ended sweep is reported per call, so a caller polling slower than the worker still counts
  // every sweep, and the backlog drains even after the stream ended.
  if (reported_ < ended_sweeps_) {
    ++reported_;
    return READER_OK;
  }
  if (ended_) return READER_EENDED;
  if (!running_) return READER_ENOTACTIVE;
  const Faults& f = settings_.faults;
  // Here fail_after counts sweeps reported, not delivered, and the worker keeps delivering
  // regardless.
  if (f.fail_after >= 0 && reported_ >= static_cast<size_t>(f.fail_after)) return f.fail_code;
  // The first poll releases the worker waiting at the start of run_free.
  if (!triggered_) {
    triggered_ = true;
    wake_.notify_all();
  }
  return READER_EBUSY;
}

bool Device::pause(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until) {
  // wait_until answers the predicate, true when quit_ was set before the deadline, so the negation
  // means the pause ran its full course.
  return !wake_.wait_until(lock, until, [this] { return quit_; });
}

// Each sweep is made while the pause before it runs, so that the pause is the
// configured one however long the making takes (unless longer still).
void Device::run_free() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return quit_ || triggered_; });
  if (quit_) return;
  const READERDATA_T callback = data_;
  std::shared_ptr<const SweepSource> source = source_;
  const SweepPlan plan = settings_.sweeps;
  // The seeded generator makes the gaps repeat from run to run; with 100 and 1000 each gap lies
  // between 0.1 and 1 ms.
  std::minstd_rand gaps(plan.seed);
  std::uniform_int_distribution<long> gap_us(plan.gap_min_us, plan.gap_max_us);
  // The first deadline counts from the trigger, each later one from the end of the previous
  // delivery.
  Clock::time_point next = Clock::now() + std::chrono::milliseconds(plan.start_ms);
  for (size_t index = 0; index < source->count(); ++index) {
    lock.unlock();
    // Made without the lock, so getscan and stop are not held up while the sweep is built.
    const std::vector<uint8_t> samples = source->sweep(index);
    lock.lock();
    if (!pause(lock, next)) return;
    lock.unlock();
    const bool complete = deliver(callback, samples);
    lock.lock();
    if (!complete) return;
    ++ended_sweeps_;
    next = Clock::now() + std::chrono::microseconds(gap_us(gaps));
  }
  lock.unlock();
  // The end marker goes out only after every sweep was delivered; a stop ends the worker earlier
  // without it.
  callback(nullptr, -1);
  lock.lock();
  ended_ = true;
}

}  // namespace reader
