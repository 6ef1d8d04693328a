// The stand-in reader: its activation, its stream of sweeps and the optional
// worker thread that delivers them.
//
// A sweep is delivered as chunks of the configured size through the data
// callback, then a chunk of size 0; after the last sweep comes a negative size
// and every later reader_getscan answers READER_EENDED.  On the caller's thread
// (the default) reader_getscan delivers the whole sweep before it answers 0.
// With a worker thread, a reader_getscan that finds the reader idle asks the
// worker for the next sweep and answers "not yet"; once the worker has
// delivered it, the next reader_getscan answers 0.  So a caller that thaws its
// decoder before polling again never loses a sweep.  A free-running worker
// (thread=2) delivers every sweep on its own from the first reader_getscan on,
// with a pause between sweeps, whatever the caller does meanwhile; each
// reader_getscan then answers 0 once for every sweep that has ended.  The data
// callback is always called without the reader's lock held, so it may call
// reader_stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reader.h"
#include "settings.h"
#include "sweeps.h"

namespace reader {

class Device {
 public:
  ~Device();
  int32_t enumerate(READERENUM_T callback, const char* inifile);
  int32_t activate(READERSTATUS_T status, const char* calibfile, const char* inifile, int32_t id);
  int32_t info(TNEWREADERINFO* out);
  int32_t start(READERDATA_T callback);
  int32_t getscan();
  int32_t stop();

 private:
  enum class Job { kNone, kSweep, kEnd };

  // What the next sweep request does; with the lock held.  kNone: answer `answer`.
  Job next_job(int32_t& answer, size_t& index);
  // Sends one sweep's chunks and its closing empty chunk; false when the reader
  // was stopped on the way.
  bool deliver(READERDATA_T callback, const std::vector<uint8_t>& samples);
  int32_t getscan_here();
  int32_t getscan_from_worker();
  int32_t getscan_free_running();
  void work();
  void run_free();
  // Waits with the lock held; false when the reader was stopped meanwhile.
  bool pause(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until);

  std::mutex mutex_;
  std::condition_variable wake_;
  // Activation.
  bool active_ = false;
  bool described_ = false;
  Settings settings_;
  std::shared_ptr<const SweepSource> source_;
  // The stream.
  READERDATA_T data_ = nullptr;
  bool running_ = false;
  bool ended_ = false;
  size_t delivered_ = 0;
  int busy_left_ = 0;
  // The worker.
  std::thread worker_;
  bool quit_ = false;
  Job job_ = Job::kNone;
  size_t job_index_ = 0;
  bool ready_ = false;
  // The free-running worker.
  bool triggered_ = false;  // the first reader_getscan came
  size_t ended_sweeps_ = 0;
  size_t reported_ = 0;  // of those, answered 0 for
};

}  // namespace reader
