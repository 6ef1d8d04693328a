/*
 * Holds the shared element ring, the reading pointer (initially aimed at it) and the decoder
 * memos, plus a reset for tests.
 */
#include "symbologies/legacy_ring.h"

namespace gradex {

ElementRing g_element_ring;
const ElementRing* g_reading_ring = &g_element_ring;
DecoderMemos g_decoder_memos;

void reset_element_ring_for_tests() {
  // The edit and rewrite counters carry on past their old values instead of restarting, so a memo
  // keyed on them, as MsiWalkMemo::bind compares ring_edits, sees the reset as a change.
  const uint64_t edits = g_element_ring.edits + 1;
  const uint64_t rewrites = g_element_ring.rewrites + 1;
  g_element_ring = ElementRing{};
  g_element_ring.edits = edits;
  g_element_ring.rewrites = rewrites;
}

}  // namespace gradex
