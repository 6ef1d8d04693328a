// Sample ring and edge detection: the feeding path of gradex_inch/inwd.
#pragma once

#include <cstdint>

namespace gradex {

// Creates the sample ring once; an existing ring stays as it is.
void create_sample_ring();
bool sample_ring_exists();

// Append samples (when count > 0) and run detection with `flags` (already
// ORed with dflags); count <= 0 marks the end of the sweep.  Answers as
// gradex_inch does.
int32_t feed_bytes(const uint8_t* samples, int32_t count, int32_t flags);
int32_t feed_words(const uint16_t* samples, int32_t count, int32_t flags);

}  // namespace gradex
