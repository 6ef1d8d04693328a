// Between the reader's data callback, which the reader library may call on a
// thread of its own, and the capture loop.
//
// The callback hands each chunk to the gate, which feeds it to the core and
// signals each end of sweep; the loop waits for that signal rather than
// polling the reader on a timer, so it handles each sweep (and thaws the
// core) as soon as the sweep has ended.  Chunks that come after an end of
// sweep the loop has not handled yet are queued, not fed: after a decode the
// core drops whatever it is fed until the loop thaws it, and a chunk dropped
// then would cut the next sweep short.  The loop feeds the queue once it has
// handled the sweep.  The reader's thread never waits for the loop (only for
// the mutex), so a reader library that calls back under a lock of its own
// cannot deadlock with the loop's reader_getscan.  The queue is bounded: a
// sweep that does not fit is dropped whole, from its first queued chunk to its
// end, and counted as lost, so that the core never grades a sweep with a piece
// of it missing as if it were whole.  Once closed, the gate lets
// no chunk through: nothing enters the core after the capture, however long
// the reader goes on delivering.
//
// Every member is called with mutex() held (wait() is given the lock).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace snapcap {

class SweepGate {
 public:
  // Feeds one chunk to the core: as gradex_inch, a size of 0 ends a sweep.
  using Feed = int32_t (*)(const uint8_t* buf, int32_t size);
  SweepGate(std::mutex& mutex, Feed feed) : mutex_(mutex), feed_(feed) {}
  std::mutex& mutex() { return mutex_; }

  // The capture loop.  open() lets sweeps through from now on; close() ends
  // that and drops what is queued.
  void open();
  void close();
  // Signals so far; a wait ends on the first one after the count it is given.
  uint64_t signals() const { return signals_; }
  // Waits for a signal after `seen`, at most `timeout`; true when one came.
  bool wait(std::unique_lock<std::mutex>& lock, uint64_t seen, std::chrono::microseconds timeout);
  // Every sweep that has ended so far is handled: the queued chunks are fed,
  // up to and including the next end of sweep.
  void handled();

  // The data callback: a chunk from the reader, fed or queued; the core's
  // answer, 0 when queued, -1 when dropped (the gate is closed, or the chunk's
  // sweep did not fit in the queue).
  int32_t take(const uint8_t* buf, int32_t size);
  // Sweeps dropped since open() because the queue was full.
  uint64_t lost() const { return lost_; }
  // The reader's stream has ended, which is signalled.
  void stream_ended() { signal(); }

  // The queue holds at most this many samples; beyond, chunks are dropped.
  static constexpr size_t kQueueLimit = size_t{4} << 20;

 private:
  struct Queued {
    size_t at;
    int32_t size;
  };
  int32_t feed(const uint8_t* buf, int32_t size);
  void signal();
  bool queue(const uint8_t* buf, int32_t size);
  void drop_queued_sweep();

  std::mutex& mutex_;
  Feed feed_;
  std::condition_variable changed_;
  bool open_ = false;
  uint64_t ended_ = 0;    // sweeps ended in the core since open()
  uint64_t handled_ = 0;  // of those, handled by the loop
  uint64_t signals_ = 0;
  std::vector<uint8_t> samples_;  // queued chunks, in order
  std::vector<Queued> queue_;
  size_t next_ = 0;        // the first queued chunk not fed yet
  bool dropping_ = false;  // the rest of the current sweep is dropped, up to its end
  uint64_t lost_ = 0;
};

// The gate of the live capture, on core_mutex(), feeding gradex_inch; it is
// never destroyed, so a reader thread that calls back late finds it still there.
SweepGate& sweep_gate();

}  // namespace snapcap
