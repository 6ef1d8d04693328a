// Sample ring and edge detection: the ring exists; detection is not in the
// core yet, so samples are taken and nothing is detected.
#include "detection.h"

namespace gradex {

namespace {
bool g_ring = false;
}

void create_sample_ring() { g_ring = true; }
bool sample_ring_exists() { return g_ring; }
int32_t feed_bytes(const uint8_t*, int32_t, int32_t) { return 0; }
int32_t feed_words(const uint16_t*, int32_t, int32_t) { return 0; }

}  // namespace gradex
