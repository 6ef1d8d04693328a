/*
 * Builds the constant table of check-character methods, two per symbology, and evaluates one
 * method against a read. check_method indexes kMethods. evaluate_check runs a method's calculation
 * and reading functions and records the pair in a CHKDIGIT_T or rejects the read. The overload
 * taking a symbology number uses the method in symbology(symb).CD, not the table here.
 */
#include "symbologies/check_chars.h"

#include "symbologies/check_methods.h"
#include "symbologies/databar/rss.h"

namespace gradex {

namespace {

// constexpr so every table row is built at compile time, in the aggregate's field order.
constexpr CDFUNC_T method(int32_t (*calc)(Codewords, const CODESTR&),
                          int32_t (*read)(Codewords, const CODESTR&), int32_t flags,
                          const char* label) {
  return {calc, read, flags, label};
}

constexpr const char* kNotImplemented = "Not implemented";
// Both functions answer CDNOCHK and the flags are 0, so evaluating it never rejects a read.
constexpr CDFUNC_T kNoMethod =
    method(check_not_implemented, check_not_implemented, 0, kNotImplemented);

// Methods 0 and 1 of every symbology, in table order.  The GS1 DataBar
// parity is calculated over the characters' element widths (rss.cpp).
constexpr CDFUNC_T kMethods[MAXSYMB][MAX_CDFUNC] = {
    {method(ean_check_digit, ean_read_check_digit, CDF_ALWAYS | CDF_TEXT, "Check digit"),
     method(addon_parity_calc, addon_parity_read, CDF_ALWAYS, "Addon parity")},
    {method(mod43_check, read_codeword_n_minus_1, 0, "MOD 43 check character"),
     method(weighted_mod43_check, read_codeword_n_minus_1, 0, "Weighted MOD 43 check character")},
    {method(mod10_text_check, read_last_char, CDF_TEXT, "Check digit"), kNoMethod},
    {method(codabar_mod16_check, read_codeword_n_minus_1, 0, "Check character"),
     method(check_not_implemented, read_codeword_n_minus_1, 0, kNotImplemented)},
    {method(code128_mod103_check, read_codeword_n_minus_1, CDF_ALWAYS, "Check character"),
     kNoMethod},
    {method(rss_parity_calc, rss_parity_read, CDF_ALWAYS, "GS-1 Databar Parity"),
     method(gtin14_check_calc, gtin14_check_read, CDF_ALWAYS | CDF_TEXT, "EAN/UCC Check Digit")},
    {method(msi_mod10_check, read_codeword_n_minus_1, CDF_ALWAYS, "MOD 10 check digit"),
     method(msi_mod11_check, read_codeword_n_minus_2, 0, "MOD 11 check digit")},
    {method(code93_c_check, read_codeword_n_minus_2, CDF_ALWAYS, "Check character C"),
     method(code93_k_check, read_codeword_n_minus_1, CDF_ALWAYS, "Check character K")},
};

// Guards both indexes before any table access.
bool valid(int symb, int j) { return symb >= 0 && symb < MAXSYMB && j >= 0 && j < MAX_CDFUNC; }

void not_checked(CHKDIGIT_T& d) { d.CDR = d.CDC = CDNOCHK; }

}  // namespace

CDFUNC_T check_method(int symb, int j) { return valid(symb, j) ? kMethods[symb][j] : kNoMethod; }

bool evaluate_check(const CDFUNC_T& method, int32_t m, Codewords cw, const CODESTR& text,
                    CHKDIGIT_T& d) {
  const bool inherent = (method.FLAGS & CDF_ALWAYS) != 0;
  const bool on_text = (method.FLAGS & CDF_TEXT) != 0;
  // A method the symbology does not always carry, and that is not configured, is skipped without
  // running its functions.
  if (!inherent && m == 0) {
    not_checked(d);
    // Only codeword methods reset ISASCII here; a skipped text method leaves it unchanged.
    if (!on_text) d.ISASCII = 0;
    return true;
  }
  const int32_t calc = method.CALC(cw, text);
  const int32_t read = method.READ(cw, text);
  // Only a method that is both always carried and configured can reject the read.
  const bool enforced = inherent && m != 0;
  if (on_text) {
    // Text results compare as signed 8-bit characters, so -1 from a short text stays -1.
    const auto c = static_cast<int8_t>(calc);
    const auto r = static_cast<int8_t>(read);
    if (enforced && c != r) return false;
    d.CDC = c;
    d.CDR = r;
    d.ISASCII = 1;
    return true;
  }
  const auto c = static_cast<int16_t>(calc);
  const auto r = static_cast<int16_t>(read);
  // A calculation answering CDNOCHK means the method does not apply; it is recorded as unchecked,
  // even when enforced.
  if (c == CDNOCHK) {
    not_checked(d);
  } else if (enforced && c != r) {
    return false;
  } else {
    d.CDC = c;
    d.CDR = r;
  }
  d.ISASCII = 0;
  return true;
}

bool evaluate_check(int symb, int j, int32_t m, Codewords cw, const CODESTR& text,
                    CHKDIGIT_T& d) {
  // An out-of-range symbology or method number is recorded as unchecked and never rejects the
  // read.
  if (!valid(symb, j)) {
    not_checked(d);
    d.ISASCII = 0;
    return true;
  }
  return evaluate_check(symbology(symb).CD[j], m, cw, text, d);
}

}  // namespace gradex
