// A symbol of the two-width families (Codabar, Code 39, ITF) as one pass of
// a fresh element ring, built from its widths alone: what their decoders
// are tested on without a finder.
#pragma once

#include <gtest/gtest.h>
#include <synth/synth.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/element_ring.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/symbology.h"

namespace gradex::testing {

// The symbol's elements at x timer units per module, as the widths of one
// pass: the leading quiet zone at ring position pass.start + 1 (after the
// scan-start element), the symbol, and the trailing quiet zone as the
// pass's scan-end element at pass.end; all of them in the other order when
// the symbol is swept in reverse.
inline PassOfWidths store_symbol_pass(ElementRing& ring, const synth::Runs& runs, double x,
                                      bool reversed = false) {
  std::vector<uint16_t> widths;
  for (const synth::Element& el : synth::elements(runs, {.x = x})) widths.push_back(el.width);
  if (reversed) std::reverse(widths.begin(), widths.end());
  return store_pass_of_widths(ring, widths.data(), static_cast<int32_t>(widths.size()) - 1,
                              ELEM_LIGHT, widths.back());
}

// What a decoder makes of such a pass, read as the finder would read it
// from the leading quiet zone up to the pass's end: the start test's
// answer, then the read in that direction.
struct PassRead {
  int32_t start_answer = 0;
  int32_t from = 0;  // the leading quiet zone, where a failed read ends
  int32_t end = 0;
  int32_t direction = 0;
  std::vector<uint32_t> codes;
  std::string text;
};

inline PassRead read_pass(const SYMBDESC_T& decoder, const ElementRing& ring,
                          const PassOfWidths& pass, int32_t start, int32_t struc) {
  DecoderMemos memos;
  const SweepInput in{ring, memos};
  PassRead r;
  r.from = pass.start + 1;
  r.start_answer = decoder.test_start(in, r.from, start);
  r.direction = r.start_answer;
  std::vector<uint32_t> words(kWorkCodewords);
  CodewordList list{0, kWorkCodewords, words.data()};
  r.end = decoder.read(in, list, r.from, pass.end, &r.direction, struc);
  r.codes.assign(list.words, list.words + list.count);
  std::vector<uint8_t> chars(kWorkText);
  TextBuffer text{0, kWorkText, chars.data()};
  decoder.build_text(text, view(list));
  r.text.assign(text.chars, text.chars + text.length);
  return r;
}

// A row of a decoder's table of symbols read from their widths alone: zint's
// symbol of `data` at a wide-to-narrow ratio, swept forwards or in
// reverse, and maybe damaged.
struct WidthsCase {
  const char* data;
  double ratio;
  bool reversed;
  int damaged = -1;  // element of zint's runs given another width, or none
  double width = 0;  // that width, in modules
  // The runs with the damage done.
  synth::Runs damage(synth::Runs runs) const {
    if (damaged >= 0) runs.widths[static_cast<size_t>(damaged)] = width;
    return runs;
  }
  std::string name() const {
    return std::string(data) + (reversed ? " reversed" : "") + " damaged " + std::to_string(damaged);
  }
};

// What a symbol read from its widths alone must give: the start test
// answers the direction it was swept in (2 reversed), and the read gives
// these codewords, in symbol order, and this text, ending at the pass's
// end; a damaged symbol must not read (the read answers where it began).
struct ExpectedRead {
  bool reversed = false;
  bool damaged = false;
  std::vector<uint32_t> codes;
  std::string text;
};

inline void expect_read_from_widths(const SYMBDESC_T& decoder, int32_t start, int32_t struc,
                                    const synth::Runs& runs, double x, const ExpectedRead& e) {
  ElementRing ring;
  const PassOfWidths pass = store_symbol_pass(ring, runs, x, e.reversed);
  const PassRead r = read_pass(decoder, ring, pass, start, struc);
  const int32_t direction = e.reversed ? 2 : 1;
  EXPECT_EQ(r.start_answer, direction);
  if (e.damaged) {
    EXPECT_EQ(r.end, r.from);
    return;
  }
  EXPECT_EQ(r.end, pass.end);
  EXPECT_EQ(r.direction, direction);
  EXPECT_EQ(r.codes, e.codes);
  EXPECT_EQ(r.text, e.text);
}

}  // namespace gradex::testing
