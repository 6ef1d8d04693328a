// The sample ring.  It is a fixed array, so creating it allocates nothing
// and nothing in the feeding path ever does.
#include "base/sample_ring.h"

namespace gradex {

SampleRing& sample_ring() {
  static SampleRing ring;
  return ring;
}

void create_sample_ring() { sample_ring().exists = true; }
bool sample_ring_exists() { return sample_ring().exists; }

namespace {

// After a store: samples older than one ring can no longer be taken.
void drop_overwritten(SampleRing& r) {
  if (r.read < r.oldest()) r.read = r.oldest();
}

}  // namespace

void ring_put_bytes(const uint8_t* bytes, int32_t n) {
  SampleRing& r = sample_ring();
  for (int32_t i = 0; i < n; ++i)
    r.samples[r.written++ & (kSampleRingSize - 1)] = static_cast<uint16_t>(bytes[i] << 8);
  drop_overwritten(r);
}

void ring_put_words(const uint16_t* words, int32_t n) {
  SampleRing& r = sample_ring();
  for (int32_t i = 0; i < n; ++i) r.samples[r.written++ & (kSampleRingSize - 1)] = words[i];
  drop_overwritten(r);
}

int32_t ring_available() {
  const SampleRing& r = sample_ring();
  return static_cast<int32_t>(r.written - r.read);
}

int32_t ring_take(int32_t k) {
  SampleRing& r = sample_ring();
  const int32_t pos = static_cast<int32_t>(r.read & (kSampleRingSize - 1));
  if (k > 0) r.read += static_cast<uint64_t>(k < ring_available() ? k : ring_available());
  return pos;
}

int32_t sample_read_position() {
  return static_cast<int32_t>(sample_ring().read & (kSampleRingSize - 1));
}
int32_t sample_write_position() {
  return static_cast<int32_t>(sample_ring().written & (kSampleRingSize - 1));
}
uint16_t ring_sample(int32_t pos) { return sample_ring().samples[sample_pos(pos)]; }

}  // namespace gradex
