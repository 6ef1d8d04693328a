// Check-character methods of every symbology.
#pragma once

#include "symbology.h"

namespace gradex {

// Method j (0 or 1) of symbology symb, with its label and flags.
CDFUNC_T check_method(int symb, int j);

// Evaluates method j of symbology symb into d with the configured value m
// (CDMTHD[j]); answers false when the method rejects the read.
bool evaluate_check(int symb, int j, int32_t m, Codewords cw, const CODESTR& text,
                    CHKDIGIT_T& d);

}  // namespace gradex
