// Arbitrary reader samples through live capture as a host feeds them: 8- or
// 16-bit samples streamed in pieces of arbitrary size, with arbitrary
// detection flags and options, slot counts, misscan answers and averaging
// of the slots.  The input is a header of six bytes, then the samples:
//   0  bit 0 16-bit samples, bit 1 keep salvaged scans, bit 2 feed the
//      sweep twice, bit 3 delete a scan after the feeds
//   1  detection flags (bit 0 streaming, bits 1-7 methods 1 to 7)
//   2  bit 0 method 8; bits 1-7 the slot count (scanupto) before the feed
//   3  seed of the piece sizes
//   4  options (bit 0 genspec, bit 1 the EAN/UPC wide aperture)
//   5  the slot count after the first feed
// Whatever the samples, the verification stays within its slots and every
// scan within its buffers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gradex.h"
#include "support/graded_reader.h"

namespace {

TNEWREADERINFO g_reader = gradex::testing::graded_reader();
bool g_keep_misscans = false;

TREADERINFOPTR on_decode(BARCODE_T*) { return &g_reader; }
int32_t on_analyse(char*) { return 0; }
int32_t on_average(int32_t) { return 0; }
int32_t on_misscan(BARCODE_T*) { return g_keep_misscans ? 1 : 0; }

constexpr size_t kHeader = 6;

// Piece sizes from a small linear congruential generator: 1 to 1024 samples.
struct Pieces {
  uint32_t state;
  int32_t next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state >> 16) % 1024) + 1;
  }
};

void feed_sweep(const uint8_t* samples, size_t count, bool words, int32_t flags, int32_t options,
                Pieces& pieces) {
  size_t at = 0;
  while (at < count) {
    const size_t n = std::min(count - at, static_cast<size_t>(pieces.next()));
    if (words) {
      std::vector<uint16_t> w(n);
      for (size_t i = 0; i < n; ++i)
        w[i] = static_cast<uint16_t>(samples[2 * (at + i)] | samples[2 * (at + i) + 1] << 8);
      gradex_inwd(w.data(), static_cast<int32_t>(n), flags, options);
    } else {
      gradex_inch(samples + at, static_cast<int32_t>(n), flags, options);
    }
    at += n;
  }
  if (words)
    gradex_inwd(nullptr, 0, flags, options);
  else
    gradex_inch(nullptr, 0, flags, options);
  gradex_thaw();
}

void check(const POLYSCAN_T& v) {
  if (v.NUMSCANS < 0 || v.NUMSCANS > v.MAXSCANS || v.SCANUPTO < 1) std::abort();
  for (int32_t i = 0; i < v.NUMSCANS; ++i) {
    const SCANINFO_T& s = v.SIP[i];
    if (s.BCP->BC >= s.DATASIZE && s.BCP->BC != 0) std::abort();
    if (s.BCP->RAW->COUNT >= CODESIZE || s.BCP->COOKED->LEN >= CODESIZE) std::abort();
    if (s.ANP->ANALOGUE_COUNT < 0 || static_cast<uint32_t>(s.ANP->ANALOGUE_COUNT) > s.ANP->SIZ)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready =
      gradex_init(GRADEX_INI, on_decode, on_analyse, on_average, on_misscan) == 0;
  if (!ready) std::abort();
  if (size < kHeader) return 0;
  const bool words = data[0] & 1;
  g_keep_misscans = data[0] & 2;
  const int32_t flags = data[1] | (data[2] & 1) << 8;
  Pieces pieces{data[3]};
  const int32_t options = data[4] & 3;
  const uint8_t* samples = data + kHeader;
  const size_t count = words ? (size - kHeader) / 2 : size - kHeader;

  gradex_scanupto(data[2] >> 1);
  feed_sweep(samples, count, words, flags, options, pieces);
  check(*gradex_data());
  gradex_scanupto(data[5] % 16);
  if (data[0] & 4) feed_sweep(samples, count, words, flags, options, pieces);
  check(*gradex_data());
  gradex_average(gradex_data());
  if ((data[0] & 8) && gradex_data()->NUMSCANS > 0) gradex_delscan(0);
  check(*gradex_data());
  if (data[0] & 16) gradex_clear();
  return 0;
}
