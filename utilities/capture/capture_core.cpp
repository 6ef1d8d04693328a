#include "capture_core.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "held_signals.h"
#include "reader.h"

namespace snapcap {

std::mutex& core_mutex() {
  static std::mutex m;
  return m;
}

SweepGate& LiveCore::gate() { return sweep_gate(); }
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
// The target usually lies in a folder other users can write to, where a link
// planted under its name would make the core write through it.  So the file is
// saved in a private folder beside the target and renamed over it: a link at the
// target is replaced, never followed.  -102 (the core's "cannot create") when
// the private folder or the rename fails.  SIGHUP, SIGINT and SIGTERM are held
// back meanwhile, so that an interrupted save still removes its temporary files.
int32_t LiveCore::savepsp(PSP psp, const char* path) {
  const HeldSignals held;
  const std::string target = path;
  const size_t slash = target.rfind('/');
  std::string folder = (slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1)) +
                       ".snapcap-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return -102;
  const std::string saved = folder + "/snapcap.scn";
  int32_t code = gradex_savepsp(psp, saved.c_str(), 0, nullptr);
  if (code == 0 && std::rename(saved.c_str(), path) != 0) code = -102;
  std::remove(saved.c_str());
  ::rmdir(folder.c_str());
  return code;
}

}  // namespace snapcap
