// Arbitrary GS1 DataBar codeword lists through validation, text building
// and the joining of rows from two decode groups.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/records.h"
#include "symbologies/databar/rss.h"
#include "symbologies/databar/rss_join.h"
#include "symbologies/symbology.h"

namespace {

void fill(CODEINFO_T& g, const uint32_t* words, uint32_t n) {
  *g.SYMP = RSS;
  g.RAW->COUNT = n;
  // An empty input has no words at all (a null pointer), which memcpy must
  // not be given even for no bytes.
  if (n > 0) std::memcpy(g.RAW->CW, words, n * sizeof(uint32_t));
  gradex::TextBuffer text{0, CODESIZE - 1, g.COOKED->TEXT};
  gradex::rss_build_text(text, gradex::Codewords{words, n});
  g.COOKED->LEN = static_cast<uint8_t>(text.count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size / 4, CODESIZE - 1));
  std::vector<uint32_t> words(n);
  if (n > 0) std::memcpy(words.data(), data, n * sizeof(uint32_t));
  const gradex::Codewords all{words.data(), n};
  gradex::rss_validate(all);
  std::vector<uint8_t> chars(gradex::kWorkText);
  gradex::TextBuffer text{0, gradex::kWorkText, chars.data()};
  gradex::rss_build_text(text, all);

  static POLYSCAN_T* v = gradex::create_verification(2, gradex::kElementCapacity);
  const uint32_t half = n / 2;
  fill(v->AVGE[1], words.data(), half);
  fill(v->AVGE[2], words.data() + half, n - half);
  bool won[2] = {false, false};
  gradex::rss_join_rows(v->AVGE[0], won, &v->AVGE[1], 2);
  return 0;
}
