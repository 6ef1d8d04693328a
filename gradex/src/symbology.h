// The symbology descriptor table: one descriptor per symbology with its
// name, eight operations and two check-character methods.
//
// Decoder contract (what the finder passes to and expects from each
// operation) is documented beside each operation below.
#pragma once

#include <cstdint>

#include "gradex.h"
#include "settings.h"

namespace gradex {

// A bounded codeword list that a read fills: count first, then one word per
// codeword.  push() fails instead of writing past the capacity.
struct CodewordList {
  uint32_t count = 0;
  uint32_t capacity = 0;
  uint32_t* words = nullptr;
  bool push(uint32_t w) {
    if (count >= capacity) return false;
    words[count++] = w;
    return true;
  }
};

// Read-only view of a codeword list (work list or a scan's RAWARRAY).
struct Codewords {
  const uint32_t* words = nullptr;
  uint32_t count = 0;
  uint32_t operator[](uint32_t i) const { return words[i]; }
};
inline Codewords view(const CodewordList& l) { return {l.words, l.count}; }
inline Codewords view(const RAWARRAY& r) {
  return {r.CW, r.COUNT < CODESIZE - 1 ? r.COUNT : CODESIZE - 1};
}

// One check-character method.
struct CDFUNC_T {
  // Check value calculated / read; CDNOCHK from CALC when not implemented.
  // A codeword method uses `cw`, a text method (FLAGS bit 1) uses `text`.
  int32_t (*CALC)(Codewords cw, const CODESTR& text);
  int32_t (*READ)(Codewords cw, const CODESTR& text);
  int32_t FLAGS;  // bit 0 always carried; bit 1 works on the text
  const char* LABEL;
};

inline constexpr int32_t CDF_ALWAYS = 1;
inline constexpr int32_t CDF_TEXT = 2;

struct SYMBDESC_T {
  const char* NAME;  // also the configuration section name
  // 0: per-character analysis of a graded scan; answers the number of
  // characters analysed (stored in ANSISCAN_T.CC by the caller).
  int32_t (*analyse_chars)(ANSISCAN_T* asp, ANSIINFO_T* aip);
  // 1: non-zero ends the process with exit code 4.
  int32_t (*init)();
  // 2: runs once at process end.
  void (*exit)();
  // 3: start-pattern test at ring position p with the symbology's START
  // byte; 0 no start pattern, else the symbology's start result.
  int32_t (*test_start)(int32_t p, int32_t start);
  // 4: reads forwards from ring position s towards limit e (never beyond),
  // filling `codes` in symbol order; *direction holds the start result on
  // entry and is left at 1 (forwards) or 2 (swept in reverse).  Answers the
  // ring position where the symbol ends, or s when nothing was read.
  int32_t (*read)(CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc);
  // 5: low-level validation; a decoder error code (0 no error).
  int32_t (*validate)(Codewords codes);
  // 6: text building into `text` (emptied, at most 99 characters);
  // a decoder error code (0 no error).
  int32_t (*build_text)(CODESTR& text, Codewords codes);
  // 7: fills COUNT, SELEM, PATT (and CMODS, DKTOT where the symbology does)
  // of `cg` for one codeword; answers the character's pattern.
  uint32_t (*char_modules)(CHARGAIN_T& cg, uint32_t codeword);
  CDFUNC_T CD[MAX_CDFUNC];
};

// The eight descriptors, indexed by SYMB_E.
SYMBDESC_T& symbology(int symb);

}  // namespace gradex
