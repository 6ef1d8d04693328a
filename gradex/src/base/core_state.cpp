#include "base/core_state.h"

namespace gradex {

constinit CoreState g_core_state;

TREADERINFOPTR call_decode(BARCODE_T* bc) {
  return core().callbacks.decode ? core().callbacks.decode(bc) : nullptr;
}
int32_t call_analyse(char* version) {
  return core().callbacks.analyse ? core().callbacks.analyse(version) : -1;
}
int32_t call_average(int32_t mismatch) {
  return core().callbacks.average ? core().callbacks.average(mismatch) : -1;
}
int32_t call_misscan(BARCODE_T* bc) {
  return core().callbacks.misscan ? core().callbacks.misscan(bc) : 0;
}

}  // namespace gradex
