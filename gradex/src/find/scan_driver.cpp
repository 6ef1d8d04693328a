#include "find/scan_driver.h"

#include "base/core_state.h"
#include "base/element_ring.h"
#include "symbologies/legacy_ring.h"
#include "base/error_codes.h"
#include "base/records.h"
#include "find/accept.h"
#include "find/finder.h"

namespace gradex {

namespace {

// Where the finder decodes when the verification has no slot for the next
// scan (a loaded verification whose SCANUPTO was not brought into range):
// the finder keeps running, and whatever it decodes is dropped.
struct ScratchScan {
  RAWARRAY raw{};
  CODESTR text{};
  BARCODE_T bc{};
  ScratchScan() {
    bc.RAW = &raw;
    bc.COOKED = &text;
    bc.SYMB = NOSYMB;
  }
};

ScratchScan g_scratch;

BARCODE_T* scratch_barcode() { return &g_scratch.bc; }

void empty_marks() { ring_marks() = RingMarks{}; }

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

// Case B: the last pass ended without a decode; the scan spans the pass
// from the element after its scan-start element to its scan-end element.
void salvage_pass(PSP psp, int slot, BARCODE_T* bc) {
  const RingMarks& m = ring_marks();
  // In the first slot the scan is the first of its run and carries no
  // decode: what an earlier sweep decoded into the slot is cleared.
  if (slot == 0) reset_slot_for_decode(psp->SIP[0]);
  take_first_scan_decode(psp, slot, bc);
  bc->RAW->COUNT = 0;
  bc->BARCODE_START = ring_pos(m.scan_start + 1);
  bc->BARCODE_END = m.scan_end;
  bc->BC = static_cast<uint16_t>(ring_gap(bc->BARCODE_END, bc->BARCODE_START));
}

bool marks_set() {
  const RingMarks& m = ring_marks();
  return m.scan_start != kNoPosition && m.scan_end != kNoPosition;
}

// DECODE_T and, when it gives a reader description, the accept step.
void hand_over(int slot, BARCODE_T* bc) {
  const TREADERINFOPTR reader = call_decode(bc);
  if (reader == nullptr) {
    core().input_enabled = true;
    return;
  }
  // The callback may have changed the verification; take the slot afresh.
  PSP psp = core().current;
  if (psp == nullptr || slot >= psp->MAXSCANS) return;
  accept_scan(slot, *reader, psp->SIP[slot]);
}

// The rest of scan_element for an element that may end a pass or be
// read at: the marks, the finder, and what a decode or an incomplete scan
// sets off.  (Kept out of line: the bars and spaces that make up nearly
// every element take the short way in scan_element.)
[[gnu::noinline]] int32_t scan_frame_element(CoreState& st, PSP psp, int slot, bool has_slot, BARCODE_T* bc,
                           int32_t pos, uint8_t type, const PassRecord& pass) {
  RingMarks& marks = ring_marks();
  if (type == ELEM_SCAN_START) {
    marks.scan_start = pos;
    marks.scan_end = kNoPosition;
  } else if (type == ELEM_SCAN_END) {
    marks.scan_end = pos;
  }

  const int32_t r = find_symbol(bc, pos, pass.passes_left, pass.method_bit);
  bool salvaged = false;
  if (r == FIND_DECODED) {
    st.input_enabled = false;
    empty_marks();
    bc->ERRMASK = error_mask(bc->FORMERR);
    set_detection_marks(bc, pass);
    // A read held from an earlier pass names that pass's method.
    bc->DTYPE = finder_state().decoded_method_bit;
  }
  if (r == FIND_INCOMPLETE && (pass.flags & 1) && take_salvage(bc) == 0) {
    if (has_slot) take_first_scan_decode(psp, slot, bc);
    salvaged = true;
  }
  if ((r == FIND_INCOMPLETE || r == FIND_NOTHING) && type == ELEM_SCAN_END &&
      pass.passes_left == 0 && marks_set()) {
    if (has_slot) salvage_pass(psp, slot, bc);
    salvaged = true;
  }

  if (!has_slot) {
    // Dropped as if DECODE_T had refused it.
    if (r == FIND_DECODED || salvaged) {
      empty_marks();
      st.input_enabled = true;
    }
    return r;
  }

  if (salvaged) {
    clear_earlier_decode(bc);
    if (call_misscan(bc) == 0) {
      st.input_enabled = true;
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
  hand_over(slot, bc);
  return r;
}

}  // namespace

void begin_sweep() {
  empty_marks();
  begin_sweep_finding();
}

void begin_streamed_sweep(int32_t first_sample) {
  begin_streamed_sweep_entries(first_sample);
  begin_sweep();
}

int32_t scan_element(uint16_t width, int32_t sample, uint8_t type, const PassRecord& pass) {
  CoreState& st = core();
  PSP psp = st.current;
  if (psp == nullptr) return -1;
  const int32_t pos = push_element(width, sample, type);
  if (pos < 0) return 5;
  if (!st.input_enabled) return -1;
  // At a bar or space the finder only tests starts (reads wait for a
  // time-out or scan-end element), so it answers 1, 2 or 7, fills no scan
  // and nothing is left to do: most elements take this way.
  if (type == ELEM_DARK || type == ELEM_LIGHT) return find_at_bar_or_space(pass.method_bit);

  const int slot = psp->SCANUPTO == 1 ? 0 : psp->NUMSCANS;
  const bool has_slot = slot < psp->MAXSCANS;
  BARCODE_T* bc = has_slot ? psp->SIP[slot].BCP : scratch_barcode();
  return scan_frame_element(st, psp, slot, has_slot, bc, pos, type, pass);
}

}  // namespace gradex
