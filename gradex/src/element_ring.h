// The element ring: the last 4096 bar and space widths that edge detection
// found, with their types and sample positions.  All decoders read it.
#pragma once

#include <cstdint>

namespace gradex {

inline constexpr int32_t kRingSize = 4096;

// Element types.
enum ElementType : uint8_t {
  ELEM_DARK = 0,        // dark element ended by a rising edge
  ELEM_LIGHT = 1,       // light element ended by a falling edge
  ELEM_TIMEOUT = 2,     // no edge for `timeout` timer units
  ELEM_SCAN_START = 3,  // first element of a detection pass
  ELEM_SCAN_END = 4,    // last element of a pass or of a streamed sweep
};

// "No position": an empty mark or salvage end.
inline constexpr int32_t kNoPosition = -1;

// Wraps any position, negative offsets included, into 0..4095.
constexpr int32_t ring_pos(int32_t p) { return p & (kRingSize - 1); }

// Stores an element; answers the ring position written, or -1 when the
// element was merged (smallbar) and nothing was stored.
//
// Merging: with `smallbar` > 0, a dark or light element narrower than
// `smallbar` takes back the element stored before it; both widths are
// carried into the next stored element, which has the same type as the
// one taken back, so dark and light keep alternating and no width is lost.
// The element after a merge is always stored (it absorbs the carry, however
// narrow), a time-out or scan-end element absorbs a pending carry too, and
// nothing merges into a time-out, scan-start or scan-end element.
//
// A scan-start element begins a detection pass: the ring is emptied first
// (every entry width 0, no sample pointer, type scan start), so that the
// entries around a pass hold nothing of earlier passes or sweeps.
int32_t push_element(uint16_t width, int32_t sample, uint8_t type);

uint16_t element_width(int32_t pos);
uint8_t element_type(int32_t pos);
int32_t element_sample(int32_t pos);
// Position the next element goes to.
int32_t element_write_position();
// Number of elements stored since the library was loaded, less those a
// merge took back: the write position is this count modulo 4096.  Counting
// from it tells a position that has been overwritten (4096 or more
// elements stored after it) from a recent one.
uint64_t ring_serial();
// Entries from pos up to the write position.
int32_t elements_since(int32_t pos);
// (a - b) modulo 4096: entries from b up to a.
int32_t ring_gap(int32_t a, int32_t b);
// Sum of k widths from pos, wrapping at the ring's end, modulo 65536
// (0 for k <= 0).
uint16_t ring_width_sum(int32_t pos, int32_t k);
// Reverses the 32-bit values from `first` up to and including `last` in
// place; nothing when last is not after first.
void reverse_words(uint32_t* first, uint32_t* last);

// The current pass's scan-start and scan-end elements (kNoPosition when
// not set); kept by the scan driver for salvaging incomplete scans.
struct RingMarks {
  int32_t scan_start = kNoPosition;
  int32_t scan_end = kNoPosition;
};
RingMarks& ring_marks();

// Empties the ring (write position 0, marks and merge state cleared); tests only.
void reset_element_ring_for_tests();

}  // namespace gradex
