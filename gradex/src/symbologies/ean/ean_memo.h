// What the EAN/UPC decoder keeps of its work on a sweep's element ring.
#pragma once

#include <cstdint>
#include <cstring>

namespace gradex {

// What the start tests ask of a digit read forwards (does it decode, is its
// parity odd), kept with the four widths it was worked out from: the start
// tests at the positions before p looked at most of the windows the test at
// p looks at.  An answer is taken only for the very widths it was worked out
// from, so it is the answer the window has, whatever the ring held before
// and whichever ring it came from.
class ForwardDigitMemo {
 public:
  static constexpr uint8_t kDecodes = 1;
  static constexpr uint8_t kOdd = 2;
  // What a fresh memo holds in every slot: the answer for four zero widths,
  // which decode to no digit (the decoder checks that this is their answer).
  static constexpr uint8_t kZeroWidthsAnswer = 0;

  // The answer for the four widths from x, kept in the slot of ring
  // position `pos` (any slot would do; windows at one position share one);
  // `work_out(x)` gives it when the slot holds other widths.
  template <class WorkOut>
  uint8_t answer(const uint16_t* x, int32_t pos, WorkOut work_out) {
    uint64_t key;
    std::memcpy(&key, x, sizeof key);
    Entry& e = entries_[pos & (kSlots - 1)];
    if (e.key != key) e = {key, work_out(x)};
    return e.answer;
  }

 private:
  struct Entry {
    uint64_t key = 0;  // the four widths, as stored
    uint8_t answer = kZeroWidthsAnswer;
  };
  static constexpr int32_t kSlots = 64;
  Entry entries_[kSlots];
};

struct EanMemo {
  ForwardDigitMemo forward_digits;
};

}  // namespace gradex
