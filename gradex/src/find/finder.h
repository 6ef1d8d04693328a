// The symbol finder: runs the enabled symbologies' start tests after every
// element and, behind a start pattern, asks the symbologies in the try order
// to read the symbol once a time-out or scan-end element has arrived.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/element_ring.h"
#include "base/settings.h"
#include "find/read.h"
#include "find/read_choice.h"
#include "gradex.h"
#include "symbologies/symbology.h"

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
};

// The best read of the sweep so far that did not end the passes at once
// (see read_choice.h), kept with all it read while the finder looks on
// (see find_symbol).
struct HeldRead {
  bool held = false;
  uint64_t start_serial = 0;  // ring serial number of its first element
  uint64_t pass = 0;          // the pass it was read in
  ReadCandidate candidate;    // what the choice among reads looks at
  Read read;
};

// The places in the try order of each set of started symbologies (see
// Finder::read_in_try_order).
struct TryOrderPlaces {
  static_assert(kSymbologies <= 8, "a set of places fits a byte");
  static constexpr uint32_t kStartSets = 1u << kSymbologies;
  bool drawn = false;
  int32_t drawn_order[kSymbologies] = {};
  uint8_t of_set[kStartSets] = {};
  void follow(const int32_t (&order)[kSymbologies]);
};

class Finder {
 public:
  // A finder over the descriptors of `table`, which outlives it.
  explicit Finder(const SymbologyTable& table);
  // The work buffers are the finder's own: it is not copied.
  Finder(const Finder&) = delete;
  Finder& operator=(const Finder&) = delete;
  // Back to a finder that has seen nothing (its descriptors stay).
  void reset();

  // Called once for every element pushed while input is enabled: p the
  // element just pushed, passes_left the detection passes still to run
  // after the current one, method_bit the running pass's method.  Answers
  // 0 decoded into `read`, 1 nothing, 2 start pending, 3 incomplete scan
  // (the salvage record holds it), 7 locked.
  //
  // Every read is a candidate, and the finder keeps the best of them by
  // better_read (read_choice.h).  A read that ends the passes at once
  // (ends_passes) and beats the one held is decoded at once.  Any other
  // does not end the finding: the next symbologies, the further start
  // positions and the remaining passes are tried, and the best read is
  // held.  It stands when the last pass ends (its scan-end element, or a
  // time-out of that pass behind a read of its own); its method_bit then
  // names the pass it came from.
  int32_t find_symbol(SweepInput in, int32_t p, int32_t passes_left, int32_t method_bit,
                      Read& read);
  // find_symbol at a bar or space, which never reads: the start tests only,
  // up to the first start found.
  // (Inline: nearly every element is a bar or space that comes while a
  // start is pending, and those are answered without a call.)
  int32_t find_at_bar_or_space(SweepInput in, int32_t method_bit) {
    // A bar or space that comes while the finder is locked or a start is
    // pending (as it is through most of a sweep of noise) changes nothing
    // (find_at_edge's first answers, taken here without a call), unless the
    // finder position has been overwritten.
    if (state_.locked || state_.start_pending) {
      method_bit_ = method_bit;
      if (state_.locked) return FIND_LOCKED;
      const uint64_t ahead = elements_ahead(in.ring);
      if (ahead <= static_cast<uint64_t>(kRingSize))
        return ahead >= least_elements() ? FIND_PENDING : FIND_NOTHING;
    }
    return find_at_edge(in, method_bit);
  }

  // Moves the salvage record into barcode: 0 done, -1 the record is empty.
  int32_t take_salvage(BARCODE_T* barcode);

  // Runs the start tests of the enabled symbologies at q, keeping each
  // start result; answers how many found a start pattern.
  int32_t run_start_tests(SweepInput in, int32_t q);
  // Asks the symbologies with a start result, in the try order, to read
  // from s up to e; the first acceptable read that validates cleanly and
  // stands goes into `read`.  Answers where the symbol ends, or s when
  // nothing was accepted (a rejected read is held, see find_symbol).
  int32_t read_symbol(SweepInput in, int32_t s, int32_t e, Read& read);
  // The symbology an incomplete scan is put down to: the last entry of the
  // try order, other than a self-framed one, with a start result; NOSYMB if
  // none.
  SYMB_E salvage_symbology() const;
  // The start result of symbology c's last start test (0: none).
  int32_t start_result(int c) const { return start_result_[c]; }

  // A sweep begins at sample position first_sample: nothing of an earlier
  // sweep carries over.  The finder goes on from the ring's write position
  // with no start pending, not locked, no read held and the salvage record
  // empty, and places reads by their samples from first_sample on.
  void begin_sweep(const ElementRing& ring, int32_t first_sample);

  const FinderState& state() const { return state_; }

 private:
  enum class ReadOutcome { kNone, kClean, kRejected };

  const SYMBDESC_T& desc(int c) const { return desc_[c]; }
  // The elements the finder needs ahead of its position (`minbars`, at
  // least 1) before it tests a start there.
  static uint64_t least_elements() { return static_cast<uint64_t>(std::max(general().minbars, 1)); }
  // Elements from the finder position up to the write position, both the
  // finder position and the element just pushed included.
  uint64_t elements_ahead(const ElementRing& ring) const {
    const uint64_t now = ring_serial(ring);
    return now > state_.position_serial ? now - state_.position_serial : 0;
  }
  void move_to(const ElementRing& ring, int32_t pos);
  uint64_t drop_overwritten_position(const ElementRing& ring);
  void advance();
  bool polarity_flags(int32_t c, uint16_t& flags) const;
  bool symbology_lets_stand(const ElementRing& ring, int32_t c, const CODESTR& text, int32_t s,
                            int32_t r) const;
  bool checks_right(int32_t c, const CHKDIGIT_T (&checks)[MAX_CDFUNC]) const;
  bool validates(int32_t c) const;
  bool read_has_margins(const ElementRing& ring, int32_t c, int32_t s, int32_t r) const;
  bool framed(const ElementRing& ring, int32_t c, int32_t s, int32_t r, int32_t e,
              const CODESTR& text) const;
  bool undisturbed(const ElementRing& ring, int32_t c, int32_t s, int32_t r, int32_t e) const;
  ReadCandidate candidate_of(const Read& read, bool framed_and_right, bool clean,
                             bool undisturbed) const;
  bool leaves_finding_open(const ElementRing& ring, const Read& read) const;
  bool better_read_than_held(const Read& read, ReadCandidate candidate) const;
  void hold(const ElementRing& ring, const Read& read, const ReadCandidate& candidate);
  void save_held_pass(const ElementRing& ring);
  bool held_read_stands(const ElementRing& ring, uint8_t type) const;
  void take_held_read(const ElementRing& ring, Read& read);
  [[gnu::always_inline]] inline ReadOutcome try_read(SweepInput in, int32_t c, int32_t s, int32_t e,
                                                     Read& read);
  [[gnu::noinline]] ReadOutcome weigh_read(const ElementRing& ring, int32_t c, int32_t s, int32_t r,
                                           int32_t e, Read& read);
  void fill_read(const ElementRing& ring, Read& read, int32_t c, int32_t err, uint16_t flags,
                 const CODESTR& text, const CHKDIGIT_T (&checks)[MAX_CDFUNC], int32_t s,
                 int32_t r) const;
  void fill_salvage(int32_t p);
  void skip_after_decode(const ElementRing& ring, int32_t r, int32_t p);
  template <typename IsCandidate>
  uint32_t start_tests_of(SweepInput in, IsCandidate is_candidate, int32_t q);
  uint32_t enabled_start_tests(SweepInput in, int32_t q);
  int32_t read_in_try_order(SweepInput in, int32_t s, int32_t e, uint32_t started, Read& read);
  void follow_try_order();
  int32_t read_started(SweepInput in, int32_t s, int32_t e, uint32_t started, Read& read);
  int32_t read_pending(SweepInput in, int32_t s, int32_t e, Read& read);
  int32_t find_at(SweepInput in, int32_t p, uint8_t type, int32_t passes_left, int32_t method_bit,
                  Read& read);
  [[gnu::noinline]] int32_t find_at_edge(SweepInput in, int32_t method_bit);
  int32_t finish_call(const ElementRing& ring, int32_t p, uint8_t type, int32_t passes_left,
                      Read& read);

  const SYMBDESC_T* desc_;  // kSymbologies descriptors in table order
  FinderState state_;
  HeldRead held_;
  // The pass of the held read as it ended, when a later pass has begun
  // since: the held read's elements are read there.
  ElementRing held_pass_;
  bool held_pass_saved_ = false;
  int32_t method_bit_ = 0;  // the running pass's method
  int32_t origin_sample_ = 0;  // the sample the sweep began at
  int32_t start_result_[kSymbologies] = {};
  TryOrderPlaces try_places_;
  // The work buffers of a read attempt, sized for the longest read the
  // ring can hold; a read keeps at most 99 codewords and characters.
  uint32_t work_words_[kWorkCodewords];
  uint8_t work_chars_[kWorkText];
  CodewordList work_list_{0, kWorkCodewords, work_words_};
  TextBuffer work_text_{0, kWorkText, work_chars_};
};

}  // namespace gradex
