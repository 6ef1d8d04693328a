// Where edge detection hands the elements it finds: the finder behind the
// scan driver in the library, a recorder in the detection tests.
#pragma once

#include <cstdint>

namespace gradex {

// What detection tells the sink about the pass an element belongs to.
struct PassRecord {
  int32_t passes_left = 0;  // passes still to run after this one (0 while streaming)
  int32_t flags = 0;        // detection flags (bit 0 streaming)
  int32_t method_bit = 0;   // 1 << the running method's number
};

class ElementSink {
 public:
  // A sweep begins (before its first element) at sample position
  // first_sample: its result depends on its own samples only.
  virtual void begin_sweep(int32_t first_sample) = 0;
  // The same for a streamed sweep, whose first sample is at first_sample
  // and which has no scan-start element.
  virtual void begin_streamed_sweep(int32_t first_sample) = 0;
  // One element: its width in timer units, the sample position it ends at
  // and its type (ElementType).  Answers as the scan driver does: -1 the
  // element is dropped (no verification, input frozen, salvaged scan
  // dropped), 5 merged, else the finder's answer (0 decoded, 1 nothing,
  // 2 start pending, 3 incomplete, 7 locked).
  virtual int32_t take_element(uint16_t width, int32_t sample, uint8_t type,
                               const PassRecord& pass) = 0;

 protected:
  ~ElementSink() = default;
};

}  // namespace gradex
