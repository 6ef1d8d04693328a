// Multi-scan averaging: not in the core yet; answers no mismatch.
#include "averaging.h"

namespace gradex {

int32_t average_verification(PSP) { return 0; }

int32_t compare_scans(const SCANINFO_T& a, const SCANINFO_T& b) {
  return (a.BCP && b.BCP && a.BCP->SYMB == b.BCP->SYMB) ? 0 : 1;
}

}  // namespace gradex
