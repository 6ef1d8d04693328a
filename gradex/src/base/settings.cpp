/*
 * Defines the two settings globals, gives each symbology record its start, structure and length
 * defaults, and resets the [General] values on request.
 */
#include "base/settings.h"

namespace gradex {

PersistentSettings::PersistentSettings() {
  // start defaults per symbology, in table order.
  static constexpr int32_t kStartC[kSymbologies] = {4, 1, 2, 2, 1, 1, 2, 2};
  for (int i = 0; i < kSymbologies; ++i) {
    // For symbology 0, pack_start(0, 3, 4) gives 0 + 4·3 + 16·4 = 76.
    symb[i].START = pack_start(0, 3, kStartC[i]);
    symb[i].STRUC = pack_struc(1, 0, 0, 1, 0);
    symb[i].LENGTH[0] = (i == 0) ? 0 : 3;
    symb[i].LENGTH[1] = 100;
  }
}

GeneralSettings g_general_settings;
PersistentSettings g_persistent_settings;

void restore_general_defaults() { g_general_settings = GeneralSettings{}; }

}  // namespace gradex
