// The element ring: the last 4096 bar and space widths that edge detection
// found, with their types and sample positions.  All decoders read it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/settings.h"

namespace gradex {

inline constexpr int32_t kRingSize = 4096;
// Widths and types are also kept, for the first entries, past the ring's
// end: a window of up to this many entries from any position reads them
// in order without wrapping (see ring_widths).
inline constexpr int32_t kRingWindow = 64;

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

// The current pass's scan-start and scan-end elements (kNoPosition when
// not set); kept by the scan driver for salvaging incomplete scans.
struct RingMarks {
  int32_t scan_start = kNoPosition;
  int32_t scan_end = kNoPosition;
};

// The ring itself.  Only push_element and element_ring.cpp write it; the
// readers below are inline because every start test and read walks the
// ring element by element.
struct ElementRing {
  // Entries kRingSize .. kRingSize + kRingWindow - 1 repeat entries
  // 0 .. kRingWindow - 1.
  uint16_t width[kRingSize + kRingWindow] = {};
  int32_t sample[kRingSize] = {};
  uint8_t type[kRingSize + kRingWindow] = {};
  int32_t write = 0;
  uint64_t serial = 0;
  uint16_t merge_carry = 0;  // widths waiting to be added to the next stored element
  int32_t merge_count = 0;   // merged narrow elements whose carry is still pending
  RingMarks marks;
  // Entries that may differ from an emptied entry: `stored_since_empty`
  // entries from `emptied_at` on (all of them from kRingSize on), so that
  // emptying the ring for a pass only rewrites what the last passes wrote.
  int32_t emptied_at = 0;
  int32_t stored_since_empty = kRingSize;
  // Counts every change of the ring's entries (pushes, merges, restores),
  // never going back: work derived from the ring alone stays valid while
  // this count stays the same.
  uint64_t edits = 0;
  // Counts the changes of entries already stored: emptying for a pass,
  // merging, restoring.  Storing an element at the write position changes
  // no entry stored before it, so work derived from stored entries alone
  // holds while this count stays the same and those entries are still in
  // the ring (see EntryStamp).
  uint64_t rewrites = 0;
};

inline uint16_t element_width(const ElementRing& r, int32_t pos) { return r.width[ring_pos(pos)]; }
inline uint8_t element_type(const ElementRing& r, int32_t pos) { return r.type[ring_pos(pos)]; }
inline int32_t element_sample(const ElementRing& r, int32_t pos) { return r.sample[ring_pos(pos)]; }
// Position the next element goes to.
inline int32_t element_write_position(const ElementRing& r) { return r.write; }
// Number of elements stored since the ring was made, less those a merge
// took back: the write position is this count modulo 4096.  Counting from
// it tells a position that has been overwritten (4096 or more elements
// stored after it) from a recent one.
inline uint64_t ring_serial(const ElementRing& r) { return r.serial; }
inline uint64_t ring_edits(const ElementRing& r) { return r.edits; }
inline uint64_t ring_rewrites(const ElementRing& r) { return r.rewrites; }
// The widths and types of the kRingWindow entries from pos on, in order
// (wrapping at the ring's end is done by the repeated entries).
inline const uint16_t* ring_widths(const ElementRing& r, int32_t pos) { return r.width + ring_pos(pos); }
inline const uint8_t* ring_types(const ElementRing& r, int32_t pos) { return r.type + ring_pos(pos); }
// (a - b) modulo 4096: entries from b up to a.
inline int32_t ring_gap(int32_t a, int32_t b) { return ring_pos(a - b); }
// Entries from pos up to the write position.
inline int32_t elements_since(const ElementRing& r, int32_t pos) { return ring_gap(r.write, pos); }
// Whether the element at pos is a quiet zone cut by the edge of the sweep:
// the scan-start or scan-end element of a pass, or a light element the
// sweep began or ended in (next to one of them).  How wide such a zone
// really was is not known, so it counts as wide enough, as a time-out does.
// Whether the element at pos is the first or the last element of its pass
// (right after the scan-start element or right before the scan-end one).
inline bool next_to_pass_frame(const ElementRing& r, int32_t pos) {
  return element_type(r, pos - 1) == ELEM_SCAN_START ||
         (elements_since(r, pos) > 1 && element_type(r, pos + 1) == ELEM_SCAN_END);
}
inline bool cut_by_sweep_edge(const ElementRing& r, int32_t pos) {
  const uint8_t t = element_type(r, pos);
  if (t == ELEM_SCAN_START || t == ELEM_SCAN_END) return true;
  return t == ELEM_LIGHT && next_to_pass_frame(r, pos);
}

// Whether the element at pos is a bar cut by the edge of the sweep: a dark
// element right after the pass's scan-start element or right before its
// scan-end element (detection ends a pass that ends in a bar with that bar,
// measured to the sweep's last sample, and a scan-end element of no width).
// Its width is what the sweep held of it; the bar may have been wider.
inline bool bar_cut_by_sweep_edge(const ElementRing& r, int32_t pos) {
  return element_type(r, pos) == ELEM_DARK && next_to_pass_frame(r, pos);
}

// The serial number of the element at pos: ring_serial() counts the
// elements stored before the one at the write position.
inline uint64_t entry_serial(const ElementRing& r, int32_t pos) {
  return ring_serial(r) - static_cast<uint64_t>(elements_since(r, pos));
}

// Where, and over which entries, a result carried from one call to a later
// one was derived: a result that is a function of the entries pos ..
// pos + span - 1 (and of settings its holder keeps track of) holds while
// none of them changed.  It is kept only when all of them were stored then;
// since storing new elements changes none of them, it holds while no stored
// entry was rewritten and the entry at pos is still the same element (the
// later entries of the span are younger, so they are still there too).
class EntryStamp {
 public:
  bool holds(const ElementRing& r, int32_t pos) const {
    return rewrites_ == ring_rewrites(r) && serial_ == entry_serial(r, pos);
  }
  // Records the span from pos; answers false, and holds nothing, when some
  // of its entries are not stored yet.
  bool set(const ElementRing& r, int32_t pos, int32_t span) {
    const uint64_t serial = entry_serial(r, pos);
    if (serial + static_cast<uint64_t>(span) > ring_serial(r)) {
      serial_ = kNone;
      return false;
    }
    serial_ = serial;
    rewrites_ = ring_rewrites(r);
    return true;
  }

 private:
  static constexpr uint64_t kNone = ~uint64_t{0};
  uint64_t serial_ = kNone;
  uint64_t rewrites_ = 0;
};

namespace ring_detail {
// Widths added up by merging, saturated at the time-out: no element lasts
// longer than the time-out that would have ended it, and the 16-bit width
// cannot wrap however large the time-out is set.
inline uint16_t merged_width(uint32_t sum) {
  const auto limit = static_cast<uint32_t>(std::clamp<int32_t>(general().timeout, 1, UINT16_MAX));
  return static_cast<uint16_t>(std::min(sum, limit));
}
// Entry pos (0 .. kRingSize - 1) set, with its repeat past the ring's end.
inline void store_entry(ElementRing& r, int32_t pos, uint16_t width, int32_t sample, uint8_t type) {
  r.width[pos] = width;
  r.sample[pos] = sample;
  r.type[pos] = type;
  if (pos < kRingWindow) {
    r.width[kRingSize + pos] = width;
    r.type[kRingSize + pos] = type;
  }
}
// The element stored at the write position, with any carry a merge left,
// which it absorbs: the step every stored element takes.
inline int32_t store_at_write(ElementRing& r, uint16_t width, int32_t sample, uint8_t type) {
  const int32_t pos = r.write;
  const uint16_t stored =
      r.merge_carry == 0 ? width : merged_width(uint32_t{width} + r.merge_carry);
  store_entry(r, pos, stored, sample, type);
  r.write = ring_pos(pos + 1);
  ++r.serial;
  if (r.stored_since_empty < kRingSize) ++r.stored_since_empty;
  r.merge_carry = 0;
  r.merge_count = 0;
  return pos;
}
// push_element for a scan-start element, which empties the ring for a new
// pass (with its merge state) first, or for any element while smallbar
// merging is on, which may take back the element before a narrow one
// instead of storing it.  Out of line: most elements need neither.
int32_t push_framing_or_merging(ElementRing& r, uint16_t width, int32_t sample, uint8_t type);
}  // namespace ring_detail

// Whether push_element stores an element of this type as it comes, at the
// write position (no pass begins, no merging is on), and so answers that
// position.
inline bool plainly_stored(uint8_t type) {
  return type != ELEM_SCAN_START && general().smallbar <= 0;
}

// Stores an element; answers the ring position written, or -1 when the
// element was merged (smallbar) and nothing was stored.
//
// Merging: with `smallbar` > 0, a dark or light element narrower than
// `smallbar` takes back the element stored before it; both widths are
// carried into the next stored element, which has the same type as the
// one taken back, so dark and light keep alternating and no width is lost
// (widths added up saturate at the time-out).
// The element after a merge is always stored (it absorbs the carry, however
// narrow), a time-out or scan-end element absorbs a pending carry too, and
// nothing merges into a time-out, scan-start or scan-end element.
//
// A scan-start element begins a detection pass: the ring is emptied first
// (every entry width 0, no sample pointer, type scan start), so that the
// entries around a pass hold nothing of earlier passes or sweeps.
// (Inline: every detected element is pushed, and most of them only stored.)
inline int32_t push_element(ElementRing& r, uint16_t width, int32_t sample, uint8_t type) {
  if (!plainly_stored(type)) return ring_detail::push_framing_or_merging(r, width, sample, type);
  ++r.edits;
  return ring_detail::store_at_write(r, width, sample, type);
}

// Sum of k widths from pos, wrapping at the ring's end, modulo 65536
// (0 for k <= 0).
inline uint16_t ring_width_sum(const ElementRing& r, int32_t pos, int32_t k) {
  uint16_t sum = 0;
  if (k <= kRingWindow) {  // read from the window, which needs no wrapping
    const uint16_t* w = ring_widths(r, pos);
    for (int32_t i = 0; i < k; ++i) sum = static_cast<uint16_t>(sum + w[i]);
    return sum;
  }
  for (int32_t i = 0; i < k; ++i) sum = static_cast<uint16_t>(sum + element_width(r, pos + i));
  return sum;
}
// Sum of k widths from pos, wrapping at the ring's end, without the 16-bit
// cut (0 for k <= 0).
inline uint64_t ring_width_total(const ElementRing& r, int32_t pos, int32_t k) {
  uint64_t sum = 0;
  for (int32_t i = 0; i < k; ++i) sum += element_width(r, pos + i);
  return sum;
}
// Reverses the 32-bit values from `first` up to and including `last` in
// place; nothing when last is not after first.
void reverse_words(uint32_t* first, uint32_t* last);

// A copy of consecutive ring entries, put back later at the same positions.
struct RingSpan {
  int32_t first = 0;
  int32_t count = 0;  // 0: nothing saved
  uint16_t width[kRingSize] = {};
  int32_t sample[kRingSize] = {};
  uint8_t type[kRingSize] = {};
};
// Saves count entries (at most the ring's size) from first.
void save_ring_span(const ElementRing& r, RingSpan& span, int32_t first, int32_t count);
// Writes the saved entries back; the write position and serial stay.
void restore_ring_span(ElementRing& r, const RingSpan& span);

// A streamed sweep has no scan-start element; it begins as a pass does
// all the same: the ring and its merge state are emptied, and the entry
// before the write position holds the sweep's first sample as a pass's
// scan-start element does, so that the sweep's first element is bounded
// alike (nothing of the samples before it belongs to it).
void begin_streamed_sweep_entries(ElementRing& r, int32_t first_sample);

// A ring that holds the given widths as one pass, as detection stores them:
// a scan-start element, then `widths` alternately light and dark from
// `first_type`, then a scan-end element of width `end_width` (the trailing
// zone).  The first width is the leading quiet zone's.  Decoders are
// tested on such rings; answers the scan-start element's position (0) in
// `start` and the scan-end element's in `end`.
struct PassOfWidths {
  int32_t start = 0;
  int32_t end = 0;
};
PassOfWidths store_pass_of_widths(ElementRing& r, const uint16_t* widths, int32_t count,
                                  uint8_t first_type, uint16_t end_width);

}  // namespace gradex
