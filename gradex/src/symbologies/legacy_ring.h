// TRANSITIONAL (removed once every decoder reads the ring it is handed):
// the ring a read or start test runs on, for decoder code that still asks
// for it without a ring argument.  Set by the finder around each call.
#pragma once

#include "base/element_ring.h"
#include "symbologies/char_decode.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/symbology.h"

namespace gradex {

// The one ring that every write-side helper below acts on.
extern ElementRing g_element_ring;
// Read by every argument-less reader below; it must name a live ring whenever one of them is
// called.
extern const ElementRing* g_reading_ring;
extern DecoderMemos g_decoder_memos;

// Dereferences g_reading_ring, which may name a ring other than g_element_ring.
inline const ElementRing& reading_ring() { return *g_reading_ring; }
// Each of these forwards to the ring-argument form of the same name, applied to the reading ring.
inline uint16_t element_width(int32_t pos) { return element_width(reading_ring(), pos); }
inline uint8_t element_type(int32_t pos) { return element_type(reading_ring(), pos); }
inline int32_t element_sample(int32_t pos) { return element_sample(reading_ring(), pos); }
inline uint64_t ring_serial() { return ring_serial(reading_ring()); }
inline uint64_t ring_edits() { return ring_edits(reading_ring()); }
inline uint64_t ring_rewrites() { return ring_rewrites(reading_ring()); }
inline const uint16_t* ring_widths(int32_t pos) { return ring_widths(reading_ring(), pos); }
inline const uint8_t* ring_types(int32_t pos) { return ring_types(reading_ring(), pos); }
inline int32_t elements_since(int32_t pos) { return elements_since(reading_ring(), pos); }
inline bool cut_by_sweep_edge(int32_t pos) { return cut_by_sweep_edge(reading_ring(), pos); }
inline uint64_t entry_serial(int32_t pos) { return entry_serial(reading_ring(), pos); }
inline uint16_t ring_width_sum(int32_t pos, int32_t k) { return ring_width_sum(reading_ring(), pos, k); }
inline uint64_t ring_width_total(int32_t pos, int32_t k) {
  return ring_width_total(reading_ring(), pos, k);
}
template <int32_t N>
inline ElementWidths<N> element_widths(int32_t p) {
  return element_widths<N>(reading_ring(), p);
}

// Aims the reading pointer back at g_element_ring before packing it with the memos, so
// argument-less reads and the returned SweepInput see the same ring.
inline SweepInput legacy_input() {
  g_reading_ring = &g_element_ring;
  return SweepInput{g_element_ring, g_decoder_memos};
}
// From here on the helpers act on g_element_ring, not on the reading ring, so while g_reading_ring
// names another ring their writes are not what argument-less reads see.
inline int32_t element_write_position() { return element_write_position(g_element_ring); }
inline int32_t push_element(uint16_t width, int32_t sample, uint8_t type) {
  return push_element(g_element_ring, width, sample, type);
}
// Returns a reference into g_element_ring, so edits through it change that ring's marks.
inline RingMarks& ring_marks() { return g_element_ring.marks; }
inline void save_ring_span(RingSpan& span, int32_t first, int32_t count) {
  save_ring_span(g_element_ring, span, first, count);
}
inline void restore_ring_span(const RingSpan& span) { restore_ring_span(g_element_ring, span); }
inline void begin_streamed_sweep_entries(int32_t first_sample) {
  begin_streamed_sweep_entries(g_element_ring, first_sample);
}
void reset_element_ring_for_tests();

}  // namespace gradex
