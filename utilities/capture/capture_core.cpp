#include "capture_core.h"

#include "reader.h"

namespace snapcap {

std::mutex& core_mutex() {
  static std::mutex m;
  return m;
}

std::mutex& LiveCore::mutex() { return core_mutex(); }
int32_t LiveCore::getscan() { return reader_getscan(); }
PSP LiveCore::data() { return gradex_data(); }
int32_t LiveCore::thaw() { return gradex_thaw(); }
int32_t LiveCore::clear() { return gradex_clear(); }
int32_t LiveCore::scanupto(int32_t n) { return gradex_scanupto(n); }
PSP LiveCore::newpolyscan(int32_t slots) { return gradex_newpolyscan(slots); }
void LiveCore::freepolyscan(PSP psp) { gradex_freepolyscan(psp); }
uint16_t LiveCore::copyscaninfo(SCANINFO_T* dest, SCANINFO_T* src) {
  return gradex_copyscaninfo(dest, src);
}
int32_t LiveCore::average(PSP psp) { return gradex_average(psp); }
int32_t LiveCore::savepsp(PSP psp, const char* path) { return gradex_savepsp(psp, path, 0, nullptr); }

}  // namespace snapcap
