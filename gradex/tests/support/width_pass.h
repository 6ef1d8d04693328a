// A decoder's input with nothing of any other test in it, a fresh element
// ring and fresh memos, and symbols stored in it from their widths alone:
// what the decoders are tested on without a finder.
#pragma once

#include <gtest/gtest.h>
#include <synth/synth.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/element_ring.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/symbology.h"

namespace gradex::testing {

// A fresh ring and decoder memos of the decoder's own (on the heap: a ring
// is large).  A fresh ring goes with fresh memos, which remember nothing of
// another ring.
struct FreshRing {
  std::unique_ptr<ElementRing> ring = std::make_unique<ElementRing>();
  std::unique_ptr<DecoderMemos> memos = std::make_unique<DecoderMemos>();
  SweepInput input() const { return {*ring, *memos}; }
};

// The ring emptied and then holding the given elements from position 0 on;
// answers the last one's position.
inline int32_t load_elements(ElementRing& ring, const std::vector<synth::Element>& elements) {
  ring = ElementRing{};
  int32_t last = 0;
  for (const synth::Element& el : elements) last = push_element(ring, el.width, 0, el.type);
  return last;
}

// The same for a plain list of widths (timer units) that are all of one
// element type or, by default, bars and spaces in turn from a bar.
inline void load_widths(ElementRing& ring, std::initializer_list<uint16_t> widths, int type = -1) {
  ring = ElementRing{};
  uint8_t next = ELEM_DARK;
  for (uint16_t w : widths) {
    push_element(ring, w, 0, type < 0 ? next : static_cast<uint8_t>(type));
    next = next == ELEM_DARK ? ELEM_LIGHT : ELEM_DARK;
  }
}

// The symbol's elements at x timer units per module, as the widths of one
// pass: the leading quiet zone (10 X) at ring position pass.start + 1 (after
// the scan-start element), the symbol, and the trailing quiet zone as the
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

// What a decoder's read of a pass gave: where it ended (where it began when
// it failed), the direction, the codewords in symbol order, and, when it
// succeeded, the text built from them and what building it answered.
struct PassRead {
  int32_t end = 0;
  int32_t direction = 0;
  std::vector<uint32_t> codes;
  std::string text;
  int32_t text_error = 0;
};

// A symbol stored as one pass of a fresh ring, read as the finder would
// read it: from the leading quiet zone up to the pass's end.
struct WidthPass {
  FreshRing fresh;
  PassOfWidths pass;

  // The leading quiet zone: where the start test looks and a read begins.
  int32_t zone() const { return pass.start + 1; }
  int32_t test_start(const SYMBDESC_T& decoder, int32_t start) const {
    return decoder.test_start(fresh.input(), zone(), start);
  }
  PassRead read(const SYMBDESC_T& decoder, int32_t direction, int32_t struc) const {
    PassRead r;
    r.direction = direction;
    std::vector<uint32_t> words(kWorkCodewords);
    CodewordList list{0, kWorkCodewords, words.data()};
    r.end = decoder.read(fresh.input(), list, zone(), pass.end, &r.direction, struc);
    r.codes.assign(list.items, list.items + list.count);
    if (r.end == zone()) return r;
    std::vector<uint8_t> chars(kWorkText);
    TextBuffer text{0, kWorkText, chars.data()};
    r.text_error = decoder.build_text(text, view(list));
    r.text.assign(text.items, text.items + text.count);
    return r;
  }
};

inline WidthPass store_width_pass(const synth::Runs& runs, double x, bool reversed = false) {
  WidthPass p;
  p.pass = store_symbol_pass(*p.fresh.ring, runs, x, reversed);
  return p;
}

// What a symbol read from its widths alone must give: the start test
// answers the direction it was swept in (2 reversed), and the read in that
// direction gives these codewords, in symbol order, and this text (building
// it answering text_error), ending at the pass's end; a damaged symbol must
// not read (the read answers where it began).  Where the damage may reach
// what the start test reads, the damaged symbol is still read in the
// direction it lies in, whatever its start test answers.
struct ExpectedRead {
  bool reversed = false;
  bool damaged = false;
  std::vector<uint32_t> codes;
  std::string text;
  int32_t text_error = 0;
  bool starts = true;  // the start test answers the direction
};

inline void expect_read_from_widths(const SYMBDESC_T& decoder, int32_t start, int32_t struc,
                                    const synth::Runs& runs, double x, const ExpectedRead& e) {
  const WidthPass p = store_width_pass(runs, x, e.reversed);
  const int32_t direction = e.reversed ? 2 : 1;
  if (e.starts) {
    EXPECT_EQ(p.test_start(decoder, start), direction);
  }
  const PassRead r = p.read(decoder, direction, struc);
  if (e.damaged) {
    EXPECT_EQ(r.end, p.zone());
    return;
  }
  EXPECT_EQ(r.end, p.pass.end);
  EXPECT_EQ(r.direction, direction);
  EXPECT_EQ(r.codes, e.codes);
  EXPECT_EQ(r.text, e.text);
  EXPECT_EQ(r.text_error, e.text_error);
}

// A row of a two-width decoder's table of symbols read from their widths
// alone: zint's symbol of `data` at a wide-to-narrow ratio, swept forwards
// or in reverse, and maybe damaged.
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
    return std::string(data) + (reversed ? " reversed" : "") + " damaged " +
           std::to_string(damaged);
  }
};

}  // namespace gradex::testing
