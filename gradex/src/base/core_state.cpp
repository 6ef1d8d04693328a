/*
 * Forwards each host callback when it is set; an unset decode answers null, analyse and average
 * answer -1, and misscan answers 0.
 */
#include "base/core_state.h"

namespace gradex {

TREADERINFOPTR call_decode(const Callbacks& c, BARCODE_T* bc) {
  return c.decode ? c.decode(bc) : nullptr;
}
int32_t call_analyse(const Callbacks& c, char* version) {
  return c.analyse ? c.analyse(version) : -1;
}
int32_t call_average(const Callbacks& c, int32_t mismatch) {
  return c.average ? c.average(mismatch) : -1;
}
int32_t call_misscan(const Callbacks& c, BARCODE_T* bc) {
  return c.misscan ? c.misscan(bc) : 0;
}

}  // namespace gradex
