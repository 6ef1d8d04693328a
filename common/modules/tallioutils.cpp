/*
 * Names the sub-type of a decoded symbol, checks its magnification and quiet zones, grades it by
 * letter and renders each element's width deviation. Naming reads the cooked text, the clamped raw
 * codeword list and the element count. The margin checks scan every traditional scan of a
 * polyscan, skipping null entries. CALCULATEDEVIATIONS first builds nominal widths from a
 * character's pattern bits, by module runs or by narrow/wide bits depending on the symbology
 * family. It then writes each measured element either as a signed deviation from its nominal or,
 * when it has no nominal, as its bracketed width.
 */
#include "tallioutils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fixedformat.h"
#include "printformat.h"

namespace tallioutils {
namespace {

// A cooked text starting with this byte marks a Code 128 symbol as GS1-128.
constexpr uint8_t FNC1 = 0x80;
constexpr uint32_t C128_KRAFT_START = 208;
constexpr uint32_t RSS_PATTERN = 1u << 31;
constexpr uint32_t RSS_FINDER_BITS = 0x18000000u;  // bit 27 Limited, bit 28 Expanded

// Nominal X dimensions of the GS1 General Specifications, micrometres.
constexpr double EAN_NOMINAL_X = 330.0;
constexpr double GS1_LOGISTICS_NOMINAL_X = 1016.0;

using printformat::FORMATBOUNDED;

uint32_t codeword_count(const RAWARRAY* raw) {
  if (raw == nullptr) return 0;
  return std::min<uint32_t>(raw->COUNT, CODESIZE - 1);
}

// Codeword entry i (1 = first) or 0 when the list does not reach it.
uint32_t codeword(const RAWARRAY* raw, uint32_t i) {
  // Indices start at 1; 0 or anything past the clamped count gives 0, so callers may probe
  // positions the list does not reach.
  return (i >= 1 && i <= codeword_count(raw)) ? raw->CW[i - 1] : 0;
}

size_t text_length(const CODESTR* text) {
  return text == nullptr ? 0 : std::min<size_t>(text->LEN, CODESIZE - 1);
}

bool text_starts_with(const CODESTR* text, uint8_t byte) {
  return text_length(text) > 0 && text->TEXT[0] == byte;
}

SYMB_E symbology_of(const CODEINFO_T& code) { return code.SYMP ? *code.SYMP : NOSYMB; }

// An ITF symbol counts as ITF-14 only when the general-specification rules are on and its cooked
// text has exactly 14 characters.
bool is_itf14(const CODEINFO_T& code, bool applygenspec) {
  return applygenspec && symbology_of(code) == ITF && text_length(code.COOKED) == 14;
}

bool is_gs1_128(const CODEINFO_T& code) {
  return symbology_of(code) == C128 && text_starts_with(code.COOKED, FNC1);
}

// Keyed by element count, the bar count minus one: 59 elements with a cooked text starting with
// '0' gives "UPC-A", without it "EAN-13"; an unlisted count such as 60 gives "EAN/UPC (60)".
std::string ean_name(int elements, const CODESTR* text) {
  const bool upc = text_starts_with(text, '0');
  switch (elements) {
    case 33: return "UPC-E";
    case 43: return "EAN-8";
    case 47: return "UPC-E+2";
    case 57: return "EAN-8+2";
    case 59: return upc ? "UPC-A" : "EAN-13";
    case 65: return "UPC-E+5";
    case 73: return upc ? "UPC-A+2" : "EAN-13+2";
    case 75: return "EAN-8+5";
    case 91: return upc ? "UPC-A+5" : "EAN-13+5";
    default: return FORMATBOUNDED("EAN/UPC (%d)", elements);
  }
}

// Compares the first check-character entry's read and calculated values: equal gives variant (A),
// read one above calculated modulo 103 gives (B), so calculated 102 with read 0 gives (B). No
// entry, or any other pair, gives the plain name.
std::string c128_name(const CODEINFO_T& code) {
  if (codeword(code.RAW, 1) == C128_KRAFT_START && codeword_count(code.RAW) >= 1) {
    if (code.CDP == nullptr) return "Kraft Tassimo C128";
    const int read = code.CDP[0].CDR;
    const int calculated = code.CDP[0].CDC;
    if (read == calculated) return "Kraft Tassimo C128 (A)";
    if (read == (calculated + 1) % 103) return "Kraft Tassimo C128 (B)";
    return "Kraft Tassimo C128";
  }
  return text_starts_with(code.COOKED, FNC1) ? "GS1-128" : "Code 128";
}

std::string rss_name(const RAWARRAY* raw, int elements) {
  const uint32_t count = codeword_count(raw);
  const uint32_t third = codeword(raw, 3);
  // The third codeword must carry the pattern flag; with neither finder bit set it is RSS-14, and
  // both bits set falls to the unknown-type text.
  if (count >= 3 && (third & RSS_PATTERN)) {
    switch (third & RSS_FINDER_BITS) {
      case 0: return "GS1 Databar (RSS-14)";
      case 0x08000000u: return "GS1 Databar (RSS) Limited";
      case 0x10000000u: return "GS1 Databar (RSS) Expanded";
      default:
        return FORMATBOUNDED("GS1 Databar (RSS): unknown finder type %X (%d elements)", third,
                             elements);
    }
  }
  return FORMATBOUNDED("GS1 Databar (RSS): no finder(%u,%.08X)", count, codeword(raw, 2));
}

bool within(float value, double low, double high) {
  const double v = value;  // compared exactly with the higher-precision limits
  // Both limits are inclusive.
  return low <= v && v <= high;
}

template <typename Bad>
bool no_scan_is(const POLYSCAN_T* psp, Bad bad) {
  // A null polyscan or scan list counts as passing, and null scan entries are skipped, so only a
  // present scan with the fault fails.
  if (psp == nullptr || psp->SIP == nullptr) return true;
  for (uint16_t i = 0; i < psp->NUMSCANS; ++i) {
    const TRADSCAN_T* tsp = psp->SIP[i].TSP;
    if (tsp != nullptr && bad(*tsp)) return false;
  }
  return true;
}

template <typename Side>
float worst_margin(const POLYSCAN_T* psp, Side side) {
  // 999 is returned unchanged when there is no scan to compare.
  float worst = 999.0f;
  if (psp == nullptr || psp->SIP == nullptr) return worst;
  for (uint16_t i = 0; i < psp->NUMSCANS; ++i) {
    const TRADSCAN_T* tsp = psp->SIP[i].TSP;
    if (tsp != nullptr) worst = std::min(worst, side(*tsp).MODULES);
  }
  return worst;
}

// " +000; -000;  000": the sign of the unrounded value picks the section.
std::string deviation_item(double deviation) {
  const char* lead = deviation > 0 ? " +" : deviation < 0 ? " -" : "  ";
  // Example: 2.4 gives " +002", -0.3 gives " -000" and 0 gives "  000".
  return lead + FORMATBOUNDED("%03.0f", std::round(std::fabs(deviation)));
}

std::string bracketed_item(double width, bool leading_blank, char decimal_separator) {
  // One decimal, rounded half away from zero: 12.25 gives "[12.3]", or " [12.3]" with the leading
  // blank.
  return (leading_blank ? " [" : "[") + fixedformat::FORMATFIXED(width, 1, decimal_separator) + "]";
}

// EAN/UPC elements are printed one thirteenth of a module wider or narrower
// for the digits whose bar pair would otherwise be confused.
double ean_module_correction(uint32_t c, bool bar_bit) {
  const uint32_t h = c & 0xF0, u = c & 0x0F;
  double d = 0.0;
  const double step = 1.0 / 13.0;
  if (h == 0x00 || h == 0x30) {
    if (u == 1 || u == 2) d = -step;
    if (u == 7 || u == 8) d = step;
  } else if (h == 0x10 || h == 0x20) {
    if (u == 1 || u == 2) d = step;
    if (u == 7 || u == 8) d = -step;
  }
  return bar_bit ? d : -d;
}

bool module_family(SYMB_E symb) { return symb == EAN || symb == C128 || symb == RSS || symb == C93; }
bool two_width_family(SYMB_E symb) { return symb == C39 || symb == ITF || symb == CBAR || symb == MSI; }

// Nominal widths of the elements that the pattern describes, counted back
// from the character's last element; NaN marks an element without one.
void module_nominals(const CHARGAIN_T& cg, SYMB_E symb, double unit, std::vector<double>& nominal) {
  uint32_t pattern = cg.PATT;
  long element = static_cast<long>(nominal.size()) - 1;
  unsigned run = 0;
  for (unsigned i = 1; i <= cg.CMODS && element >= 0; ++i, pattern >>= 1) {
    ++run;
    const bool ends = ((pattern ^ (pattern >> 1)) & 1u) != 0 || i == cg.CMODS;
    if (!ends) continue;
    const double d = symb == EAN ? ean_module_correction(cg.C, (pattern & 1u) != 0) : 0.0;
    nominal[static_cast<size_t>(element--)] = (run + d) * cg.Z * unit;
    run = 0;
  }
}

void two_width_nominals(const CHARGAIN_T& cg, size_t described, double unit,
                        std::vector<double>& nominal) {
  // Element k takes bit described - 1 - k, so the first element reads the highest described bit; a
  // set bit is wide (Z times N), and bits from 32 upward count as narrow. Example: described 3 and
  // PATT 0b100 make only the first element wide.
  for (size_t k = 0; k < described; ++k) {
    const size_t bit = described - 1 - k;
    const bool wide = bit < 32 && ((cg.PATT >> bit) & 1u) != 0;
    nominal[k] = cg.Z * (wide ? cg.N : 1.0f) * unit;
  }
}

}  // namespace

std::string SUBSYMBOLOGYNAME(const SCANINFO_T& SCANINFO, bool APPLYGENSPEC) {
  if (SCANINFO.COP == nullptr) return "Not decoded";
  const CODEINFO_T& code = *SCANINFO.COP;
  // Without a bar count, elements is -1, which matches no named EAN form.
  const int elements = (SCANINFO.BCP ? static_cast<int>(SCANINFO.BCP->BC) : 0) - 1;
  const SYMB_E symb = symbology_of(code);
  switch (symb) {
    case NOSYMB: return "Not decoded";
    case EAN: return ean_name(elements, code.COOKED);
    case C39: return codeword(code.RAW, 1) == '$' ? "Code 39 Trioptic" : "Code 39";
    case ITF:
      return is_itf14(code, APPLYGENSPEC) ? FORMATBOUNDED("ITF-%zu", text_length(code.COOKED))
                                          : "ITF";
    case CBAR: return "Codabar";
    case C128: return c128_name(code);
    case RSS: return rss_name(code.RAW, elements);
    case MSI: return "MSI Plessey";
    case C93: return "Code 93";
    default: return FORMATBOUNDED("Unknown symbology (%d)", symb);
  }
}

double MAGNIFICATION(const CODEINFO_T& SCAN, bool APPLYGENSPEC) {
  if (SCAN.TIP == nullptr) return 0.0;
  // Magnification is a percentage of the nominal X: EAN with NBW 330 gives 100, and ITF-14 or
  // GS1-128 with NBW 508 gives 50. Any other symbol, or no TIP, gives 0.
  const double nbw = SCAN.TIP->NBW;
  if (symbology_of(SCAN) == EAN) return 100.0 * nbw / EAN_NOMINAL_X;
  if (is_itf14(SCAN, APPLYGENSPEC) || is_gs1_128(SCAN)) return 100.0 * nbw / GS1_LOGISTICS_NOMINAL_X;
  return 0.0;
}

bool ISMAGNIFICATIONOK(const CODEINFO_T& SCAN, bool APPLYGENSPEC) {
  // A missing TIP, or a symbology without a limit here, counts as within limits.
  if (SCAN.TIP == nullptr) return true;
  const float nbw = SCAN.TIP->NBW;
  if (symbology_of(SCAN) == EAN) return within(nbw, 245.85, 661.65);
  if (is_itf14(SCAN, APPLYGENSPEC)) return within(nbw, 494.5, 1021.08);
  if (is_gs1_128(SCAN)) return within(nbw, 249.5, 1021.08);
  return true;
}

bool ISLEFTMARGINOK(const POLYSCAN_T* SCAN) {
  return no_scan_is(SCAN, [](const TRADSCAN_T& t) { return t.LMAR.VALIDITY == MARGIN_BAD; });
}

bool ISRIGHTMARGINOK(const POLYSCAN_T* SCAN) {
  return no_scan_is(SCAN, [](const TRADSCAN_T& t) { return t.RMAR.VALIDITY == MARGIN_BAD; });
}

bool ARELIGHTMARGINSOK(const POLYSCAN_T* SCAN) {
  return no_scan_is(SCAN, [](const TRADSCAN_T& t) {
    return t.LMAR.VALIDITY == MARGIN_BAD || t.RMAR.VALIDITY == MARGIN_BAD;
  });
}

float GETWORSTLEFTMARGIN(const POLYSCAN_T* SCAN) {
  return worst_margin(SCAN, [](const TRADSCAN_T& t) -> const MARGINFO_T& { return t.LMAR; });
}

float GETWORSTRIGHTMARGIN(const POLYSCAN_T* SCAN) {
  return worst_margin(SCAN, [](const TRADSCAN_T& t) -> const MARGINFO_T& { return t.RMAR; });
}

std::string GETANSI(float GRADE) {
  // Boundaries sit at .45 steps: 3.5 gives A, 3.4 gives B and 0.4 gives F.
  const double g = GRADE;  // compared exactly with the higher-precision thresholds
  // A grade that is not a number (only a damaged file holds one) is no pass.
  if (std::isnan(g) || g < 0.45) return "F";
  if (g < 1.45) return "D";
  if (g < 2.45) return "C";
  if (g < 3.45) return "B";
  return "A";
}

std::string GETWAVELENGTHDESC(uint16_t WAVELENGTH) {
  // Two values are reserved; every other value is written as a decimal number, so 660 gives "660".
  if (WAVELENGTH == 0) return "Unknown";
  if (WAVELENGTH == 65535) return "Transmitted light mode";
  return std::to_string(WAVELENGTH);
}

std::string GETIMAGEPOLARITY(int32_t ERRMASK) {
  return (static_cast<uint32_t>(ERRMASK) & ERRMASK_NEGATIVE) ? "Negative" : "Positive";
}

double UNITSCALE() { return 1.0; }

// Only module and two-width families are handled, and any other symbology gives an empty string.
// The count is the smaller of CGP.COUNT and the supplied widths, and described never exceeds it.
// Raw widths become lengths through SIZEOFSAMPLE / TIMERDIV.
std::string CALCULATEDEVIATIONS(const CHARGAIN_T& CGP, SYMB_E SYMB,
                                std::span<const uint16_t> BARSIZES, float SIZEOFSAMPLE,
                                const scanutils::RegionalSettings& settings) {
  const bool modules = module_family(SYMB);
  if (!modules && !two_width_family(SYMB)) return {};
  const size_t count = std::min<size_t>(CGP.COUNT, BARSIZES.size());
  const size_t described = std::min<size_t>(CGP.SELEM, count);
  const double unit = static_cast<double>(SIZEOFSAMPLE) / static_cast<double>(TIMERDIV);

  // Starting every nominal at NaN lets elements that the pattern never reaches fall through to the
  // bracketed width.
  std::vector<double> nominal(count, std::nan(""));
  if (modules)
    module_nominals(CGP, SYMB, unit, nominal);
  else
    two_width_nominals(CGP, described, unit, nominal);

  // Module family: the described elements are the last ones of the
  // character; two-width family: the first ones.
  const size_t first_described = modules ? count - described : 0;
  std::string text;
  // This parity test uses the unclamped COUNT, not the clamped count.
  if (SYMB == EAN && (CGP.PATT & 1u) != (CGP.COUNT & 1u)) text = "     ";
  for (size_t k = 0; k < count; ++k) {
    const double width = BARSIZES[k] * unit;
    // module_nominals may fill more elements than described, but only the described range gets a
    // deviation; the rest show their measured width.
    const bool has_nominal =
        k >= first_described && k < first_described + described && !std::isnan(nominal[k]);
    if (has_nominal)
      text += deviation_item(UNITSCALE() * (width - nominal[k]));
    else
      text += bracketed_item(width, !modules, settings.decimal_separator);
  }
  return text;
}

}  // namespace tallioutils
