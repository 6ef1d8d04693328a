// Between the reader's data callback, which the reader library may call on a
// thread of its own, and the capture loop.
//
// The callback feeds the core and signals each end of sweep; the loop waits
// for that signal rather than polling the reader on a timer, so it handles
// each sweep (and thaws the core) as soon as the sweep has ended.  The first
// chunk of a new sweep is held back until the loop has handled every sweep
// that ended before it: after a decode the core drops whatever it is fed until
// the loop thaws it, and a chunk dropped then would cut the next sweep short.
// Once closed, the gate lets no chunk through: nothing enters the core after
// the capture, however long the reader goes on delivering.
//
// Every member is called with mutex() held, through the lock passed in where
// it waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace snapcap {

class SweepGate {
 public:
  explicit SweepGate(std::mutex& mutex) : mutex_(mutex) {}
  std::mutex& mutex() { return mutex_; }

  // The capture loop.  open() lets sweeps through from now on and makes the
  // calling thread the loop's; close() ends that and lets held chunks go.
  void open();
  void close();
  // Signals so far; a wait ends on the first one after the count it is given.
  uint64_t signals() const { return signals_; }
  // Waits for a signal after `seen`, at most `timeout`; true when one came.
  bool wait(std::unique_lock<std::mutex>& lock, uint64_t seen, std::chrono::microseconds timeout);
  // Every sweep that has ended so far is handled: a held chunk may go on.
  void handled();

  // The data callback.  Whether a chunk of `size` may be fed to the core now,
  // after waiting while it starts a sweep that must be held back; false: drop it.
  bool admit(std::unique_lock<std::mutex>& lock, int32_t size);
  // After the chunk was fed: a size of 0 ended a sweep, which is signalled.
  void fed(int32_t size);
  // The reader's stream has ended, which is signalled.
  void stream_ended();

 private:
  void signal();

  std::mutex& mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool in_sweep_ = false;  // a chunk went through since the last end of sweep
  uint64_t ended_ = 0;     // sweeps ended since open()
  uint64_t handled_ = 0;   // of those, handled by the loop
  uint64_t signals_ = 0;
  std::thread::id loop_;
};

// The gate of the live capture, on core_mutex(); it is never destroyed, so a
// reader thread that calls back late finds it still there.
SweepGate& sweep_gate();

}  // namespace snapcap
