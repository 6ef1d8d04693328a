// Library-wide state behind the gradex_ exports.  The core keeps one
// instance per process and must not be entered from two threads at once.
#pragma once

#include "gradex.h"

namespace gradex {

struct Callbacks {
  DECODE_T decode = nullptr;
  ANALYSE_T analyse = nullptr;
  AVERAGE_T average = nullptr;
  MISSCAN_T misscan = nullptr;
};

struct CoreState {
  PSP own = nullptr;      // created by the first gradex_init, freed at process end
  PSP current = nullptr;  // what gradex_data, load, save and live capture work on
  bool input_enabled = true;
  Callbacks callbacks;
};

// Called for every detected element, so it is inline; the state is
// constant-initialised, so it is ready before any constructor runs.
extern CoreState g_core_state;
inline CoreState& core() { return g_core_state; }

// The answers a missing callback stands for are the dropping ones.
TREADERINFOPTR call_decode(BARCODE_T* bc);
int32_t call_analyse(char* version);
int32_t call_average(int32_t mismatch);
int32_t call_misscan(BARCODE_T* bc);

// Frees the own verification and runs the symbologies' exit operations;
// registered once, runs at process end.  Tests may call it to start afresh.
void release_core_for_tests();

}  // namespace gradex
