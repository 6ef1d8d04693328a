// Creation, resizing, copying and release of verification records.
#pragma once

#include <cstdint>

#include "gradex.h"

namespace gradex {

inline constexpr uint16_t kElementCapacity = 4096;
inline constexpr int kMaxSlots = 65534;  // MAXSCANS is 16-bit and must hold n + 1

// A verification with n >= 1 slots of element capacity c; every record and
// buffer zero-filled.  Memory exhaustion ends the process with exit code 7.
PSP create_verification(int n, uint16_t capacity);
// Recreates the scans and averages with n slots (contents not kept).
void resize_verification(PSP psp, int n);
// Recreates the slots with n of them, keeping the scans held (copied into
// the new slots) and the run's aperture; NUMSCANS tells how many remain.
void grow_verification(PSP psp, int n);
void free_verification(PSP psp);
// Deep copy of one scan into the destination's own buffers; copies at most
// the destination's capacity.  Answers the source's DATASIZE.
uint16_t copy_scan(SCANINFO_T* dest, const SCANINFO_T* src);
// Empties a slot for the next decode: codewords and text zeroed, no symbology.
void reset_slot_for_decode(SCANINFO_T& slot);

// A decode record with buffers of its own, as a slot has.
struct OwnedBarcode {
  RAWARRAY raw{};
  CODESTR text{};
  BARCODE_T bc{};
  OwnedBarcode() {
    bc.RAW = &raw;
    bc.COOKED = &text;
    bc.SYMB = NOSYMB;
  }
  OwnedBarcode(const OwnedBarcode&) = delete;
  OwnedBarcode& operator=(const OwnedBarcode&) = delete;
};

}  // namespace gradex
