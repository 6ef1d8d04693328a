/*
 * Tests the element ring, a fixed store of width, sample and type entries whose positions wrap
 * modulo kRingSize, with a serial count of stored entries. It covers the ring's helpers (gaps,
 * 16-bit width sums, reversal, windows read across the end, span save and restore, entry stamps)
 * and the smallbar merging and scan-start emptying that push_element performs. It ends with
 * find_extrema's peak and trough list. Settings live in the global general(), which push_element
 * reads, so each case resets them along with the ring before changing smallbar or timeout.
 */
#include "base/element_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/settings.h"
#include "capture/extrema.h"
#include "support/process_state.h"

namespace gradex {
namespace {

class ElementRingTest : public ::testing::Test {
 protected:
  // Settings are reset before the ring because merging reads general().smallbar and timeout; loops
  // over cases call SetUp() again so each case starts from an empty ring.
  void SetUp() override {
    testing::use_default_settings();
    ring_ = ElementRing{};
  }
  // Restores defaults so a smallbar or timeout a case set cannot reach later tests.
  void TearDown() override { testing::use_default_settings(); }

  ElementRing ring_;
};

TEST_F(ElementRingTest, PositionsWrapAcrossTheRingEndAndForNegativeOffsets) {
  // Nothing merges under default settings, so the i-th push lands at i % kRingSize and the last
  // six pushes reuse entries 0 to 5.
  for (int i = 0; i < kRingSize + 6; ++i)
    EXPECT_EQ(push_element(ring_, static_cast<uint16_t>(i), i * 3, static_cast<uint8_t>(i & 1)),
              i % kRingSize);
  // The write position wraps to 6, but the serial keeps counting every stored entry: kRingSize +
  // 6.
  EXPECT_EQ(element_write_position(ring_), 6);
  EXPECT_EQ(ring_serial(ring_), static_cast<uint64_t>(kRingSize + 6));
  // Entry 5 was overwritten by element 4101; entry 6 still holds element 6.
  EXPECT_EQ(element_width(ring_, 5), kRingSize + 5);
  EXPECT_EQ(element_width(ring_, 6), 6);
  // A negative position counts back from the end: -1 is entry kRingSize - 1, whose sample is
  // (kRingSize - 1) * 3 and whose type, (kRingSize - 1) & 1, is 1.
  EXPECT_EQ(element_sample(ring_, -1), (kRingSize - 1) * 3);
  EXPECT_EQ(element_type(ring_, -1), 1);
  // -kRingSize + 5 wraps to entry 5, which holds the overwriting element kRingSize + 5.
  EXPECT_EQ(element_width(ring_, -kRingSize + 5), kRingSize + 5);
  // elements_since(p) is the gap from p forward to the write position 6: from 0 it is 6, from 10
  // it wraps to kRingSize - 4, and from 6 itself it is 0.
  EXPECT_EQ(elements_since(ring_, 0), 6);
  EXPECT_EQ(elements_since(ring_, 10), kRingSize - 4);
  EXPECT_EQ(elements_since(ring_, 6), 0);
}

TEST_F(ElementRingTest, RingGapCountsEntriesModuloTheRingSize) {
  struct Case {
    int32_t a, b, gap;
  } cases[] = {{10, 3, 7}, {3, 10, kRingSize - 7}, {0, kRingSize - 1, 1},
               {5, 5, 0},  {-1, 0, kRingSize - 1}, {2, -2, 4}};
  // ring_gap(a, b) is a - b reduced into 0..kRingSize-1. For example (3, 10) gives -7, which
  // becomes kRingSize - 7, and (-1, 0) gives kRingSize - 1.
  for (const Case& c : cases) EXPECT_EQ(ring_gap(c.a, c.b), c.gap) << c.a << " " << c.b;
}

// The first lap fills every entry with i % 100. The two pushes after it overwrite entries 0 and 1
// with widths whose sum passes 65535.
TEST_F(ElementRingTest, WidthSumWrapsAtTheRingEndAndIn16Bits) {
  for (int i = 0; i < kRingSize; ++i) push_element(ring_, static_cast<uint16_t>(i % 100), 0, 0);
  push_element(ring_, 40000, 0, 0);  // entry 0
  push_element(ring_, 30000, 0, 0);  // entry 1
  // 4094 % 100 = 94, 4095 % 100 = 95.
  EXPECT_EQ(ring_width_sum(ring_, 4094, 4), static_cast<uint16_t>(94 + 95 + 40000 + 30000));
  // A start of -2 names the same entry as 4094, so it gives the same sum.
  EXPECT_EQ(ring_width_sum(ring_, -2, 4), ring_width_sum(ring_, 4094, 4));
  EXPECT_EQ(ring_width_sum(ring_, 0, 2), static_cast<uint16_t>(70000 - 65536));
  // A count of 0 gives 0 from any start.
  EXPECT_EQ(ring_width_sum(ring_, 7, 0), 0);
  // Sums as long as a window and longer, across the ring's end.
  for (int32_t k : {kRingWindow - 1, kRingWindow, kRingWindow + 1, 300}) {
    uint16_t expected = 0;
    for (int32_t i = 0; i < k; ++i)
      expected = static_cast<uint16_t>(expected + element_width(ring_, 4050 + i));
    EXPECT_EQ(ring_width_sum(ring_, 4050, k), expected) << k;
  }
}

TEST_F(ElementRingTest, ReverseWordsReversesFirstThroughLast) {
  struct Case {
    std::vector<uint32_t> in, out;
  } cases[] = {{{1, 2, 3, 4}, {4, 3, 2, 1}}, {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}}, {{9}, {9}}};
  for (Case& c : cases) {
    // Both arguments point at elements, and the last one is included. The cases cover even and odd
    // lengths and a single word.
    reverse_words(&c.in.front(), &c.in.back());
    EXPECT_EQ(c.in, c.out);
  }
  std::vector<uint32_t> v{1, 2, 3};
  reverse_words(&v[2], &v[0]);  // last before first: nothing
  EXPECT_EQ(v, (std::vector<uint32_t>{1, 2, 3}));
}

// smallbar merging: the ring contents after a sequence of pushes.
struct Push {
  // Width and type as handed to push_element. The sample is always 0 here.
  uint16_t width;
  uint8_t type;
};
// One entry as read back from the ring, compared field by field.
struct Stored {
  uint16_t width;
  uint8_t type;
  bool operator==(const Stored&) const = default;
};
// For each case, merged is the count of pushes for which push_element returned a negative
// position. ring lists the entries from position 0 up to the write position. timeout is copied
// into general().timeout.
struct MergeCase {
  std::string name;
  int32_t smallbar;
  std::vector<Push> pushes;
  std::vector<Stored> ring;
  int merged;
  int32_t timeout = 8192;
};

// Lets gtest print Stored values when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Stored& s) {
  return os << "{" << s.width << "," << int(s.type) << "}";
}

// A scan-start element empties every other entry, whatever the passes
// before it stored and wherever: only entries stored since the last
// emptying are rewritten, so each way of writing entries is tried.
TEST_F(ElementRingTest, ScanStartEmptiesEveryOtherEntry) {
  // Each case builds the ring a different way before the checked scan start. So the emptying is
  // seen to cover entries written plainly, across the end, over a full lap, by restore_ring_span
  // and by merging.
  struct Case {
    const char* label;
    int32_t start_at;  // edge elements pushed before the first pass
    int32_t pass;      // edge elements of the pass before the checked scan start
    bool restore;      // put back entries saved from far behind the pass
    int32_t smallbar;
  };
  const Case cases[] = {
      {"ring as loaded", 0, 0, false, 0},
      {"short pass", 0, 10, false, 0},
      {"pass across the ring's end", 4090, 12, false, 0},
      {"pass longer than the ring", 0, 5000, false, 0},
      {"entries put back behind the pass", 0, 10, true, 0},
      {"merged entries taken back", 0, 10, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    // With smallbar 10, the 3-wide elements of the pass are narrow enough to merge in the last
    // case.
    general().smallbar = c.smallbar;
    // start_at 4090 with a 12-element pass makes the pass run across the ring's end.
    for (int32_t i = 0; i < c.start_at; ++i) push_element(ring_, 40, i, ELEM_DARK);
    RingSpan saved;
    // Saved before the pass. In the restore case it is moved to entry 2000 and refilled with 7s,
    // so restoring writes entries far from the pass.
    save_ring_span(ring_, saved, 100, 20);
    if (c.pass > 0 || c.restore) push_element(ring_, 1, 0, ELEM_SCAN_START);
    // Wide and narrow (mergeable) widths alternate with the types.
    for (int32_t i = 0; i < c.pass; ++i)
      push_element(ring_, i % 3 == 2 ? 3 : 40, i, i % 2 == 0 ? ELEM_DARK : ELEM_LIGHT);
    if (c.restore) {
      saved.first = 2000;
      std::fill(std::begin(saved.width), std::end(saved.width), uint16_t{7});
      restore_ring_span(ring_, saved);
    }
    // This scan start must get a position of its own, not be merged.
    const int32_t pos = push_element(ring_, 1, 5, ELEM_SCAN_START);
    ASSERT_GE(pos, 0);
    EXPECT_EQ(element_width(ring_, pos), 1);
    EXPECT_EQ(element_sample(ring_, pos), 5);
    // An emptied entry reads width 0, sample kNoPosition and type ELEM_SCAN_START. Any entry but
    // the new one that differs counts as dirty.
    int32_t dirty = 0;
    for (int32_t p = 0; p < kRingSize; ++p) {
      if (p == pos) continue;
      if (element_width(ring_, p) != 0 || element_sample(ring_, p) != kNoPosition ||
          element_type(ring_, p) != ELEM_SCAN_START)
        ++dirty;
    }
    EXPECT_EQ(dirty, 0);
  }
}

TEST_F(ElementRingTest, SmallbarMergingKeepsAlternationAndEveryWidth) {
  // Pushes of type 2, 3 and 4 act as the time-out, scan-start and scan-end elements the labels
  // name. For example, in "narrow space folds" the 3-wide light element between darks of 40 and 45
  // becomes one dark entry of 40 + 3 + 45 = 88. Alternation and the total width are kept. In the
  // saturating cases, 60000 + 3 + 6000 = 66003 is stored as 65535.
  const MergeCase cases[] = {
      {"off", 0, {{1, 3}, {50, 0}, {2, 1}, {60, 0}}, {{1, 3}, {50, 0}, {2, 1}, {60, 0}}, 0},
      {"narrow space folds into the bars around it",
       10,
       {{1, 3}, {50, 1}, {40, 0}, {3, 1}, {45, 0}, {70, 1}},
       {{1, 3}, {50, 1}, {88, 0}, {70, 1}},
       1},
      // The element after a merge absorbs the carry, however narrow.
      {"two narrow elements in a row",
       10,
       {{1, 3}, {50, 1}, {40, 0}, {3, 1}, {4, 0}, {70, 1}},
       {{1, 3}, {50, 1}, {47, 0}, {70, 1}},
       1},
      {"nothing merges into a scan-start element",
       10,
       {{1, 3}, {3, 1}, {40, 0}},
       {{1, 3}, {3, 1}, {40, 0}},
       0},
      {"nothing merges into a time-out element",
       10,
       {{1, 3}, {8192, 2}, {3, 1}, {40, 0}},
       {{1, 3}, {8192, 2}, {3, 1}, {40, 0}},
       0},
      // Widths added up saturate at the time-out (8192 here).
      {"a time-out absorbs a pending carry up to the time-out",
       10,
       {{1, 3}, {50, 1}, {40, 0}, {3, 1}, {8100, 2}},
       {{1, 3}, {50, 1}, {8143, 2}},
       1},
      {"a time-out absorbs a pending carry and stays the time-out",
       10,
       {{1, 3}, {50, 1}, {40, 0}, {3, 1}, {8192, 2}},
       {{1, 3}, {50, 1}, {8192, 2}},
       1},
      {"a scan-end element absorbs a pending carry",
       10,
       {{1, 3}, {50, 1}, {40, 0}, {3, 1}, {20, 4}},
       {{1, 3}, {50, 1}, {63, 4}},
       1},
      {"a scan-start element drops a pending carry of the previous pass",
       10,
       {{50, 1}, {40, 0}, {3, 1}, {5, 3}, {30, 1}},
       {{0, 3}, {5, 3}, {30, 1}},
       1},
      // At the largest time-out the sums saturate instead of wrapping at 65536:
      // in the carry itself, and when the next element absorbs it.
      {"the carry saturates at the largest time-out",
       10,
       {{1, 3}, {50, 1}, {65534, 0}, {5, 1}, {100, 0}, {70, 1}},
       {{1, 3}, {50, 1}, {65535, 0}, {70, 1}},
       1,
       65535},
      {"the stored sum saturates at the largest time-out",
       10,
       {{1, 3}, {50, 1}, {60000, 0}, {3, 1}, {6000, 0}, {70, 1}},
       {{1, 3}, {50, 1}, {65535, 0}, {70, 1}},
       1,
       65535},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the ring is reset, so general() values from the previous case stay until the next two
    // lines set them.
    ring_ = ElementRing{};
    general().smallbar = c.smallbar;
    general().timeout = c.timeout;
    int merged = 0;
    for (const Push& p : c.pushes)
      if (push_element(ring_, p.width, 0, p.type) < 0) ++merged;
    EXPECT_EQ(merged, c.merged);
    std::vector<Stored> ring;
    // Reading from 0 to the write position is enough, because no case stores a full lap.
    for (int32_t pos = 0; pos != element_write_position(ring_); ++pos)
      ring.push_back({element_width(ring_, pos), element_type(ring_, pos)});
    EXPECT_EQ(ring, c.ring);
    // Merged pushes add no entry, so the serial equals the number of entries stored.
    EXPECT_EQ(ring_serial(ring_), c.ring.size());
  }
}

// The repeated entries past the ring's end follow every way of writing
// entries: a window read from any position equals the entries one by one.
TEST_F(ElementRingTest, WindowsReadAcrossTheRingEndEqualTheEntries) {
  // ring_widths and ring_types hand out kRingWindow contiguous entries from a position. A window
  // starting near the end reads copies kept past the ring's end, which must match the entries they
  // repeat.
  const auto window_matches = [this](int32_t from) {
    const uint16_t* w = ring_widths(ring_, from);
    const uint8_t* t = ring_types(ring_, from);
    for (int32_t j = 0; j < kRingWindow; ++j)
      if (w[j] != element_width(ring_, from + j) || t[j] != element_type(ring_, from + j))
        return false;
    return true;
  };
  // More than a lap, so the copies past the end hold overwritten data, not entries of the first
  // lap.
  for (int32_t i = 0; i < kRingSize + 30; ++i)
    push_element(ring_, static_cast<uint16_t>(i % 251 + 1), i, i % 2 == 0 ? ELEM_DARK : ELEM_LIGHT);
  for (int32_t from : {0, 17, kRingSize - kRingWindow, kRingSize - 5, kRingSize - 1})
    EXPECT_TRUE(window_matches(from)) << from;
  RingSpan saved;
  // A span of 10 from kRingSize - 3 crosses the end. Restoring it with 9s must update the repeated
  // copies too.
  save_ring_span(ring_, saved, kRingSize - 3, 10);
  std::fill(std::begin(saved.width), std::end(saved.width), uint16_t{9});
  restore_ring_span(ring_, saved);
  EXPECT_TRUE(window_matches(kRingSize - 8));
  push_element(ring_, 1, 0, ELEM_SCAN_START);  // empties entries across the end
  EXPECT_TRUE(window_matches(kRingSize - 8));
  EXPECT_TRUE(window_matches(0));
}

// A stamp over stored entries holds while elements are stored after them
// and fails on every rewrite of the ring, when its first entry is
// overwritten, and when it would span entries not stored yet.
TEST_F(ElementRingTest, EntryStampHoldsOnlyWhileItsEntriesStayAsTheyWere) {
  struct Case {
    const char* label;
    int32_t span;
    void (*then)(ElementRing& ring);
    bool holds;
  };
  const Case cases[] = {
      {"more elements stored", 5, [](ElementRing& ring) { push_element(ring, 30, 0, ELEM_LIGHT); },
       true},
      {"span reaching the write position", 11, [](ElementRing&) {}, false},
      {"a new pass", 5, [](ElementRing& ring) { push_element(ring, 1, 0, ELEM_SCAN_START); },
       false},
      {"a merge", 5,
       [](ElementRing& ring) {
         // Turning on merging makes the narrow push below rewrite the stored entry it folds into.
         general().smallbar = 10;
         push_element(ring, 3, 0, ELEM_LIGHT);
       },
       false},
      {"entries put back", 5,
       [](ElementRing& ring) {
         // The entries are put back unchanged, yet the stamp must still fail.
         RingSpan saved;
         save_ring_span(ring, saved, 0, 3);
         restore_ring_span(ring, saved);
       },
       false},
      {"first entry overwritten", 5,
       [](ElementRing& ring) {
         // A full lap overwrites entry 2, the stamp's first entry.
         for (int32_t i = 0; i < kRingSize; ++i)
           push_element(ring, 20, i, i % 2 ? ELEM_DARK : ELEM_LIGHT);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    // Twelve entries are stored, so the write position is 12. A span of 11 from 2 would include
    // entry 12, so set returns false.
    for (int32_t i = 0; i < 12; ++i)
      push_element(ring_, 40, i, i % 2 == 0 ? ELEM_DARK : ELEM_LIGHT);
    EntryStamp stamp;
    // A stamp never set holds for no position.
    EXPECT_FALSE(stamp.holds(ring_, 2));
    const bool kept = stamp.set(ring_, 2, c.span);
    c.then(ring_);
    EXPECT_EQ(kept && stamp.holds(ring_, 2), c.holds);
    // A stamp only holds for the first entry it was set at.
    EXPECT_FALSE(stamp.holds(ring_, 3));
  }
}

// find_extrema: list entries as (value, kind, index).
struct Ext {
  // VALUE, KIND and INDEX of one list entry, as copied from EXTREME_T.
  uint16_t value;
  int32_t kind;
  int32_t index;
  bool operator==(const Ext&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Ext& e) {
  return os << "{" << e.value << "," << e.kind << "," << e.index << "}";
}

// capacity is the list's length. found is find_extrema's return, which can exceed capacity because
// every extreme is counted even when the list is full. list holds all capacity entries.
struct ExtremaCase {
  std::string name;
  std::vector<uint16_t> values;
  int32_t capacity;
  bool sorted;
  int32_t found;
  std::vector<Ext> list;  // the whole list after the call
};

TEST(FindExtrema, FindsPeaksAndTroughsWithinTheCapacity) {
  // From the cases: kind 0 is a peak and kind 1 a trough, and the index is one past the extreme's
  // last sample. In {1,3,2,2,5,4}, the peak 3 at position 1 gets index 2. The plateau 2,2 at
  // positions 2 and 3 is one trough with index 4. With sorted, entries run by descending value,
  // and a newer extreme goes before an equal older one. Entries left over read {0,-1,-1}.
  const ExtremaCase cases[] = {
      {"peaks and a trough, index one past each",
       {1, 3, 2, 2, 5, 4},
       3,
       false,
       3,
       {{3, 0, 2}, {2, 1, 4}, {5, 0, 5}}},
      {"unsorted list shorter than the count", {1, 3, 2, 2, 5, 4}, 1, false, 3, {{3, 0, 2}}},
      {"sorted keeps the largest in descending order",
       {1, 3, 2, 2, 5, 4},
       2,
       true,
       3,
       {{5, 0, 5}, {3, 0, 2}}},
      {"sorted: a newer extreme goes ahead of an equal older one",
       {0, 7, 1, 7, 2},
       3,
       true,
       3,
       {{7, 0, 4}, {7, 0, 2}, {1, 1, 3}}},
      {"sorted: entries the values do not fill stay 0",
       {0, 9, 1},
       3,
       true,
       1,
       {{9, 0, 2}, {0, -1, -1}, {0, -1, -1}}},
      {"plateaus change nothing", {4, 4, 4, 4}, 2, false, 0, {{0, -1, -1}, {0, -1, -1}}},
      {"a single value", {4}, 1, false, 0, {{0, -1, -1}}},
      {"no values", {}, 2, true, 0, {{0, -1, -1}, {0, -1, -1}}},
      {"a first fall is no peak", {9, 3, 5}, 2, false, 1, {{3, 1, 2}, {0, -1, -1}}},
  };
  for (const ExtremaCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly `capacity` entries, so ASan sees any write past them.
    std::vector<EXTREME_T> list(static_cast<size_t>(c.capacity), EXTREME_T{55, -1, -1});
    const int32_t n =
        find_extrema(c.values.empty() ? nullptr : c.values.data(),
                     static_cast<int32_t>(c.values.size()), list.data(), c.capacity, c.sorted);
    EXPECT_EQ(n, c.found);
    std::vector<Ext> got;
    for (const EXTREME_T& e : list) got.push_back({e.VALUE, e.KIND, e.INDEX});
    EXPECT_EQ(got, c.list);
  }
}

TEST(FindExtrema, WithoutAListOnlyCounts) {
  const uint16_t v[] = {1, 3, 2, 2, 5, 4};
  // With a null list the call still returns the count of extremes, sorted or not.
  EXPECT_EQ(find_extrema(v, 6, nullptr, 10, false), 3);
  EXPECT_EQ(find_extrema(v, 6, nullptr, 10, true), 3);
  EXPECT_EQ(find_extrema(v, 0, nullptr, 0, false), 0);
}

}  // namespace
}  // namespace gradex
