// TRANSITIONAL: detection's calls into the library's sweep coordinator,
// until detection is handed its element sink.
#pragma once

#include <cstdint>

#include "capture/element_sink.h"

namespace gradex {

void begin_sweep();
void begin_streamed_sweep(int32_t first_sample);
int32_t scan_element(uint16_t width, int32_t sample, uint8_t type, const PassRecord& pass);

}  // namespace gradex
