// Grouping of equal decodes and averaging over a verification's scans.
#include "verify/averaging.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <memory>

#include "base/settings.h"
#include "grade/decode_checks.h"
#include "grade/profile_grading.h"
#include "grade/traditional.h"
#include "symbologies/symbology.h"

namespace gradex {

namespace {

// Bits that make a scan count as not decoded cleanly.
constexpr uint32_t kFailBits = 0x121FFFD8;
constexpr uint16_t kNoGroup = 65535;

constexpr float ANSIPARM_T::*kGrades[8] = {
    &ANSIPARM_T::RMIN,         &ANSIPARM_T::SYMBOLCONTRAST, &ANSIPARM_T::EDGECONTRAST,
    &ANSIPARM_T::MODULATION,   &ANSIPARM_T::DECODABILITY,   &ANSIPARM_T::DEFECTS,
    &ANSIPARM_T::DECODE,       &ANSIPARM_T::OVERALL};

bool decoded_cleanly(const SCANINFO_T& s) { return (s.BCP->ERRMASK & kFailBits) == 0; }

// Copies a decode (symbology, codewords, text, check records) into a record.
void take_decode(CODEINFO_T& to, const CODEINFO_T& from) {
  *to.SYMP = *from.SYMP;
  *to.RAW = *from.RAW;
  *to.COOKED = *from.COOKED;
  to.CDP[0] = from.CDP[0];
  to.CDP[1] = from.CDP[1];
}

// A list of at most `capacity` entries, fixed when it is made: held in place
// up to a verification's usual number of scans, so that averaging allocates
// nothing then; a caller's verification with more slots spills to the heap.
template <typename T>
class ScanList {
 public:
  explicit ScanList(size_t capacity) {
    if (capacity > kInPlace) {
      spill_ = std::make_unique<T[]>(capacity);
      data_ = spill_.get();
    }
  }
  ScanList(const ScanList&) = delete;
  ScanList& operator=(const ScanList&) = delete;
  void push_back(T v) { data_[size_++] = v; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* data() { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void fill(size_t n, T v) {
    std::fill_n(data_, n, v);
    size_ = n;
  }

 private:
  static constexpr size_t kInPlace = 2 * MAXSCANS + 2;
  std::array<T, kInPlace> in_place_{};
  std::unique_ptr<T[]> spill_;
  T* data_ = in_place_.data();
  size_t size_ = 0;
};

// The groups of equal decodes: each scan's group is its ROW; the members of
// a group are the scans with its ROW, in slot order.
struct Grouping {
  explicit Grouping(int scans)
      : sizes(static_cast<size_t>(scans)), won(static_cast<size_t>(scans)) {}
  int groups = 0;
  ScanList<uint16_t> sizes;  // members per group
  ScanList<uint8_t> won;     // the group's decode counts (0 or 1)
};

void group_scans(PSP v, Grouping& g) {
  const int n = v->NUMSCANS;
  for (int i = 0; i < n; ++i) v->SIP[i].ROW = kNoGroup;
  for (int i = 0; i < n; ++i) {
    SCANINFO_T& s = v->SIP[i];
    for (int j = 0; j < i; ++j)
      if (compare_scans(s, v->SIP[j]) == 0) {
        s.ROW = v->SIP[j].ROW;
        break;
      }
    if (s.ROW == kNoGroup) {
      s.ROW = static_cast<uint16_t>(g.groups++);
      g.sizes.push_back(0);
      take_decode(v->AVGE[s.ROW + 1], *s.COP);
    }
    ++g.sizes[s.ROW];
  }
  g.won.fill(static_cast<size_t>(g.groups), 0);
  v->NOUNIQUE = static_cast<uint16_t>(g.groups);
}

void average_group(PSP v, int group, uint16_t members) {
  CODEINFO_T& avg = v->AVGE[group + 1];
  const float c = static_cast<float>(members);
  ANSIPARM_T p{};
  uint32_t rmin = 0, rmax = 0, sc = 0, ec = 0, th = 0;
  ANSIINFO_T a{};
  ScanList<const CODEINFO_T*> records(members);
  for (int k = 0; k < v->NUMSCANS; ++k) {
    if (v->SIP[k].ROW != group) continue;
    const CODEINFO_T& s = *v->SIP[k].COP;
    for (auto f : kGrades) p.*f += s.APP->*f;
    rmin += s.AIP->RMIN;
    rmax += s.AIP->RMAX;
    sc += s.AIP->SC;
    ec += s.AIP->EC;
    th += s.AIP->TH;
    a.MODULATION += s.AIP->MODULATION;
    a.DEF += s.AIP->DEF;
    a.DEC += s.AIP->DEC;
    a.N += s.AIP->N;
    a.G += s.AIP->G;
    a.Z += s.AIP->Z;
    a.S += s.AIP->S;
    records.push_back(&s);
  }
  for (auto f : kGrades) p.*f /= c;
  const auto count = static_cast<uint32_t>(members);
  a.RMIN = static_cast<uint16_t>(rmin / count);
  a.RMAX = static_cast<uint16_t>(rmax / count);
  a.SC = static_cast<uint16_t>(sc / count);
  a.EC = static_cast<uint16_t>(ec / count);
  a.TH = static_cast<uint16_t>(th / count);
  for (float ANSIINFO_T::*f : {&ANSIINFO_T::MODULATION, &ANSIINFO_T::DEF, &ANSIINFO_T::DEC,
                               &ANSIINFO_T::N, &ANSIINFO_T::G, &ANSIINFO_T::Z, &ANSIINFO_T::S})
    a.*f /= c;
  *avg.APP = p;
  *avg.AIP = a;
  average_tradinfo(library_symbologies(), *avg.TIP, records.data(),
                   static_cast<int>(records.size()));
}

const AveragingRules* averaging_rules(int32_t symb) {
  return symb >= 0 && symb < kSymbologies ? symbology(symb).AVERAGING : nullptr;
}

bool is_partial_row(const POLYSCAN_T& v, int k) {
  const AveragingRules* rules = averaging_rules(v.SIP[k].BCP->SYMB);
  return rules != nullptr && rules->partial_row != nullptr && rules->partial_row(v, k);
}

void overall_measurements(PSP v, const Grouping& g) {
  CODEINFO_T& all = v->AVGE[0];
  ANSIPARM_T p{};
  for (auto f : kGrades) p.*f = 4.0f;
  ScanList<const CODEINFO_T*> records(static_cast<size_t>(g.groups));
  bool first = true;
  ANSIINFO_T a{};
  for (int grp = 0; grp < g.groups; ++grp) {
    if (!g.won[grp]) continue;
    const CODEINFO_T& r = v->AVGE[grp + 1];
    for (auto f : kGrades) p.*f = std::min(p.*f, r.APP->*f);
    if (first) {
      a = *r.AIP;
      first = false;
    } else {
      a.RMIN = std::max(a.RMIN, r.AIP->RMIN);
      a.RMAX = std::min(a.RMAX, r.AIP->RMAX);
      a.SC = std::min(a.SC, r.AIP->SC);
      a.EC = std::min(a.EC, r.AIP->EC);
      a.MODULATION = std::min(a.MODULATION, r.AIP->MODULATION);
      a.DEC = std::min(a.DEC, r.AIP->DEC);
      a.DEF = std::max(a.DEF, r.AIP->DEF);
    }
    records.push_back(&r);
  }
  if (records.empty()) p = ANSIPARM_T{};  // nothing agreed: nothing passes
  *all.APP = p;
  *all.AIP = a;
  if (records.empty())
    *all.TIP = TRADINFO_T{};
  else
    average_tradinfo(library_symbologies(), *all.TIP, records.data(),
                     static_cast<int>(records.size()));
  const SYMB_E symb = *all.SYMP;
  if (records.size() >= 2 && symb >= 0 && symb < kSymbologies) {
    for (int j = 0; j < MAX_CDFUNC; ++j)
      if ((symbology(symb).CD[j].FLAGS & CDF_ALWAYS) && all.CDP[j].CDR != all.CDP[j].CDC) {
        all.APP->DECODE = 0;
        all.APP->OVERALL = 0;
      }
  }
}

}  // namespace

int32_t compare_scans(const SCANINFO_T& a, const SCANINFO_T& b) {
  const BARCODE_T& x = *a.BCP;
  const BARCODE_T& y = *b.BCP;
  if (x.SYMB != y.SYMB) return x.SYMB - y.SYMB;
  const bool fx = x.ERRMASK & ERRMASK_EDECFAIL, fy = y.ERRMASK & ERRMASK_EDECFAIL;
  if (fx && fy) {
    const auto* p = reinterpret_cast<const uint8_t*>(x.COOKED);
    const auto* q = reinterpret_cast<const uint8_t*>(y.COOKED);
    const size_t n = std::min<size_t>(static_cast<size_t>(x.COOKED->LEN) + 1, sizeof(CODESTR));
    for (size_t i = 0; i < n; ++i)
      if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
  }
  if (fx || fy) return 1;
  const uint32_t n = std::min<uint32_t>(x.RAW->COUNT, CODESIZE - 1) + 1;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t u = i == 0 ? x.RAW->COUNT : x.RAW->CW[i - 1];
    uint32_t w = i == 0 ? y.RAW->COUNT : y.RAW->CW[i - 1];
    if (u != w) return u < w ? -1 : 1;
  }
  return 0;
}

// A scan whose decode failed (or that found no symbology).
bool decode_failed(const SCANINFO_T& s) {
  return (s.BCP->ERRMASK & ERRMASK_EDECFAIL) != 0 || s.BCP->SYMB == NOSYMB;
}

// The scan the verification's decode is taken from: the first one that
// decoded, so a failed decode never wins over one that succeeded.
int base_scan(PSP v) {
  for (int i = 0; i < v->NUMSCANS; ++i)
    if (!decode_failed(v->SIP[i])) return i;
  return 0;
}

// Each scan's own DECODE and OVERALL follow from its own mask, so that
// averaging the same scans twice gives the same result.
void regrade_own_decode(PSP v) {
  for (int i = 0; i < v->NUMSCANS; ++i) {
    ANSIPARM_T& p = *v->SIP[i].COP->APP;
    p.DECODE = decode_grade(v->SIP[i].BCP->ERRMASK & ~ERRMASK_MISMATCH);
    p.OVERALL = overall_grade(p);
  }
}

int32_t average_verification(PSP v) {
  const int n = v->NUMSCANS;
  if (n == 0) return 0;
  CODEINFO_T& all = v->AVGE[0];
  all.UNITSIZE = v->SIP[0].COP->UNITSIZE;

  int failed = 0;
  for (int i = 0; i < n; ++i)
    if (!decoded_cleanly(v->SIP[i])) ++failed;
  regrade_own_decode(v);
  Grouping g(n);
  group_scans(v, g);
  for (int grp = 0; grp < g.groups; ++grp) average_group(v, grp, g.sizes[grp]);

  const int base = base_scan(v);
  const SYMB_E symb = v->SIP[base].BCP->SYMB;
  *all.SYMP = symb;
  int32_t incomplete = 0;
  DecodeChoice choice{base, -1, false};
  const AveragingRules* rules = averaging_rules(symb);
  if (rules != nullptr && rules->join != nullptr) {
    ScanList<bool> won(static_cast<size_t>(g.groups));
    won.fill(static_cast<size_t>(g.groups), false);
    incomplete = rules->join(all, won.data(), &v->AVGE[1], g.groups);
    for (int grp = 0; grp < g.groups; ++grp) g.won[grp] = won[grp];
  } else {
    if (rules != nullptr && rules->choose != nullptr) {
      ScanList<uint16_t> agreeing(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) agreeing.push_back(g.sizes[v->SIP[k].ROW]);
      choice = rules->choose(*v, agreeing.data(), base);
    }
    take_decode(all, *v->SIP[choice.winner].COP);
    g.won[v->SIP[choice.winner].ROW] = 1;
    if (choice.plain >= 0) g.won[v->SIP[choice.plain].ROW] = 1;
  }

  int won_scans = 0, last_mismatch = -1;
  for (int k = 0; k < n; ++k) {
    SCANINFO_T& s = v->SIP[k];
    if (g.won[s.ROW]) {
      ++won_scans;
      s.BCP->ERRMASK &= ~ERRMASK_MISMATCH;
      s.ASP->STRU = decode_result(s.BCP->ERRMASK);
      s.COP->APP->DECODE = decode_grade(s.BCP->ERRMASK);
      s.COP->APP->OVERALL = overall_grade(*s.COP->APP);
    } else {
      const bool clean = decoded_cleanly(s);
      if (clean) {
        s.BCP->ERRMASK |= ERRMASK_MISMATCH;
        s.ASP->STRU = DECODEMISMATCH;
        last_mismatch = k;
      }
      // A partial row of a stacked symbol counts as not decoded; a failed
      // scan is counted so already.
      if (clean && is_partial_row(*v, k)) ++failed;
      s.COP->APP->DECODE = 0;
      s.COP->APP->OVERALL = 0;
    }
  }
  // A plain decode that counts as agreeing but does not pass itself: applied
  // after the marking, which would otherwise give the grades back.
  if (choice.plain >= 0 && choice.plain_fails) {
    v->SIP[choice.plain].COP->APP->DECODE = 0;
    v->SIP[choice.plain].COP->APP->OVERALL = 0;
  }

  overall_measurements(v, g);

  if (won_scans < n) {
    const float e = static_cast<float>(won_scans) / static_cast<float>(n);
    all.APP->DECODABILITY *= e;
    if (n - failed > won_scans) {
      all.APP->DECODE = 0;
      all.APP->OVERALL = 0;
    } else {
      all.APP->DECODE *= e;
      all.APP->OVERALL *= e;
    }
  }
  // A multi-row symbol whose rows do not yet make the whole symbol has no
  // decode: the verification passes only once the joined data is complete.
  if (incomplete != 0) {
    all.APP->DECODE = 0;
    all.APP->OVERALL = 0;
  }
  if (incomplete != 0)
    v->FLAGS |= POLYSCAN_FLAGS_INCOMPLETE;
  else
    v->FLAGS &= static_cast<uint16_t>(~POLYSCAN_FLAGS_INCOMPLETE);
  int32_t bits = 0;
  if (last_mismatch >= 0 && last_mismatch == n - 1) bits |= 1;
  if (incomplete != 0) bits |= 2;
  return bits;
}

}  // namespace gradex
