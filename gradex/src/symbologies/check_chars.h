// Check-character methods of every symbology.
#pragma once

#include "symbologies/symbology.h"

namespace gradex {

// Method j (0 or 1) of symbology symb, with its label and flags; a "Not
// implemented" method for numbers outside the table.
CDFUNC_T check_method(int symb, int j);

// Evaluates one method into d with the configured value m (CDMTHD):
// - a method the symbology does not always carry (FLAGS bit 0 clear) that is
//   not configured records CDNOCHK in both values;
// - otherwise both functions run; codeword methods compare 16-bit values (a
//   calculation of CDNOCHK records CDNOCHK), text methods signed 8-bit
//   characters;
// - a mismatch rejects the read (answer false, d not written) only when the
//   method is always carried and configured; otherwise it is recorded.
// ISASCII: 0 after a codeword method, 1 after a text method (a text method
// that is not evaluated leaves it as it was).
bool evaluate_check(const CDFUNC_T& method, int32_t m, Codewords cw, const CODESTR& text,
                    CHKDIGIT_T& d);

// Evaluates method j of symbology symb into d with the configured value m
// (CDMTHD[j]), taking the method from the symbology's descriptor; answers
// false when the method rejects the read.
bool evaluate_check(int symb, int j, int32_t m, Codewords cw, const CODESTR& text,
                    CHKDIGIT_T& d);

}  // namespace gradex
