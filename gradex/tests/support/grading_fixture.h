// One scan's records, wired together like a slot of a verification, with
// buffers sized exactly to what a test puts in them so that AddressSanitizer
// catches any read past a profile or a decode's elements.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "base/settings.h"
#include "gradex.h"
#include "support/process_state.h"
#include "symbologies/symbology.h"

namespace gradex::testing {

struct ScanFixture {
  BARCODE_T bc{};
  RAWARRAY raw{};
  CODESTR text{};
  std::vector<uint16_t> bars;
  ANALOGUE_T an{};
  std::vector<uint16_t> mem;
  TRADSCAN_T ts{};
  std::array<CHARGAIN_T, CODESIZE> cgp{};
  ANSISCAN_T as{};
  std::array<CHARINFO_T, CODESIZE> cip{};
  std::vector<BARINFO_T> bip = std::vector<BARINFO_T>(4096);
  CODEINFO_T co{};
  TRADINFO_T ti{};
  ANSIINFO_T ai{};
  ANSIPARM_T ap{};
  SCANINFO_T scan{};

  ScanFixture() {
    bc.SYMB = NOSYMB;
    bc.RAW = &raw;
    bc.COOKED = &text;
    ts.CGP = cgp.data();
    as.CIP = cip.data();
    as.BIP = bip.data();
    co.SYMP = &bc.SYMB;
    co.RAW = &raw;
    co.COOKED = &text;
    co.CDP = bc.CHKDIGIT;
    co.TIP = &ti;
    co.AIP = &ai;
    co.APP = &ap;
    scan = {&bc, &an, &ts, &as, &co, 0, 4096};
  }
  ScanFixture(const ScanFixture&) = delete;
  ScanFixture& operator=(const ScanFixture&) = delete;

  // Element widths in timer units, both quiet zones included.
  void set_bars(std::vector<uint16_t> widths) {
    bars = std::move(widths);
    bc.BARS = bars.data();
    bc.BC = static_cast<uint16_t>(bars.size() - 1);
  }
  void set_codewords(const std::vector<uint32_t>& cw) {
    raw.COUNT = static_cast<uint32_t>(cw.size());
    for (size_t i = 0; i < cw.size(); ++i) raw.CW[i] = cw[i];
  }
  void set_text(const std::vector<uint8_t>& t) {
    text.LEN = static_cast<uint8_t>(t.size());
    for (size_t i = 0; i < t.size(); ++i) text.TEXT[i] = t[i];
  }
  void set_profile(std::vector<uint16_t> samples, int32_t first_bar, int32_t last_bar) {
    mem = std::move(samples);
    an.MEM = mem.data();
    an.SIZ = static_cast<uint32_t>(mem.size());
    an.ANALOGUE_START = 0;
    an.ANALOGUE_COUNT = static_cast<int32_t>(mem.size());
    an.FIRST_BAR_OFFSET = first_bar;
    an.LAST_BAR_OFFSET = last_bar;
  }
  // Character records with the given module widths (timer units).
  void set_char_z(std::initializer_list<float> z) {
    ts.CC = 0;
    for (float v : z) cgp[ts.CC++].Z = v;
  }
};

// A char_modules operation that answers from a table the test fills.
inline std::map<uint32_t, CHARGAIN_T> g_char_table;

inline uint32_t table_char_modules(CHARGAIN_T& cg, uint32_t codeword) {
  auto it = g_char_table.find(codeword);
  if (it == g_char_table.end()) {
    cg.SELEM = 0;
    return 0;
  }
  cg.COUNT = it->second.COUNT;
  cg.SELEM = it->second.SELEM;
  cg.PATT = it->second.PATT;
  cg.CMODS = it->second.CMODS;
  cg.DKTOT = it->second.DKTOT;
  return cg.PATT;
}

// The library's descriptors, table_char_modules in one symbology's slot.
struct TableSymbology {
  explicit TableSymbology(int symb) {
    symbologies.desc[symb].char_modules = table_char_modules;
    g_char_table.clear();
  }
  ~TableSymbology() { g_char_table.clear(); }
  TableSymbology(const TableSymbology&) = delete;
  TableSymbology& operator=(const TableSymbology&) = delete;

  SymbologyTable symbologies = library_symbologies();
};

// The default configuration for one test, the one before put back after it.
using DefaultSettings = SettingsScope;

}  // namespace gradex::testing
