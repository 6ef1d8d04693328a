// The coordinator of a sweep: takes the elements detection finds, has the
// finder look for a symbol after each one, and for a decode (or an
// incomplete scan the caller keeps) runs the host callbacks, grades the
// scan and averages the verification.
#pragma once

#include <cstdint>

#include "base/core_state.h"
#include "base/records.h"
#include "capture/element_sink.h"
#include "grade/run_state.h"
#include "gradex.h"
#include "verify/sweep.h"

namespace gradex {

class SweepCoordinator final : public ElementSink {
 public:
  // `core` is the library's state (current verification, input switch,
  // callbacks); `sweep` the sweep it runs; `run` what the current
  // verification's run keeps from one scan to the next.
  SweepCoordinator(CoreState& core, Sweep& sweep, RunState& run);

  void begin_sweep(int32_t first_sample) override;
  void begin_streamed_sweep(int32_t first_sample) override;
  // Stores the element and runs the finder and, for a decode or a salvaged
  // scan, the host callbacks.  Answers -1 no current verification / input
  // frozen / salvaged scan dropped; 5 merged; else the finder's answer
  // (0 decoded, 1 nothing, 2 start pending, 3 incomplete, 7 locked).
  int32_t take_element(uint16_t width, int32_t sample, uint8_t type,
                       const PassRecord& pass) override;

  // The accept step: scan `slot`, decoded with reader description r from
  // `elements`, becomes a stored, graded and averaged scan of the current
  // verification.
  void accept_scan(int slot, const TNEWREADERINFO& r, SCANINFO_T& scan,
                   const ElementRing& elements);

 private:
  int32_t take_bar_or_space(const PassRecord& pass);
  int32_t take_element_otherwise(PSP psp, uint16_t width, int32_t sample, uint8_t type,
                                 const PassRecord& pass);
  void salvage_pass(PSP psp, int slot, BARCODE_T* bc);
  void hand_over(int slot, BARCODE_T* bc, const ElementRing& elements);
  void empty_marks() { sweep_.elements.marks = RingMarks{}; }

  CoreState& core_;
  Sweep& sweep_;
  RunState& run_;
  // Where the finder decodes when the verification has no slot for the
  // next scan (a loaded verification whose SCANUPTO was not brought into
  // range): the finder keeps running, and whatever it decodes is dropped.
  OwnedBarcode scratch_;
  Read read_;
};

// Appends `text` to the NUL-terminated VERSIONLENGTH-byte buffer, keeping
// at most VERSIONLENGTH - 1 characters.
void append_version(char* version, const char* text);

// Seconds since 1970-01-01 UTC, or -1 when the value does not fit 31 bits.
int32_t current_time_seconds();

}  // namespace gradex
