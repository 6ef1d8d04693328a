/*
 * Turns a decoded scan into a stored scan of the current verification. It analyses and grades the
 * scan, then stamps it with the reader, time and version text. It then counts the scan into the
 * run and re-averages, taking the count back when the averaging hook objects.
 */
#include "find/accept.h"

#include <cstring>
#include <ctime>

#include "base/core_state.h"
#include "base/records.h"
#include "base/version.h"
#include "grade/analysis.h"
#include "verify/averaging.h"

namespace gradex {

void append_version(char* version, const char* text) {
  // This forces a terminator, so `strlen` never reads past the buffer.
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

// Takes the scan into the verification's count; with a full run the scan
// is copied into slot 0 and the run starts again.
void count_scan(PSP psp) {
  // When the run is full and SCANUPTO is 5, NUMSCANS 5 drops to 1. A SCANUPTO of 1 or less leaves
  // the count as it is.
  if (psp->NUMSCANS < psp->SCANUPTO) {
    ++psp->NUMSCANS;
  } else if (psp->SCANUPTO > 1) {
    copy_scan(&psp->SIP[0], &psp->SIP[psp->NUMSCANS]);
    psp->NUMSCANS = 1;
  }
}

}  // namespace

void accept_scan(int slot, const TNEWREADERINFO& r, SCANINFO_T& scan) {
  PSP psp = core().current;
  // Slot 0, or a slot outside the run, does not reuse the aperture.
  bool reuse_aperture = slot > 0 && slot < psp->SCANUPTO;
  analyse_scan(psp, scan, r, reuse_aperture);
  grade_scan(scan, r);

  std::memset(psp->VERSION, 0, VERSIONLENGTH);
  // When the analysis hook objects, the scan is left uncounted and undated.
  if (call_analyse(psp->VERSION) != 0) return;

  count_scan(psp);
  std::memcpy(psp->READER, &r, sizeof(TNEWREADERINFO));
  psp->WHEN = current_time_seconds();
  append_version(psp->VERSION, "; ");
  append_version(psp->VERSION, version_string());

  int32_t mismatch = average_verification(psp);
  if (call_average(mismatch) != 0) {
    // The scan is taken back out of the count, and the average is recomputed without it.
    if (psp->NUMSCANS > 0) --psp->NUMSCANS;
    average_verification(psp);
  }
}

}  // namespace gradex
