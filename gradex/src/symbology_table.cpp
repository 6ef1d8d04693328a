/*
 * Holds the eight symbology descriptors in a fixed array. Each one is a placeholder whose
 * operations find, read and build nothing and whose two check methods report CDNOCHK, labelled and
 * flagged per symbology. symbology() hands out a writable reference to an entry by index.
 */
#include "config.h"
#include "symbology.h"

namespace gradex {

namespace {

// Operations of a symbology whose decoder is not in the table yet: finds nothing.
int32_t no_analysis(ANSISCAN_T*, ANSIINFO_T*) { return 0; }
int32_t ready() { return 0; }
void nothing() {}
int32_t no_start(int32_t, int32_t) { return 0; }
int32_t no_read(CodewordList&, int32_t s, int32_t, int32_t*, int32_t) { return s; }
int32_t no_error(Codewords) { return 0; }
// Sets LEN to 0 so a caller gets empty text, as the build_text contract asks.
int32_t no_text(CODESTR& text, Codewords) {
  text.LEN = 0;
  return 0;
}
uint32_t no_modules(CHARGAIN_T& cg, uint32_t) {
  cg.COUNT = 0;
  cg.SELEM = 0;
  cg.PATT = 0;
  return 0;
}
// CDNOCHK marks the method as not implemented, for CALC and READ alike.
int32_t not_implemented(Codewords, const CODESTR&) { return CDNOCHK; }

// flags holds CDF_ALWAYS in bit 0 and CDF_TEXT in bit 1. For example, 3 is a carried text method,
// 2 a text method only and 0 neither.
constexpr CDFUNC_T check(const char* label, int32_t flags) {
  return {not_implemented, not_implemented, flags, label};
}

// Fields follow SYMBDESC_T in order. symb indexes kSymbologySectionNames directly, so it must lie
// in 0 .. kSymbologies - 1.
SYMBDESC_T placeholder(int symb, CDFUNC_T m0, CDFUNC_T m1) {
  return {kSymbologySectionNames[symb], no_analysis, ready, nothing, no_start, no_read,
          no_error, no_text, no_modules, {m0, m1}};
}

// symbology() indexes this array by position, so the entries must stay in the order of the SYMB_E
// values.
SYMBDESC_T g_table[kSymbologies] = {
    placeholder(EAN, check("Check digit", 3), check("Addon parity", 1)),
    placeholder(C39, check("MOD 43 check character", 0),
                check("Weighted MOD 43 check character", 0)),
    placeholder(ITF, check("Check digit", 2), check("Not implemented", 0)),
    placeholder(CBAR, check("Check character", 0), check("Not implemented", 0)),
    placeholder(C128, check("Check character", 1), check("Not implemented", 0)),
    placeholder(RSS, check("GS-1 Databar Parity", 1), check("EAN/UCC Check Digit", 3)),
    placeholder(MSI, check("MOD 10 check digit", 1), check("MOD 11 check digit", 0)),
    placeholder(C93, check("Check character C", 1), check("Check character K", 1)),
};

}  // namespace

// No range check is made: symb must be a valid index. The reference is writable, so a caller can
// replace an entry's operations.
SYMBDESC_T& symbology(int symb) { return g_table[symb]; }

}  // namespace gradex
