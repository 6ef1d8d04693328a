// Joining the GS1 DataBar rows that different scans of one verification
// decoded into one symbol: the upper and lower row of a stacked
// omnidirectional symbol, and the rows of a stacked Expanded symbol put
// together along the standard finder sequence.
#include "symbologies/databar/rss_join.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/codestr.h"
#include "base/settings.h"
#include "symbologies/check_chars.h"
#include "symbologies/databar/rss.h"

namespace gradex {

using namespace rss;

namespace {

// Codeword lists are always read through this view of the record's raw array, never by indexing
// RAW directly.
Codewords codes_of(const CODEINFO_T& r) { return view(*r.RAW); }

// Codeword k (1-based) of a record, -1 beyond its count.
uint32_t cw(const CODEINFO_T& r, uint32_t k) {
  const Codewords c = codes_of(r);
  // Positions are 1-based to match the row layout, where 1 is the left guard. A zero or
  // out-of-range k yields kUndecoded, so callers can probe p - 1 and p + 1 without bounds checks.
  return k >= 1 && k <= c.count ? c[k - 1] : kUndecoded;
}

// Only check records 0 and 1 are copied; later check records keep whatever the overall record
// held.
void copy_group(CODEINFO_T& overall, const CODEINFO_T& g) {
  *overall.SYMP = *g.SYMP;
  *overall.RAW = *g.RAW;
  *overall.COOKED = *g.COOKED;
  overall.CDP[0] = g.CDP[0];
  overall.CDP[1] = g.CDP[1];
}

void append_bar(CODESTR& t) {
  // A trailing '|' marks the text as an incomplete symbol. A text that rss_partial_text already
  // reports as partial gets no second bar.
  if (!rss_partial_text(t)) codestr_append(t, '|');
}

// An empty text buffer that writes straight into the CODESTR's own TEXT array, with room for
// kTextCapacity bytes.
TextBuffer text_over(CODESTR& t) { return TextBuffer{0, kTextCapacity, t.TEXT}; }

// Builds the overall text from the overall codewords.
int32_t overall_text(CODEINFO_T& overall, int32_t (*build)(TextBuffer&, Codewords)) {
  TextBuffer t = text_over(*overall.COOKED);
  t.clear();
  const int32_t code = build(t, codes_of(overall));
  // The length is stored as a byte. The build function's code is passed back unchanged.
  overall.COOKED->LEN = static_cast<uint8_t>(t.count);
  return code;
}

// --- Stacked omnidirectional ----------------------------------------------------

int32_t row_test(const CODEINFO_T& r) {
  // A stacked omnidirectional row must be exactly five codewords: guard, character, finder,
  // character, guard. Each failure has its own code: -6 for a wrong count, -5 for no finder at 3,
  // -7 for a missing or wrong guard at either end.
  if (codes_of(r).count != 5) return -6;
  if (!is_pattern(cw(r, 3))) return -5;
  if (!is_guard(cw(r, 1), kGuard) || !is_guard(cw(r, 5), kGuard) || cw(r, 1) == kUndecoded ||
      cw(r, 5) == kUndecoded)
    return -7;
  return 0;
}

int32_t join_omni(CODEINFO_T& overall, bool* won, const CODEINFO_T* groups, int g) {
  // Eight or more codewords in the first group means it already holds a whole symbol, so it is
  // taken as it stands.
  if (codes_of(groups[0]).count >= 8) {
    copy_group(overall, groups[0]);
    won[0] = true;
    return 0;
  }
  int u = -1, l = -1;
  for (int i = 0; i < g; ++i) {
    if (codes_of(groups[i]).count == 0) continue;
    // The parity bit on a row's first codeword tells the upper row from the lower. The first
    // non-empty group of each kind is used, and later ones are ignored.
    const bool upper = (cw(groups[i], 1) & kParityBit) != 0;
    if (upper && u < 0) u = i;
    if (!upper && l < 0) l = i;
  }
  int32_t fail = 0;
  if (u < 0 || l < 0)
    fail = -9;
  else if (row_test(groups[u]) != 0)
    fail = -10;
  else if (row_test(groups[l]) != 0)
    fail = u == l ? -12 : -11;
  // On any failure the first group's decode stands and the failure code is returned: -9 when
  // either row is missing, -10 for a bad upper row, -11 or -12 for a bad lower row.
  if (fail != 0) {
    copy_group(overall, groups[0]);
    won[0] = true;
    return fail;
  }
  RAWARRAY& raw = *overall.RAW;
  raw.COUNT = 8;
  // Upper codewords 1..4 go to CW[0..3] and lower codewords 2..5 go to CW[4..7]. For example,
  // upper G a F b (G) and lower (G) c F d G give G a F b c F d G.
  for (uint32_t k = 1; k <= 4; ++k) raw.CW[k - 1] = cw(groups[u], k);
  for (uint32_t k = 2; k <= 5; ++k) raw.CW[k + 2] = cw(groups[l], k);
  *overall.SYMP = *groups[u].SYMP;
  won[u] = won[l] = true;
  overall_text(overall, rss_build_text);
  return 0;
}

// --- Stacked Expanded -----------------------------------------------------------------

bool is_expanded_finder(uint32_t c) { return (c & kPatternBit) && (c & kExpandedBit); }

// The distinct finder codes of the groups; answers m (0 when the rows
// cannot be put together yet), or kRowsContradict.
int32_t collect_finders(const CODEINFO_T* groups, int g) {
  // One slot past the limit lets the loop record an extra finder, which is how a count above
  // kMaxExpandedFinders is caught and turned into 0.
  uint32_t codes[kMaxExpandedFinders + 1];
  int32_t m = 0;
  for (int i = 0; i < g && m <= kMaxExpandedFinders; ++i) {
    const uint32_t n = codes_of(groups[i]).count;
    for (uint32_t k = 2; k < n && m <= kMaxExpandedFinders; ++k) {
      const uint32_t c = cw(groups[i], k);
      if (!is_expanded_finder(c)) continue;
      // Finders are compared with kParityBit cleared, so the same finder seen in either parity
      // counts once.
      const uint32_t code = c & ~kParityBit;
      bool seen = false;
      for (int32_t j = 0; j < m; ++j) seen |= codes[j] == code;
      if (!seen) codes[m++] = code;
    }
  }
  // No standard sequence has more than 11 finders.
  if (m <= 1 || m > kMaxExpandedFinders) return 0;

  const CODEINFO_T& last = groups[g - 1];
  const uint32_t nl = codes_of(last).count;
  // Each earlier group is compared with the last group. Where both hold the same finder codeword,
  // the neighbouring codewords must be equal, parity included; a neighbour is compared only when
  // it is neither row's first nor last codeword.
  for (int o = 0; o < g - 1; ++o) {
    const uint32_t no = codes_of(groups[o]).count;
    for (uint32_t i = 1; i <= nl; ++i) {
      const uint32_t c = cw(last, i);
      if (c == kUndecoded || !is_expanded_finder(c)) continue;
      for (uint32_t j = 1; j <= no; ++j) {
        if (cw(groups[o], j) != c) continue;
        if (i > 2 && j > 2 && cw(last, i - 1) != cw(groups[o], j - 1)) return kRowsContradict;
        if (i < nl - 1 && j < no - 1 && cw(last, i + 1) != cw(groups[o], j + 1))
          return kRowsContradict;
      }
    }
  }

  // The sequence for m finders fixes their order. If any collected finder is absent from it, the
  // rows cannot be placed and 0 is returned.
  const uint32_t* seq = rss_standard_sequence(m);
  auto index_of = [&](uint32_t code) {
    for (int32_t j = 0; j < m; ++j)
      if (seq[j] == code) return j;
    return -1;
  };
  for (int32_t j = 0; j < m; ++j)
    if (index_of(codes[j]) < 0) return 0;
  // Within each group the finders must advance one sequence position at a time. A row holding
  // entries 2 then 4 fails, as does one holding 3 then 2.
  for (int i = 0; i < g; ++i) {
    const uint32_t n = codes_of(groups[i]).count;
    int32_t expect = -1;
    for (uint32_t k = 2; k < n; ++k) {
      const uint32_t c = cw(groups[i], k);
      if (!is_expanded_finder(c)) continue;
      const int32_t at = index_of(c & ~kParityBit);
      if (at < 0 || (expect >= 0 && at != expect)) return 0;
      expect = at + 1;
    }
  }
  return m;
}

// Rebuilds the codewords in sequence order: a guard, then left character, finder and right
// character for each finder, then a guard with the parity bit set. A finder comes from the first
// row holding it with both neighbours, or is split between a left-only row and a later right-only
// row.
bool assemble(CODEINFO_T& overall, bool* won, const CODEINFO_T* groups, int g, int32_t m) {
  const uint32_t* seq = rss_standard_sequence(m);
  uint32_t out[3 * kMaxExpandedFinders + 2];
  uint32_t n = 0;
  // used is indexed by group number modulo 256, and only groups below 256 are marked won.
  bool used[256] = {};
  out[n++] = kGuard;
  for (int32_t s = 0; s < m; ++s) {
    const uint32_t code = seq[s];
    int left_src = -1;
    uint32_t left_p = 0;
    bool done = false;
    for (int i = 0; i < g && !done; ++i) {
      if (!(cw(groups[i], 3) & kExpandedBit)) continue;
      const uint32_t count = codes_of(groups[i]).count;
      for (uint32_t p = 2; p + 1 <= count && !done; ++p) {
        const uint32_t c = cw(groups[i], p);
        if (!is_expanded_finder(c) || (c & ~kParityBit) != code) continue;
        const bool has_left = p > 2, has_right = p < count - 1;
        if (has_left && has_right) {
          out[n++] = cw(groups[i], p - 1);
          out[n++] = c;
          out[n++] = cw(groups[i], p + 1);
          used[i & 255] = true;
          done = true;
        } else if (has_left && left_src < 0) {
          left_src = i;
          left_p = p;
        } else if (has_right) {
          // A right-only occurrence met before any left-only one cannot be paired, so assembly
          // fails.
          if (left_src < 0) return false;
          out[n++] = cw(groups[left_src], left_p - 1);
          out[n++] = cw(groups[left_src], left_p);
          out[n++] = cw(groups[i], p + 1);
          used[left_src & 255] = used[i & 255] = true;
          done = true;
        }
        // Only the first matching position in each group is considered.
        break;
      }
    }
    if (done) continue;
    // An unfinished finder is allowed only as the last in the sequence. There its left character
    // and the finder end the symbol with no right character.
    if (left_src < 0 || s != m - 1) return false;
    out[n++] = cw(groups[left_src], left_p - 1);
    out[n++] = cw(groups[left_src], left_p);
    used[left_src & 255] = true;
  }
  out[n++] = kGuard | kParityBit;
  RAWARRAY& raw = *overall.RAW;
  raw.COUNT = n;
  for (uint32_t k = 0; k < n; ++k) raw.CW[k] = out[k];
  *overall.SYMP = RSS;
  for (int i = 0; i < g && i < 256; ++i)
    if (used[i]) won[i] = true;
  return true;
}

int32_t join_expanded(CODEINFO_T& overall, bool* won, const CODEINFO_T* groups, int g) {
  // The first group is marked used on every path, since its decode stands in whenever the join
  // fails.
  won[0] = true;
  const int32_t m = collect_finders(groups, g);
  // Rows that cannot be joined yet leave the first row's decode as the
  // overall one (never what an earlier verification left there), marked
  // incomplete.
  if (m < 0) {
    copy_group(overall, groups[0]);
    append_bar(*overall.COOKED);
    return 1;
  }
  if (m == 0) {
    // When m is 0, every Expanded row is marked used and the text becomes a row count ending in
    // '|'. For example, g = 3 gives "GS-1 Databar (Expanded): 3 rows|".
    for (int i = 1; i < g; ++i) won[i] = (cw(groups[i], 3) & kExpandedBit) != 0;
    copy_group(overall, groups[0]);
    char d[64];
    std::snprintf(d, sizeof d, "GS-1 Databar (Expanded): %d rows|", g);
    const size_t len = std::strlen(d);
    overall.COOKED->LEN = static_cast<uint8_t>(len);
    std::memcpy(overall.COOKED->TEXT, d, len);
    return 2;
  }
  if (!assemble(overall, won, groups, g, m)) {
    // The rows do not make one symbol yet: the first group's decode stands.
    copy_group(overall, groups[0]);
    append_bar(*overall.COOKED);
    return 2;
  }
  // Only text built with code 0 counts as complete. Its first check is evaluated against a copy of
  // the text.
  if (overall_text(overall, rss_expanded_text) == 0) {
    CODESTR text = *overall.COOKED;
    evaluate_check(RSS, 0, 0, codes_of(overall), text, overall.CDP[0]);
    return 0;
  }
  append_bar(*overall.COOKED);
  return 2;
}

}  // namespace

namespace {

int32_t join_rows(CODEINFO_T& overall, bool* won, const CODEINFO_T* groups, int count) {
  if (count == 1) {
    copy_group(overall, groups[0]);
    won[0] = true;
    // A single row is complete unless its own text is already marked partial.
    return rss_partial_text(*overall.COOKED) ? 2 : 0;
  }
  const uint32_t c3 = cw(groups[0], 3);
  // A third codeword that is not a finder, or is a Limited one, means a single-row symbol, so the
  // first group is taken as complete.
  if (!is_pattern(c3) || (c3 & kLimitedBit)) {
    copy_group(overall, groups[0]);
    won[0] = true;
    return 0;
  }
  const int32_t r = (c3 & kExpandedBit) ? join_expanded(overall, won, groups, count)
                                        : join_omni(overall, won, groups, count);
  const CODESTR text = *overall.COOKED;
  // Every check function is evaluated with its configured method on the joined codewords,
  // whichever path filled them.
  for (int j = 0; j < MAX_CDFUNC; ++j)
    evaluate_check(RSS, j, symbconf(RSS).CDMTHD[j], codes_of(overall), text, overall.CDP[j]);
  return r;
}

}  // namespace

int32_t rss_join_rows(CODEINFO_T& overall, bool* won, const CODEINFO_T* groups, int count) {
  // Only GS1 DataBar decodes are rows of the symbol: a scan that read as
  // another symbology (or failed) takes no part in the join.
  std::vector<CODEINFO_T> rows;
  // from maps each kept row back to its index in groups, so won is set at the caller's positions.
  std::vector<int> from;
  for (int i = 0; i < count; ++i)
    if (*groups[i].SYMP == RSS) {
      rows.push_back(groups[i]);
      from.push_back(i);
    }
  if (rows.empty()) return 0;
  // The array is value-initialised, so every entry starts false.
  std::unique_ptr<bool[]> row_won(new bool[rows.size()]());
  const int32_t r = join_rows(overall, row_won.get(), rows.data(), static_cast<int>(rows.size()));
  for (size_t k = 0; k < rows.size(); ++k)
    if (row_won[k]) won[from[k]] = true;
  return r;
}

namespace {

// Whether the codewords s fit into t around their anchors (GS1 DataBar
// finder and check codewords, bit 31 set).
bool codewords_fit(Codewords s, Codewords t) {
  const uint32_t ns = s.count, nt = t.count;
  if (ns > nt) return false;
  int anchors = 0, matches = 0;
  for (uint32_t i = 1; i <= ns; ++i) {
    uint32_t v = s[i - 1];
    // Only codewords with bit 31 set are anchors, and BADCHAR is skipped.
    if ((v & 0x80000000u) == 0 || v == BADCHAR) continue;
    ++anchors;
    for (uint32_t j = 1; j <= nt; ++j) {
      if (t[j - 1] != v) continue;
      if (i > 1 && j > 1 && s[i - 2] != t[j - 2]) return false;
      // The right neighbour is compared only when it is not the last codeword of either list.
      if (i + 1 < ns && j + 1 < nt && s[i] != t[j]) return false;
      ++matches;
    }
  }
  // matches counts every occurrence in t, so the totals must balance. Two anchors found once each
  // give 2 == 2 and fit; an s with no anchors never fits.
  return anchors > 0 && matches == anchors;
}

}  // namespace

bool rss_partial_row(const POLYSCAN_T& v, int k) {
  const SCANINFO_T& s = v.SIP[k];
  if (s.BCP->SYMB != RSS) return false;
  // Scans of k's own row are skipped to reach the nearest earlier scan of another row.
  int before = k - 1;
  while (before >= 0 && v.SIP[before].ROW == s.ROW) --before;
  if (before >= 0 && v.SIP[before].BCP->SYMB == RSS &&
      codewords_fit(view(*s.BCP->RAW), view(*v.SIP[before].BCP->RAW)))
    return true;
  // A non-DataBar scan before k, or no scan before k at all, answers false. The scan after k is
  // tried only when an earlier DataBar scan exists that k does not fit.
  if (before >= 0 && v.SIP[before].BCP->SYMB != RSS) return false;
  if (before < 0) return false;
  int after = k + 1;
  while (after < v.NUMSCANS && v.SIP[after].ROW == s.ROW) ++after;
  if (after >= v.NUMSCANS || v.SIP[after].BCP->SYMB != RSS) return false;
  return codewords_fit(view(*s.BCP->RAW), view(*v.SIP[after].BCP->RAW));
}

}  // namespace gradex
