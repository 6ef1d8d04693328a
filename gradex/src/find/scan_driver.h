// The scan driver: every element edge detection finds passes through here.
#pragma once

#include <cstdint>

namespace gradex {

// What detection tells the driver about the pass an element belongs to.
struct PassRecord {
  int32_t passes_left = 0;  // passes still to run after this one (0 while streaming)
  int32_t flags = 0;        // detection flags (bit 0 streaming)
  int32_t method_bit = 0;   // 1 << the running method's number
};

// Stores the element and runs the finder and, for a decode or a salvaged
// scan, the host callbacks.  Answers -1 no current verification / input
// frozen / salvaged scan dropped; 5 merged; else the finder's answer
// (0 decoded, 1 nothing, 2 start pending, 3 incomplete, 7 locked).
int32_t scan_element(uint16_t width, int32_t sample, uint8_t type, const PassRecord& pass);

}  // namespace gradex
