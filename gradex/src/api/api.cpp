// The gradex_ exports.
#include <cstdlib>
#include <cstring>

#include "base/config.h"
#include "api/library.h"
#include "base/error_codes.h"
#include "base/records.h"
#include "base/settings.h"
#include "base/version.h"
#include "capture/capture.h"
#include "capture/detection.h"
#include "capture/element_sink.h"
#include "gradex.h"
#include "store/plugins.h"
#include "store/scan_file.h"
#include "symbologies/symbology.h"
#include "verify/averaging.h"

using namespace gradex;

namespace gradex {

Library::Library() : coordinator(core, sweep, run) {}

Library& library() {
  static Library instance;
  return instance;
}

}  // namespace gradex

namespace {

// Results of the exports besides their counts and the codes of the scan
// file reader and writer.
constexpr int32_t kDone = 0;
constexpr int32_t kRefused = -1;            // no verification, a bad index or slot count, frozen input
constexpr int32_t kConfigUnreadable = -2;   // gradex_init: the configuration file cannot be read
// The process ends with this code when a symbology cannot set itself up.
constexpr int kExitSymbologyInit = 4;

// Which symbologies were set up (their exit operation is due) and whether
// release_library is registered to run at process end: globals like the
// instance, since the symbologies' set-up and the process end are the
// process's, once for all calls of the exports.
bool g_exit_registered[kSymbologies] = {};
bool g_atexit_installed = false;

void install_process_end() {
  if (!g_atexit_installed) {
    std::atexit(release_library);
    g_atexit_installed = true;
  }
}

// Sets the symbologies up; a new initialisation also forgets what the
// analyses of earlier scans kept.
void init_symbologies() {
  library().run.analysis = AnalysisMemos{};
  for (int i = 0; i < kSymbologies; ++i) {
    if (symbology(i).init() != 0) std::exit(kExitSymbologyInit);
    g_exit_registered[i] = true;
  }
}

bool fits_slot_count(int32_t n) { return n <= kMaxSlots; }

// The common path of gradex_inch and gradex_inwd: frozen input or no ring
// drops the data; the options set genspec and the wide-aperture switch.
template <typename Sample>
int32_t feed(const Sample* samples, int32_t count, int32_t dflags, int32_t options,
             int32_t (*detect)(Capture&, ElementSink&, const Sample*, int32_t, int32_t)) {
  Library& lib = library();
  if (!lib.core.input_enabled || !sample_ring_exists(lib.sweep.capture.samples)) return kRefused;
  if (count > 0 && samples == nullptr) return kRefused;
  general().genspec = options & 1;
  general().wide_aperture = (options >> 1) & 1;
  return detect(lib.sweep.capture, lib.coordinator, samples, count, dflags | general().dflags);
}

}  // namespace

namespace gradex {
void release_library() {
  for (int i = 0; i < kSymbologies; ++i)
    if (g_exit_registered[i]) {
      g_exit_registered[i] = false;
      symbology(i).exit();
    }
  free_verification(core().own);
  library().core = CoreState{};
  library().sweep.reset();
  library().run = RunState{};
}
}  // namespace gradex

extern "C" {

GRADEX_API int32_t gradex_init(const char* inifile, DECODE_T decode, ANALYSE_T analyse,
                               AVERAGE_T average, MISSCAN_T misscan) {
  restore_general_defaults();
  CoreState& st = core();
  if (st.own == nullptr) {
    install_process_end();
    st.own = create_verification(MAXSCANS + 1, kElementCapacity);
    st.current = st.own;
  }
  if (st.current == nullptr) return kRefused;
  if (read_config(inifile) != 0) return kConfigUnreadable;
  init_symbologies();
  create_sample_ring(library().sweep.capture.samples);
  st.callbacks = Callbacks{decode, analyse, average, misscan};
  return kDone;
}

GRADEX_API int32_t gradex_readini(const char* inifile) { return read_config(inifile); }

GRADEX_API PSP gradex_data(void) { return core().current; }

GRADEX_API int32_t gradex_thaw(void) {
  core().input_enabled = true;
  return kDone;
}

GRADEX_API int32_t gradex_clear(void) {
  PSP psp = core().current;
  if (psp == nullptr) return kRefused;
  psp->NUMSCANS = 0;
  clear_plugin_results();
  return kDone;
}

GRADEX_API int32_t gradex_scanupto(int32_t n) {
  PSP psp = core().current;
  if (psp == nullptr) return kRefused;
  if (n < 1) n = 1;
  if (!fits_slot_count(n)) return kRefused;
  const bool grown = psp->MAXSCANS < n + 1;
  if (grown) grow_verification(psp, n + 1);
  psp->SCANUPTO = static_cast<uint16_t>(n);
  if (psp->NUMSCANS > n) psp->NUMSCANS = static_cast<uint16_t>(n);
  for (int i = psp->NUMSCANS; i < psp->MAXSCANS; ++i) reset_slot_for_decode(psp->SIP[i]);
  if (grown && psp->NUMSCANS > 0) average_verification(psp);
  return psp->SCANUPTO;
}

GRADEX_API int32_t gradex_delscan(int32_t index) {
  PSP psp = core().current;
  if (psp == nullptr || index < 0 || index >= psp->NUMSCANS) return kRefused;
  --psp->NUMSCANS;
  if (psp->NUMSCANS > 0) {
    SCANINFO_T deleted = psp->SIP[index];
    for (int i = index; i < psp->NUMSCANS; ++i) psp->SIP[i] = psp->SIP[i + 1];
    psp->SIP[psp->NUMSCANS] = deleted;
    average_verification(psp);
  }
  return psp->NUMSCANS;
}

GRADEX_API PSP gradex_newpolyscan(int32_t slots) {
  if (slots < 1 || !fits_slot_count(slots)) return nullptr;
  return create_verification(slots, kElementCapacity);
}

GRADEX_API void gradex_freepolyscan(PSP psp) {
  if (psp == nullptr || psp == core().current || psp == core().own) return;
  free_verification(psp);
}

GRADEX_API int32_t gradex_average(PSP psp) {
  if (psp == nullptr) return 0;
  return average_verification(psp);
}

GRADEX_API uint16_t gradex_copyscaninfo(SCANINFO_T* dest, SCANINFO_T* src) {
  if (dest == nullptr || src == nullptr || dest == src) return src ? src->DATASIZE : 0;
  return copy_scan(dest, src);
}

GRADEX_API int32_t gradex_comparescaninfo(SCANINFO_T* a, SCANINFO_T* b) {
  if (a == nullptr || b == nullptr) return kRefused;
  return compare_scans(*a, *b);
}

GRADEX_API int32_t gradex_inch(const uint8_t* samples, int32_t count, int32_t dflags,
                               int32_t options) {
  return feed(samples, count, dflags, options, feed_bytes);
}

GRADEX_API int32_t gradex_inwd(const uint16_t* samples, int32_t count, int32_t dflags,
                               int32_t options) {
  return feed(samples, count, dflags, options, feed_words);
}

GRADEX_API const char* gradex_errmsg(int32_t code) { return error_message(code); }

GRADEX_API const char* gradex_version_string(void) { return version_string(); }

GRADEX_API int32_t gradex_save(const char* path, uint32_t extralen, const void* extra) {
  PSP psp = core().current;
  if (psp == nullptr) return kWriteNoVerification;
  return write_scan_file(psp, path, extralen, extra);
}

GRADEX_API int32_t gradex_savepsp(PSP psp, const char* path, uint32_t extralen,
                                  const void* extra) {
  if (psp == nullptr) return kWriteNoVerification;
  return write_scan_file(psp, path, extralen, extra);
}

GRADEX_API int32_t gradex_load(const char* path, uint32_t* extralen, void* extra) {
  PSP psp = core().current;
  if (psp == nullptr) return kNotScanFile;
  // Without both a buffer and its length the extra data is skipped.
  const bool has_buffer = extralen != nullptr && extra != nullptr;
  uint32_t capacity = has_buffer ? *extralen : 0;
  uint32_t read = 0;
  int32_t rc = read_scan_file(psp, path, capacity, has_buffer ? extra : nullptr, &read);
  if (rc == 0 && plugin_mode() != 0 && has_buffer && read > 0)
    plugin_results_from_extra(extra, read);
  else
    clear_plugin_results();
  if (rc == 0 && extralen != nullptr) *extralen = read;
  return rc;
}

GRADEX_API int32_t gradex_plugins_init(const char* folder, int32_t enable) {
  return plugins_init(folder, enable);
}

GRADEX_API int32_t gradex_plugin_result(int32_t index, const char** name, const char** description,
                                        const char** output, int32_t* result) {
  return plugin_result(index, name, description, output, result);
}

GRADEX_API int32_t gradex_plugin_result_count(void) { return plugin_result_count(); }

GRADEX_API int32_t gradex_add_plugin_result(const char* name, const char* description,
                                            const char* output, int32_t result) {
  return add_plugin_result(name, description, output, result);
}

}  // extern "C"
