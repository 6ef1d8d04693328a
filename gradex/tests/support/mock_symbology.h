// Mock symbologies for the finder and scan driver tests: each descriptor
// slot of a test's own table can be replaced by a mock whose start test and read answer what the
// test sets up, and which records how it was called.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/element_ring.h"
#include "base/records.h"
#include "base/settings.h"
#include "find/finder.h"
#include "support/process_state.h"
#include "symbologies/symbology.h"

namespace gradex::testing {

struct ReadCall {
  int32_t s;
  int32_t e;
  int32_t direction;
  int32_t struc;
};

inline constexpr int32_t kAnyPosition = -2;
inline constexpr int32_t kAtLimit = -3;

struct MockBehaviour {
  // Start test: answers start_result at start_pos (any position when
  // start_pos is kAnyPosition), or, when start_width is not 0, at every
  // element of that width; 0 elsewhere.
  int32_t start_pos = kNoPosition;
  uint16_t start_width = 0;
  int32_t start_result = 1;
  // Read: succeeds when read_ok, ending end_offset elements after s (at e
  // when end_offset is kAtLimit), leaving the direction at direction_out.
  bool read_ok = true;
  bool own_margins = false;  // the symbology's own margin rules, not the mock's
  int32_t end_offset = 10;
  int32_t direction_out = 1;
  std::vector<uint32_t> codes{1, 2, 3, 4, 5};
  std::string text = "ABCDE";
  int32_t text_error = 0;
  int32_t validate_error = 0;  // what the low-level validation answers
  // Check methods (used when mock_checks): values calculated and read.
  bool mock_checks = false;
  int32_t cd_calc[MAX_CDFUNC] = {0, 0};
  int32_t cd_read[MAX_CDFUNC] = {0, 0};
  // Recorded calls.
  std::vector<int32_t> start_tests;
  std::vector<ReadCall> reads;
  std::string text_seen_by_check;
};

inline MockBehaviour g_mocks[kSymbologies];

template <int I>
int32_t mock_test_start(SweepInput in, int32_t p, int32_t) {
  MockBehaviour& m = g_mocks[I];
  m.start_tests.push_back(p);
  const bool here = m.start_width != 0 ? element_width(in.ring, p) == m.start_width
                                       : (m.start_pos == kAnyPosition || m.start_pos == p);
  return here ? m.start_result : 0;
}

template <int I>
int32_t mock_read(SweepInput, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc) {
  MockBehaviour& m = g_mocks[I];
  m.reads.push_back({s, e, *direction, struc});
  if (!m.read_ok) return s;
  for (uint32_t w : m.codes)
    if (!codes.push(w)) return s;
  *direction = m.direction_out;
  return m.end_offset == kAtLimit ? e : ring_pos(s + m.end_offset);
}

template <int I>
int32_t mock_build_text(TextBuffer& text, Codewords) {
  const MockBehaviour& m = g_mocks[I];
  for (char c : m.text)
    if (!text.push(static_cast<uint8_t>(c))) return EBADCHAR;
  return m.text_error;
}

template <int I, int J>
int32_t mock_cd_calc(Codewords, const CODESTR& text) {
  g_mocks[I].text_seen_by_check.assign(reinterpret_cast<const char*>(text.TEXT), text.LEN);
  return g_mocks[I].cd_calc[J];
}

template <int I, int J>
int32_t mock_cd_read(Codewords, const CODESTR&) {
  return g_mocks[I].cd_read[J];
}

template <int I>
int32_t mock_validate(Codewords) {
  return g_mocks[I].validate_error;
}

// A mock's reads stand at once behind a quiet zone wider than the three
// elements after it (or an edgeless stretch), whatever follows them; with
// MockBehaviour::own_margins the symbology's own margins decide.
template <int I>
bool mock_margins_hold(const ElementRing& ring, Codewords, int32_t s, int32_t, int32_t) {
  const uint8_t t = element_type(ring, s);
  return t == ELEM_SCAN_START || t == ELEM_SCAN_END || t == ELEM_TIMEOUT ||
         element_width(ring, s) > ring_width_sum(ring, s + 1, 3);
}

template <int I>
inline FinderRules g_mock_rules{nullptr, nullptr, false, nullptr};

template <int I>
SYMBDESC_T mock_descriptor() {
  SYMBDESC_T d = default_symbology(I);
  g_mock_rules<I> = d.FINDER != nullptr ? *d.FINDER : FinderRules{nullptr, nullptr, false, nullptr};
  if (!g_mocks[I].own_margins) g_mock_rules<I>.margins_hold = mock_margins_hold<I>;
  g_mock_rules<I>.leaves_finding_open = nullptr;  // a mock read leaves nothing open
  d.FINDER = &g_mock_rules<I>;
  d.test_start = mock_test_start<I>;
  d.read = mock_read<I>;
  d.validate = mock_validate<I>;
  d.build_text = mock_build_text<I>;
  d.char_margins = nullptr;  // a mock read tells no margins: they count as clear
  if (g_mocks[I].mock_checks) {
    d.CD[0].CALC = mock_cd_calc<I, 0>;
    d.CD[0].READ = mock_cd_read<I, 0>;
    d.CD[1].CALC = mock_cd_calc<I, 1>;
    d.CD[1].READ = mock_cd_read<I, 1>;
  }
  return d;
}

template <std::size_t... I>
SYMBDESC_T mock_for(int symb, std::index_sequence<I...>) {
  SYMBDESC_T d{};
  ((symb == static_cast<int>(I) ? (d = mock_descriptor<static_cast<int>(I)>(), 0) : 0), ...);
  return d;
}

// Replaces symbology symb in `table` by its mock, set up as `behaviour` says.
inline MockBehaviour& install_mock(SymbologyTable& table, int symb, MockBehaviour behaviour = {}) {
  g_mocks[symb] = std::move(behaviour);
  table.desc[symb] = mock_for(symb, std::make_index_sequence<kSymbologies>{});
  return g_mocks[symb];
}

// The settings back to the library-load state and no mock behaviour set (a
// test's own sweep and descriptor table hold the rest).
inline void reset_finding() {
  use_default_settings();
  for (MockBehaviour& m : g_mocks) m = MockBehaviour{};
  general().minbars = 3;
}

using gradex::OwnedBarcode;

inline std::string text_of(const CODESTR& t) {
  return std::string(reinterpret_cast<const char*>(t.TEXT), t.LEN);
}

}  // namespace gradex::testing
