// SIGHUP, SIGINT and SIGTERM held back while a HeldSignals lives: one that arrives
// meanwhile, on whatever thread, is only noted, and raised again when the
// HeldSignals ends.  Work that goes through temporary files (the save) thus
// finishes and removes them before the signal ends the process.  A signal
// the process ignores stays ignored.
#pragma once

#include <signal.h>

namespace snapcap {

class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};
  static constexpr int kCount = sizeof kSignals / sizeof kSignals[0];
  struct sigaction previous_[kCount] = {};
  bool held_[kCount] = {};
};

}  // namespace snapcap
