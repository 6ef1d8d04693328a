/*
 * Checks an element's data once its length is known and ORs AI_ERR_ bits into the caller's flag
 * word. or_ignored lets every check accept a null flag pointer. AI_WalkSubfields dispatches each
 * sub-field of a split AI to the date, time, decimal, country or currency check. The date checks
 * read the two-digit year through full_year and validate days with days_in_month.
 */
#include "field_checks.h"

#include <algorithm>
#include <cstring>

#include "ai_table.h"
#include "iso_tables.h"
#include "message_texts.h"

namespace elemval {
namespace {

constexpr std::string_view kDisallowedCharacters = " #$@[\\]`{|}~^";

uint32_t* or_ignored(uint32_t* flags) {
  // Null flag pointers are sent to a per-thread scratch word, so bits set through them are
  // discarded.
  static thread_local uint32_t ignored;
  return flags != nullptr ? flags : &ignored;
}

int digit_value(char c) { return c - '0'; }

// Two characters read as a two-digit number.
int two_digits(std::string_view text, std::size_t at) {
  // Does not test for digits: a non-digit gives a value outside 0..99, possibly negative, which
  // the range checks then flag.
  return digit_value(text[at]) * 10 + digit_value(text[at + 1]);
}

bool begins_with_any(std::string_view code, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return is_prefix(prefix, code); });
}

}  // namespace

bool is_allowed_character(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // The space is inside 32..126 but is also in the disallowed set, so it is rejected.
  return byte >= 32 && byte <= 126 && kDisallowedCharacters.find(c) == std::string_view::npos;
}

char AI_CheckCD(const char* cd, int32_t n, uint32_t* flags) {
  flags = or_ignored(flags);
  if (!is_digit(*cd)) *flags |= AI_ERR_NON_NUMERIC;
  const char* p = cd - 1;
  // An FNC1 directly left of cd is skipped and does not count toward n.
  if (n > 0 && static_cast<unsigned char>(*p) == AI_FNC1) --p;
  int sum = 0;  // kept modulo 10
  for (int32_t k = 0; k < n; ++k, --p) {
    // Weights run 3, 1, 3, … from the digit nearest cd. For "12" before cd: 2×3 + 1×1 = 7, so the
    // check digit is (10 − 7) % 10 = 3.
    const int weight = k % 2 == 0 ? 3 : 1;
    sum = (sum + weight * digit_value(*p)) % 10;
  }
  const char computed = static_cast<char>('0' + (10 - sum % 10) % 10);
  if (computed != *cd) *flags |= AI_ERR_CHECK_DIGIT;
  return computed;
}

double AI_DecimalValue(char d, std::string_view data, uint32_t* flags) {
  flags = or_ignored(flags);
  if (!is_digit(d)) {
    *flags |= AI_ERR_NON_NUMERIC;
    return 0.0;
  }
  double number = 0.0;
  // Digits are not validated here; callers flag non-numeric data.
  for (char c : data) number = number * 10.0 + digit_value(c);
  double scale = 1.0;
  // For example, d '2' and data "001234" give 1234 / 100 = 12.34.
  for (int k = 0; k < digit_value(d); ++k) scale *= 10.0;
  return number / scale;
}

int full_year(int yy, int today_year) {
  const int difference = yy - today_year % 100;
  int century = today_year / 100;
  // With today_year ending in 24, yy 80 gives a difference of 56 and moves to the century before,
  // yy 30 gives 6 and stays, and a difference of −50 or less moves to the next century.
  if (difference >= 51) {
    --century;
  } else if (difference <= -50) {
    ++century;
  }
  return century * 100 + yy;
}

int days_in_month(int year, int month) {
  switch (month) {
    case 2: {
      // Gregorian rule: every fourth year, except century years not divisible by 400.
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      return leap ? 29 : 28;
    }
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      // A month outside 1..12 also lands here and is treated as having 31 days.
      return 31;
  }
}

void AI_CheckDate(std::string_view ai_code, std::string_view data, uint32_t* flags) {
  flags = or_ignored(flags);
  const bool expiry_month = is_prefix("8101", ai_code);
  // AI 8101 holds MMYY with no day, so its day stays 0 and is later set to the month's last day.
  if (data.size() < (expiry_month ? 4u : 6u)) {
    *flags |= AI_ERR_LENGTH;
    return;
  }
  int yy = 0;
  int month = 0;
  int day = 0;
  if (expiry_month) {
    month = two_digits(data, 0);
    yy = two_digits(data, 2);
  } else {
    yy = two_digits(data, 0);
    month = two_digits(data, 2);
    day = two_digits(data, 4);
  }
  const CalendarDate today = local_date();
  const int year = full_year(yy, today.year);
  if (month < 1 || month > 12) *flags |= AI_ERR_MONTH;
  // Worked out even for a bad month, which then counts as 31 days.
  const int last_day = days_in_month(year, month);

  if (begins_with_any(ai_code, {"11", "13", "8008"})) {
    // Production and packaging: day 00 means the month's first day.
    if (day == 0) day = 1;
    if (CalendarDate{year, month, day} > today) *flags |= AI_ERR_FUTURE_DATE;
  } else if (begins_with_any(ai_code, {"15", "17", "7003", "8101"})) {
    // Best before and expiry: day 00 means the month's last day.
    if (day == 0) day = last_day;
    if (CalendarDate{year, month, day} < today) *flags |= AI_ERR_PASSED_DATE;
  }
  // Day 00 survives to this test only for AIs outside both groups, and there it is an error.
  if (day < 1 || day > last_day) *flags |= AI_ERR_DAY;
}

void AI_CheckTime(std::string_view ai_code, std::string_view data, uint32_t* flags) {
  flags = or_ignored(flags);
  const std::size_t c = data.size();
  // Only AI 8008 has its length checked here: 2, 4 or 6 characters.
  if (is_prefix("8008", ai_code) && (c < 2 || c > 6 || c % 2 != 0)) *flags |= AI_ERR_LENGTH;
  // Missing minutes or seconds count as 0.
  const int hours = c >= 2 ? two_digits(data, 0) : 0;
  const int minutes = c >= 4 ? two_digits(data, 2) : 0;
  const int seconds = c >= 6 ? two_digits(data, 4) : 0;
  if (hours < 0 || hours > 23) *flags |= AI_ERR_HOUR;
  if (minutes < 0 || minutes > 59) *flags |= AI_ERR_MINUTE;
  if (seconds < 0 || seconds > 59) *flags |= AI_ERR_SECOND;
}

void check_country_code(std::string_view data, AI_SUBFIELD* subfield, uint32_t* flags) {
  flags = or_ignored(flags);
  // The name id is stored even when the code is unknown, and the error flag is set separately.
  if (subfield != nullptr) subfield->value_text_id = country_name_id(data);
  if (AI_FindCountry(data) < 0) *flags |= AI_ERR_COUNTRY;
}

void check_currency_code(std::string_view data, AI_SUBFIELD* subfield, uint32_t* flags) {
  flags = or_ignored(flags);
  if (subfield != nullptr) subfield->value_text_id = currency_name_id(data);
  if (AI_FindCurrency(data) < 0) *flags |= AI_ERR_CURRENCY;
}

void AI_CheckCountryList(std::string_view data, AI_FIELDS* fields, uint32_t* flags) {
  flags = or_ignored(flags);
  // Rounds up to whole groups, capped at kMaxSubfields. For example, 7 characters give 3 groups
  // and a length error, and the last group is a single character.
  const std::size_t groups = std::min<std::size_t>((data.size() + 2) / 3, kMaxSubfields);
  if (data.size() % 3 != 0) *flags |= AI_ERR_LENGTH;
  if (fields != nullptr) {
    std::memset(fields->ai, 0, sizeof fields->ai);
    std::memcpy(fields->ai, "423", 3);
    fields->count = static_cast<uint8_t>(groups);
  }
  for (std::size_t i = 0; i < groups; ++i) {
    const std::string_view group = data.substr(3 * i, 3);
    AI_SUBFIELD* subfield =
        fields != nullptr && fields->subfields != nullptr ? &fields->subfields[i] : nullptr;
    if (subfield != nullptr) {
      *subfield = AI_SUBFIELD{static_cast<uint8_t>(3 * i), 3, 0, AI_KIND_COUNTRY, 1, 1304, 0};
    }
    check_country_code(group, subfield, flags);
  }
}

void AI_CheckFiller(std::string_view ai_code, std::string_view data, uint32_t* flags) {
  flags = or_ignored(flags);
  if (!begins_with_any(ai_code, {"8003", "8102"})) return;
  // Empty data passes this test.
  if (!data.empty() && data.front() != '0') *flags |= AI_ERR_BAD_FORMAT;
}

void AI_WalkSubfields(std::string_view ai_code, std::string_view data, char fourth_digit,
                      DecimalResult* decimal, AI_FIELDS* fields, uint32_t* flags) {
  flags = or_ignored(flags);
  if (fields == nullptr || fields->subfields == nullptr) return;
  // The walk stops at the end of the described sub-fields or of the data, whichever comes first,
  // and count ends as the number of sub-fields actually reached.
  const int described = std::min<int>(fields->count, kMaxSubfields);
  std::size_t at = 0;
  for (int i = 0; i < described && at < data.size(); ++i) {
    AI_SUBFIELD& subfield = fields->subfields[i];
    fields->count = static_cast<uint8_t>(i + 1);
    // substr stops at the data's end, so the last part may be shorter than its sub-field length.
    // at then advances by the part's real size.
    const std::string_view part = data.substr(at, subfield.length);
    if (!subfield.alphanumeric && !std::all_of(part.begin(), part.end(), is_digit))
      *flags |= AI_ERR_NON_NUMERIC;
    switch (subfield.type) {
      case AI_KIND_DECIMAL:
      case AI_KIND_AMOUNT:
        if (decimal != nullptr) {
          // A second decimal sub-field would overwrite the value of the first.
          decimal->value = AI_DecimalValue(fourth_digit, part, flags);
          decimal->has_value = 1;
        }
        break;
      case AI_KIND_DATE:
        AI_CheckDate(ai_code, part, flags);
        break;
      case AI_KIND_TIME:
        AI_CheckTime(ai_code, part, flags);
        break;
      case AI_KIND_COUNTRY:
        check_country_code(part, &subfield, flags);
        break;
      case AI_KIND_CURRENCY:
        check_currency_code(part, &subfield, flags);
        break;
      default:
        break;  // winding direction and splices are read by callers
    }
    at += part.size();
  }
}

}  // namespace elemval
