/*
 * Builds, resizes, copies and frees the verification record tree: a POLYSCAN_T with reader info,
 * version text, an array of per-scan SCANINFO_T slots and one more CODEINFO_T average than there
 * are slots. Every block comes zero-filled from calloc, and an allocation failure ends the
 * process, so callers never see null. create_slots and free_slots work as a pair keyed on
 * MAXSCANS, which must still equal the slot count when freeing. copy_scan moves one scan's
 * contents between separately built slots while the destination keeps its own buffers.
 */
#include "base/records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gradex {

namespace {

// Exit status 7 is the only failure path of every allocation here.
[[noreturn]] void out_of_memory() { std::exit(7); }

// Zero-filled block of n objects of T; never returns null.
template <typename T>
T* alloc_zeroed(size_t n = 1) {
  // A zero count still gets a one-object block, so the pointer is never null.
  void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
  if (p == nullptr) out_of_memory();
  return static_cast<T*>(p);
}

// The CODEINFO_T's SYMP, RAW, COOKED and CDP point into the BARCODE_T, so free_scan frees only its
// TIP, AIP and APP. BARS and BIP hold capacity entries; the character arrays hold CODESIZE.
void create_scan(SCANINFO_T& s, uint16_t capacity) {
  s = SCANINFO_T{};
  BARCODE_T* bc = alloc_zeroed<BARCODE_T>();
  bc->SYMB = NOSYMB;
  bc->RAW = alloc_zeroed<RAWARRAY>();
  bc->COOKED = alloc_zeroed<CODESTR>();
  bc->BARS = alloc_zeroed<uint16_t>(capacity);
  s.BCP = bc;

  ANALOGUE_T* an = alloc_zeroed<ANALOGUE_T>();
  an->MEM = alloc_zeroed<uint16_t>(ABUFSIZE);
  an->SIZ = ABUFSIZE;
  s.ANP = an;

  TRADSCAN_T* ts = alloc_zeroed<TRADSCAN_T>();
  ts->CGP = alloc_zeroed<CHARGAIN_T>(CODESIZE);
  s.TSP = ts;

  ANSISCAN_T* as = alloc_zeroed<ANSISCAN_T>();
  as->CIP = alloc_zeroed<CHARINFO_T>(CODESIZE);
  as->BIP = alloc_zeroed<BARINFO_T>(capacity);
  s.ASP = as;

  CODEINFO_T* co = alloc_zeroed<CODEINFO_T>();
  co->SYMP = &bc->SYMB;
  co->RAW = bc->RAW;
  co->COOKED = bc->COOKED;
  co->CDP = bc->CHKDIGIT;
  co->TIP = alloc_zeroed<TRADINFO_T>();
  co->AIP = alloc_zeroed<ANSIINFO_T>();
  co->APP = alloc_zeroed<ANSIPARM_T>();
  s.COP = co;
  s.DATASIZE = capacity;
}

// Each top-level pointer is checked, and the slot is zeroed at the end, so freeing an already
// freed slot does nothing.
void free_scan(SCANINFO_T& s) {
  if (s.BCP) {
    std::free(s.BCP->RAW);
    std::free(s.BCP->COOKED);
    std::free(s.BCP->BARS);
    std::free(s.BCP);
  }
  if (s.ANP) {
    std::free(s.ANP->MEM);
    std::free(s.ANP);
  }
  if (s.TSP) {
    std::free(s.TSP->CGP);
    std::free(s.TSP);
  }
  if (s.ASP) {
    std::free(s.ASP->CIP);
    std::free(s.ASP->BIP);
    std::free(s.ASP);
  }
  if (s.COP) {
    std::free(s.COP->TIP);
    std::free(s.COP->AIP);
    std::free(s.COP->APP);
    std::free(s.COP);
  }
  s = SCANINFO_T{};
}

// Unlike a slot's CODEINFO_T, an average owns every block, including its symbology, codewords,
// text and MAX_CDFUNC check records.
void create_average(CODEINFO_T& a) {
  a = CODEINFO_T{};
  a.SYMP = alloc_zeroed<SYMB_E>();
  *a.SYMP = NOSYMB;
  a.RAW = alloc_zeroed<RAWARRAY>();
  a.COOKED = alloc_zeroed<CODESTR>();
  a.CDP = alloc_zeroed<CHKDIGIT_T>(MAX_CDFUNC);
  a.TIP = alloc_zeroed<TRADINFO_T>();
  a.AIP = alloc_zeroed<ANSIINFO_T>();
  a.APP = alloc_zeroed<ANSIPARM_T>();
}

void free_average(CODEINFO_T& a) {
  std::free(a.SYMP);
  std::free(a.RAW);
  std::free(a.COOKED);
  std::free(a.CDP);
  std::free(a.TIP);
  std::free(a.AIP);
  std::free(a.APP);
  a = CODEINFO_T{};
}

// Makes n slots and n + 1 averages; MAXSCANS stores n, which free_slots reads to know how many of
// each to free.
void create_slots(PSP psp, int n, uint16_t capacity) {
  psp->SIP = alloc_zeroed<SCANINFO_T>(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) create_scan(psp->SIP[i], capacity);
  psp->AVGE = alloc_zeroed<CODEINFO_T>(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) create_average(psp->AVGE[i]);
  psp->MAXSCANS = static_cast<uint16_t>(n);
}

// The pointers are cleared afterwards, so a second call frees nothing.
void free_slots(PSP psp) {
  if (psp->AVGE) {
    for (int i = 0; i <= psp->MAXSCANS; ++i) free_average(psp->AVGE[i]);
    std::free(psp->AVGE);
    psp->AVGE = nullptr;
  }
  if (psp->SIP) {
    for (int i = 0; i < psp->MAXSCANS; ++i) free_scan(psp->SIP[i]);
    std::free(psp->SIP);
    psp->SIP = nullptr;
  }
}

}  // namespace

// A new record starts with NUMSCANS 0 and SCANUPTO 1.
PSP create_verification(int n, uint16_t capacity) {
  PSP psp = alloc_zeroed<POLYSCAN_T>();
  psp->NUMSCANS = 0;
  psp->SCANUPTO = 1;
  psp->READER = alloc_zeroed<TNEWREADERINFO>();
  psp->VERSION = alloc_zeroed<char>(VERSIONLENGTH);
  create_slots(psp, n, capacity);
  return psp;
}

// Discards all scan contents; the new slots take the first old slot's capacity, or
// kElementCapacity when there was none.
void resize_verification(PSP psp, int n) {
  uint16_t capacity = (psp->SIP && psp->MAXSCANS > 0) ? psp->SIP[0].DATASIZE : kElementCapacity;
  free_slots(psp);
  create_slots(psp, n, capacity);
}

// Unlike resize, keeps the first min(NUMSCANS, MAXSCANS, n) scans; for example, 5 recorded scans
// grown to 3 slots keeps 3. Only the first average's APERTURE carries over.
void grow_verification(PSP psp, int n) {
  const uint16_t capacity = (psp->SIP && psp->MAXSCANS > 0) ? psp->SIP[0].DATASIZE : kElementCapacity;
  // The copy shares every pointer; create_slots replaces only SIP, AVGE and MAXSCANS in psp, so
  // free_slots(&old) frees the old arrays while READER and VERSION stay with psp.
  POLYSCAN_T old = *psp;
  create_slots(psp, n, capacity);
  const int kept = std::min<int>({old.NUMSCANS, old.MAXSCANS, n});
  for (int i = 0; i < kept; ++i) copy_scan(&psp->SIP[i], &old.SIP[i]);
  if (old.AVGE != nullptr) psp->AVGE[0].APERTURE = old.AVGE[0].APERTURE;
  free_slots(&old);
  psp->NUMSCANS = static_cast<uint16_t>(kept);
}

void free_verification(PSP psp) {
  if (psp == nullptr) return;
  std::free(psp->VERSION);
  free_slots(psp);
  std::free(psp->READER);
  std::free(psp);
}

// Each struct is assigned whole, then the destination's own pointers are put back and the
// pointed-to data copied. Bar arrays copy the smaller of the two capacities. Answers the source's
// capacity, which a caller can compare with the new DATASIZE to see whether entries were cut.
uint16_t copy_scan(SCANINFO_T* d, const SCANINFO_T* s) {
  const size_t elems = std::min(d->DATASIZE, s->DATASIZE);

  BARCODE_T& db = *d->BCP;
  const BARCODE_T& sb = *s->BCP;
  uint16_t* bars = db.BARS;
  PRAWARRAY raw = db.RAW;
  PCODESTR cooked = db.COOKED;
  // This takes the source's pointers; the saved ones are restored next.
  db = sb;
  db.BARS = bars;
  db.RAW = raw;
  db.COOKED = cooked;
  *db.RAW = *sb.RAW;
  *db.COOKED = *sb.COOKED;
  std::memcpy(db.BARS, sb.BARS, elems * sizeof(uint16_t));

  ANALOGUE_T& da = *d->ANP;
  const ANALOGUE_T& sa = *s->ANP;
  uint16_t* mem = da.MEM;
  uint32_t siz = da.SIZ;
  da = sa;
  da.MEM = mem;
  da.SIZ = siz;
  std::memcpy(da.MEM, sa.MEM, std::min(siz, sa.SIZ) * sizeof(uint16_t));
  // Start and count are pulled inside the destination buffer: with SIZ 100, start 90 and count 20,
  // the count becomes 10.
  if (da.ANALOGUE_START < 0 || static_cast<uint32_t>(da.ANALOGUE_START) > siz)
    da.ANALOGUE_START = 0;
  if (da.ANALOGUE_COUNT < 0 ||
      static_cast<uint32_t>(da.ANALOGUE_START) + static_cast<uint32_t>(da.ANALOGUE_COUNT) > siz)
    da.ANALOGUE_COUNT = static_cast<int32_t>(siz) - da.ANALOGUE_START;

  // The CODEINFO_T shares symbology, codewords, text and check records with
  // the BARCODE_T copied above; its own blocks follow.
  CODEINFO_T& dc = *d->COP;
  const CODEINFO_T& sc = *s->COP;
  *dc.TIP = *sc.TIP;
  *dc.AIP = *sc.AIP;
  *dc.APP = *sc.APP;
  dc.UNITSIZE = sc.UNITSIZE;
  dc.APERTURE = sc.APERTURE;

  TRADSCAN_T& dt = *d->TSP;
  const TRADSCAN_T& st = *s->TSP;
  std::memcpy(dt.CGP, st.CGP, CODESIZE * sizeof(CHARGAIN_T));
  dt.LMAR = st.LMAR;
  dt.RMAR = st.RMAR;
  dt.CC = st.CC;

  // Character records are copied without the source's working-array
  // pointers: those belong to the code that analysed the source.
  ANSISCAN_T& ds = *d->ASP;
  const ANSISCAN_T& ss = *s->ASP;
  for (int i = 0; i < CODESIZE; ++i) {
    // The copy keeps the destination's RT, TN and TI pointers.
    CHARINFO_T c = ss.CIP[i];
    c.RT = ds.CIP[i].RT;
    c.TN = ds.CIP[i].TN;
    c.TI = ds.CIP[i].TI;
    ds.CIP[i] = c;
  }
  std::memcpy(ds.BIP, ss.BIP, elems * sizeof(BARINFO_T));
  ds.STRU = ss.STRU;
  ds.CC = ss.CC;
  ds.BC = ss.BC;
  // When bars were cut, both bar counts are capped at the last kept index: 200 source elements
  // into 150 leaves BC at most 149.
  if (elems < s->DATASIZE) {
    db.BC = static_cast<uint16_t>(std::min<size_t>(db.BC, elems ? elems - 1 : 0));
    ds.BC = static_cast<uint16_t>(std::min<size_t>(ds.BC, elems ? elems - 1 : 0));
  }
  // The destination keeps its own capacity when it is smaller.
  d->DATASIZE = static_cast<uint16_t>(elems);
  return s->DATASIZE;
}

// Clears only the codewords, the text and the symbology; the bars and all other records stay as
// they were.
void reset_slot_for_decode(SCANINFO_T& slot) {
  std::memset(slot.BCP->RAW, 0, sizeof(RAWARRAY));
  std::memset(slot.BCP->COOKED, 0, sizeof(CODESTR));
  slot.BCP->SYMB = NOSYMB;
}

}  // namespace gradex

