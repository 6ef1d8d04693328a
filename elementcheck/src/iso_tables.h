// ISO 3166 country and ISO 4217 currency tables (numeric code lookups and name ids).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace elemval {

struct CountryRow {
  const char* numeric;  // three digits
  const char* alpha2;
  const char* alpha3;
  uint32_t name_id;  // 1..239
};

struct CurrencyRow {
  const char* numeric;  // three digits
  const char* alpha3;
  uint32_t name_id;  // 241..413
};

std::span<const CountryRow> country_table();
std::span<const CurrencyRow> currency_table();

// The first row whose numeric code equals the text's first three characters; -1 when none
// does (a text shorter than three characters is never found).
int32_t AI_FindCountry(std::string_view text);
int32_t AI_FindCurrency(std::string_view text);

// Name id of a numeric code (240 or 414 when it is not found) and its alpha codes (the
// empty text when it is not found).
uint32_t country_name_id(std::string_view code);
const char* country_alpha2(std::string_view code);
const char* country_alpha3(std::string_view code);
uint32_t currency_name_id(std::string_view code);
const char* currency_alpha3(std::string_view code);

}  // namespace elemval
