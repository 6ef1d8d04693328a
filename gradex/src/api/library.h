// The library's one instance behind the gradex_ exports: the state the
// exports share (current verification, input switch, callbacks), the sweep
// that live capture feeds, what the current verification's run keeps from
// one scan to the next, and the coordinator that runs them.
#pragma once

#include "base/core_state.h"
#include "grade/run_state.h"
#include "verify/coordinator.h"
#include "verify/sweep.h"

namespace gradex {

struct Library {
  CoreState core;
  Sweep sweep;
  RunState run;
  SweepCoordinator coordinator;
  Library();
};

// The one instance: a global because the gradex_ exports are plain C
// functions that share it between calls and take no handle.
Library& library();
inline CoreState& core() { return library().core; }

// Ends the library's use: runs the exit operation of each symbology set up,
// frees the own verification and makes the instance afresh, as the library
// is when loaded (a later gradex_init sets everything up again).  The
// library registers it to run at process end.
void release_library();

}  // namespace gradex
