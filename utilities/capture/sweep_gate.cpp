#include "sweep_gate.h"

#include "capture_core.h"

namespace snapcap {

void SweepGate::open() {
  open_ = true;
  in_sweep_ = false;
  ended_ = handled_ = 0;
  loop_ = std::this_thread::get_id();
}

void SweepGate::close() {
  open_ = false;
  changed_.notify_all();
}

bool SweepGate::wait(std::unique_lock<std::mutex>& lock, uint64_t seen,
                     std::chrono::microseconds timeout) {
  return changed_.wait_for(lock, timeout, [&] { return signals_ != seen; });
}

void SweepGate::handled() {
  handled_ = ended_;
  changed_.notify_all();
}

// A reader delivering on the loop's own thread does so from inside
// reader_getscan, when the loop has handled every sweep before: it never waits.
bool SweepGate::admit(std::unique_lock<std::mutex>& lock, int32_t size) {
  if (!in_sweep_ && std::this_thread::get_id() != loop_)
    changed_.wait(lock, [this] { return !open_ || handled_ >= ended_; });
  if (!open_) return false;
  in_sweep_ = size > 0;
  return true;
}

void SweepGate::fed(int32_t size) {
  if (size != 0) return;
  ++ended_;
  signal();
}

void SweepGate::stream_ended() { signal(); }

void SweepGate::signal() {
  ++signals_;
  changed_.notify_all();
}

SweepGate& sweep_gate() {
  static SweepGate* gate = new SweepGate(core_mutex());
  return *gate;
}

}  // namespace snapcap
