// The sample ring: the last ABUFSIZE reflectance samples the reader
// delivered, larger values lighter.  Bytes are stored times 256, words as
// they are.  The ring never refuses samples; more than ABUFSIZE samples
// between two takes overwrite the oldest ones.
//
// Besides ring positions (0..ABUFSIZE-1, what elements carry as sample
// pointers), every sample has a number: how many samples were stored before
// it since the ring was made.  Numbers never wrap, so lengths of
// sweeps are counted exactly even when a sweep outgrows the ring.
#pragma once

#include <cstdint>

#include "gradex.h"

namespace gradex {

inline constexpr int32_t kSampleRingSize = ABUFSIZE;
static_assert((kSampleRingSize & (kSampleRingSize - 1)) == 0, "the ring size is a power of two");

// Ring positions wrap at the end of the ring, negative offsets included.
constexpr int32_t sample_pos(int64_t p) { return static_cast<int32_t>(p & (kSampleRingSize - 1)); }
constexpr int32_t sample_next(int32_t p) { return sample_pos(int64_t{p} + 1); }
constexpr int32_t sample_prev(int32_t p) { return sample_pos(int64_t{p} - 1); }
constexpr int32_t sample_advance(int32_t p, int32_t k) { return sample_pos(int64_t{p} + k); }
// Samples from b up to a: (a - b) modulo the ring size.
constexpr int32_t sample_distance(int32_t a, int32_t b) { return sample_pos(int64_t{a} - b); }

struct SampleRing {
  uint16_t samples[kSampleRingSize] = {};
  uint64_t written = 0;  // number of the next sample to store
  uint64_t read = 0;     // number of the oldest sample not yet taken
  bool exists = false;   // created by the first successful gradex_init

  // The oldest sample still held.
  uint64_t oldest() const { return written > kSampleRingSize ? written - kSampleRingSize : 0; }
  uint16_t at_number(uint64_t number) const { return samples[number & (kSampleRingSize - 1)]; }
};

// Marks the ring as created (the first successful gradex_init does it); a
// created ring stays as it is.
void create_sample_ring(SampleRing& ring);
bool sample_ring_exists(const SampleRing& ring);

// Store samples one by one, wrapping at the end of the ring.
void ring_put_bytes(SampleRing& ring, const uint8_t* bytes, int32_t n);
void ring_put_words(SampleRing& ring, const uint16_t* words, int32_t n);
// Copies `count` samples from sample number `first` on (all still held, at
// most the ring's size) to out[0..count-1].
void copy_samples(const SampleRing& ring, uint64_t first, int32_t count, uint16_t* out);
// Samples stored and not yet taken (at most the ring size).
int32_t ring_available(const SampleRing& ring);
// Answers the read position and advances it by k samples (k may be 0).
int32_t ring_take(SampleRing& ring, int32_t k);
int32_t sample_read_position(const SampleRing& ring);
int32_t sample_write_position(const SampleRing& ring);

}  // namespace gradex
