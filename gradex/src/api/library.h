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

Library& library();
inline CoreState& core() { return library().core; }

// Frees the own verification, runs the symbologies' exit operations and
// makes the instance afresh, as the library is when loaded (registered
// once, runs at process end; tests call it to start afresh).
void release_core_for_tests();

}  // namespace gradex
