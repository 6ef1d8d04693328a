// Field value checks: check digits, decimal values, dates, times, country and currency
// codes and lists, the filler digit and the sub-field walk.
#include "field_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ai_table.h"
#include "iso_tables.h"
#include "test_support.h"

namespace elemval {
namespace {

using testing::FixedDate;

// The pointer goes to the last character and the count covers the digits before it. The result is
// the computed digit as a character; AI_ERR_CHECK_DIGIT is set when the found digit differs, and a
// non-digit adds AI_ERR_NON_NUMERIC. With no preceding digits, as in "0" and "5", the computed
// digit is '0'.
TEST(ElemvalCheckDigit, Gs1ModTen) {
  struct Case {
    std::string digits;  // the check digit last
    char computed;
    uint32_t flags;
  };
  const Case cases[] = {
      {"09501101020917", '7', 0},
      {"09501101020916", '7', AI_ERR_CHECK_DIGIT},
      {"106141410000000019", '9', 0},
      {"106141410000000012", '9', AI_ERR_CHECK_DIGIT},
      {"0950110102091X", '7', AI_ERR_NON_NUMERIC | AI_ERR_CHECK_DIGIT},
      {"0", '0', 0},
      {"5", '0', AI_ERR_CHECK_DIGIT},
  };
  for (const auto& c : cases) {
    uint32_t flags = 0;
    const char* cd = c.digits.c_str() + c.digits.size() - 1;
    EXPECT_EQ(AI_CheckCD(cd, static_cast<int32_t>(c.digits.size() - 1), &flags), c.computed)
        << c.digits;
    EXPECT_EQ(flags, c.flags) << c.digits;
  }
}

// The pointer, at offset 14, is the '7'. The 0x80 byte just before it is skipped, and the 13
// digits are read from offsets 0 to 12.
TEST(ElemvalCheckDigit, SkipsAnFnc1RightBeforeTheDigit) {
  const std::string digits = std::string("0950110102091") + '\x80' + '7';
  uint32_t flags = 0;
  EXPECT_EQ(AI_CheckCD(digits.c_str() + 14, 13, &flags), '7');
  EXPECT_EQ(flags, 0u);
}

TEST(ElemvalCheckDigit, ToleratesNullFlags) {
  const char gtin[] = "09501101020916";
  EXPECT_EQ(AI_CheckCD(&gtin[13], 13, nullptr), '7');
  EXPECT_EQ(::AI_CheckCD(&gtin[13], 13, nullptr), '7');
  // Through the C export, a null digit pointer returns 0.
  EXPECT_EQ(::AI_CheckCD(nullptr, 13, nullptr), 0);
}

// The indicator digit gives the decimal count: '3' turns 150 into 150 / 10^3 = 0.15, and '2' on
// "123" gives 1.23. Flags are not cleared by the call, so they stay 0 until the non-digit
// indicator returns 0.0 and sets AI_ERR_NON_NUMERIC.
TEST(ElemvalDecimalValue, FourthDigitPlacesThePoint) {
  uint32_t flags = 0;
  EXPECT_DOUBLE_EQ(AI_DecimalValue('3', "000150", &flags), 0.15);
  EXPECT_DOUBLE_EQ(AI_DecimalValue('0', "000150", &flags), 150.0);
  EXPECT_DOUBLE_EQ(AI_DecimalValue('5', "123456", &flags), 1.23456);
  EXPECT_DOUBLE_EQ(AI_DecimalValue('2', "123", &flags), 1.23);
  EXPECT_EQ(flags, 0u);
  EXPECT_DOUBLE_EQ(AI_DecimalValue('A', "000150", &flags), 0.0);
  EXPECT_EQ(flags, AI_ERR_NON_NUMERIC);
}

// The date used as today, the AI code, its data (YYMMDD, or MMYY for 8101) and the exact flags
// expected.
struct DateCase {
  CalendarDate today;
  const char* ai;
  const char* data;
  uint32_t flags;
};

// PrintTo lets gtest print a failing parameter readably instead of as raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << "AI " << c.ai << " " << c.data << " on " << c.today.year << "-" << c.today.month << "-"
      << c.today.day;
}

class ElemvalDateCheck : public ::testing::TestWithParam<DateCase> {};

// Readable test names: AI, data and today's date.
std::string date_case_name(const ::testing::TestParamInfo<DateCase>& info) {
  const DateCase& c = info.param;
  return std::string("AI") + c.ai + "_" + c.data + "_on_" +
         std::to_string(c.today.year * 10000 + c.today.month * 100 + c.today.day);
}

TEST_P(ElemvalDateCheck, Flags) {
  const DateCase& c = GetParam();
  FixedDate date(c.today);
  // Flags start at 0, so the comparison checks exactly the bits AI_CheckDate adds.
  uint32_t flags = 0;
  AI_CheckDate(c.ai, c.data, &flags);
  EXPECT_EQ(flags, c.flags) << "AI " << c.ai << " data " << c.data;
}

constexpr CalendarDate k8May2019{2019, 5, 8};

INSTANTIATE_TEST_SUITE_P(
    DayZeroPassedAndFuture, ElemvalDateCheck,
    ::testing::Values(
        // Best before / expiry: day 00 is the month's last day; earlier than today is passed.
        DateCase{k8May2019, "15", "190500", 0},
        DateCase{{2019, 6, 1}, "15", "190500", AI_ERR_PASSED_DATE},
        DateCase{{2019, 5, 31}, "15", "190500", 0},
        DateCase{k8May2019, "17", "190507", AI_ERR_PASSED_DATE},
        DateCase{k8May2019, "17", "190508", 0},
        DateCase{k8May2019, "7003", "190507", AI_ERR_PASSED_DATE},
        // Production / packaging: day 00 is the first day; later than today is future.
        DateCase{k8May2019, "11", "190500", 0},
        DateCase{{2019, 4, 30}, "11", "190500", AI_ERR_FUTURE_DATE},
        DateCase{k8May2019, "13", "190509", AI_ERR_FUTURE_DATE},
        DateCase{k8May2019, "8008", "190509", AI_ERR_FUTURE_DATE},
        DateCase{k8May2019, "11", "190508", 0},
        // Other date AIs have no day 00 and no passed or future check.
        DateCase{k8May2019, "12", "190500", AI_ERR_DAY},
        DateCase{k8May2019, "16", "190500", AI_ERR_DAY},
        DateCase{k8May2019, "7006", "190500", AI_ERR_DAY}, DateCase{k8May2019, "7007", "180101", 0},
        DateCase{k8May2019, "12", "991231", 0}),
    date_case_name);

INSTANTIATE_TEST_SUITE_P(
    DaysAndMonths, ElemvalDateCheck,
    ::testing::Values(DateCase{k8May2019, "17", "200230", AI_ERR_DAY},
                      DateCase{k8May2019, "17", "200229", 0},
                      DateCase{k8May2019, "17", "210229", AI_ERR_DAY},
                      DateCase{k8May2019, "12", "190431", AI_ERR_DAY},
                      DateCase{k8May2019, "12", "190430", 0},
                      DateCase{k8May2019, "12", "190532", AI_ERR_DAY},
                      DateCase{k8May2019, "12", "191301", AI_ERR_MONTH},
                      DateCase{k8May2019, "12", "190001", AI_ERR_MONTH},
                      DateCase{k8May2019, "17", "190001", AI_ERR_MONTH | AI_ERR_PASSED_DATE},
                      DateCase{k8May2019, "12", "201300", AI_ERR_MONTH | AI_ERR_DAY}),
    date_case_name);

INSTANTIATE_TEST_SUITE_P(CenturyWindow, ElemvalDateCheck,
                         ::testing::Values(
                             // 29 February of a year 00: 2000 and 2400 are leap years, 2100 is not.
                             DateCase{k8May2019, "12", "000229", 0},
                             DateCase{{2060, 1, 1}, "12", "000229", AI_ERR_DAY},
                             DateCase{{2440, 1, 1}, "12", "000229", 0},
                             // YY 70 seen from 2019 is 1970 (not future); YY 69 is 2069.
                             DateCase{k8May2019, "11", "700101", 0},
                             DateCase{k8May2019, "11", "690101", AI_ERR_FUTURE_DATE},
                             // Seen from 2060: YY 10 is 2110, YY 11 is 2011.
                             DateCase{{2060, 1, 1}, "17", "100101", 0},
                             DateCase{{2060, 1, 1}, "17", "110101", AI_ERR_PASSED_DATE}),
                         date_case_name);

INSTANTIATE_TEST_SUITE_P(ExpiryMonth, ElemvalDateCheck,
                         ::testing::Values(
                             // AI 8101: MMYY, the month's last day counts.
                             DateCase{k8May2019, "8101", "1220", 0},
                             DateCase{{2020, 12, 31}, "8101", "1220", 0},
                             DateCase{{2021, 1, 1}, "8101", "1220", AI_ERR_PASSED_DATE},
                             DateCase{k8May2019, "8101", "1320", AI_ERR_MONTH},
                             DateCase{k8May2019, "8101", "0220", 0}),
                         date_case_name);

// The second argument is the current year. In all four cases the chosen century places the year no
// more than 49 years back or 50 years ahead, for example 69 from 2019 becomes 2069 and 70 becomes
// 1970.
TEST(ElemvalDates, CenturyRule) {
  EXPECT_EQ(full_year(70, 2019), 1970);
  EXPECT_EQ(full_year(69, 2019), 2069);
  EXPECT_EQ(full_year(10, 2060), 2110);
  EXPECT_EQ(full_year(11, 2060), 2011);
  EXPECT_EQ(full_year(19, 2019), 2019);
}

TEST(ElemvalDates, ShortDataIsALengthError) {
  uint32_t flags = 0;
  // Four digits are too short for YYMMDD; only AI_ERR_LENGTH is set, and no month or day error.
  AI_CheckDate("17", "1905", &flags);
  EXPECT_EQ(flags, AI_ERR_LENGTH);
}

TEST(ElemvalDates, LocalDateIsTheComputersWhenNotFixed) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  const CalendarDate today = local_date();
  // Allow for a midnight between the two readings.
  EXPECT_TRUE(today.year == parts.tm_year + 1900 || today.month == 1);
  EXPECT_GE(today.day, 1);
  EXPECT_LE(today.month, 12);
}

TEST(ElemvalTimeCheck, Flags) {
  struct Case {
    const char* ai;
    const char* data;
    uint32_t flags;
  };
  // AI 8008's time may be HH, HHMM or HHMMSS. Lengths 1, 3 and 7 are length errors, while
  // out-of-range parts set the hour, minute or second flag.
  const Case cases[] = {
      {"8008", "12", 0},
      {"8008", "1230", 0},
      {"8008", "123059", 0},
      {"8008", "123", AI_ERR_LENGTH},
      {"8008", "1", AI_ERR_LENGTH},
      {"8008", "1230590", AI_ERR_LENGTH},
      {"8008", "24", AI_ERR_HOUR},
      {"8008", "2360", AI_ERR_MINUTE},
      {"8008", "000060", AI_ERR_SECOND},
      {"7003", "1299", AI_ERR_MINUTE},
      {"7003", "2400", AI_ERR_HOUR},
      {"7003", "123", 0},  // the length rule is AI 8008's alone
  };
  for (const auto& c : cases) {
    uint32_t flags = 0;
    AI_CheckTime(c.ai, c.data, &flags);
    EXPECT_EQ(flags, c.flags) << c.ai << " " << c.data;
  }
}

TEST(ElemvalCodeChecks, CountryAndCurrency) {
  AI_SUBFIELD sub{};
  uint32_t flags = 0;
  check_country_code("056", &sub, &flags);
  // The name ID is written into the sub-field even for unknown codes: "999" gets 240 and currency
  // "000" gets 414, alongside the error flag.
  EXPECT_EQ(sub.value_text_id, 18u);
  EXPECT_EQ(flags, 0u);
  check_country_code("999", &sub, &flags);
  EXPECT_EQ(sub.value_text_id, 240u);
  EXPECT_EQ(flags, AI_ERR_COUNTRY);
  flags = 0;
  check_currency_code("978", &sub, &flags);
  EXPECT_EQ(sub.value_text_id, 410u);
  EXPECT_EQ(flags, 0u);
  check_currency_code("000", &sub, &flags);
  EXPECT_EQ(sub.value_text_id, 414u);
  EXPECT_EQ(flags, AI_ERR_CURRENCY);
}

class ElemvalWithFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // Five zeroed sub-field records are allocated per test and released in TearDown.
    fields_.subfields = static_cast<AI_SUBFIELD*>(std::calloc(5, sizeof(AI_SUBFIELD)));
  }
  void TearDown() override { std::free(fields_.subfields); }
  // setup looks up the table row and split row for the code and prepares fields_ for that AI. It
  // is called again before each walk to reset the record.
  void setup(std::string_view code) {
    const int32_t index = AI_FindAI(code);
    AI_SetupFields(index, AI_FindSplit(ai_table()[index].code), &fields_);
  }
  AI_FIELDS fields_{};
};

TEST_F(ElemvalWithFields, CountryListOfAi423) {
  uint32_t flags = 0;
  // Seven digits give two full three-digit groups and one digit of a third. The third group gets a
  // record at offset 6 with the unknown-country ID, making count 3 and flags AI_ERR_LENGTH |
  // AI_ERR_COUNTRY.
  AI_CheckCountryList("0560760", &fields_, &flags);
  EXPECT_STREQ(fields_.ai, "423");
  EXPECT_EQ(fields_.count, 3);
  EXPECT_EQ(flags, AI_ERR_LENGTH | AI_ERR_COUNTRY);  // the third group is incomplete
  EXPECT_EQ(fields_.subfields[0].value_text_id, 18u);
  EXPECT_EQ(fields_.subfields[1].value_text_id, country_name_id("076"));
  EXPECT_EQ(fields_.subfields[2].value_text_id, 240u);
  EXPECT_EQ(fields_.subfields[2].offset, 6);
  EXPECT_EQ(fields_.subfields[2].type, AI_KIND_COUNTRY);
  EXPECT_EQ(fields_.subfields[2].title_text_id, 1304u);

  flags = 0;
  // Nine digits make three complete groups; only the unknown third code is flagged. Six digits
  // make two groups and count 2.
  AI_CheckCountryList("056076999", &fields_, &flags);
  EXPECT_EQ(fields_.count, 3);
  EXPECT_EQ(flags, AI_ERR_COUNTRY);
  flags = 0;
  AI_CheckCountryList("056076", &fields_, &flags);
  EXPECT_EQ(fields_.count, 2);
  EXPECT_EQ(flags, 0u);
}

TEST(ElemvalFillerCheck, LeadingZero) {
  const std::tuple<const char*, const char*, uint32_t> cases[] = {
      {"8003", "01234567890128", 0},
      {"8003", "11234567890128", AI_ERR_BAD_FORMAT},
      {"8102", "00", 0},
      {"8102", "10", AI_ERR_BAD_FORMAT},
      {"01", "1", 0}};
  for (const auto& [ai, data, expected] : cases) {
    uint32_t flags = 0;
    AI_CheckFiller(ai, data, &flags);
    EXPECT_EQ(flags, expected) << ai << " " << data;
  }
}

TEST_F(ElemvalWithFields, WalkAmountWithCurrency) {
  setup("3912");
  uint32_t flags = 0;
  DecimalResult decimal;
  // '2' is passed as the decimal digit. The first sub-field takes the currency 978 and the rest,
  // "123", becomes the value 1.23.
  AI_WalkSubfields("391", "978123", '2', &decimal, &fields_, &flags);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(fields_.count, 2);
  EXPECT_EQ(fields_.subfields[0].value_text_id, 410u);
  EXPECT_EQ(decimal.has_value, 1);
  EXPECT_DOUBLE_EQ(decimal.value, 1.23);

  // Flags are still 0 from the first walk, so the result shows exactly what the unknown currency
  // adds.
  AI_WalkSubfields("391", "999123", '2', &decimal, &fields_, &flags);
  EXPECT_EQ(flags, AI_ERR_CURRENCY);
  EXPECT_EQ(fields_.subfields[0].value_text_id, 414u);
}

TEST_F(ElemvalWithFields, WalkCountsTheSubfieldsReached) {
  FixedDate date(k8May2019);
  setup("8008");
  uint32_t flags = 0;
  // A date plus HH fills two sub-fields. With nine digits the one-digit remainder is a length
  // error.
  AI_WalkSubfields("8008", "19050812", '\0', nullptr, &fields_, &flags);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(fields_.count, 2);

  setup("8008");
  AI_WalkSubfields("8008", "190508123", '\0', nullptr, &fields_, &flags);
  EXPECT_EQ(flags, AI_ERR_LENGTH);

  setup("8101");
  flags = 0;
  AI_WalkSubfields("8101", "0123451220", '\0', nullptr, &fields_, &flags);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(fields_.count, 3);

  setup("421");
  flags = 0;
  AI_WalkSubfields("421", "056", '\0', nullptr, &fields_, &flags);
  // With only "056", the walk reaches the country sub-field alone.
  EXPECT_EQ(fields_.count, 1);  // the postal code was not reached
  EXPECT_EQ(fields_.subfields[0].value_text_id, 18u);

  setup("7003");
  flags = 0;
  // Flags from several sub-fields accumulate. The 'A' in "190A08" gives AI_ERR_NON_NUMERIC and
  // AI_ERR_MONTH, and minute 99 in "1299" gives AI_ERR_MINUTE.
  AI_WalkSubfields("7003", "190A081299", '\0', nullptr, &fields_, &flags);
  EXPECT_EQ(flags, AI_ERR_NON_NUMERIC | AI_ERR_MONTH | AI_ERR_MINUTE);
}

}  // namespace
}  // namespace elemval
