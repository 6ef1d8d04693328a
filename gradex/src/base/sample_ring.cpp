// The sample ring.  It is a fixed array, so creating it allocates nothing
// and nothing in the feeding path ever does.
#include "base/sample_ring.h"

#include <algorithm>

namespace gradex {

void create_sample_ring(SampleRing& ring) { ring.exists = true; }
bool sample_ring_exists(const SampleRing& ring) { return ring.exists; }

namespace {

// After a store: samples older than one ring can no longer be taken.
void drop_overwritten(SampleRing& r) {
  if (r.read < r.oldest()) r.read = r.oldest();
}

// dst[i] = convert(src[i]) for i < n, sixteen at a time where it can, which
// the compiler turns into vector operations.
template <typename From, typename To, typename Convert>
void convert_run(const From* __restrict src, To* __restrict dst, int32_t n, Convert convert) {
  constexpr int32_t kLanes = 16;
  int32_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int32_t k = 0; k < kLanes; ++k) dst[i + k] = convert(src[i + k]);
  for (; i < n; ++i) dst[i] = convert(src[i]);
}

// Stores n samples converted by `to_sample`, in runs that end at the ring's
// end.  Of more than a ring's worth, only the last ring's worth is written:
// the earlier ones would be overwritten by them anyway.
template <typename T, typename Convert>
void put_samples(SampleRing& r, const T* from, int32_t n, Convert to_sample) {
  if (n > kSampleRingSize) {
    r.written += static_cast<uint64_t>(n - kSampleRingSize);
    from += n - kSampleRingSize;
    n = kSampleRingSize;
  }
  while (n > 0) {
    const auto at = static_cast<int32_t>(r.written & (kSampleRingSize - 1));
    const int32_t run = std::min(n, kSampleRingSize - at);
    const T* __restrict src = from;
    uint16_t* __restrict dst = r.samples + at;
    convert_run(src, dst, run, to_sample);
    r.written += static_cast<uint64_t>(run);
    from += run;
    n -= run;
  }
  drop_overwritten(r);
}

}  // namespace

void ring_put_bytes(SampleRing& ring, const uint8_t* bytes, int32_t n) {
  put_samples(ring, bytes, n, [](uint8_t b) { return static_cast<uint16_t>(b << 8); });
}

void ring_put_words(SampleRing& ring, const uint16_t* words, int32_t n) {
  put_samples(ring, words, n, [](uint16_t w) { return w; });
}

void copy_samples(const SampleRing& ring, uint64_t first, int32_t count, uint16_t* out) {
  while (count > 0) {
    const auto at = static_cast<int32_t>(first & (kSampleRingSize - 1));
    const int32_t run = std::min(count, kSampleRingSize - at);
    std::copy_n(ring.samples + at, run, out);
    first += static_cast<uint64_t>(run);
    out += run;
    count -= run;
  }
}

int32_t ring_available(const SampleRing& ring) {
  return static_cast<int32_t>(ring.written - ring.read);
}

int32_t ring_take(SampleRing& ring, int32_t k) {
  const int32_t pos = sample_read_position(ring);
  if (k > 0) ring.read += static_cast<uint64_t>(std::min(k, ring_available(ring)));
  return pos;
}

int32_t sample_read_position(const SampleRing& ring) {
  return static_cast<int32_t>(ring.read & (kSampleRingSize - 1));
}
int32_t sample_write_position(const SampleRing& ring) {
  return static_cast<int32_t>(ring.written & (kSampleRingSize - 1));
}

}  // namespace gradex
