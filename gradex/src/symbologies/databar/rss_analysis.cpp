// GS1 DataBar per-character analysis: the symbol decoded a second time from
// the element edges measured on the reflectance profile, one character
// record per guard, character and finder with its decodability, width and
// bar width.  Omnidirectional (and single stacked rows), Limited and
// Expanded are tried in turn.  The omnidirectional decoder keeps votes on
// its character values across the scans of a verification run (RssVotes,
// handed in with the run's analysis memos) so that two scans of the two
// rows of a stacked symbol together pass the check over the four
// characters.
//
// Widths are in eighths of a profile sample.  Element index parity tells
// the colour: odd indices are dark.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "symbologies/databar/rss.h"
#include "symbologies/databar/rss_tables.h"

namespace gradex {

using namespace rss;

namespace {

constexpr int32_t kEdgeCapacity = DATASIZE_DEFAULT;
constexpr int32_t kOmniEdgeLimit = 499;
constexpr int32_t kExpandedEdgeLimit = 734;
constexpr int32_t kLimitedEdges = 43;
// Records between the two guards of a scan's CODESIZE records.
constexpr int32_t kInnerRecords = CODESIZE - 2;
// Edge positions beyond this (in eighths) are no measurement.
constexpr double kEdgeRange = 1 << 28;
// Finder and character ink spreads (thousandths of a module) further apart
// than this cast no vote: this reader's own tolerance.
constexpr int32_t kInkTolerance = 300;

// The scan's edge list: scratch that build_edges fills before the profile
// decoders read it in the same call; it carries nothing between calls.
int64_t g_edges[kEdgeCapacity];

// --- Votes of the omnidirectional decoder -------------------------------------

// The ink spread of the last finder and character measured: each is set
// within a call before the vote that reads it, so neither carries anything
// between calls.
int64_t g_finder_ink = 0;
int64_t g_char_ink = 0;

void empty_vote_values(RssVotes& votes) {
  for (RssSlotVotes& s : votes.slots) {
    s.primary.value = s.primary.finder = -1;
    s.alternate.value = s.alternate.finder = -1;
  }
}

void cast_vote(RssVotes& votes, int32_t slot, int32_t v, int32_t p, int32_t f) {
  if (std::llabs(g_finder_ink - g_char_ink) > kInkTolerance) return;
  RssSlotVotes& s = votes.slots[slot];
  const RssVoteEntry e{v, f, p};
  if (s.primary.value == -1) {
    s.primary = e;
    s.confidence = 1;
  } else if (s.primary.value == v && s.primary.finder == f) {
    s.confidence = std::min(s.confidence + 1, 3);
  } else if (s.alternate.value == -1) {
    s.confidence = std::max(s.confidence - 1, 0);
    s.alternate = e;
  } else if (s.alternate.value != v || s.alternate.finder != f) {
    s.alternate = e;
  } else if (s.confidence <= 0) {
    s.alternate = s.primary;
    s.primary = e;
    s.confidence = 1;
  } else {
    --s.confidence;
  }
}

// Half of v rounded half away from zero (divisor 2) or a quarter (4).
int64_t round_away(int64_t v, int64_t d) { return v >= 0 ? (v + d / 2) / d : -((-v + d / 2) / d); }

// --- Edges -------------------------------------------------------------------

struct Edges {
  const int64_t* e;
  int32_t n;
  int64_t width(int32_t i) const { return i == 0 ? e[0] : e[i] - e[i - 1]; }
};

// The edge list of the scan; elements that are not finite non-negative
// widths end it.
int32_t build_edges(const ANSISCAN_T& as, const ANSIINFO_T& ai) {
  const int32_t bc = std::min<int32_t>(as.BC, kEdgeCapacity);
  if (bc < 1) return 0;
  const BARINFO_T* b = as.BIP;
  const bool dark_first = b[0].PEAK < ai.TH;
  const int32_t first = dark_first ? 0 : 1;
  double x = dark_first ? 0.0 : static_cast<double>(b[0].WIDTH);
  for (int32_t i = 0; i < bc; ++i) {
    if (!std::isfinite(x) || x < 0 || 8 * x >= kEdgeRange) return i;
    g_edges[i] = static_cast<int64_t>(std::floor(8 * x + 0.5));
    if (first + i >= bc) continue;
    const double w = b[first + i].WIDTH;
    if (!(w >= 0) || !std::isfinite(w)) return i + 1;
    x += w;
  }
  return bc;
}

// Ratio test of a finder's two pair sums: a over 14 modules, b over 8..9
// (ISO/IEC 24724:2011, the finder pattern tables; the window 19/24 ..
// 28/25 is this reader's own tolerance, as in the ring reader).
bool finder_ratio(int64_t a, int64_t b) { return a > 0 && 24 * b >= 19 * a && 25 * a >= 28 * b; }

// A character's decodability V: 1 less twice the greatest distance of its
// pair sums (edge to similar edge) from a whole number of modules, after
// ISO/IEC 15416:2016, Decodability, measured as ISO/IEC 24724:2011 decodes
// GS1 DataBar (edge to similar edge over each character's modules). S and
// WB are the character's width and bar width in samples.
template <typename T>
void measure(CHARINFO_T& ci, const T* w, int32_t m, int32_t n, bool bar_first) {
  double t = 0, all = 0, bars = 0;
  const int32_t odd = n % 2;
  for (int32_t i = 0; i < n; ++i) {
    const double v = static_cast<double>(w[i]);
    if (i < n - odd) t += v;
    all += v;
    if ((i % 2 == 0) == bar_first) bars += v;
  }
  const double u = t / (m - odd);
  double dec = 1;
  if (!(u > 0) || !std::isfinite(u) || !std::isfinite(all)) {
    dec = 0;
  } else {
    for (int32_t i = 0; i + 1 < n; ++i) {
      const double x = (static_cast<double>(w[i]) + static_cast<double>(w[i + 1])) / u;
      const double f = x - std::floor(x);
      dec = std::min(dec, (0.5 - std::min(f, 1 - f)) * 2);
    }
  }
  ci.V = static_cast<float>(dec);
  ci.S = static_cast<float>(all / 8 - 0.5);
  ci.WB = static_cast<float>(bars / 8 - 0.5);
}

// Module widths of an 8-element character with the rounding of the ring
// reader's character value; false when one is out of range.
bool char_modules(const int32_t* w, int32_t m, int32_t next, int32_t* n, int64_t* x_out) {
  int64_t total = 0;
  for (int i = 0; i < 8; ++i) total += w[i];
  const int64_t x = 1000 * total / m;
  if (x <= 0) return false;
  int64_t v = (1000 * (static_cast<int64_t>(w[7]) + w[8]) + x / 2) / x - next;
  if (v <= 0 || v > 64) return false;
  n[7] = static_cast<int32_t>(v);
  for (int i = 6; i >= 0; --i) {
    v = (1000 * (static_cast<int64_t>(w[i]) + w[i + 1]) + x / 2) / x - n[i + 1];
    if (v < 1 || v > 64) return false;
    n[i] = static_cast<int32_t>(v);
  }
  *x_out = x;
  return true;
}

// Finder value (omnidirectional 0..8 or Expanded 0..5) from five widths in
// profile order read in `backwards` direction; -1 when none.  m receives the
// module counts of the pair sums in reading order, x the module estimate.
int32_t finder_from_pairs(const int64_t* pair, bool backwards, bool expanded, int64_t* m,
                          int64_t* x_out) {
  const int64_t base = backwards ? pair[1] + pair[3] : pair[0] + pair[2];
  const int64_t x = (1000 * base + 7) / 14;
  if (x <= 0) return -1;
  for (int i = 0; i < 4; ++i) m[i] = (1000 * pair[backwards ? 3 - i : i] + x / 2) / x;
  const int64_t e2 = m[1] - m[2] + 1, e1 = m[0] - e2;
  if (m[3] != 2 || m[0] + m[2] != 14 || e1 < 1 || e1 > 3 || e2 < 1 || e2 > 8) return -1;
  const int32_t code = kFinderIndex.code[e1][e2];
  if (code < 0 || ((code & kFinderExpandedFlag) != 0) != expanded) return -1;
  *x_out = x;
  return code & ~kFinderExpandedFlag;
}

// --- Omnidirectional -----------------------------------------------------------

// Record (from record 1) of each slot.
constexpr int32_t kSlotRecord[4] = {0, 2, 5, 3};

struct ScanSlot {
  int32_t value = -1, finder = -1, part = 0;
};

int32_t profile_finder(CHARINFO_T& ci, const int64_t* w, bool backwards, bool bar_first) {
  int64_t pair[4], m[4], x = 0;
  for (int i = 0; i < 4; ++i) pair[i] = w[i] + w[i + 1];
  const int32_t f = finder_from_pairs(pair, backwards, false, m, &x);
  if (f < 0) return -1;
  const int64_t e1 = m[0] - (m[1] - m[2] + 1), e3 = m[2] - 1;
  const int64_t wa = backwards ? w[4] : w[0];
  g_finder_ink = round_away((e1 + e3) * 1000 - (1000000 * (wa + w[2]) + x / 2) / x, 2);
  int64_t ordered[5];
  for (int i = 0; i < 5; ++i) ordered[i] = w[backwards ? 4 - i : i];
  measure(ci, ordered, 15, 5, bar_first);
  return f;
}

bool profile_char(RssVotes& votes, CHARINFO_T* rec, int32_t slot, const int32_t* w, int32_t b,
                  int32_t f, ScanSlot& seen) {
  const int32_t m = (slot == 0 || slot == 2) ? 16 : 15;
  int32_t n[8];
  int64_t x = 0;
  if (!char_modules(w, m, b, n, &x)) return false;
  const int32_t value = rss_char_value(w, m, b);
  if (value < 0) return false;
  int32_t part = 0;
  for (int i = 0; i < 8; ++i) part = (part + n[i] * kOmniWeights[slot][i]) % 79;
  const int64_t modules = n[0] + n[2] + n[4] + n[6];
  const int64_t widths = static_cast<int64_t>(w[0]) + w[2] + w[4] + w[6];
  g_char_ink = round_away(1000 * modules - (1000000 * widths + x / 2) / x, 4);
  cast_vote(votes, slot, value, part, f);
  seen = {value, f, part};
  measure(rec[kSlotRecord[slot]], w, m, 8, slot == 2 || slot == 3);
  return true;
}

bool omni_check(const RssVotes& votes) {
  const int32_t f0 = votes.slots[0].primary.finder, f2 = votes.slots[2].primary.finder;
  if (f0 < 0 || f2 < 0) return true;
  int32_t h = 0;
  for (const RssSlotVotes& s : votes.slots) h = (h + s.primary.part) % 79;
  int32_t c = 9 * f0 + f2;
  if (c == 8 || c == 72) return false;
  if (c > 72) --c;
  if (c > 8) --c;
  return h == c;
}

// The 8 widths of a character and the next element, in reading order.
bool char_widths(const Edges& e, int32_t from, bool backwards, int32_t* w) {
  for (int i = 0; i < 9; ++i) {
    const int64_t v = e.width(backwards ? from - i : from + i);
    if (v < 0 || v > INT32_MAX / 2) return false;
    w[i] = static_cast<int32_t>(v);
  }
  return true;
}

// The character's width sum against the finder's 14 modules t: 16 (outside)
// or 15 (inside) modules within this reader's own tolerance.
bool in_window(const int32_t* w, int64_t t, bool outside) {
  int64_t s = 0;
  for (int i = 0; i < 8; ++i) s += w[i];
  return outside ? (29 * s >= 31 * t && 27 * s <= 33 * t) : (29 * s >= 29 * t && 27 * s <= 31 * t);
}

}  // namespace

int32_t rss_profile_omni(RssVotes& votes, CHARINFO_T* rec, const int64_t* edges, int32_t n) {
  const Edges e{edges, std::min(n, kOmniEdgeLimit)};
  int32_t count = 0;
  std::array<ScanSlot, 4> seen{};
  for (int32_t k = 0; k + 5 <= e.n; ++k) {
    int64_t w[5], p[4];
    for (int i = 0; i < 5; ++i) w[i] = e.width(k + i);
    for (int i = 0; i < 4; ++i) p[i] = w[i] + w[i + 1];
    bool backwards = false;
    if (!finder_ratio(p[1] + p[3], p[1])) {
      if (!finder_ratio(p[0] + p[2], p[2])) continue;
      backwards = true;
    }
    CHARINFO_T work{};
    const int32_t f = profile_finder(work, w, backwards, k % 2 == 1);
    if (f < 0) continue;
    const int64_t t = backwards ? p[1] + p[3] : p[0] + p[2];
    const int32_t first = kOmniFinder[f].widths[0];
    const bool odd = k % 2 == 1;
    const int32_t before_slot = backwards ? (odd ? 3 : 1) : (odd ? 2 : 0);
    const int32_t after_slot = backwards ? (odd ? 2 : 0) : (odd ? 3 : 1);
    int decoded = 0;
    int32_t cw[9];
    if (k >= 8 && char_widths(e, k - 8, false, cw)) {
      const bool outside = before_slot == 0 || before_slot == 2;
      if (in_window(cw, t, outside) &&
          profile_char(votes, rec, before_slot, cw, backwards ? 1 : first, f, seen[before_slot]))
        ++decoded;
    }
    if (e.n - 5 - k > 7 && char_widths(e, k + 12, true, cw)) {
      const bool outside = after_slot == 0 || after_slot == 2;
      if (in_window(cw, t, outside) &&
          profile_char(votes, rec, after_slot, cw, backwards ? first : 1, f, seen[after_slot]))
        ++decoded;
    }
    if (decoded == 2) {
      count += 3;
      rec[backwards ? 4 : 1] = work;
    }
  }
  // A scan holding the whole symbol starts a new symbol: its own characters
  // decide the check, not votes left by earlier scans.
  if (std::all_of(seen.begin(), seen.end(), [](const ScanSlot& s) { return s.value >= 0; })) {
    votes = {};
    for (int32_t s = 0; s < 4; ++s)
      votes.slots[s].primary = {seen[s].value, seen[s].finder, seen[s].part};
    for (RssSlotVotes& s : votes.slots) s.confidence = 1;
  }
  if (!omni_check(votes)) return 0;
  return count < 2 ? 0 : count;
}

// --- Limited ---------------------------------------------------------------------

namespace {

constexpr int32_t kLimitedElements = 14;

int64_t round_div(int64_t a, int64_t b) { return (a + b / 2) / b; }

bool limited_decode(CHARINFO_T* rec, const double* c, double lc, double cc, double rc) {
  int32_t w[42];
  for (int i = 0; i < 42; ++i) {
    if (!(c[i] >= 0 && c[i] < INT32_MAX / 4)) return false;
    w[i] = static_cast<int32_t>(c[i]);
  }
  const double mc = 1000.0 * std::trunc(cc) / 18;
  const int64_t module_c = static_cast<int64_t>(mc);
  if (module_c <= 0) return false;
  const double last_pair = 1000.0 * (w[26] + w[27]);
  if (!(1.5 * mc <= last_pair && last_pair <= 2.5 * mc)) return false;
  if (1000.0 * (w[24] + w[25]) < 2.5 * mc) return false;
  int32_t n[kLimitedElements];
  if (!rss_resolve_modules(&w[14], module_c, -1, n)) return false;
  const int32_t check = rss_limited_check_value(n);
  if (check < 0) return false;
  rec[1].C = static_cast<uint32_t>(check) | kPatternBit | kLimitedBit;
  measure(rec[1], &w[14], 18, kLimitedElements, false);
  const int32_t check_first = n[0];

  const int64_t left_module = static_cast<int64_t>(1000 * std::trunc(lc) / 26);
  if (left_module <= 0) return false;
  const int32_t b_left =
      check_first - static_cast<int32_t>(round_div(1000 * (static_cast<int64_t>(w[13]) + w[14]), module_c));
  if (!rss_resolve_modules(&w[0], left_module, b_left, n)) return false;
  const int32_t left = rss_limited_char_value(n);
  if (left < 0) return false;
  rec[0].C = static_cast<uint32_t>(left) | kLimitedBit;
  measure(rec[0], &w[0], 26, kLimitedElements, false);
  int32_t sum = 0;
  for (int i = 0; i < kLimitedElements; ++i) sum += n[i] * kLimitedLeftWeights[i];

  const int64_t right_module = static_cast<int64_t>(1000 * std::trunc(rc) / 26);
  if (right_module <= 0) return false;
  const int32_t b_right =
      static_cast<int32_t>(round_div(1000 * (static_cast<int64_t>(w[27]) + w[28]), module_c)) - 1;
  if (!rss_resolve_modules(&w[28], right_module, b_right, n)) return false;
  const int32_t right = rss_limited_char_value(n);
  if (right < 0) return false;
  rec[2].C = static_cast<uint32_t>(right) | kLimitedBit;
  measure(rec[2], &w[28], 26, kLimitedElements, false);
  for (int i = 0; i < kLimitedElements; ++i) sum += n[i] * kLimitedRightWeights[i];
  return sum % 89 == check;
}

}  // namespace

int32_t rss_profile_limited(CHARINFO_T* rec, const int64_t* edges, int32_t n, bool* backwards) {
  *backwards = false;
  for (int32_t i = 1; i + 42 <= n; ++i) {
    // The window test needs only the four character edges; the other
    // edges are taken when it passes.
    double q[43];
    for (int j = 0; j < 43; j += 14) q[j] = static_cast<double>(edges[i - 1 + j]);
    const double l = q[14] - q[0], r = q[42] - q[28], d = q[42] + q[28] - q[14] - q[0];
    const double mid = q[28] - q[14];
    if (l == 0 || r == 0 || d == 0 || mid == 0 || q[28] == q[0] || q[42] == q[14]) continue;
    const double ml = 26 / l, mr = 26 / r;
    const double v = (ml + (q[28] - q[0]) * (mr - ml) / d) * mid;
    if (!(v > 16.5 && v < 19.5)) continue;
    for (int j = 0; j < 43; ++j) q[j] = static_cast<double>(edges[i - 1 + j]);
    const double mc = 18 / mid;
    const double s1 = (mc - ml) / (q[28] - q[0]), s2 = (mr - mc) / (q[42] - q[14]);
    double c[42];
    double sums[3] = {0, 0, 0};
    for (int j = 0; j < 42; ++j) {
      const double centre = q[j] + q[j + 1];
      double mj, base;
      if (j < 14) {
        mj = ml + (centre - (q[0] + q[14])) * s1;
        base = ml;
      } else if (j < 28) {
        mj = mc + (centre - (q[14] + q[28])) * s2;
        base = mc;
      } else {
        mj = mr + (centre - (q[28] + q[42])) * s2;
        base = mr;
      }
      c[j] = (q[j + 1] - q[j]) * mj / base;
      sums[j / 14] += c[j];
    }
    double lc = std::trunc(sums[0]), cc = std::trunc(sums[1]), rc = std::trunc(sums[2]);
    if (i % 2 == 1) {
      std::reverse(c, c + 42);
      std::swap(lc, rc);
    }
    if (limited_decode(rec, c, lc, cc, rc)) {
      *backwards = i % 2 == 1;
      return 3;
    }
  }
  return 0;
}

namespace {

// The left guard is one module with a quiet zone before it: the guard and the
// left character's first element add up to one module more than that
// element.
float limited_left_guard(const ANSISCAN_T& as, const CHARINFO_T& left_char, bool backwards) {
  const BARINFO_T* b = as.BIP;
  const float s = left_char.S;
  if (!(b[0].WIDTH + b[1].WIDTH > 3.0f / 52 * s)) return 0;
  int32_t widths[14]{};
  if (rss_value_to_widths(left_char.C, widths) == 0 || !(s > 0)) return 0;
  const double module = s / 26.0;
  const double span = backwards ? static_cast<double>(b[as.BC - 1].WIDTH) + b[as.BC - 2].WIDTH
                                : static_cast<double>(b[1].WIDTH) + b[2].WIDTH;
  return std::fabs(span / module - (widths[0] + 1)) < 0.5 ? 1.0f : 0.0f;
}

}  // namespace

// --- Expanded ---------------------------------------------------------------------

namespace {

struct ExpandedEdges {
  const int64_t* e;
  int32_t n;
  double width(int32_t i) const {
    return i == 0 ? static_cast<double>(e[0]) : static_cast<double>(e[i] - e[i - 1]);
  }
  int64_t pair(int32_t i) const { return static_cast<int64_t>(width(i) + width(i + 1)); }
};

bool expanded_char(CHARINFO_T& ci, const ExpandedEdges& e, int32_t from, bool backwards,
                   int64_t t, int32_t next, bool bar_first) {
  int32_t w[9];
  int64_t s = 0;
  for (int i = 0; i < 9; ++i) {
    const double v = e.width(backwards ? from - i : from + i);
    if (!(v >= 0 && v < INT32_MAX / 4)) return false;
    w[i] = static_cast<int32_t>(v);
    if (i < 8) s += w[i];
  }
  if (!(27 * s <= 35 * t && 33 * t <= 29 * s)) return false;
  if (rss_char_value(w, 17, next) < 0) return false;
  measure(ci, w, 17, 8, bar_first);
  return true;
}

int32_t profile_segment(CHARINFO_T* rec, const ExpandedEdges& e, int32_t k, bool backwards) {
  int64_t pair[4], m[4], x = 0;
  double ordered[5];
  for (int i = 0; i < 4; ++i) pair[i] = e.pair(k + i);
  for (int i = 0; i < 5; ++i) ordered[i] = e.width(backwards ? k + 4 - i : k + i);
  const bool bar_first = k % 2 == 1;
  const int32_t f = finder_from_pairs(pair, backwards, true, m, &x);
  if (f < 0) return 0;
  CHARINFO_T finder{};
  measure(finder, ordered, 15, 5, bar_first);
  const int64_t t = backwards ? pair[1] + pair[3] : pair[0] + pair[2];
  const int32_t first = kExpandedFinder[f].widths[0];
  int32_t count = 0;
  CHARINFO_T before{};
  if (k > 8 && expanded_char(before, e, k - 8, false, t, backwards ? 1 : first, bar_first))
    rec[count++] = before;
  rec[count++] = finder;
  if (k > 0 && e.n - 5 - k > 7 &&
      expanded_char(rec[count], e, k + 12, true, t, backwards ? first : 1, bar_first))
    ++count;
  return count < 2 ? 0 : count;
}

}  // namespace

int32_t rss_profile_expanded(CHARINFO_T* rec, const int64_t* edges, int32_t n) {
  const ExpandedEdges e{edges, std::min(n, kExpandedEdgeLimit)};
  int32_t written = 0;
  for (int32_t k = 0; k + 5 <= e.n; ++k) {
    // A segment writes up to three records; the right guard follows them.
    if (written + 3 > kInnerRecords) break;
    int64_t q[4];
    for (int i = 0; i < 4; ++i) q[i] = e.pair(k + i);
    bool backwards = false;
    if (!finder_ratio(q[1] + q[3], q[1])) {
      if (!finder_ratio(q[0] + q[2], q[2])) continue;
      backwards = true;
    }
    written += profile_segment(&rec[written], e, k, backwards);
  }
  return written;
}

void rss_char_measures(CHARINFO_T& ci, const double* widths, int32_t m, int32_t n, bool bar_first) {
  if (widths == nullptr || n < 2 || m <= n % 2) {
    ci.V = 0;
    return;
  }
  measure(ci, widths, m, n, bar_first);
}

// --- Descriptor operation -------------------------------------------------------

int32_t rss_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T*,
                          AnalysisMemos& memos) {
  RssVotes& votes = memos.rss;
  ANSISCAN_T& as = *asp;
  CHARINFO_T* cip = as.CIP;
  // The two-width measures do not apply to GS1 DataBar: none left by the
  // slot's earlier scan of another symbology may stand.
  aip->N = aip->G = aip->Z = aip->S = 0;
  const int32_t n = as.BC >= 2 ? build_edges(as, *aip) : 0;
  bool limited_backwards = false;
  int32_t count = n > 0 ? rss_profile_omni(votes, &cip[1], g_edges, n) : 0;
  if (count != 0) {
    // One half read (a stacked row): its records move to the front when it
    // was the right half, whose finder record is the only one written.  The
    // colour of the first element tells this only while the profile begins
    // at the row's first bar, not for a row whose quiet zone leads.
    const bool right_half_only = cip[2].S == 0 && cip[5].S != 0;
    if (count == 3 && right_half_only) std::copy(&cip[4], &cip[7], &cip[1]);
    // Votes of a symbol that passed the check are spent.
    if (votes.slots[0].primary.finder >= 0 && votes.slots[2].primary.finder >= 0)
      empty_vote_values(votes);
  } else {
    std::fill(&cip[1], &cip[7], CHARINFO_T{});
    if (n >= kLimitedEdges) count = rss_profile_limited(&cip[1], g_edges, n, &limited_backwards);
    if (count == 0) {
      std::fill(&cip[1], &cip[4], CHARINFO_T{});
      if (n > 0) count = rss_profile_expanded(&cip[1], g_edges, n);
    }
  }
  if (count == 0) {
    aip->DEC = 0;
    as.CC = 0;
    return 0;
  }
  const int32_t records = count + 2;
  const BARINFO_T* b = as.BIP;
  CHARINFO_T& left = cip[0];
  CHARINFO_T& right = cip[records - 1];
  if (records == 5 && (cip[3].C & kLimitedBit)) {
    left.C = kLimitedLeftGuard;
    left.S = b[1].WIDTH;
    left.V = limited_left_guard(as, cip[1], limited_backwards);
    right.C = kLimitedRightGuard;
    right.V = 1;
    right.S = b[as.BC - 1].WIDTH + b[as.BC - 2].WIDTH;
  } else {
    left.C = kGuard;
    left.V = 1;
    left.S = b[1].WIDTH;
    right.C = kGuard;
    right.V = 1;
    right.S = b[as.BC - 1].WIDTH;
  }
  as.CC = static_cast<uint16_t>(records);
  return records;
}

}  // namespace gradex
