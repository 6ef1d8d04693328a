// Library-wide settings read from the core configuration file.
#pragma once

#include <cstdint>

namespace gradex {

inline constexpr int kSymbologies = 8;
inline constexpr int kDetectionMethods = 8;

// The single-value settings of the [General] section.  Every gradex_init
// restores these defaults before it reads the file.
struct GeneralSettings {
  int32_t timeout = 8192;
  int32_t timerdiv = 32;
  int32_t minbars = 25;
  int32_t average = 3;
  int32_t pcsbars = 8;
  int32_t marginz = 3;
  int32_t nfilt = 0;
  int32_t skiptotmo = 1;
  int32_t smallbar = 0;
  int32_t avgedecay = 8;
  int32_t factor = 133;
  int32_t offset = 6;
  int32_t lothresh = 20;
  int32_t hithresh = 100;
  int32_t search_w = 10;
  int32_t threshold = 36;
  int32_t stupidthresh = 40;
  int32_t useglobth = 0;
  int32_t failnegs = 0;
  int32_t marmodex = 200;
  int32_t recalc = 1;
  int32_t dflags = 114;
  int32_t genspec = 1;
  int32_t newern = 0;
  int32_t ernA = 75;
  int32_t varth = 1;
  // EAN/UPC wide-aperture switch: no key; set from bit 1 of every feeding
  // call's options and read by the reference-aperture choice.
  int32_t wide_aperture = 0;
};

// One symbology's configuration record (in table order).
struct SYMBCONF_T {
  uint8_t START = 0;   // bits 0-1 quiet-zone test mode; 2-3 and 4-6 for test_start
  uint8_t STRUC = 0;   // passed to read
  uint8_t ENABLE = 1;  // bit: takes part in finding
  uint8_t FMTERR = 0;  // bit: a text-building error rejects the read
  uint16_t LENGTH[2] = {3, 100};  // codeword count bounds
  int32_t CDMTHD[2] = {0, 0};
  int32_t START_RESULT = 0;  // answer of the last test_start (not configured)
  int32_t FLAGS = 0;         // symbology-specific switches
};

// Settings a configuration file changes but gradex_init never restores.
struct PersistentSettings {
  int32_t decorder[kSymbologies] = {0, 1, 3, 4, 2, 5, 7, 6};
  int32_t dorder[kDetectionMethods] = {1, 2, 3, 4, 5, 6, 7, 8};
  SYMBCONF_T symb[kSymbologies];
  PersistentSettings();
};

// Packs the three values of the `start` key.
constexpr uint8_t pack_start(int32_t a, int32_t b, int32_t c) {
  return static_cast<uint8_t>((a & 3) + 4 * (b & 3) + 16 * (c & 7));
}
// Packs the five values of the `struc` key.
constexpr uint8_t pack_struc(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return static_cast<uint8_t>((a & 1) + 2 * (b & 1) + 4 * (c & 1) + 8 * (d & 1) + 16 * (e & 3));
}

// The three values of a packed `start` byte, as pack_start took them.
struct StartValues {
  int32_t quiet_mode;  // bits 0-1: the quiet-zone test of the start test
  int32_t second;      // bits 2-3: the symbology's own start option
  int32_t third;       // bits 4-6: the symbology's own second start option
};
constexpr StartValues unpack_start(int32_t start) {
  return {start & 3, (start >> 2) & 3, (start >> 4) & 7};
}
// The five values of a packed `struc` byte, as pack_struc took them.
struct StrucValues {
  bool first;         // bit 0
  bool second;        // bit 1
  bool third;         // bit 2
  bool fourth;        // bit 3
  int32_t zone_mode;  // bits 4-5: the trailing quiet-zone test
};
constexpr StrucValues unpack_struc(int32_t struc) {
  return {(struc & 1) != 0, (struc & 2) != 0, (struc & 4) != 0, (struc & 8) != 0, (struc >> 4) & 3};
}

// The library-wide settings: globals because the configuration is the
// process's (gradex_init and gradex_readini set it for every later call of
// the exports, which take no handle); the accessors are inline because
// detection reads them for every sample.
extern GeneralSettings g_general_settings;
extern PersistentSettings g_persistent_settings;
inline GeneralSettings& general() { return g_general_settings; }
inline PersistentSettings& persistent() { return g_persistent_settings; }
inline SYMBCONF_T& symbconf(int symb) { return persistent().symb[symb]; }

// Restores the [General] defaults (the try orders and symbology records stay).
void restore_general_defaults();

}  // namespace gradex
