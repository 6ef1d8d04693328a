#include "sweep_gate.h"

#include "capture_core.h"
#include "gradex.h"

namespace snapcap {

void SweepGate::open() {
  close();
  open_ = true;
  ended_ = handled_ = 0;
  lost_ = 0;
}

void SweepGate::close() {
  open_ = false;
  dropping_ = false;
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
  if (dropping_) {
    if (size == 0) {
      dropping_ = false;
      ++lost_;
    }
    return -1;
  }
  if (handled_ == ended_ && next_ == queue_.size()) return feed(buf, size);
  if (queue(buf, size)) return 0;
  drop_queued_sweep();
  dropping_ = true;
  return -1;
}

// False when the chunk does not fit.
bool SweepGate::queue(const uint8_t* buf, int32_t size) {
  const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
  if (samples_.size() + n > kQueueLimit && n > 0) return false;
  queue_.push_back(Queued{samples_.size(), size});
  samples_.insert(samples_.end(), buf, buf + n);
  return true;
}

// Takes the current sweep's chunks back out of the queue.  A queued sweep is
// queued from its start: chunks are queued only behind an end of sweep, and
// the loop feeds the queue up to an end or to its last chunk.  So the chunks
// behind the last queued end, or all unfed ones when none is queued, are the
// current sweep's.
void SweepGate::drop_queued_sweep() {
  size_t start = queue_.size();
  while (start > next_ && queue_[start - 1].size != 0) --start;
  if (start == queue_.size()) return;
  samples_.resize(queue_[start].at);
  queue_.resize(start);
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
