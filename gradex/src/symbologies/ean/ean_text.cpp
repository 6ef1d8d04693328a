// EAN/UPC validation and text building from the codeword list.
#include "symbologies/check_methods.h"
#include "symbologies/ean/ean.h"
#include "symbologies/ean/ean_tables.h"

namespace gradex {

using namespace ean;

namespace {

// Entry k (from 1) of the list; -1 for an entry the list does not hold.
uint32_t entry(Codewords cw, uint32_t k) { return k >= 1 && k <= cw.count ? cw[k - 1] : kBad; }

bool bad(uint32_t w) { return w == kBad; }
bool odd(uint32_t w) { return (w & kOddParity) != 0; }
uint32_t nibble(uint32_t w) { return w & 0x0F; }

// A digit codeword as a text character: '0' + its low four bits, 0xFF when bad.
uint8_t digit_char(uint32_t w) { return bad(w) ? 0xFF : static_cast<uint8_t>('0' + nibble(w)); }

// The digits of a half or an add-on: -1 / missing parity / not a digit.
int32_t check_digit_entry(uint32_t w, bool need_odd) {
  if (bad(w)) return EBADCHAR;
  if (need_odd && !odd(w)) return EPARITY;
  if (nibble(w) > 9) return ENDIGIT;
  return 0;
}

int32_t validate_main(Codewords cw) {
  const uint32_t first = entry(cw, 1);
  if (bad(first)) return EBADSTART;
  if (first != kStartGuard) return ESTART;
  const uint32_t e8 = entry(cw, 8);
  const uint32_t h = e8 == kCentreGuard || e8 == kUpceEndGuard ? 8 : 6;
  for (uint32_t k = 2; k < h; ++k)
    if (const int32_t err = check_digit_entry(entry(cw, k), h == 6)) return err;
  const uint32_t middle = entry(cw, h);
  if (middle == kUpceEndGuard) return 0;
  if (middle != kCentreGuard) return EBADCENTRE;
  for (uint32_t k = h + 1; k <= 2 * h - 2; ++k)
    if (const int32_t err = check_digit_entry(entry(cw, k), true)) return err;
  const uint32_t last = entry(cw, 2 * h - 1);
  if (bad(last)) return EBADSTOP;
  if (last != kEndGuard) return ESTOP;
  return 0;
}

// An add-on digit: printed in set A or B, never read as a right-half digit.
int32_t check_addon_digit(uint32_t w) {
  if (w & kRightHalf) return EPARITY;
  if (nibble(w) > 9) return ENDIGIT;
  return 0;
}

int32_t validate_addon(Codewords cw) {
  if (cw.count != 19 && cw.count != 25) return EADDLEN;
  const uint32_t guard = entry(cw, 16);
  if (bad(guard)) return EBADSTART;
  if (guard != kAddonGuard) return EADDELIM;
  if (const int32_t err = check_addon_digit(entry(cw, 17))) return err;
  for (uint32_t k = 18; k < cw.count; k += 2) {
    if (entry(cw, k) != kAddonDelimiter) return EADDELIM;
    if (const int32_t err = check_addon_digit(entry(cw, k + 1))) return err;
  }
  return 0;
}

// The first digit of an EAN-13, implied by the parity of the six left
// digits (a bit for each even one, the first digit highest): '0' for all
// odd (UPC-A), otherwise the parity table's index; 0xFF when there is none
// (ISO/IEC 15420:2009, EAN-13: the number sets of the left half encode
// the first digit).
uint8_t implied_first_digit(Codewords cw) {
  uint32_t pattern = 0;
  for (uint32_t k = 2; k <= 7; ++k) pattern = pattern * 2 + (odd(entry(cw, k)) ? 0u : 1u);
  if (pattern == 0) return '0';
  // Odd-odd-odd-even-even-even is no first digit: 0 is the all-odd pattern.
  if (pattern == kEanParityTable[0]) return 0xFF;
  const int32_t index = parity_table_index(pattern);
  return index < 0 ? 0xFF : static_cast<uint8_t>('0' + index);
}

// Characters appended to the text; `full` when the buffer refused one.
struct TextOut {
  TextBuffer& text;
  bool full = false;
  void put(uint8_t c) {
    if (!text.push(c)) full = true;
  }
};

// An expansion place: a codeword, a literal digit or '?'.
constexpr uint32_t kImpossible = 0x100;

}  // namespace

int32_t ean_validate(Codewords codes) {
  if (codes.count == 0) return ENOCODE;
  if (const int32_t err = validate_main(codes)) return err;
  if (codes.count >= kWithAddon) return validate_addon(codes);
  return 0;
}

// The UPC-E check digit is carried by the number sets of its six digits,
// inverted for number system 1 (ISO/IEC 15420:2009, UPC-E).
int32_t upce_check_digit(Codewords codes) {
  const bool ns1 = odd(entry(codes, 2));
  uint32_t bits = 0;
  for (uint32_t k = 3; k <= 7; ++k) bits = bits * 2 + (odd(entry(codes, k)) ? 1u : 0u);
  if (ns1) bits ^= 0x1F;
  return parity_table_index(bits);
}

// The UPC-A digits of a UPC-E symbol by zero suppression, by the kind its
// sixth digit gives (ISO/IEC 15420:2009, UPC-E).
int32_t upce_expand(Codewords codes, uint8_t out[12]) {
  const uint32_t d1 = entry(codes, 2), d2 = entry(codes, 3), d3 = entry(codes, 4);
  const uint32_t d4 = entry(codes, 5), d5 = entry(codes, 6), d6 = entry(codes, 7);
  int32_t result = 0;
  uint32_t place[11] = {odd(d1) ? 1u : 0u, d1, d2, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint32_t kind = nibble(d6);
  if (kind <= 2) {
    const uint32_t tail[8] = {d6, 0, 0, 0, 0, d3, d4, d5};
    for (int i = 0; i < 8; ++i) place[3 + i] = tail[i];
  } else if (kind == 3) {
    const uint32_t tail[8] = {d3, 0, 0, 0, 0, 0, d4, d5};
    for (int i = 0; i < 8; ++i) place[3 + i] = tail[i];
    if (nibble(d3) <= 2) {
      place[8] = kImpossible;
      result = ESTRUCT;
    }
  } else if (kind == 4) {
    const uint32_t tail[8] = {d3, d4, 0, 0, 0, 0, 0, d5};
    for (int i = 0; i < 8; ++i) place[3 + i] = tail[i];
    if (nibble(d4) == 0) {
      place[4] = kImpossible;
      result = ESTRUCT;
    }
  } else {
    const uint32_t tail[8] = {d3, d4, d5, 0, 0, 0, 0, d6};
    for (int i = 0; i < 8; ++i) place[3 + i] = tail[i];
    if (nibble(d5) == 0) {
      place[5] = kImpossible;
      result = ESTRUCT;
    }
  }
  for (int i = 0; i < 11; ++i) {
    const uint32_t v = place[i];
    if (v == kImpossible) {
      out[i] = '?';
    } else if (bad(v)) {
      out[i] = 0xFF;
      result = EBADCHAR;
    } else {
      out[i] = digit_char(v);
      if (out[i] > '9' && result == 0) result = ENDIGIT;
    }
  }
  const int32_t check = upce_check_digit(codes);
  if (check >= 0) {
    out[11] = static_cast<uint8_t>('0' + check);
  } else {
    out[11] = 0xFF;
    if (result == 0) result = EPARITY;
  }
  return result;
}

int32_t ean_build_text(TextBuffer& text, Codewords codes) {
  TextOut out{text};
  int32_t result = 0;
  const uint32_t e8 = entry(codes, 8);
  if (e8 == kCentreGuard) {
    const uint8_t first = implied_first_digit(codes);
    if (first == 0xFF) result = EPARITY;
    out.put(first);
    for (uint32_t k = 2; k <= 7; ++k) out.put(digit_char(entry(codes, k)));
    for (uint32_t k = 9; k <= 14; ++k) out.put(digit_char(entry(codes, k)));
  } else if (e8 == kUpceEndGuard) {
    uint8_t upca[12];
    result = upce_expand(codes, upca);
    out.put('0');
    for (uint8_t c : upca) out.put(c);
  } else {
    for (uint32_t k = 2; k <= 5; ++k) out.put(digit_char(entry(codes, k)));
    for (uint32_t k = 7; k <= 10; ++k) out.put(digit_char(entry(codes, k)));
    if (codes.count >= kWithAddon) result = EUADDON;
  }
  if (codes.count >= kWithAddon) {
    out.put(' ');
    for (uint32_t k = 17; k <= codes.count; k += 2) out.put(digit_char(entry(codes, k)));
  }
  return out.full ? EBADCHAR : result;
}

}  // namespace gradex
