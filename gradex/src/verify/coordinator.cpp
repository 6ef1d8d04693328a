#include "verify/coordinator.h"

#include <cstring>
#include <ctime>

#include "base/error_codes.h"
#include "base/records.h"
#include "base/version.h"
#include "grade/analysis.h"
#include "verify/averaging.h"

namespace gradex {

void append_version(char* version, const char* text) {
  version[VERSIONLENGTH - 1] = '\0';
  size_t used = std::strlen(version);
  size_t room = VERSIONLENGTH - 1 - used;
  size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(version + used, text, n);
  version[used + n] = '\0';
}

int32_t current_time_seconds() {
  std::time_t now = std::time(nullptr);
  if (now < 0 || now > static_cast<std::time_t>(INT32_MAX)) return -1;
  return static_cast<int32_t>(now);
}

namespace {

void set_detection_marks(BARCODE_T* bc, const PassRecord& pass) {
  bc->DMASK = pass.flags;
  bc->DTYPE = pass.method_bit;
}

// A salvaged scan in a later slot carries the symbology and text of the
// run's first scan.
void take_first_scan_decode(PSP psp, int slot, BARCODE_T* bc) {
  if (slot == 0) return;
  const BARCODE_T* first = psp->SIP[0].BCP;
  bc->SYMB = first->SYMB;
  *bc->COOKED = *first->COOKED;
}

// A salvaged scan lies in sweep order and has no text and no check
// characters: nothing of an earlier decode into its slot stays.
void clear_earlier_decode(BARCODE_T* bc) {
  bc->FLAGS = 0;
  bc->FORMERR = 0;
  for (CHKDIGIT_T& cd : bc->CHKDIGIT) {
    cd.CDR = cd.CDC = CDNOCHK;
    cd.ISASCII = 0;
  }
}

bool marks_set(const RingMarks& m) {
  return m.scan_start != kNoPosition && m.scan_end != kNoPosition;
}

// Takes the scan into the verification's count; with a full run the scan
// is copied into slot 0 and the run starts again.
void count_scan(PSP psp) {
  if (psp->NUMSCANS < psp->SCANUPTO) {
    ++psp->NUMSCANS;
  } else if (psp->SCANUPTO > 1) {
    copy_scan(&psp->SIP[0], &psp->SIP[psp->NUMSCANS]);
    psp->NUMSCANS = 1;
  }
}

}  // namespace

SweepCoordinator::SweepCoordinator(CoreState& core, Sweep& sweep, RunState& run)
    : core_(core), sweep_(sweep), run_(run) {}

void SweepCoordinator::begin_sweep(int32_t first_sample) {
  empty_marks();
  sweep_.finder.begin_sweep(sweep_.elements, first_sample);
}

void SweepCoordinator::begin_streamed_sweep(int32_t first_sample) {
  begin_streamed_sweep_entries(sweep_.elements, first_sample);
  begin_sweep(first_sample);
}

// Case B: the last pass ended without a decode; the scan spans the pass
// from the element after its scan-start element to its scan-end element.
void SweepCoordinator::salvage_pass(PSP psp, int slot, BARCODE_T* bc) {
  const RingMarks& m = sweep_.elements.marks;
  // In the first slot the scan is the first of its run and carries no
  // decode: what an earlier sweep decoded into the slot is cleared.
  if (slot == 0) reset_slot_for_decode(psp->SIP[0]);
  take_first_scan_decode(psp, slot, bc);
  bc->RAW->COUNT = 0;
  bc->BARCODE_START = ring_pos(m.scan_start + 1);
  bc->BARCODE_END = m.scan_end;
  bc->BC = static_cast<uint16_t>(ring_gap(bc->BARCODE_END, bc->BARCODE_START));
}

// The accept step: a decoded scan becomes a stored, graded and averaged
// scan of the current verification.
void SweepCoordinator::accept_scan(int slot, const TNEWREADERINFO& r, SCANINFO_T& scan,
                                   const ElementRing& elements) {
  PSP psp = core_.current;
  bool reuse_aperture = slot > 0 && slot < psp->SCANUPTO;
  analyse_scan(psp, scan, r, reuse_aperture,
               SweepRecords{elements, sweep_.capture.samples, sweep_.symbologies}, run_);
  grade_scan(sweep_.symbologies, scan, r, run_.analysis);

  std::memset(psp->VERSION, 0, VERSIONLENGTH);
  if (call_analyse(core_.callbacks, psp->VERSION) != 0) return;

  count_scan(psp);
  std::memcpy(psp->READER, &r, sizeof(TNEWREADERINFO));
  psp->WHEN = current_time_seconds();
  append_version(psp->VERSION, "; ");
  append_version(psp->VERSION, version_string());

  int32_t mismatch = average_verification(psp);
  if (call_average(core_.callbacks, mismatch) != 0) {
    if (psp->NUMSCANS > 0) --psp->NUMSCANS;
    average_verification(psp);
  }
}

// DECODE_T and, when it gives a reader description, the accept step.
void SweepCoordinator::hand_over(int slot, BARCODE_T* bc, const ElementRing& elements) {
  const TREADERINFOPTR reader = call_decode(core_.callbacks, bc);
  if (reader == nullptr) {
    core_.input_enabled = true;
    return;
  }
  // The callback may have changed the verification; take the slot afresh.
  PSP psp = core_.current;
  if (psp == nullptr || slot >= psp->MAXSCANS) return;
  accept_scan(slot, *reader, psp->SIP[slot], elements);
}

// At a bar or space the finder only tests starts (reads wait for a
// time-out or scan-end element), so it answers 1, 2 or 7, fills no scan
// and nothing is left to do: most elements take this way.
int32_t SweepCoordinator::take_bar_or_space(const PassRecord& pass) {
  return sweep_.finder.find_at_bar_or_space(sweep_.input(), pass.method_bit);
}

// take_element for an element that may end a pass or be read at, or one
// that may merge: the element is stored, then the marks, the finder, and
// what a decode or an incomplete scan sets off.  (Kept out of line: the
// bars and spaces that make up nearly every element take the short way in
// take_element.)
[[gnu::noinline]] int32_t SweepCoordinator::take_element_otherwise(PSP psp, uint16_t width,
                                                                   int32_t sample, uint8_t type,
                                                                   const PassRecord& pass) {
  const int32_t pos = push_element(sweep_.elements, width, sample, type);
  if (pos < 0) return 5;
  if (!core_.input_enabled) return -1;
  if (type == ELEM_DARK || type == ELEM_LIGHT) return take_bar_or_space(pass);
  const int slot = psp->SCANUPTO == 1 ? 0 : psp->NUMSCANS;
  const bool has_slot = slot < psp->MAXSCANS;
  BARCODE_T* bc = has_slot ? psp->SIP[slot].BCP : &scratch_.bc;
  RingMarks& marks = sweep_.elements.marks;
  if (type == ELEM_SCAN_START) {
    marks.scan_start = pos;
    marks.scan_end = kNoPosition;
  } else if (type == ELEM_SCAN_END) {
    marks.scan_end = pos;
  }

  const int32_t r =
      sweep_.finder.find_symbol(sweep_.input(), pos, pass.passes_left, pass.method_bit, read_);
  // The elements the scan is measured on: its read's pass, or this one.
  const ElementRing& elements = r == FIND_DECODED ? *read_.ring : sweep_.elements;
  bool salvaged = false;
  if (r == FIND_DECODED) {
    core_.input_enabled = false;
    empty_marks();
    store_read(read_, *bc);
    bc->ERRMASK = error_mask(bc->FORMERR);
    set_detection_marks(bc, pass);
    // A read held from an earlier pass names that pass's method.
    bc->DTYPE = read_.method_bit;
  }
  if (r == FIND_INCOMPLETE && (pass.flags & 1) && sweep_.finder.take_salvage(bc) == 0) {
    if (has_slot) take_first_scan_decode(psp, slot, bc);
    salvaged = true;
  }
  if ((r == FIND_INCOMPLETE || r == FIND_NOTHING) && type == ELEM_SCAN_END &&
      pass.passes_left == 0 && marks_set(marks)) {
    if (has_slot) salvage_pass(psp, slot, bc);
    salvaged = true;
  }

  if (!has_slot) {
    // Dropped as if DECODE_T had refused it.
    if (r == FIND_DECODED || salvaged) {
      empty_marks();
      core_.input_enabled = true;
    }
    return r;
  }

  if (salvaged) {
    clear_earlier_decode(bc);
    if (call_misscan(core_.callbacks, bc) == 0) {
      core_.input_enabled = true;
      return -1;
    }
    bc->FLAGS = 0;
    bc->ERRMASK = ERRMASK_EDECFAIL;
    set_detection_marks(bc, pass);
    bc->RAW->COUNT = 0;
    empty_marks();
  } else if (r != FIND_DECODED) {
    return r;
  }
  hand_over(slot, bc, elements);
  return r;
}

int32_t SweepCoordinator::take_element(uint16_t width, int32_t sample, uint8_t type,
                                       const PassRecord& pass) {
  PSP psp = core_.current;
  if (psp == nullptr) return -1;
  const bool bar_or_space = type == ELEM_DARK || type == ELEM_LIGHT;
  if (!bar_or_space || !plainly_stored(type))
    return take_element_otherwise(psp, width, sample, type, pass);
  push_element(sweep_.elements, width, sample, type);
  if (!core_.input_enabled) return -1;
  return take_bar_or_space(pass);
}

}  // namespace gradex
