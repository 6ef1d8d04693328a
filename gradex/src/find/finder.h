// The symbol finder: runs the enabled symbologies' start tests after every
// element and, behind a start pattern, asks the symbologies in the try order
// to read the symbol once a time-out or scan-end element has arrived.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "symbologies/legacy_ring.h"
#include "gradex.h"

namespace gradex {

// Finder answers.
inline constexpr int32_t FIND_DECODED = 0;
inline constexpr int32_t FIND_NOTHING = 1;
inline constexpr int32_t FIND_PENDING = 2;
inline constexpr int32_t FIND_INCOMPLETE = 3;
inline constexpr int32_t FIND_LOCKED = 7;

// The first candidate that had a start pattern but gave no acceptable read.
struct SalvageRecord {
  int32_t start = kNoPosition;
  int32_t end = kNoPosition;  // kNoPosition: the record is empty
  uint16_t flags = 0;
  SYMB_E symb = NOSYMB;
  bool empty() const { return end == kNoPosition; }
};

struct FinderState {
  int32_t position = 0;          // candidate element currently examined
  uint64_t position_serial = 0;  // ring_serial() number of that element
  bool start_pending = false;
  bool locked = false;  // no finding until the last pass's scan-end element
  SalvageRecord salvage;
  int32_t read_direction = 0;  // start result before a read, 1 or 2 after it
  uint64_t pass = 0;           // scan-start elements seen: tells the passes apart
  int32_t pass_start = 0;      // the current pass's scan-start element
  int32_t decoded_method_bit = 0;  // the method of the last decode's pass
};

const FinderState& finder_state();

// Called once for every element pushed while input is enabled: barcode is
// the slot being filled, p the element just pushed, passes_left the
// detection passes still to run after the current one, method_bit the
// running pass's method.  Answers 0 decoded into barcode, 1 nothing,
// 2 start pending, 3 incomplete scan (the salvage record holds it),
// 7 locked.
//
// A clean read is decoded at once.  A read that its symbology's validation
// rejects does not end the finding: the next symbologies, the further start
// positions and the remaining passes are tried, and the first such read is
// held.  It is decoded when the last pass ends (its scan-end element, or a
// time-out of that pass behind a rejected read of its own) without a clean
// read; `decoded_method_bit` then names the pass it came from.
int32_t find_symbol(BARCODE_T* barcode, int32_t p, int32_t passes_left, int32_t method_bit = 0);

// find_symbol at a bar or space, which neither reads nor fills a barcode:
// the start tests only, up to the first start found.
int32_t find_at_bar_or_space(int32_t method_bit);

// Moves the salvage record into barcode: 0 done, -1 the record is empty.
int32_t take_salvage(BARCODE_T* barcode);

// Runs the start tests of the enabled symbologies at q, storing each start
// result; answers how many found a start pattern.
int32_t run_start_tests(int32_t q);

// Asks the symbologies with a start result, in the try order, to read from
// s up to e; the first acceptable read that validates cleanly goes into
// barcode.  Answers where the symbol ends, or s when nothing was accepted
// cleanly (the first rejected read is held, see find_symbol).
int32_t read_symbol(BARCODE_T* barcode, int32_t s, int32_t e);

// The symbology an incomplete scan is put down to: the last entry of the
// try order, other than GS1 DataBar, with a start result; NOSYMB if none.
SYMB_E salvage_symbology();

// A sweep begins: nothing of an earlier sweep carries over.  The finder
// goes on from the ring's write position with no start pending, not
// locked, no read held and the salvage record empty.
void begin_sweep_finding();

// Back to the library-load state (nothing pending, not locked, salvage
// record empty, start results 0), the finder at the ring's write position
// (entry 0 of an emptied ring); tests only.
void reset_finder_for_tests();

}  // namespace gradex
