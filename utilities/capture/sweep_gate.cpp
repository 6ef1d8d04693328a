#include "sweep_gate.h"

#include "capture_core.h"
#include "gradex.h"

namespace snapcap {

void SweepGate::open() {
  open_ = true;
  ended_ = handled_ = 0;
  samples_.clear();
  queue_.clear();
  next_ = 0;
}

void SweepGate::close() {
  open_ = false;
  samples_.clear();
  queue_.clear();
  next_ = 0;
}

bool SweepGate::wait(std::unique_lock<std::mutex>& lock, uint64_t seen,
                     std::chrono::microseconds timeout) {
  return changed_.wait_for(lock, timeout, [&] { return signals_ != seen; });
}

void SweepGate::handled() {
  handled_ = ended_;
  while (next_ < queue_.size() && handled_ == ended_) {
    const Queued& q = queue_[next_++];
    feed(samples_.data() + q.at, q.size);
  }
  if (next_ == queue_.size()) {
    samples_.clear();
    queue_.clear();
    next_ = 0;
  }
}

int32_t SweepGate::take(const uint8_t* buf, int32_t size) {
  if (!open_) return -1;
  if (handled_ == ended_ && next_ == queue_.size()) return feed(buf, size);
  const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
  if (samples_.size() + n > kQueueLimit && n > 0) return -1;
  queue_.push_back(Queued{samples_.size(), size});
  samples_.insert(samples_.end(), buf, buf + n);
  return 0;
}

int32_t SweepGate::feed(const uint8_t* buf, int32_t size) {
  const int32_t answer = feed_(buf, size);
  if (size == 0) {
    ++ended_;
    signal();
  }
  return answer;
}

void SweepGate::signal() {
  ++signals_;
  changed_.notify_all();
}

SweepGate& sweep_gate() {
  static SweepGate* gate =
      new SweepGate(core_mutex(), [](const uint8_t* buf, int32_t size) {
        return gradex_inch(buf, size, 0, 1);
      });
  return *gate;
}

}  // namespace snapcap
