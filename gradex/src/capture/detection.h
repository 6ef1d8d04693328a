// Sample ring and edge detection: the feeding path of gradex_inch/inwd.
#pragma once

#include <cstdint>

#include "capture/capture.h"
#include "capture/element_sink.h"

namespace gradex {

// Append samples (when count > 0) to the capture's ring and run detection
// with `flags` (already ORed with dflags), handing the elements to `sink`;
// count <= 0 marks the end of the sweep.  Answers as gradex_inch does.
int32_t feed_bytes(Capture& capture, ElementSink& sink, const uint8_t* samples, int32_t count,
                   int32_t flags);
int32_t feed_words(Capture& capture, ElementSink& sink, const uint16_t* samples, int32_t count,
                   int32_t flags);

// The detection driver, run after the samples are stored.  Streaming
// (flags bit 0) runs one method step per new sample and answers 0; a
// buffered call with samples only takes them into the current sweep and
// answers 0; the end of a buffered sweep runs one pass per selected method
// and answers the last scan-end element's answer, or -1 when the sweep was
// already analysed.
int32_t detect(Capture& capture, ElementSink& sink, int32_t flags, bool end_of_sweep);

// Detection flags: bit 0 streaming, bits 1 to 8 methods 1 to 8.
inline constexpr int32_t kStreamingFlag = 1;
inline constexpr int32_t kDefaultDetectionFlags = 114;  // methods 1, 4, 5 and 6
constexpr int32_t method_bit(int32_t method) { return 1 << method; }

}  // namespace gradex
