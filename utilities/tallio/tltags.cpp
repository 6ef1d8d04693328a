/*
 * Builds a scan file's tag table from a verification record. INITTAGRESULTARRAY always hands back
 * a new table, which stays empty unless the verification has a reader and an average record;
 * otherwise a TagFiller fills it. The filler adds the overall tags first, then one set of scan
 * tags for each readable scan, then the "Worst" tags. The scan pass is what fills the running
 * worst grades, so add_worst must come last. Records the verification lacks read as zero, and
 * numbers are written with the regional decimal separator.
 */
#include "tltags.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <string_view>

#include "scanutils.h"
#include "tallioutils.h"
#include "tlformat.h"

namespace tallio {
namespace {

using scanutils::ADVALTOPERCENT;
using tallioutils::GETANSI;

// The seven grade families: tag stem and grade, always in this order.
struct GradeFamily {
  // The tag name, used as it stands, with "ANSI" appended or "Worst" prepended.
  std::string_view stem;
  // The grade this family reads out of any ANSIPARM_T, whether overall or per scan.
  float ANSIPARM_T::*grade;
};
// worst_ is indexed by position in this array, and the tags are added in this order.
constexpr std::array<GradeFamily, 7> GRADE_FAMILIES = {{
    {"RMin", &ANSIPARM_T::RMIN},
    {"SymbolContrast", &ANSIPARM_T::SYMBOLCONTRAST},
    {"MinEdgeContrast", &ANSIPARM_T::EDGECONTRAST},
    {"Modulation", &ANSIPARM_T::MODULATION},
    {"Defects", &ANSIPARM_T::DEFECTS},
    {"Decodability", &ANSIPARM_T::DECODABILITY},
    {"Decode", &ANSIPARM_T::DECODE},
}};

// Divides micrometre values to give the "Imperial" tags in inches.
constexpr double MICROMETRES_PER_INCH = 25400.0;
constexpr double PROFILE_FULL_SCALE = 65280.0;  // profile value of 100 % reflectance
// Caps how much of a decoded text is read, whatever its LEN claims.
constexpr uint32_t MAX_TEXT = CODESIZE - 1;
constexpr uint16_t MAX_CHARACTERS = CODESIZE;

// Records a damaged or partly built verification may lack read as zeros.
template <typename T>
const T& or_zero(const T* record) {
  // One zero object per type, alive for the whole program, so the returned reference never
  // dangles.
  static const T zero{};
  return record ? *record : zero;
}

std::string truth(bool value) { return value ? "True" : "False"; }

std::string format_int(const char* fmt, long long value) {
  char buf[32];
  // snprintf answers the length it wanted, which can exceed the buffer, or a negative number on
  // error; the clamp keeps the string within what was actually written. For example "%.4llX" of 26
  // gives "001A".
  const int n = std::snprintf(buf, sizeof buf, fmt, value);
  return std::string(buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

// The worse of two grades; a grade that is not a number is the worst.
float worse(float a, float b) {
  // Checked explicitly because std::min's answer with a NaN depends on argument order; this way
  // NaN always wins.
  if (std::isnan(a) || std::isnan(b)) return std::nanf("");
  return std::min(a, b);
}

std::string decoded_text(const CODESTR* text) {
  if (text == nullptr) return {};
  // LEN may claim more than the buffer holds, so it is capped at MAX_TEXT.
  const size_t length = std::min<size_t>(text->LEN, MAX_TEXT);
  return std::string(reinterpret_cast<const char*>(text->TEXT), length);
}

// The verification's version text, up to its end or its capacity.
std::string_view version_text(const char* version) {
  if (version == nullptr) return {};
  // strnlen keeps an unterminated version field from being read past VERSIONLENGTH.
  return std::string_view(version, strnlen(version, VERSIONLENGTH));
}

// The codeword items joined by blanks; an item holding a blank, a control
// character or a double quote is put in double quotes, its quotes doubled.
std::string join_items(const scanutils::StringList& items) {
  // A lone empty item becomes "" so that it is not confused with an empty list, which yields an
  // empty string.
  if (items.size() == 1 && items.front().empty()) return "\"\"";
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += ' ';
    const std::string& item = items[i];
    const bool quote = std::any_of(item.begin(), item.end(), [](char c) {
      // Bytes at or below blank count as blanks or control characters; bytes from 128 up are
      // unsigned here and so left unquoted. For example, the item a"b becomes "a""b".
      return static_cast<unsigned char>(c) <= ' ' || c == '"';
    });
    if (!quote) {
      joined += item;
      continue;
    }
    joined += '"';
    for (char c : item) {
      if (c == '"') joined += '"';
      joined += c;
    }
    joined += '"';
  }
  return joined;
}

// Local time of a time in seconds since 1970 UTC, with the offset from UTC
// in force at that time.
std::tm local_time(int32_t seconds) {
  const std::time_t t = seconds;
  std::tm local{};
  // If the conversion fails the time is all zeros, which date_iso writes as "1900-01-00".
  if (localtime_r(&t, &local) == nullptr) local = std::tm{};
  return local;
}

std::string date_iso(const std::tm& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return buf;
}

class TagFiller {
 public:
  TagFiller(TTagResultArray& table, const POLYSCAN_T& psp, bool genspec,
            const TRegionalSettings& regional)
      : table_(table), psp_(psp), genspec_(genspec), regional_(regional) {
    // The copy caps NUMSCANS at the readable count, so helpers given &clipped_ never index past
    // SIP.
    clipped_ = psp;
    clipped_.NUMSCANS = READABLESCANS(&psp);
    // Every worst grade starts at 4.0, so with no readable scans each Worst tag reads 4.0.
    worst_.fill(4.0f);
  }

  void fill() {
    add_overall();
    for (uint16_t i = 0; i < clipped_.NUMSCANS; ++i) add_scan(i, psp_.SIP[i]);
    add_worst();
  }

 private:
  std::string fixed(double value, int decimals) const {
    return FORMATFIXED(value, decimals, regional_.DECIMALSEPARATOR());
  }
  // Percentages written rounded down.
  std::string floored(double value) const { return fixed(std::floor(value), 0); }
  double percent(uint16_t adval) const { return ADVALTOPERCENT(adval, psp_.READER); }
  const TNEWREADERINFO& reader() const { return or_zero(psp_.READER); }

  void add(std::string_view tag, std::string_view value) { ADDTAGRESULT(table_, tag, value); }
  void add_scan_tag(uint16_t scan, std::string_view tag, std::string_view value) {
    ADDTAGRESULTS(table_, scan, tag, value);
  }

  std::string encodation(SYMB_E symbology, const RAWARRAY* raw) {
    if (raw == nullptr) return {};
    // items_ is a member so its storage is reused from one call to the next.
    scanutils::DISPLAYRAWDIM(items_, symbology, raw);
    return join_items(items_);
  }

  const SCANINFO_T& first_scan() const {
    static const SCANINFO_T none{};
    // A zero scan is used when there is no scan array or it has no room.
    return (psp_.SIP != nullptr && psp_.MAXSCANS > 0) ? psp_.SIP[0] : none;
  }

  void add_overall();
  void add_dates();
  void add_check_characters(const CODEINFO_T& average);
  void add_versions();
  void add_scan(uint16_t index, const SCANINFO_T& scan);
  void add_character_deviations(uint16_t index, const SCANINFO_T& scan);
  void add_profile(uint16_t index, const ANALOGUE_T* profile);
  void add_worst();

  TTagResultArray& table_;
  const POLYSCAN_T& psp_;
  POLYSCAN_T clipped_;  // the verification as far as its scans can be read
  bool genspec_;
  const TRegionalSettings& regional_;
  std::array<float, GRADE_FAMILIES.size()> worst_;
  std::string wavelength_;
  scanutils::StringList items_;
};

void TagFiller::add_overall() {
  const CODEINFO_T& average = or_zero(psp_.AVGE);
  const TRADINFO_T& trad = or_zero(average.TIP);
  const ANSIINFO_T& measured = or_zero(average.AIP);
  const ANSIPARM_T& grades = or_zero(average.APP);
  const SYMB_E symbology = average.SYMP ? *average.SYMP : NOSYMB;
  const TRADSCAN_T& first_trad = or_zero(first_scan().TSP);
  wavelength_ = tallioutils::GETWAVELENGTHDESC(reader().WAVELENGTH);
  // Integer rounding of the aperture to the nearest multiple of 25. For example, 150 gives 162/25
  // = 6, written "06"; 137 gives 149/25 = 5.
  const long long reference_number = (average.APERTURE + 12) / 25;

  add("Code", scanutils::DISPLAYC128STRING(decoded_text(average.COOKED), false));
  add("Symbology", tallioutils::SUBSYMBOLOGYNAME(first_scan(), genspec_));
  add("SymbologyNumber", std::to_string(symbology));
  add_dates();
  add("Grade", fixed(grades.OVERALL, 1));
  add("GradeANSI", GETANSI(grades.OVERALL));
  // For example, grade 3.5 with aperture 150 gives "3.5/06/" followed by the wavelength text.
  add("GradeISO", fixed(grades.OVERALL, 1) + "/" + format_int("%.2lld", reference_number) + "/" +
                      wavelength_);
  // Hexadecimal, padded to at least four digits.
  add("SerialNumber", format_int("%.4llX", reader().SERIALNUMBER));
  add("LastCalISO", date_iso(local_time(reader().LASTCAL)));
  add("Aperture", std::to_string(average.APERTURE));
  add("ApertureRefNum", format_int("%.2lld", reference_number));
  add("Wavelength", wavelength_);
  add("SizeOfSample", std::to_string(reader().SIZEOFSAMPLE));
  // NumScans and ScanCount both carry the readable count, not the recorded one.
  add("NumScans", std::to_string(clipped_.NUMSCANS));
  add("ScanCount", std::to_string(clipped_.NUMSCANS));
  add("Gain", fixed(100.0 * trad.GAIN, 0));
  add("Tolerance", fixed(100.0 * trad.TOL, 0));
  add("Ratio", fixed(trad.WNR, 1));
  add("XDim", fixed(trad.NBW, 0));
  add("XDimImperial", fixed(trad.NBW / MICROMETRES_PER_INCH, 4));
  for (const GradeFamily& family : GRADE_FAMILIES) add(family.stem, fixed(grades.*family.grade, 1));
  for (const GradeFamily& family : GRADE_FAMILIES)
    add(std::string(family.stem) + "ANSI", GETANSI(grades.*family.grade));
  add("PCS", fixed(100.0 * trad.PCS, 0));
  add("PCSMin", fixed(100.0 * trad.PCSMIN, 0));
  add("RMax", fixed(percent(measured.RMAX), 0));
  add("RMaxPercent", fixed(percent(measured.RMAX), 0));
  // The product is taken in double so the float fields are not multiplied in float.
  const double abs_gain = static_cast<double>(trad.NBW) * static_cast<double>(trad.GAIN);
  add("AbsGain", fixed(abs_gain, 0));
  add("AbsGainImperial", fixed(abs_gain / MICROMETRES_PER_INCH, 4));
  add_check_characters(average);
  add("RMinPercent", fixed(percent(measured.RMIN), 0));
  // These overall percentages are rounded down, while the per-scan ones in add_scan are rounded to
  // nearest.
  add("SymbolContrastPercent", floored(percent(measured.SC)));
  add("MinEdgeContrastPercent", floored(percent(measured.EC)));
  add("ModulationPercent", floored(100.0 * measured.MODULATION));
  // The whole part plus one.
  add("DefectsPercent", fixed(100.0 * measured.DEF + 0.5, 0));
  add("DecodabilityPercent", floored(100.0 * measured.DEC));
  // The decode grade is out of 4, so 4.0 gives 100 and 2.0 gives 50.
  add("DecodePercent", fixed(100.0 * grades.DECODE / 4.0, 0));
  add("Magnification", fixed(tallioutils::MAGNIFICATION(average, genspec_), 0));
  add("LightMarginOK", truth(tallioutils::ARELIGHTMARGINSOK(&clipped_)));
  add("MagnificationOK", truth(tallioutils::ISMAGNIFICATIONOK(average, genspec_)));
  add("WorstLeftMargin", fixed(tallioutils::GETWORSTLEFTMARGIN(&clipped_), 0));
  add("WorstRightMargin", fixed(tallioutils::GETWORSTRIGHTMARGIN(&clipped_), 0));
  add("LeftMarginNominal", std::to_string(first_trad.LMAR.NOMINAL));
  add("RightMarginNominal", std::to_string(first_trad.RMAR.NOMINAL));
  add("LeftMarginOK", truth(tallioutils::ISLEFTMARGINOK(&clipped_)));
  add("RightMarginOK", truth(tallioutils::ISRIGHTMARGINOK(&clipped_)));
  add_versions();
  // Fixed values: the overall tags always name scan 1 and no plugin.
  add("ScanIndex", "1");
  add("PluginIndex", "none");
  add("Encodation", encodation(symbology, average.RAW));
}

void TagFiller::add_dates() {
  const std::tm t = local_time(psp_.WHEN);
  const int year = t.tm_year + 1900;
  // The double modulo keeps the result in 0..99 even for a negative year; for example, -5 gives
  // 95.
  const int two_digit_year = ((year % 100) + 100) % 100;
  // Large enough for the widest line below even with every field at its int extreme.
  char buf[96];
  add("Date", FORMATSHORTDATE(t, regional_));
  std::snprintf(buf, sizeof buf, "%d/%d/%02d", t.tm_mday, t.tm_mon + 1, two_digit_year);
  add("DateUK", buf);
  std::snprintf(buf, sizeof buf, "%d/%d/%02d", t.tm_mon + 1, t.tm_mday, two_digit_year);
  add("DateUS", buf);
  add("DateISO", date_iso(t));
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", year, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  add("DateTimeCompact", buf);
  add("Time", FORMATLONGTIME(t, regional_));
}

void TagFiller::add_check_characters(const CODEINFO_T& average) {
  // Used when the average has no check digit record, so every check reads "Not checked".
  static const CHKDIGIT_T unchecked[MAX_CDFUNC] = {{CDNOCHK, CDNOCHK, 0}, {CDNOCHK, CDNOCHK, 0}};
  const CHKDIGIT_T* cd = average.CDP ? average.CDP : unchecked;
  if (cd[0].CDR == CDNOCHK) {
    add("CDRead", "Not checked");
    add("CDCalc", "Not checked");
    add("CDOK", "Not checked");
    return;
  }
  // EAN/UPC and ITF keep their check digits as the digits' character codes.
  const SYMB_E symbology = average.SYMP ? *average.SYMP : NOSYMB;
  // For example, a stored '7' (55) minus '0' (48) gives 7.
  const int offset = (symbology == EAN || symbology == ITF) ? '0' : 0;
  add("CDRead", std::to_string(cd[0].CDR - offset));
  add("CDCalc", std::to_string(cd[0].CDC - offset));
  // The result is only OK if both check entries match.
  add("CDOK", truth(cd[0].CDR == cd[0].CDC && cd[1].CDR == cd[1].CDC));
}

// "<program version>; <core version>": the part before the first ";", and
// the part after the ";" and the blank that follows it.  Without a ";" the
// program version is empty and the core version the text without its first
// character.
void TagFiller::add_versions() {
  const std::string_view version = version_text(psp_.VERSION);
  const size_t semicolon = version.find(';');
  // For example, "1.2; 3.4" gives UIVersion "1.2" and CoreVersion "3.4", while "V5" gives an empty
  // UIVersion and CoreVersion "5".
  const size_t ui_end = semicolon == std::string_view::npos ? 0 : semicolon;
  const size_t core_start = semicolon == std::string_view::npos ? 1 : semicolon + 2;
  add("UIVersion", version.substr(0, ui_end));
  // A text that ends at or just after the ";" leaves core_start past the end, so the core version
  // is empty.
  add("CoreVersion", core_start < version.size() ? version.substr(core_start) : std::string_view());
}

void TagFiller::add_scan(uint16_t index, const SCANINFO_T& scan) {
  const CODEINFO_T& code = or_zero(scan.COP);
  const TRADINFO_T& trad = or_zero(code.TIP);
  const ANSIINFO_T& measured = or_zero(code.AIP);
  const ANSIPARM_T& grades = or_zero(code.APP);
  const BARCODE_T& barcode = or_zero(scan.BCP);
  const TRADSCAN_T& tradscan = or_zero(scan.TSP);
  const ANSISCAN_T& ansiscan = or_zero(scan.ASP);
  const auto tag = [&](std::string_view name, std::string_view value) {
    // Every tag in this method goes to scan `index`.
    add_scan_tag(index, name, value);
  };

  tag("Grade", fixed(grades.OVERALL, 1));
  tag("GradeANSI", GETANSI(grades.OVERALL));
  for (size_t f = 0; f < GRADE_FAMILIES.size(); ++f) {
    const float grade = grades.*GRADE_FAMILIES[f].grade;
    tag(GRADE_FAMILIES[f].stem, fixed(grade, 1));
    // worst_ is only updated here, in the scan pass.
    worst_[f] = worse(worst_[f], grade);
  }
  for (const GradeFamily& family : GRADE_FAMILIES)
    tag(std::string(family.stem) + "ANSI", GETANSI(grades.*family.grade));
  tag("RMinPercent", fixed(percent(measured.RMIN), 0));
  tag("SymbolContrastPercent", fixed(percent(measured.SC), 0));
  tag("MinEdgeContrastPercent", fixed(percent(measured.EC), 0));
  tag("ModulationPercent", fixed(100.0 * measured.MODULATION, 0));
  tag("DefectsPercent", fixed(100.0 * measured.DEF, 0));
  tag("DecodabilityPercent", fixed(100.0 * measured.DEC, 0));
  tag("DecodePercent", fixed(100.0 * grades.DECODE / 4.0, 0));
  tag("Magnification", fixed(tallioutils::MAGNIFICATION(code, genspec_), 0));
  tag("MagnificationOK", truth(tallioutils::ISMAGNIFICATIONOK(code, genspec_)));
  tag("LeftMargin", fixed(tradscan.LMAR.MODULES, 1));
  tag("RightMargin", fixed(tradscan.RMAR.MODULES, 1));
  const bool left_ok = tradscan.LMAR.VALIDITY != MARGIN_BAD;
  const bool right_ok = tradscan.RMAR.VALIDITY != MARGIN_BAD;
  tag("LeftMarginOK", truth(left_ok));
  tag("RightMarginOK", truth(right_ok));
  tag("LightMarginOK", truth(left_ok && right_ok));
  // This compares the raw entries directly, with no "Not checked" case as in the overall tags.
  tag("CDOK", truth(barcode.CHKDIGIT[0].CDR == barcode.CHKDIGIT[0].CDC &&
                    barcode.CHKDIGIT[1].CDR == barcode.CHKDIGIT[1].CDC));
  tag("RMaxPercent", fixed(percent(measured.RMAX), 0));
  tag("PCS", fixed(100.0 * trad.PCS, 0));
  tag("PCSMin", fixed(100.0 * trad.PCSMIN, 0));
  tag("Gain", fixed(100.0 * trad.GAIN, 0));
  tag("Tolerance", fixed(100.0 * trad.TOL, 0));
  // The mask is passed on as a signed 32-bit value to both the text and the helpers.
  const int32_t errmask = static_cast<int32_t>(barcode.ERRMASK);
  tag("Structure", std::to_string(errmask));
  tag("StructureOK", truth(scanutils::ISSTRUCTUREOK(barcode.LLVERR, barcode.FORMERR, errmask)));
  tag("ImagePolarity", tallioutils::GETIMAGEPOLARITY(errmask));
  // Computed in int, so a BC of 0 gives -1 rather than wrapping.
  tag("NumElements", std::to_string(static_cast<int>(ansiscan.BC) - 1));
  tag("Threshold", fixed(percent(measured.TH), 0));
  add_character_deviations(index, scan);
  add_profile(index, scan.ANP);
  tag("Encodation", encodation(barcode.SYMB, barcode.RAW));
}

// The deviation tags of every character.  Character j's element widths
// follow those of the characters before it, from the second width on; no
// width beyond the decode's BC + 1 widths (or the buffer holding them) is
// read.
void TagFiller::add_character_deviations(uint16_t index, const SCANINFO_T& scan) {
  const TRADSCAN_T& tradscan = or_zero(scan.TSP);
  const BARCODE_T& barcode = or_zero(scan.BCP);
  // There are no characters when the character records are missing, and never more than
  // MAX_CHARACTERS.
  const uint16_t characters = tradscan.CGP ? std::min(tradscan.CC, MAX_CHARACTERS) : 0;
  add_scan_tag(index, "TradCharCount", std::to_string(characters));

  // This counts the widths that are both decoded and stored, so the span never reaches past
  // either.
  const size_t held = barcode.BARS ? std::min<size_t>(barcode.BC + size_t{1}, scan.DATASIZE) : 0;
  const std::span<const uint16_t> widths(barcode.BARS, held);
  const float micrometres = static_cast<float>(reader().SIZEOFSAMPLE / 1000.0);
  const float ten_thousandths = static_cast<float>(reader().SIZEOFSAMPLE / 2540.0);
  // Width 0 belongs to no character.
  size_t start = 1;
  for (uint16_t j = 0; j < characters; ++j) {
    const CHARGAIN_T& character = tradscan.CGP[j];
    const size_t begin = std::min(start, held);
    // For example, with held 10 and counts 4, 4, 4: character 0 gets widths 1–4, character 1 gets
    // 5–8, and character 2 gets only 9; any later characters get empty spans.
    const size_t end = std::min(start + character.COUNT, held);
    start += character.COUNT;
    const std::span<const uint16_t> own = widths.subspan(begin, end - begin);
    const std::string number = std::to_string(j);
    // The two tags differ only in the scale factor worked out from the sample size above.
    add_scan_tag(index, "TradDeviations_" + number,
                 tallioutils::CALCULATEDEVIATIONS(character, barcode.SYMB, own, micrometres,
                                                  regional_.COMMON));
    add_scan_tag(index, "TradDeviationsTenThousandths_" + number,
                 tallioutils::CALCULATEDEVIATIONS(character, barcode.SYMB, own, ten_thousandths,
                                                  regional_.COMMON));
  }
}

// The profile samples in percent of full scale, whole numbers (halves up)
// separated by blanks; only samples the profile holds are read.
void TagFiller::add_profile(uint16_t index, const ANALOGUE_T* profile) {
  const ANALOGUE_T& p = or_zero(profile);
  const int64_t first = p.ANALOGUE_START;
  const int64_t held = p.MEM ? static_cast<int64_t>(p.SIZ) : 0;
  // The start must lie within the stored samples. For example, SIZ 100, start 90 and count 20 give
  // 10 values.
  const bool readable = first >= 0 && first <= held && p.ANALOGUE_COUNT > 0;
  const int64_t count = readable ? std::min<int64_t>(p.ANALOGUE_COUNT, held - first) : 0;
  add_scan_tag(index, "ProfileValCount", std::to_string(count));

  std::string values;
  // Reserves about three characters for each sample.
  values.reserve(static_cast<size_t>(count) * 3);
  for (int64_t k = first; k < first + count; ++k) {
    // Sample * 100 / 65280 rounded half up, exactly as FORMATFIXED(.., 0)
    // rounds it: the quotient's denominator keeps it far from any value
    // that the division in floating point could move onto a half.
    const uint32_t scaled = (uint32_t{p.MEM[k]} * 200u + 65280u) / 130560u;
    static_assert(PROFILE_FULL_SCALE * 2 == 130560.0);
    if (k > first) values += ' ';
    values += std::to_string(scaled);
  }
  add_scan_tag(index, "ProfileVals", values);
}

void TagFiller::add_worst() {
  // The grades were collected over every readable scan by add_scan.
  for (size_t f = 0; f < GRADE_FAMILIES.size(); ++f)
    add("Worst" + std::string(GRADE_FAMILIES[f].stem), fixed(worst_[f], 1));
  for (size_t f = 0; f < GRADE_FAMILIES.size(); ++f)
    add("Worst" + std::string(GRADE_FAMILIES[f].stem) + "ANSI", GETANSI(worst_[f]));
}

}  // namespace

uint16_t READABLESCANS(const POLYSCAN_T* SCAN) {
  // Counts the scans that are both recorded and stored; the answer is 0 without a scan array.
  if (SCAN == nullptr || SCAN->SIP == nullptr) return 0;
  return std::min(SCAN->NUMSCANS, SCAN->MAXSCANS);
}

void INITTAGRESULTARRAY(std::unique_ptr<TTagResultArray>& TR, const POLYSCAN_T* SCAN,
                        bool APPLYGENSPEC, const TRegionalSettings& REGIONAL) {
  // The table is replaced even when the input is null, so the caller always gets a fresh table.
  TR = std::make_unique<TTagResultArray>();
  if (SCAN == nullptr || SCAN->READER == nullptr || SCAN->AVGE == nullptr) return;
  TagFiller(*TR, *SCAN, APPLYGENSPEC, REGIONAL).fill();
}

}  // namespace tallio
