// The state behind the gradex_ exports: the current verification, the
// input switch and the host callbacks.  The library keeps one (api/), and
// must not be entered from two threads at once.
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

// The answers a missing callback stands for are the dropping ones.
TREADERINFOPTR call_decode(const Callbacks& c, BARCODE_T* bc);
int32_t call_analyse(const Callbacks& c, char* version);
int32_t call_average(const Callbacks& c, int32_t mismatch);
int32_t call_misscan(const Callbacks& c, BARCODE_T* bc);

}  // namespace gradex
