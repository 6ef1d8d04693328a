// zint's human-readable text against the text the core decodes: shared by
// the tests and the sweep survey that compare the two.
#pragma once

#include <synth/synth.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "gradex.h"

namespace gradex::testing {

// The decoded text and zint's, without the characters one of them shows and
// the other does not (Code 39's asterisks, the AI brackets, FNC1).
inline std::string normalised(const std::string& t) {
  std::string out;
  for (char ch : t)
    if (ch != '*' && ch != '(' && ch != ')' && ch != '[' && ch != ']' && ch != ' ' &&
        static_cast<unsigned char>(ch) != 0x80 && ch != 0x1d)
      out += ch;
  return out;
}

// UPC-E zero-suppressed digits (number system, six digits, check) expanded to
// the UPC-A digits they stand for.
inline std::string upc_e_expanded(const std::string& e) {
  if (e.size() != 8) return e;
  const std::string d = e.substr(1, 6);
  std::string body;
  switch (d[5]) {
    case '0': case '1': case '2': body = d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3); break;
    case '3': body = d.substr(0, 3) + "00000" + d.substr(3, 2); break;
    case '4': body = d.substr(0, 4) + "00000" + d[4]; break;
    default: body = d.substr(0, 5) + "0000" + d[5]; break;
  }
  return e[0] + body + e[7];
}

// zint's text in the form the core reports it: UPC as the 13 digits of its
// EAN-13 twin, an EAN/UPC add-on after a blank (zint puts a '+'), MSI
// without the check digit the core strips.
inline std::string expected_text(synth::Symbology s, const std::string& zint_text) {
  const bool ean = s == synth::Symbology::kEan13 || s == synth::Symbology::kEan8 ||
                   s == synth::Symbology::kUpcA || s == synth::Symbology::kUpcE;
  const std::size_t plus = ean ? zint_text.find('+') : std::string::npos;
  if (plus != std::string::npos)
    return expected_text(s, zint_text.substr(0, plus)) + " " + zint_text.substr(plus + 1);
  switch (s) {
    case synth::Symbology::kUpcA: return "0" + zint_text;
    case synth::Symbology::kUpcE: return "0" + upc_e_expanded(zint_text);
    case synth::Symbology::kMsi: return zint_text.substr(0, zint_text.size() - 1);
    default: return zint_text;
  }
}

// A GS1 DataBar text that reports an incomplete symbol ("... upper, ...|").
inline bool incomplete_databar(const std::string& t) { return !t.empty() && t.back() == '|'; }

// The text the core decoded into a scan's record.
inline std::string decoded_text(const BARCODE_T& bc) {
  if (bc.COOKED == nullptr) return {};
  const size_t length = std::min<size_t>(bc.COOKED->LEN, sizeof bc.COOKED->TEXT);
  return std::string(reinterpret_cast<const char*>(bc.COOKED->TEXT), length);
}

inline bool same_text(const std::string& decoded, const std::string& expected) {
  const std::string a = normalised(decoded), b = normalised(expected);
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  // DataBar texts may leave out the implied AI (01).
  return b.size() > a.size() && b.compare(b.size() - a.size(), a.size(), a) == 0 &&
         b.compare(0, b.size() - a.size(), "01") == 0;
}

}  // namespace gradex::testing
