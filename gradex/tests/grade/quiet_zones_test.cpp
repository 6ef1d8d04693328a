// Nominal quiet zones per symbology and variant, their measurement and validity.
#include "grade/quiet_zones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "support/grading_fixture.h"

namespace gradex {
namespace {

using testing::DefaultSettings;
using testing::ScanFixture;

// EAN/UPC character records as the EAN/UPC decoder's codewords name them:
// 42 start guard, digits (0x10 odd parity), 43 centre, 44 end guard, 45 the
// UPC-E end guard, 46 add-on guard, 47 add-on delimiter.
std::vector<uint32_t> left_digits(const std::string& parity) {
  // Builds one record per parity letter: digits cycle 1 to 9, and 'O' adds 0x10. For example, "OE"
  // gives 0x11, then 0x02.
  std::vector<uint32_t> d;
  for (size_t i = 0; i < parity.size(); ++i) d.push_back((parity[i] == 'O' ? 0x10u : 0u) + 1 + i % 9);
  return d;
}

// Full EAN-13/UPC-A sequence of 15 records: start guard, six parity-coded left digits, centre
// guard, six right digits 0x30 to 0x35, end guard.
std::vector<uint32_t> ean13(const std::string& parity) {
  std::vector<uint32_t> r{42};
  for (uint32_t d : left_digits(parity)) r.push_back(d);
  r.push_back(43);
  for (int i = 0; i < 6; ++i) r.push_back(0x30 + i);
  r.push_back(44);
  return r;
}

std::vector<uint32_t> ean8() {
  std::vector<uint32_t> r{42, 0x11, 0x12, 0x13, 0x14, 43, 0x35, 0x36, 0x37, 0x38, 44};
  return r;
}

// UPC-E has no centre guard; its digits go straight to the UPC-E end guard 45.
std::vector<uint32_t> upce(const std::string& parity) {
  std::vector<uint32_t> r{42};
  for (uint32_t d : left_digits(parity)) r.push_back(d);
  r.push_back(45);
  return r;
}

// Add-on digits follow guard 46 and are separated by delimiter 47, so two digits give 46, 0x11,
// 47, 0x12.
std::vector<uint32_t> with_add_on(std::vector<uint32_t> r, int digits) {
  r.push_back(46);
  for (int i = 0; i < digits; ++i) {
    if (i > 0) r.push_back(47);
    r.push_back(0x11 + i);
  }
  return r;
}

// Expected nominal quiet zone before and after the symbol, in modules, each with the leeway the
// judgement allows below it.
struct NominalCase {
  const char* name;
  SYMB_E symb;
  std::vector<uint32_t> records;
  uint16_t before;
  float before_leeway;
  uint16_t after;
  float after_leeway;
};

TEST(NominalQuietZones, TablePerSymbologyAndVariant) {
  // ORed into the middle DataBar record only in the Limited case, which is the one expecting a
  // 5-module trailing zone.
  const uint32_t limited = 0x08000000;
  const NominalCase cases[] = {
      {"EAN-13 first digit 5", EAN, ean13("OEEOOE"), 11, 1.0f, 7, 0.8f},
      {"UPC-A", EAN, ean13("OOOOOO"), 9, 1.0f, 9, 1.0f},
      {"EAN-13 first digit 1", EAN, ean13("OOEOEE"), 11, 1.0f, 7, 0.8f},
      {"EAN-8", EAN, ean8(), 7, 0.8f, 7, 0.8f},
      {"EAN-13 + 5", EAN, with_add_on(ean13("OEEOOE"), 5), 11, 1.0f, 5, 0.8f},
      {"UPC-A + 2", EAN, with_add_on(ean13("OOOOOO"), 2), 9, 1.0f, 5, 0.8f},
      {"UPC-E number system 0", EAN, upce("EEEOOO"), 9, 1.0f, 7, 0.8f},
      // Number system 1 flips every parity, but needs the same margins.
      {"UPC-E number system 1, check 0", EAN, upce("OOOEEE"), 9, 1.0f, 7, 0.8f},
      {"UPC-E number system 1, check 1", EAN, upce("OOEOEE"), 9, 1.0f, 7, 0.8f},
      // Every add-on needs its 5 trailing modules.
      {"EAN-8 + 2", EAN, with_add_on(ean8(), 2), 7, 0.8f, 5, 0.8f},
      {"UPC-E + 2", EAN, with_add_on(upce("EEOEOO"), 2), 9, 1.0f, 5, 0.8f},
      {"UPC-E + 5", EAN, with_add_on(upce("OOEOEE"), 5), 9, 1.0f, 5, 0.8f},
      {"EAN/UPC without records", EAN, {}, 9, 0.5f, 9, 0.5f},
      {"GS1 DataBar", RSS, {0xFFFFFF, 1234, 17, 0xFFFFFF}, 1, 0.5f, 1, 0.5f},
      {"GS1 DataBar Limited", RSS, {0xFFFFFD, 1234, limited | 3, 0xFFFFFE}, 1, 0.5f, 5, 0.5f},
      {"Code 39", C39, {43, 1, 2, 43}, 10, 0.5f, 10, 0.5f},
      {"Code 128", C128, {104, 1, 2, 3, 106}, 10, 0.5f, 10, 0.5f},
      {"no symbology", NOSYMB, {}, 10, 0.5f, 10, 0.5f},
  };
  // A fresh fixture per case keeps one case's margins or records from leaking into the next.
  for (const auto& c : cases) {
    ScanFixture f;
    f.bc.SYMB = c.symb;
    // The character count must match the records written below, or the records are not seen.
    f.ts.CC = static_cast<uint16_t>(c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) f.cgp[i].C = c.records[i];
    nominal_quiet_zones(library_symbologies(), f.scan);
    EXPECT_EQ(f.ts.LMAR.NOMINAL, c.before) << c.name;
    EXPECT_FLOAT_EQ(f.ts.LMAR.LEEWAY, c.before_leeway) << c.name;
    EXPECT_EQ(f.ts.RMAR.NOMINAL, c.after) << c.name;
    EXPECT_FLOAT_EQ(f.ts.RMAR.LEEWAY, c.after_leeway) << c.name;
  }
}

struct ValidityCase {
  float modules;
  uint16_t actual;
  bool measurable;
  bool edge;
  MVAL_E validity;
};

// Every case uses nominal 10 and leeway 0.5. At 10 modules or more the zone is OK, between 9.5 and
// 10 it is DODGY, and at 9.5 or less it is BAD, unless the width reached the timeout.
TEST(QuietZoneValidity, JudgementTable) {
  DefaultSettings settings;  // timeout 8192
  const ValidityCase cases[] = {
      {10.0f, 3200, true, true, MARGIN_OK},
      {9.6f, 3072, true, true, MARGIN_DODGY},
      {9.5f, 3040, true, true, MARGIN_BAD},  // 10 >= 9.5 + 0.5
      {12.0f, 3840, true, false, MARGIN_TIMEOUT},
      {12.0f, 8192, true, true, MARGIN_TIMEOUT},
      {9.0f, 8192, true, true, MARGIN_NOCHK},
      {9.0f, 8191, true, true, MARGIN_BAD},
      {0.0f, 0, true, true, MARGIN_BAD},  // a quiet zone of no width is too small
      {0.0f, 0, true, false, MARGIN_BAD},
      {0.0f, 0, false, true, MARGIN_UNKNOWN},
      {12.0f, 3840, false, true, MARGIN_UNKNOWN},
  };
  for (const auto& c : cases) {
    // Zero-initialised, so VALIDITY and any other field start from zero in each case.
    MARGINFO_T m{};
    m.NOMINAL = 10;
    m.LEEWAY = 0.5f;
    m.MODULES = c.modules;
    m.ACTUAL = c.actual;
    EXPECT_EQ(quiet_zone_validity(m, c.measurable, c.edge), c.validity)
        << c.modules << " modules, " << c.actual << " timer units";
  }
}

// A timeout of 65636 truncated to 16 bits is 100, so an ACTUAL of 200 already counts as a timeout.
TEST(QuietZoneValidity, TimeoutIsComparedAsSixteenBits) {
  DefaultSettings settings;
  general().timeout = 65536 + 100;  // as 16 bits: 100
  MARGINFO_T m{};
  m.NOMINAL = 10;
  m.LEEWAY = 0.5f;
  m.MODULES = 12.0f;
  m.ACTUAL = 200;
  EXPECT_EQ(quiet_zone_validity(m, true, true), MARGIN_TIMEOUT);
}

// Module width at each end is the mean Z of the first or last marginz characters. Here the default
// gives (100+200+300)/3 = 200 and (300+400+500)/3 = 400.
TEST(ModuleWidth, AveragedOverMarginzCharactersAtEachEnd) {
  DefaultSettings settings;
  ScanFixture f;
  f.set_char_z({100, 200, 300, 400, 500});
  EXPECT_FLOAT_EQ(left_module_width(f.ts), 200);
  EXPECT_FLOAT_EQ(right_module_width(f.ts), 400);
  general().marginz = 0;
  // With marginz 0 the mean is taken over all characters: 1500/5 = 300.
  EXPECT_FLOAT_EQ(left_module_width(f.ts), 300);
  EXPECT_FLOAT_EQ(right_module_width(f.ts), 300);
  general().marginz = 3;
  f.set_char_z({100, 200});
  // With fewer characters than marginz, the mean covers those present: (100+200)/2 = 150.
  EXPECT_FLOAT_EQ(left_module_width(f.ts), 150);
  EXPECT_FLOAT_EQ(right_module_width(f.ts), 150);
  f.set_char_z({});
  // With no characters, the width is 0 rather than a division by zero.
  EXPECT_FLOAT_EQ(left_module_width(f.ts), 0);
}

TEST(MeasureQuietZones, WidthsInSamplesBecomeTimerUnitsAndModules) {
  DefaultSettings settings;
  ScanFixture f;
  f.set_char_z({320, 320, 320, 640, 640, 640});
  f.as.BC = 4;
  f.bip[0].WIDTH = 105.5f;  // samples
  f.bip[4].WIDTH = 3000.0f;
  f.ts.LMAR.NOMINAL = 10;
  f.ts.RMAR.NOMINAL = 10;
  // bip[BC] is the element after the last bar, holding the trailing quiet zone width.
  measure_quiet_zones(f.scan, f.bip[0].WIDTH, f.bip[f.as.BC].WIDTH);
  EXPECT_EQ(f.ts.LMAR.ACTUAL, 3376);  // trunc(32 x 105.5)
  EXPECT_FLOAT_EQ(f.ts.LMAR.MODULES, 3376.0f / 320);
  EXPECT_EQ(f.ts.RMAR.ACTUAL, 65535);  // 96000 timer units saturate
  EXPECT_FLOAT_EQ(f.ts.RMAR.MODULES, 65535.0f / 640);
  // The trailing zone saturated at 65535, which is past the default timeout, so it is judged
  // TIMEOUT.
  judge_quiet_zones(f.scan, true, false);
  EXPECT_EQ(f.ts.LMAR.VALIDITY, MARGIN_OK);
  EXPECT_EQ(f.ts.RMAR.VALIDITY, MARGIN_TIMEOUT);
}

// Leading zone 100 samples and trailing zone 0, both against a nominal of 10 modules.
TEST(MeasureQuietZones, NothingToMeasureInIsUnknownAndNoWidthIsBad) {
  DefaultSettings settings;
  ScanFixture f;
  f.as.BC = 2;
  f.bip[0].WIDTH = 100.0f;
  f.bip[2].WIDTH = 0.0f;
  f.ts.LMAR.NOMINAL = f.ts.RMAR.NOMINAL = 10;

  // No character records: no module width.
  measure_quiet_zones(f.scan, f.bip[0].WIDTH, f.bip[f.as.BC].WIDTH);
  // With no module width, MODULES stays 0 and neither zone can be judged, so both are UNKNOWN
  // rather than BAD.
  judge_quiet_zones(f.scan, true, true);
  EXPECT_EQ(f.ts.LMAR.MODULES, 0.0f);
  EXPECT_EQ(f.ts.LMAR.VALIDITY, MARGIN_UNKNOWN);
  EXPECT_EQ(f.ts.RMAR.VALIDITY, MARGIN_UNKNOWN);

  // Characters whose module width is 0 cannot measure it either.
  f.set_char_z({0, 0, 0});
  measure_quiet_zones(f.scan, f.bip[0].WIDTH, f.bip[f.as.BC].WIDTH);
  judge_quiet_zones(f.scan, true, true);
  EXPECT_EQ(f.ts.LMAR.MODULES, 0.0f);
  EXPECT_EQ(f.ts.LMAR.VALIDITY, MARGIN_UNKNOWN);

  // With a module width, a trailing quiet zone of no width is too small.
  f.set_char_z({320, 320, 320});
  // At 320 the leading zone is 3200/320 = 10 modules, exactly nominal and so OK. The trailing 0
  // samples give 0 timer units, which is BAD.
  measure_quiet_zones(f.scan, f.bip[0].WIDTH, f.bip[f.as.BC].WIDTH);
  judge_quiet_zones(f.scan, true, true);
  EXPECT_EQ(f.ts.LMAR.VALIDITY, MARGIN_OK);
  EXPECT_EQ(f.ts.RMAR.ACTUAL, 0);
  EXPECT_EQ(f.ts.RMAR.VALIDITY, MARGIN_BAD);
}

}  // namespace
}  // namespace gradex
