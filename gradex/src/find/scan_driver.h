// The scan driver: every element edge detection finds passes through here.
#pragma once

#include <cstdint>

#include "capture/element_sink.h"

namespace gradex {

// Called by detection before the first element of every sweep: a sweep's
// result depends on its own samples only.  The marks are emptied and the
// finder starts afresh.
void begin_sweep();
// The same for a streamed sweep, whose first sample is at first_sample:
// having no scan-start element, it also begins the ring's entries as a
// pass does.
void begin_streamed_sweep(int32_t first_sample);

// Stores the element and runs the finder and, for a decode or a salvaged
// scan, the host callbacks.  Answers -1 no current verification / input
// frozen / salvaged scan dropped; 5 merged; else the finder's answer
// (0 decoded, 1 nothing, 2 start pending, 3 incomplete, 7 locked).
int32_t scan_element(uint16_t width, int32_t sample, uint8_t type, const PassRecord& pass);

}  // namespace gradex
