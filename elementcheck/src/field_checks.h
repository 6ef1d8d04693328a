// The checks applied to an element's data once its length is known: check digit, decimal
// value, dates, times, country and currency codes, the AI 423 country list, the filler
// digit and the walk over a split AI's sub-fields.  Each ORs AI_ERR_ bits into *flags.
#pragma once

#include <cstdint>
#include <string_view>

#include "elemval.h"
#include "local_date.h"

namespace elemval {

// Characters an element string may carry: 32..126 without " #$@[\]`{|}~^".
bool is_allowed_character(char c);
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The GS1 modulo-10 check digit of the n characters left of *cd (one FNC1 right before cd
// is skipped); flags may be null.
char AI_CheckCD(const char* cd, int32_t n, uint32_t* flags);

// The data read as a number with d digits after the decimal point (0 and AI_ERR_NON_NUMERIC
// when d is no digit).
double AI_DecimalValue(char d, std::string_view data, uint32_t* flags);

// Date YYMMDD (for AI 8101 MMYY, the expiry month) against today's local date.
void AI_CheckDate(std::string_view ai_code, std::string_view data, uint32_t* flags);
// Time HH[MM[SS]].
void AI_CheckTime(std::string_view ai_code, std::string_view data, uint32_t* flags);

// ISO 3166 or ISO 4217 code in the first three characters; the name id goes to the
// sub-field's value_text_id (240 or 414 when the code is not found).
void check_country_code(std::string_view data, AI_SUBFIELD* subfield, uint32_t* flags);
void check_currency_code(std::string_view data, AI_SUBFIELD* subfield, uint32_t* flags);

// AI 423: up to five country codes of three digits, one sub-field each.
void AI_CheckCountryList(std::string_view data, AI_FIELDS* fields, uint32_t* flags);
// AIs 8003 and 8102: the data begin with the digit 0.
void AI_CheckFiller(std::string_view ai_code, std::string_view data, uint32_t* flags);

struct DecimalResult {
  uint8_t has_value = 0;
  double value = 0.0;
};

// Walks the sub-fields of a split AI over its data and checks each by its type.
void AI_WalkSubfields(std::string_view ai_code, std::string_view data, char fourth_digit,
                      DecimalResult* decimal, AI_FIELDS* fields, uint32_t* flags);

// The full year of a two-digit year seen from today's year (the 50-year window).
int full_year(int yy, int today_year);
int days_in_month(int year, int month);

}  // namespace elemval
