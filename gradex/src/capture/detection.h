// Sample ring and edge detection: the feeding path of gradex_inch/inwd.
#pragma once

#include <cstdint>

#include "base/sample_ring.h"
#include "find/scan_driver.h"

namespace gradex {

// Append samples (when count > 0) and run detection with `flags` (already
// ORed with dflags); count <= 0 marks the end of the sweep.  Answers as
// gradex_inch does.
int32_t feed_bytes(const uint8_t* samples, int32_t count, int32_t flags);
int32_t feed_words(const uint16_t* samples, int32_t count, int32_t flags);

// The detection driver, run after the samples are stored.  Streaming
// (flags bit 0) runs one method step per new sample and answers 0; a
// buffered call with samples only takes them into the current sweep and
// answers 0; the end of a buffered sweep runs one pass per selected method
// and answers the last scan-end element's answer, or -1 when the sweep was
// already analysed.
int32_t detect(int32_t flags, bool end_of_sweep);

// Detection flags: bit 0 streaming, bits 1 to 8 methods 1 to 8.
inline constexpr int32_t kStreamingFlag = 1;
inline constexpr int32_t kDefaultDetectionFlags = 114;  // methods 1, 4, 5 and 6
constexpr int32_t method_bit(int32_t method) { return 1 << method; }

// Where detection hands its elements: the scan driver, or a test's recorder.
using ElementSinkFn = int32_t (*)(uint16_t width, int32_t sample, uint8_t type,
                                const PassRecord& pass);
// nullptr restores scan_element.  Only in the tests' build of the core
// (symgrade_internal); the shared library hands every element straight to
// scan_element.
void set_element_sink_for_tests(ElementSinkFn sink);
// Puts the sample ring (absent, empty) and all detection state back as they
// are when the library is loaded.
void reset_detection_for_tests();

}  // namespace gradex
