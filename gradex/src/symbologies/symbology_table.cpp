/*
 * Builds the library's symbology table: each index gets the decoder's own descriptor or, for an
 * index no decoder claims, one whose operations do nothing and find nothing. make_descriptor gives
 * such a descriptor its section name and its two check methods. library_symbologies builds the
 * table on its first call and hands the same table to every later caller.
 */
#include <algorithm>

#include "base/config.h"
#include "symbologies/check_chars.h"
#include "symbologies/codabar/codabar.h"
#include "symbologies/code128/code128.h"
#include "symbologies/code39/code39.h"
#include "symbologies/code93/code93.h"
#include "symbologies/databar/rss.h"
#include "symbologies/ean/ean.h"
#include "symbologies/itf/itf.h"
#include "symbologies/msi/msi.h"
#include "symbologies/symbology.h"

namespace gradex {

namespace {

// Operations of a symbology whose decoder is not in the table yet: it
// initialises, finds no start pattern and reads nothing.
int32_t no_analysis(ANSISCAN_T*, ANSIINFO_T*, const BARCODE_T*, AnalysisMemos&) { return 0; }
int32_t ready() { return 0; }
void nothing() {}
int32_t no_start(SweepInput, int32_t, int32_t) { return 0; }
// Answers s, the position it was given, and adds no codeword to the list.
int32_t no_read(SweepInput, CodewordList&, int32_t s, int32_t, int32_t*, int32_t) { return s; }
int32_t no_error(Codewords) { return 0; }
int32_t no_text(TextBuffer&, Codewords) { return 0; }
// Clears the count, SELEM and PATT of cg and answers pattern 0, so the caller sees a character
// with no modules.
uint32_t no_modules(CHARGAIN_T& cg, uint32_t) {
  cg.COUNT = 0;
  cg.SELEM = 0;
  cg.PATT = 0;
  return 0;
}

}  // namespace

// A linear scan of the first count margins. For example, of = {0.4, 0.2, 0.7} with count 3 gives
// 0.2; count 0 gives kUnknownMargin.
float CharMargins::weakest() const {
  if (count == 0) return kUnknownMargin;
  float least = of[0];
  for (uint32_t i = 1; i < count; ++i) least = std::min(least, of[i]);
  return least;
}

// Takes the operations from parts as given and fills only the name and both CD slots. An
// out-of-range symb gets an empty name, but check_method is still asked for its methods 0 and 1.
SYMBDESC_T make_descriptor(int symb, SYMBDESC_T parts) {
  parts.NAME = symb >= 0 && symb < kSymbologies ? kSymbologySectionNames[symb] : "";
  parts.CD[0] = check_method(symb, 0);
  parts.CD[1] = check_method(symb, 1);
  return parts;
}

// Checks each known symbology in turn; a number matching none of them falls through to the
// do-nothing descriptor.
SYMBDESC_T default_symbology(int symb) {
  if (symb == EAN) return ean_descriptor();
  if (symb == C39) return code39_descriptor();
  if (symb == C128) return code128_descriptor();
  if (symb == RSS) return rss_descriptor();
  if (symb == CBAR) return codabar_descriptor();
  if (symb == ITF) return itf_descriptor();
  if (symb == C93) return code93_descriptor();
  if (symb == MSI) return msi_descriptor();
  // Only reached for a number outside the table: a symbology that finds nothing.
  return make_descriptor(symb, {.analyse_chars = no_analysis,
                                .init = ready,
                                .exit = nothing,
                                .test_start = no_start,
                                .read = no_read,
                                .validate = no_error,
                                .build_text = no_text,
                                .char_modules = no_modules});
}

const SymbologyTable& library_symbologies() {
  // A function-local static, so the lambda runs once, on first use. C++ makes that first
  // initialisation race-free, so concurrent first callers wait for it.
  static const SymbologyTable table = [] {
    SymbologyTable t;
    for (int i = 0; i < kSymbologies; ++i) t.desc[i] = default_symbology(i);
    return t;
  }();
  return table;
}

}  // namespace gradex
