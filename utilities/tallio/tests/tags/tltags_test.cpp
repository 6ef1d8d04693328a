/*
 * Checks the tag table INITTAGRESULTARRAY builds from a verification record. Covered are the
 * rounding and formatting of numbers, check characters, reader details, encodation quoting,
 * worst-of-scans grades, the general-specifications switch, per-scan and per-character keys, dates
 * under several time zones, the version split, the fixed order and count of tags, and damaged
 * records. Verification allocates a record with gradex_newpolyscan, and tests fill its fields
 * directly. tags() then builds a fresh table, which value_of reads, so one record can be changed
 * and tabled again. Lookups are written in either case, while keys() lists keys in lower case.
 */
#include "tltags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gradex.h"
#include "tag_test_support.h"
#include "tallioutils.h"

namespace tallio {
namespace {

using testing::value_of;

// A verification in memory, as the core lays it out, filled field by field
// (no decoding): a reader of 33 micrometre samples at 660 nm whose A/D range
// is 0..1000, so that a reflectance value v is v / 10 percent.
class Verification {
 public:
  // NUMSCANS is set to the slot count. ADMAX 1000 makes a reflectance field v read as v / 10
  // percent, the basis of the worked numbers below.
  explicit Verification(int scans) : psp_(gradex_newpolyscan(scans)) {
    psp_->NUMSCANS = static_cast<uint16_t>(scans);
    reader().SIZEOFSAMPLE = 33000;
    reader().WAVELENGTH = 660;
    reader().ADMAX = 1000;
    psp_->WHEN = 1710000000;  // 2024-03-09 16:00:00 UTC
    std::strcpy(psp_->VERSION, "snapcap 1.2; gradex 2.0");
    // Every scan and the average start as EAN, so symbology-dependent tags have a defined input
    // unless a test changes it.
    for (int i = 0; i < scans; ++i) set_symbology(scan(i), EAN);
    *average().SYMP = EAN;
  }
  // Owns the record. Copying is deleted because two copies would free it twice.
  ~Verification() { gradex_freepolyscan(psp_); }
  Verification(const Verification&) = delete;
  Verification& operator=(const Verification&) = delete;

  POLYSCAN_T& psp() { return *psp_; }
  TNEWREADERINFO& reader() { return *psp_->READER; }
  CODEINFO_T& average() { return psp_->AVGE[0]; }
  // The decoded code of scan i; slot(i) gives the whole scan entry, with its bar, traditional-scan
  // and profile records.
  CODEINFO_T& scan(int i) { return *psp_->SIP[i].COP; }
  SCANINFO_T& slot(int i) { return psp_->SIP[i]; }

  static void set_symbology(CODEINFO_T& code, SYMB_E symbology) { *code.SYMP = symbology; }
  // Writes the length and the bytes only, with no terminator. The length is one byte, and the text
  // must fit the COOKED buffer.
  static void set_text(CODEINFO_T& code, std::string_view text) {
    code.COOKED->LEN = static_cast<uint8_t>(text.size());
    std::memcpy(code.COOKED->TEXT, text.data(), text.size());
  }
  static void set_codewords(CODEINFO_T& code, std::initializer_list<uint32_t> words) {
    code.RAW->COUNT = static_cast<uint32_t>(words.size());
    std::copy(words.begin(), words.end(), code.RAW->CW);
  }

  // Builds a new table on every call from the record's current fields. genspec and the regional
  // settings are passed straight to INITTAGRESULTARRAY.
  std::unique_ptr<TTagResultArray> tags(bool genspec = true, const TRegionalSettings& r = {}) {
    std::unique_ptr<TTagResultArray> table;
    INITTAGRESULTARRAY(table, psp_, genspec, r);
    return table;
  }

 private:
  PSP psp_;
};

// Sorted by key rather than table order, for comparing two tables key by key.
std::map<std::string, std::string> as_map(const TTagResultArray& table) {
  std::map<std::string, std::string> all;
  for (const std::string& key : table.keys()) all[key] = *table.find(key);
  return all;
}

// Runs with a time zone of the test's choice, restored afterwards.
class TimeZone {
 public:
  // The old value is kept only if TZ was set. tzset makes the C time functions reread TZ at once.
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Puts back the saved value, or removes TZ if it had none.
  ~TimeZone() {
    old_ ? setenv("TZ", old_->c_str(), 1) : unsetenv("TZ");
    tzset();
  }

 private:
  // Empty means TZ was unset, which differs from TZ set to an empty string.
  std::optional<std::string> old_;
};

// One tag of a verification whose fields a setter changed.
struct TagCase {
  const char* name;
  std::function<void(Verification&)> set;
  const char* tag;
  const char* value;
};

// Uses a fresh record per case, so one case's setter never affects another. The case name labels a
// failure.
void check_cases(const std::vector<TagCase>& cases, int scans = 1) {
  for (const TagCase& c : cases) {
    Verification v(scans);
    c.set(v);
    EXPECT_EQ(value_of(*v.tags(), c.tag), c.value) << c.name;
  }
}

// With ADMAX 1000, the overall percentages truncate: SC 4999 of 10000 is 49.99, giving 49, and EC
// 429 gives 42. Per-scan values round half up: SC 425 gives 43 for _1 but 42 overall. Overall
// defects read floor(100 x) + 1, so 0.25 gives 26 and 0 gives 1, while per scan 0.25 gives 25.
// Grades and ratios round to one decimal, so 2.25 gives 2.3. AbsGain is 330 × 0.5 = 165. ADMAX 0
// yields 0 instead of dividing.
TEST(VerificationTags, RoundingOfGradesAndPercentages) {
  check_cases({
      {"symbol contrast 50 %", [](Verification& v) { v.average().AIP->SC = 500; },
       "SymbolContrastPercent", "50"},
      {"symbol contrast 49.99 %", [](Verification& v) { v.reader().ADMAX = 10000; v.average().AIP->SC = 4999; },
       "SymbolContrastPercent", "49"},
      {"edge contrast 43 %", [](Verification& v) { v.average().AIP->EC = 430; },
       "MinEdgeContrastPercent", "43"},
      {"edge contrast 42.9 %", [](Verification& v) { v.average().AIP->EC = 429; },
       "MinEdgeContrastPercent", "42"},
      {"modulation 0.705", [](Verification& v) { v.average().AIP->MODULATION = 0.705f; },
       "ModulationPercent", "70"},
      {"decodability 0", [](Verification& v) { v.average().AIP->DEC = 0.0f; },
       "DecodabilityPercent", "0"},
      {"decodability 0.3 %", [](Verification& v) { v.average().AIP->DEC = 0.003f; },
       "DecodabilityPercent", "0"},
      {"defects 0.25", [](Verification& v) { v.average().AIP->DEF = 0.25f; }, "DefectsPercent", "26"},
      {"defects 0.123", [](Verification& v) { v.average().AIP->DEF = 0.123f; }, "DefectsPercent", "13"},
      {"defects 0.125", [](Verification& v) { v.average().AIP->DEF = 0.125f; }, "DefectsPercent", "13"},
      {"no defects", [](Verification& v) { v.average().AIP->DEF = 0.0f; }, "DefectsPercent", "1"},
      {"symbol contrast 42.5 % overall", [](Verification& v) { v.average().AIP->SC = 425; },
       "SymbolContrastPercent", "42"},
      {"symbol contrast 42.5 % per scan", [](Verification& v) { v.scan(0).AIP->SC = 425; },
       "SymbolContrastPercent_1", "43"},
      {"defects 0.25 per scan", [](Verification& v) { v.scan(0).AIP->DEF = 0.25f; },
       "DefectsPercent_1", "25"},
      {"rmin 12.5 %", [](Verification& v) { v.average().AIP->RMIN = 125; }, "RMinPercent", "13"},
      {"rmax 80 %", [](Verification& v) { v.average().AIP->RMAX = 800; }, "RMax", "80"},
      {"rmax percent 80 %", [](Verification& v) { v.average().AIP->RMAX = 800; }, "RMaxPercent", "80"},
      {"decode 4", [](Verification& v) { v.average().APP->DECODE = 4.0f; }, "DecodePercent", "100"},
      {"grade 2.25", [](Verification& v) { v.average().APP->OVERALL = 2.25f; }, "Grade", "2.3"},
      {"grade 2.25 letter", [](Verification& v) { v.average().APP->OVERALL = 2.25f; }, "GradeANSI", "C"},
      {"gain 0.125", [](Verification& v) { v.average().TIP->GAIN = 0.125f; }, "Gain", "13"},
      {"ratio 2.25", [](Verification& v) { v.average().TIP->WNR = 2.25f; }, "Ratio", "2.3"},
      {"x 330", [](Verification& v) { v.average().TIP->NBW = 330.0f; }, "XDim", "330"},
      {"x 330 in inches", [](Verification& v) { v.average().TIP->NBW = 330.0f; }, "XDimImperial", "0.0130"},
      {"absolute gain", [](Verification& v) { v.average().TIP->NBW = 330.0f; v.average().TIP->GAIN = 0.5f; },
       "AbsGain", "165"},
      {"magnification 100 %", [](Verification& v) { v.average().TIP->NBW = 330.0f; },
       "Magnification", "100"},
      {"threshold 50 %", [](Verification& v) { v.scan(0).AIP->TH = 500; }, "Threshold_1", "50"},
      {"left margin 7.25", [](Verification& v) { v.slot(0).TSP->LMAR.MODULES = 7.25f; },
       "LeftMargin_1", "7.3"},
      {"nominal margin", [](Verification& v) { v.slot(0).TSP->RMAR.NOMINAL = 7; },
       "RightMarginNominal", "7"},
      {"empty A/D range", [](Verification& v) { v.reader().ADMAX = 0; v.average().AIP->RMIN = 500; },
       "RMinPercent", "0"},
      {"empty A/D range per scan", [](Verification& v) { v.reader().ADMAX = 0; v.scan(0).AIP->SC = 500; },
       "SymbolContrastPercent_1", "0"},
  });
}

TEST(VerificationTags, CheckCharacters) {
  // Method 0 gets the pair under test, and method 1 is marked not checked.
  const auto set_cd = [](Verification& v, SYMB_E symbology, int16_t read, int16_t calculated) {
    *v.average().SYMP = symbology;
    v.average().CDP[0] = {read, calculated, 0};
    v.average().CDP[1] = {CDNOCHK, CDNOCHK, 0};
  };
  struct Case {
    SYMB_E symbology;
    int16_t read, calculated;
    const char *cdread, *cdcalc, *cdok;
  };
  // EAN and ITF values appear as characters, C128 and C39 values as numbers. A read value of
  // CDNOCHK gives "Not checked" for all three tags, even when a calculated value exists.
  const Case cases[] = {
      {EAN, '7', '7', "7", "7", "True"},
      {ITF, '3', '4', "3", "4", "False"},
      {C128, 45, 45, "45", "45", "True"},
      {C39, 12, 13, "12", "13", "False"},
      {EAN, CDNOCHK, CDNOCHK, "Not checked", "Not checked", "Not checked"},
      {C128, CDNOCHK, 17, "Not checked", "Not checked", "Not checked"},
  };
  for (const Case& c : cases) {
    Verification v(1);
    set_cd(v, c.symbology, c.read, c.calculated);
    const auto tags = v.tags();
    EXPECT_EQ(value_of(*tags, "CDRead"), c.cdread) << c.read;
    EXPECT_EQ(value_of(*tags, "CDCalc"), c.cdcalc) << c.read;
    EXPECT_EQ(value_of(*tags, "CDOK"), c.cdok) << c.read;
  }
  // The second method counts too.
  Verification v(1);
  set_cd(v, EAN, '7', '7');
  // Method 0 matches, but the mismatch in method 1 alone turns CDOK False.
  v.average().CDP[1] = {3, 4, 0};
  EXPECT_EQ(value_of(*v.tags(), "CDOK"), "False");
}

// Per scan, both methods unchecked counts as True; there is no "Not checked" value.
TEST(VerificationTags, ScanCheckCharactersHaveNoNotCheckedCase) {
  Verification v(2);
  v.slot(0).BCP->CHKDIGIT[0] = {CDNOCHK, CDNOCHK, 0};
  v.slot(0).BCP->CHKDIGIT[1] = {CDNOCHK, CDNOCHK, 0};
  v.slot(1).BCP->CHKDIGIT[0] = {'7', '8', 1};
  const auto tags = v.tags();
  EXPECT_EQ(value_of(*tags, "CDOK_1"), "True");
  EXPECT_EQ(value_of(*tags, "CDOK_2"), "False");
}

TEST(VerificationTags, ReaderApertureAndSerialNumber) {
  Verification v(1);
  v.average().APERTURE = 150;
  v.average().APP->OVERALL = 3.5f;
  v.reader().SERIALNUMBER = 255;
  const auto tags = v.tags();
  EXPECT_EQ(value_of(*tags, "Aperture"), "150");
  // The aperture reference is always two digits, zero-padded: 150 gives 06 and 250 gives 10.
  EXPECT_EQ(value_of(*tags, "ApertureRefNum"), "06");
  // GradeISO is grade/aperture reference/wavelength, and a wavelength of 0 becomes Unknown.
  // SerialNumber is four upper-case hex digits: 255 gives 00FF.
  EXPECT_EQ(value_of(*tags, "GradeISO"), "3.5/06/660");
  EXPECT_EQ(value_of(*tags, "SerialNumber"), "00FF");
  EXPECT_EQ(value_of(*tags, "Wavelength"), "660");
  EXPECT_EQ(value_of(*tags, "SizeOfSample"), "33000");

  v.average().APERTURE = 250;
  v.reader().SERIALNUMBER = 0xABCD;
  v.reader().WAVELENGTH = 0;
  const auto others = v.tags();
  EXPECT_EQ(value_of(*others, "ApertureRefNum"), "10");
  EXPECT_EQ(value_of(*others, "GradeISO"), "3.5/10/Unknown");
  EXPECT_EQ(value_of(*others, "SerialNumber"), "ABCD");
}

TEST(VerificationTags, EncodationQuotesItemsWithBlanksControlsAndQuotes) {
  struct Case {
    SYMB_E symbology;
    std::initializer_list<uint32_t> words;
    std::string expected;
  };
  // Each codeword becomes one item, separated by single spaces. An item containing a blank, a
  // control character or a quote is wrapped in double quotes, with inner quotes doubled: the C39
  // quote codeword becomes """" and a tab becomes a quoted tab. No codewords give an empty string.
  const Case cases[] = {
      {EAN, {0x2A, 0x05, 0x2B, 0x13, 0x2C, 0x3A, 0x2E, 0x01, 0x2F, 0x12}, "<|| 5b || 3a ||> \" +\" 1b . 2a"},
      {C39, {'*', 'A', ' ', '"', '*'}, "* A _ \"\"\"\" *"},
      {C39, {0x09}, "\"\t\""},
      {ITF, {10, 0x12, 11}, "Start 12 Stop"},
      {EAN, {}, ""},
  };
  for (const Case& c : cases) {
    Verification v(1);
    *v.average().SYMP = c.symbology;
    // The average and scan 0 get the same words, so the overall and _1 tags must give the same
    // text.
    Verification::set_codewords(v.average(), c.words);
    v.slot(0).BCP->SYMB = c.symbology;
    Verification::set_codewords(v.scan(0), c.words);
    const auto tags = v.tags();
    EXPECT_EQ(value_of(*tags, "Encodation"), c.expected);
    EXPECT_EQ(value_of(*tags, "Encodation_1"), c.expected);
  }
}

TEST(VerificationTags, WorstGradesOverTheScans) {
  Verification v(3);
  const float overall[] = {3.5f, 1.5f, 2.5f};
  const float decode[] = {4.0f, 4.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    *v.scan(i).APP = ANSIPARM_T{4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, decode[i], overall[i]};
    v.scan(i).APP->MODULATION = 2.0f + i;
  }
  v.average().APP->OVERALL = 2.7f;
  const auto tags = v.tags();
  // Suffixes start at 1, so with three scans grade_4 does not exist. The worst modulation is scan
  // 1's 2.0, graded C, and scan 3's decode 0 gives worst 0.0 and F.
  EXPECT_EQ(value_of(*tags, "Grade"), "2.7");  // the average, not any scan's
  EXPECT_EQ(value_of(*tags, "Grade_2"), "1.5");
  EXPECT_EQ(value_of(*tags, "grade_3"), "2.5");
  EXPECT_EQ(value_of(*tags, "grade_4"), "<missing>");
  EXPECT_EQ(value_of(*tags, "WorstModulation"), "2.0");
  EXPECT_EQ(value_of(*tags, "WorstModulationANSI"), "C");
  EXPECT_EQ(value_of(*tags, "WorstDecode"), "0.0");
  EXPECT_EQ(value_of(*tags, "WorstDecodeANSI"), "F");
  EXPECT_EQ(value_of(*tags, "WorstRMin"), "4.0");
  EXPECT_EQ(value_of(*tags, "NumScans"), "3");
  EXPECT_EQ(value_of(*tags, "ScanCount"), "3");

  // A grade that is not a number (a damaged file) is the worst and no pass.
  v.scan(1).APP->DEFECTS = std::numeric_limits<float>::quiet_NaN();
  const auto damaged = v.tags();
  EXPECT_EQ(value_of(*damaged, "WorstDefects"), "nan");
  EXPECT_EQ(value_of(*damaged, "WorstDefectsANSI"), "F");
  EXPECT_EQ(value_of(*damaged, "DefectsANSI_2"), "F");
}

TEST(VerificationTags, WorstGradesWithOneScanAreThatScansGrades) {
  // With one scan, each of the seven families' Worst value and Worst letter must equal that scan's
  // _1 tags.
  Verification v(1);
  *v.scan(0).APP = ANSIPARM_T{3.0f, 2.0f, 1.0f, 0.5f, 3.5f, 2.5f, 4.0f, 0.5f};
  const auto tags = v.tags();
  for (const char* family : {"RMin", "SymbolContrast", "MinEdgeContrast", "Modulation", "Defects",
                             "Decodability", "Decode"}) {
    EXPECT_EQ(value_of(*tags, std::string("Worst") + family), value_of(*tags, std::string(family) + "_1"))
        << family;
    EXPECT_EQ(value_of(*tags, std::string("Worst") + family + "ANSI"),
              value_of(*tags, std::string(family) + "ANSI_1"))
        << family;
  }
}

TEST(VerificationTags, GeneralSpecificationsOffChangesOnlyTheNamedTags) {
  // An ITF-14 printed at 400 micrometres: too narrow by the GS1 rules.
  Verification v(1);
  for (CODEINFO_T* code : {&v.average(), &v.scan(0)}) {
    *code->SYMP = ITF;
    Verification::set_text(*code, "15400141288763");
    Verification::set_codewords(*code, {10, 0x15, 0x40, 0x01, 0x41, 0x28, 0x87, 0x63, 11});
    code->TIP->NBW = 400.0f;
  }
  v.slot(0).BCP->BC = 40;
  // Table built once with general specifications and once without.
  const auto with_rules = as_map(*v.tags(true));
  const auto without = as_map(*v.tags(false));
  // The at() calls below throw on a key absent from the other table, so together with equal sizes
  // they prove both tables have the same keys.
  ASSERT_EQ(with_rules.size(), without.size());
  std::set<std::string> changed;
  for (const auto& [key, value] : with_rules)
    if (without.at(key) != value) changed.insert(key);
  // Only the symbology and magnification tags may differ. With the rules, a 14-digit ITF is named
  // ITF-14 and its magnification checked.
  EXPECT_EQ(changed, (std::set<std::string>{"symbology", "magnification", "magnificationok",
                                            "magnification_1", "magnificationok_1"}));
  EXPECT_EQ(with_rules.at("symbology"), "ITF-14");
  EXPECT_EQ(without.at("symbology"), "ITF");
  EXPECT_EQ(with_rules.at("magnification"), "39");
  EXPECT_EQ(without.at("magnification"), "0");
  EXPECT_EQ(with_rules.at("magnificationok_1"), "False");
  EXPECT_EQ(without.at("magnificationok_1"), "True");
}

TEST(ScanTags, PerScanAndPerCharacterKeys) {
  Verification v(2);
  // Only scan 2 gets characters, 12 of them with 4 elements each.
  v.slot(1).TSP->CC = 12;
  for (int j = 0; j < 12; ++j) v.slot(1).TSP->CGP[j].COUNT = 4;
  v.slot(1).BCP->BC = 49;
  const auto tags = v.tags();
  EXPECT_EQ(value_of(*tags, "TradCharCount_1"), "0");
  EXPECT_EQ(value_of(*tags, "TradCharCount_2"), "12");
  for (int j = 0; j < 12; ++j) {
    // Per-character keys put the character index before the scan suffix, counting characters from
    // 0.
    EXPECT_NE(value_of(*tags, "traddeviations_" + std::to_string(j) + "_2"), "<missing>");
    EXPECT_NE(value_of(*tags, "TradDeviationsTenThousandths_" + std::to_string(j) + "_2"), "<missing>");
  }
  EXPECT_EQ(value_of(*tags, "traddeviations_12_2"), "<missing>");
  EXPECT_EQ(value_of(*tags, "traddeviations_0_1"), "<missing>");
  // Every scan has the whole block, in the same order.
  size_t first = 0, second = 0;
  for (const std::string& key : tags->keys()) {
    first += key.ends_with("_1");
    second += key.ends_with("_2");
  }
  // Scan 2 has two per-character keys for each of its 12 characters, so 24 more keys end in _2
  // than end in _1.
  EXPECT_EQ(second, first + 24);
}

TEST(ScanTags, CharacterWidthsFollowOneAnother) {
  // Two Code 39 characters of 10 elements (the last one the gap), from the
  // second width on.
  Verification v(1);
  BARCODE_T& bc = *v.slot(0).BCP;
  bc.SYMB = C39;
  bc.BC = 20;
  // BARS[0..20] hold 300, 307, ... 440, so every width differs and a wrongly placed slice changes
  // the result.
  for (int i = 0; i <= 20; ++i) bc.BARS[i] = static_cast<uint16_t>(300 + 7 * i);
  TRADSCAN_T& ts = *v.slot(0).TSP;
  ts.CC = 2;
  for (int j = 0; j < 2; ++j) {
    CHARGAIN_T& c = ts.CGP[j];
    c.COUNT = 10;
    c.SELEM = 9;
    c.PATT = j == 0 ? 0x034u : 0x109u;
    c.Z = 320.0f;
    c.N = 2.5f;
  }
  const auto tags = v.tags();
  for (int j = 0; j < 2; ++j) {
    // Character j's widths start at BARS[1 + 10 j], skipping the first width, ten per character.
    const std::span<const uint16_t> own(bc.BARS + 1 + 10 * j, 10);
    EXPECT_EQ(value_of(*tags, "TradDeviations_" + std::to_string(j) + "_1"),
              tallioutils::CALCULATEDEVIATIONS(ts.CGP[j], C39, own, 33.0f))
        << j;
    // The two deviation tags differ only in the scale passed: 33.0 for one, 33000 / 2540 for
    // ten-thousandths.
    EXPECT_EQ(value_of(*tags, "TradDeviationsTenThousandths_" + std::to_string(j) + "_1"),
              tallioutils::CALCULATEDEVIATIONS(ts.CGP[j], C39, own, 33000 / 2540.0f))
        << j;
  }
}

TEST(ScanTags, StructureMarginsAndProfile) {
  Verification v(2);
  // numelements is BC − 1: 0 gives -1 and 60 gives 59.
  v.slot(0).ASP->BC = 0;
  // structure is the error mask printed as a signed 32-bit number, so the set high bit makes it
  // negative. With only the high bit and ERRMASK_CD set, the structure still counts as ok.
  v.slot(0).BCP->ERRMASK = 0x80000000u | ERRMASK_CD;
  // Margins marked not checked or dodgy both count as ok; only MARGIN_BAD fails. lightmarginok is
  // false if either side fails, and the overall margin tags fail if any scan fails.
  v.slot(0).TSP->LMAR.VALIDITY = MARGIN_NOCHK;
  v.slot(0).TSP->RMAR.VALIDITY = MARGIN_DODGY;
  ANALOGUE_T& profile = *v.slot(0).ANP;
  // The profile reads MEM[START .. START + COUNT − 1] and shows each sample as a percent of 65280,
  // not of ADMAX: 32640 gives 50.
  profile.ANALOGUE_START = 5;
  profile.ANALOGUE_COUNT = 3;
  profile.MEM[5] = 0;
  profile.MEM[6] = 32640;
  profile.MEM[7] = 65280;
  v.slot(1).ASP->BC = 60;
  v.slot(1).BCP->ERRMASK = ERRMASK_BADCHAR | ERRMASK_NEGATIVE;
  v.slot(1).TSP->RMAR.VALIDITY = MARGIN_BAD;
  const auto tags = v.tags();
  const std::map<std::string, std::string> expected = {
      {"numelements_1", "-1"},       {"structure_1", "-2146959360"},
      {"structureok_1", "True"},     {"imagepolarity_1", "Positive"},
      {"leftmarginok_1", "True"},    {"rightmarginok_1", "True"},
      {"lightmarginok_1", "True"},   {"profilevalcount_1", "3"},
      {"profilevals_1", "0 50 100"}, {"numelements_2", "59"},
      {"structureok_2", "False"},    {"imagepolarity_2", "Negative"},
      {"rightmarginok_2", "False"},  {"lightmarginok_2", "False"},
      {"profilevalcount_2", "0"},    {"profilevals_2", ""},
      {"rightmarginok", "False"},    {"leftmarginok", "True"},
      {"lightmarginok", "False"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(value_of(*tags, key), value) << key;
}

TEST(VerificationTags, DatesUseTheOffsetInForceAtTheirOwnTime) {
  struct Case {
    const char* tz;
    int32_t when;
    const char *date, *uk, *us, *compact, *time;
  };
  // POSIX TZ offsets are west-positive: XYZ-5:30 turns 16:00 UTC into 21:30, and XYZ+10 into
  // 06:00. 1720000000 falls in CEST, UTC+2, giving 11:46:40. 1704067199 is 2023-12-31 23:59:59
  // UTC, which CET's +1 turns into 00:59:59 on 1 January. DateUK and DateUS drop leading zeros and
  // use two-digit years.
  const Case cases[] = {
      {"UTC0", 1710000000, "2024-03-09", "9/3/24", "3/9/24", "20240309-160000", "16:00:00"},
      {"XYZ-5:30", 1710000000, "2024-03-09", "9/3/24", "3/9/24", "20240309-213000", "21:30:00"},
      {"XYZ+10", 1710000000, "2024-03-09", "9/3/24", "3/9/24", "20240309-060000", "06:00:00"},
      // Summer and winter time of one zone, whatever the time of the run.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1720000000, "2024-07-03", "3/7/24", "7/3/24",
       "20240703-114640", "11:46:40"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1704067199, "2024-01-01", "1/1/24", "1/1/24",
       "20240101-005959", "00:59:59"},
      {"UTC0", 0, "1970-01-01", "1/1/70", "1/1/70", "19700101-000000", "00:00:00"},
  };
  for (const Case& c : cases) {
    // Scoped per case, so each iteration restores TZ before the next sets its own.
    TimeZone zone(c.tz);
    Verification v(1);
    v.psp().WHEN = c.when;
    // LASTCAL gets the same instant, so LastCalISO must go through the same conversion as the
    // verification date.
    v.reader().LASTCAL = c.when;
    const auto tags = v.tags();
    EXPECT_EQ(value_of(*tags, "Date"), c.date) << c.tz;
    EXPECT_EQ(value_of(*tags, "DateISO"), c.date) << c.tz;
    EXPECT_EQ(value_of(*tags, "LastCalISO"), c.date) << c.tz;
    EXPECT_EQ(value_of(*tags, "DateUK"), c.uk) << c.tz;
    EXPECT_EQ(value_of(*tags, "DateUS"), c.us) << c.tz;
    EXPECT_EQ(value_of(*tags, "DateTimeCompact"), c.compact) << c.tz;
    EXPECT_EQ(value_of(*tags, "Time"), c.time) << c.tz;
  }
}

TEST(VerificationTags, VersionSplitAtTheFirstSemicolon) {
  struct Case {
    std::string version;
    const char *ui, *core;
  };
  // UIVersion is the text before the first semicolon. CoreVersion starts two characters after it,
  // so "a; b; c" gives "b; c" and "a;b" gives an empty core.
  const Case cases[] = {
      {"snapcap 1.2; gradex 2.0", "snapcap 1.2", "gradex 2.0"},
      {"a; b; c", "a", "b; c"},
      {"noversion", "", "oversion"},
      {"ui;", "ui", ""},
      {"ui; ", "ui", ""},
      {"a;b", "a", ""},
      {";", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    Verification v(1);
    std::strcpy(v.psp().VERSION, c.version.c_str());
    const auto tags = v.tags();
    EXPECT_EQ(value_of(*tags, "UIVersion"), c.ui) << c.version;
    EXPECT_EQ(value_of(*tags, "CoreVersion"), c.core) << c.version;
  }
  // A text filling its whole buffer, without an end.
  Verification v(1);
  // With no terminator and ';' at index 10, CoreVersion runs from index 12 to the buffer's end,
  // giving VERSIONLENGTH − 12 characters.
  std::memset(v.psp().VERSION, 'v', VERSIONLENGTH);
  v.psp().VERSION[10] = ';';
  EXPECT_EQ(value_of(*v.tags(), "CoreVersion"), std::string(VERSIONLENGTH - 12, 'v'));
}

TEST(VerificationTags, FixedTagsAndRegionalSeparator) {
  Verification v(1);
  v.average().APP->OVERALL = 3.5f;
  v.average().TIP->NBW = 330.0f;
  Verification::set_text(v.average(), std::string("\x80" "01&\x1D", 5));
  TRegionalSettings comma;
  comma.COMMON.decimal_separator = ',';
  // A comma separator changes every decimal tag, including the one inside GradeISO.
  const auto tags = v.tags(true, comma);
  EXPECT_EQ(value_of(*tags, "Grade"), "3,5");
  EXPECT_EQ(value_of(*tags, "XDimImperial"), "0,0130");
  EXPECT_EQ(value_of(*tags, "GradeISO"), "3,5/00/660");
  EXPECT_EQ(value_of(*tags, "ScanIndex"), "1");
  EXPECT_EQ(value_of(*tags, "PluginIndex"), "none");
  // The printable bytes 0, 1 and & pass through unchanged; the two bytes outside printable ASCII
  // are replaced by other text.
  EXPECT_EQ(value_of(*tags, "Code"), "\xB9" "01&\xABGS\xBB");
  EXPECT_EQ(value_of(*tags, "SymbologyNumber"), "0");
}

TEST(VerificationTags, TagsAreAddedInTheirFixedOrder) {
  Verification v(1);
  const auto tags = v.tags();
  // The verification tags come first, 69 of them at indices 0 to 68, ending with encodation. A
  // per-scan block of 45 follows, beginning at grade_1, then 14 worst tags: seven families, each
  // with a value and a letter.
  const std::vector<std::string> first(tags->keys().begin(), tags->keys().begin() + 12);
  EXPECT_EQ(first, (std::vector<std::string>{"code", "symbology", "symbologynumber", "date",
                                             "dateuk", "dateus", "dateiso", "datetimecompact",
                                             "time", "grade", "gradeansi", "gradeiso"}));
  EXPECT_EQ(tags->keys()[68], "encodation");
  EXPECT_EQ(tags->keys()[69], "grade_1");
  EXPECT_EQ(tags->keys().back(), "worstdecodeansi");
  EXPECT_EQ(tags->size(), 69u + 45u + 14u);
}

TEST(DamagedVerification, CountsBeyondCapacityAreClipped) {
  Verification v(3);
  // Slots exist for three scans only. NumScans and READABLESCANS must both report 3, and no key
  // beyond _3 may appear.
  v.psp().NUMSCANS = 50;  // more than the slots
  for (int i = 0; i < 3; ++i) {
    SCANINFO_T& s = v.slot(i);
    // CC 500 is clipped to 100 characters, keeping indices 0 to 99.
    s.TSP->CC = 500;
    for (int j = 0; j < CODESIZE; ++j) {
      s.TSP->CGP[j].COUNT = 60000;
      s.TSP->CGP[j].SELEM = 60000;
      s.TSP->CGP[j].CMODS = 60000;
    }
    s.BCP->SYMB = EAN;
    s.BCP->BC = 65535;
    // A start of 8000 with a huge count yields 192 samples. Starts of -5 and 9000 yield none.
    s.ANP->ANALOGUE_START = 8000;
    s.ANP->ANALOGUE_COUNT = 100000;
    s.BCP->RAW->COUNT = 1000;
    s.COP->AIP->MODULATION = std::numeric_limits<float>::infinity();
    s.COP->TIP->GAIN = 1e38f;
  }
  v.slot(1).ANP->ANALOGUE_START = -5;
  v.slot(2).ANP->ANALOGUE_START = 9000;
  v.average().RAW->COUNT = 0xFFFFFFFFu;
  v.average().COOKED->LEN = 255;
  std::memset(v.average().COOKED->TEXT, 'A', CODESIZE - 1);
  v.average().APP->OVERALL = std::numeric_limits<float>::infinity();
  v.average().TIP->NBW = std::numeric_limits<float>::max();
  std::memset(v.psp().VERSION, 'x', VERSIONLENGTH);

  const auto tags = v.tags();
  EXPECT_EQ(value_of(*tags, "NumScans"), "3");
  EXPECT_EQ(READABLESCANS(&v.psp()), 3);
  EXPECT_EQ(value_of(*tags, "grade_3"), "0.0");
  EXPECT_EQ(value_of(*tags, "grade_4"), "<missing>");
  EXPECT_EQ(value_of(*tags, "TradCharCount_1"), "100");
  EXPECT_NE(value_of(*tags, "TradDeviations_99_1"), "<missing>");
  EXPECT_EQ(value_of(*tags, "TradDeviations_100_1"), "<missing>");
  EXPECT_EQ(value_of(*tags, "ProfileValCount_1"), "192");
  EXPECT_EQ(value_of(*tags, "ProfileValCount_2"), "0");
  EXPECT_EQ(value_of(*tags, "ProfileValCount_3"), "0");
  EXPECT_EQ(value_of(*tags, "Code"), std::string(CODESIZE - 1, 'A'));
  EXPECT_EQ(value_of(*tags, "Grade"), "inf");
  EXPECT_EQ(value_of(*tags, "ModulationPercent_1"), "inf");
  // 1e38f as a percent is printed in full, without an exponent. FLT_MAX gives a 39-character XDim.
  EXPECT_EQ(value_of(*tags, "Gain_1"), "9999999680285692465065626076917320908800");
  EXPECT_EQ(value_of(*tags, "XDim").size(), 39u);
  // The version buffer holds no semicolon and no terminator. UIVersion comes out empty, and
  // CoreVersion takes all but one character.
  EXPECT_EQ(value_of(*tags, "UIVersion"), "");
  EXPECT_EQ(value_of(*tags, "CoreVersion"), std::string(VERSIONLENGTH - 1, 'x'));
}

TEST(DamagedVerification, MissingRecordsGiveAnEmptyTable) {
  std::unique_ptr<TTagResultArray> table;
  INITTAGRESULTARRAY(table, nullptr, true);
  ASSERT_NE(table, nullptr);
  // A null record still produces a table, one with no tags.
  EXPECT_EQ(table->size(), 0u);

  Verification v(1);
  ANSIPARM_T* const grades = v.slot(0).COP->APP;
  v.slot(0).COP->APP = nullptr;  // restored before the verification is freed
  const auto tags = v.tags();
  // A scan whose grades record is null reads as grade 0.0.
  EXPECT_EQ(value_of(*tags, "Grade_1"), "0.0");
  v.slot(0).COP->APP = grades;
}

}  // namespace
}  // namespace tallio
