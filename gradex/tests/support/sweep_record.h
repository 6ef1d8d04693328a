// Whole sweeps fed as live capture feeds them, and what the core keeps of
// one: shared by the pipeline tests that compare the results of sweeps fed
// in different orders.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "api/library.h"
#include "base/core_state.h"
#include "base/element_ring.h"
#include "base/settings.h"
#include "capture/detection.h"
#include "find/finder.h"
#include "gradex.h"
#include "support/process_state.h"
#include "symbologies/symbology.h"

namespace gradex::testing {

// A library as a new process has it, initialised on the shipped
// configuration with the given callbacks.
inline void start_fresh_library(DECODE_T decode, ANALYSE_T analyse, AVERAGE_T average,
                                MISSCAN_T misscan) {
  release_library();
  use_default_settings();
  ASSERT_EQ(gradex_init(GRADEX_SOURCE_DIR "/gradex.ini", decode, analyse, average, misscan), 0);
}

// Everything the verification holds about its one scan, as text.
inline std::string result_record() {
  const POLYSCAN_T& psp = *gradex_data();
  std::ostringstream out;
  out << "scans " << psp.NUMSCANS << "\n";
  if (psp.NUMSCANS == 0) return out.str();
  const SCANINFO_T& s = psp.SIP[0];
  const BARCODE_T& bc = *s.BCP;
  out << "symb " << bc.SYMB << " flags " << bc.FLAGS << " llverr " << bc.LLVERR << " formerr "
      << bc.FORMERR << " mask " << bc.ERRMASK << " dmask " << bc.DMASK << " dtype " << bc.DTYPE
      << "\ntext " << std::string(reinterpret_cast<const char*>(bc.COOKED->TEXT), bc.COOKED->LEN)
      << "\ncodewords";
  for (uint32_t i = 0; i < bc.RAW->COUNT; ++i) out << ' ' << bc.RAW->CW[i];
  out << "\nchecks";
  for (const CHKDIGIT_T& cd : bc.CHKDIGIT) out << ' ' << cd.CDR << ' ' << cd.CDC << ' ' << cd.ISASCII;
  out << "\nbars";
  for (int i = 0; i <= bc.BC && bc.BC > 0; ++i) out << ' ' << bc.BARS[i];
  const ANALOGUE_T& a = *s.ANP;
  out << "\nprofile " << a.ANALOGUE_COUNT << ' ' << a.FIRST_BAR_OFFSET << ' ' << a.LAST_BAR_OFFSET
      << ':';
  for (int32_t i = 0; i < a.ANALOGUE_COUNT; ++i) out << ' ' << a.MEM[i];
  const ANSIINFO_T& ai = *s.COP->AIP;
  out << "\nansi " << ai.RMIN << ' ' << ai.RMAX << ' ' << ai.SC << ' ' << ai.EC << ' ' << ai.TH << ' '
      << ai.MODULATION << ' ' << ai.DEF << ' ' << ai.DEC;
  out << "\nelements";
  for (int i = 0; i <= s.ASP->BC; ++i) out << ' ' << s.ASP->BIP[i].WIDTH;
  const TRADSCAN_T& ts = *s.TSP;
  out << "\nquiet " << ts.LMAR.ACTUAL << ' ' << ts.LMAR.VALIDITY << ' ' << ts.RMAR.ACTUAL << ' '
      << ts.RMAR.VALIDITY << " aperture " << s.COP->APERTURE << ' ' << psp.AVGE[0].APERTURE;
  const CODEINFO_T& avg = psp.AVGE[0];
  out << "\nverification unique " << psp.NOUNIQUE << " flags " << psp.FLAGS << " text "
      << std::string(reinterpret_cast<const char*>(avg.COOKED->TEXT), avg.COOKED->LEN) << " codewords";
  for (uint32_t i = 0; i < avg.RAW->COUNT; ++i) out << ' ' << avg.RAW->CW[i];
  for (const ANSIPARM_T* g : {s.COP->APP, psp.AVGE[0].APP})
    out << "\ngrades " << g->RMIN << ' ' << g->SYMBOLCONTRAST << ' ' << g->EDGECONTRAST << ' '
        << g->MODULATION << ' ' << g->DECODABILITY << ' ' << g->DEFECTS << ' ' << g->DECODE << ' '
        << g->OVERALL;
  return out.str();
}

}  // namespace gradex::testing
