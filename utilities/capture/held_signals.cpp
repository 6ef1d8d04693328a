/*
 * Each held signal gets a handler that only records its number, with all signals blocked while it
 * runs. The destructor restores the saved handlers and then raises the last signal it recorded.
 */
#include "held_signals.h"

namespace snapcap {

namespace {

volatile sig_atomic_t noted = 0;

void note(int signal) { noted = signal; }

}  // namespace

HeldSignals::HeldSignals() {
  noted = 0;
  struct sigaction hold {};
  hold.sa_handler = note;
  hold.sa_flags = SA_RESTART;
  sigfillset(&hold.sa_mask);
  for (int i = 0; i < kCount; ++i) {
    if (sigaction(kSignals[i], nullptr, &previous_[i]) != 0 || previous_[i].sa_handler == SIG_IGN)
      continue;
    held_[i] = sigaction(kSignals[i], &hold, nullptr) == 0;
  }
}

HeldSignals::~HeldSignals() {
  for (int i = 0; i < kCount; ++i)
    if (held_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
  const int signal = noted;
  noted = 0;
  // The signal is raised after the restore, so the previous handler acts on it.
  if (signal != 0) raise(signal);
}

}  // namespace snapcap
