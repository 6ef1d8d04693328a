/*
 * Looks up ISO country and currency rows by their three-digit numeric code and hands out a row's
 * name id or alpha codes. Every lookup goes through find_numeric, a linear scan that compares the
 * text's first three characters with each row's numeric code and takes the first match. field_of
 * then reads one member through a member pointer, or returns a fallback: the unknown-name id or
 * the empty text.
 */
#include "iso_tables.h"

#include <type_traits>

#include "iso_data.h"
#include "message_texts.h"

namespace elemval {
namespace {

// These counts tie the tables to the name-id ranges in iso_tables.h: 239 country rows for ids
// 1..239 and 173 currency rows for ids 241..413, which leaves 240 and 414 for the unknown texts.
static_assert(std::size(iso_data::kCountryRows) == 239);
static_assert(std::size(iso_data::kCurrencyRows) == 173);

template <typename Row>
int32_t find_numeric(std::span<const Row> table, std::string_view text) {
  // Only the first three characters are compared, so a code followed by more text finds the same
  // row as the code alone, and a shorter text never matches.
  if (text.size() < 3) return -1;
  const std::string_view code = text.substr(0, 3);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (code == table[i].numeric) return static_cast<int32_t>(i);
  }
  return -1;
}

// A field of the row whose numeric code begins `code`, or `missing` when no
// row has that code.
template <typename Row, typename T>
T field_of(std::span<const Row> table, std::string_view code, T Row::*field,
           std::type_identity_t<T> missing) {
  const int32_t row = find_numeric(table, code);
  // A miss yields the caller's fallback, never a row, so callers need no index check.
  return row < 0 ? missing : table[static_cast<std::size_t>(row)].*field;
}

}  // namespace

std::span<const CountryRow> country_table() { return iso_data::kCountryRows; }
std::span<const CurrencyRow> currency_table() { return iso_data::kCurrencyRows; }

int32_t AI_FindCountry(std::string_view text) { return find_numeric(country_table(), text); }
int32_t AI_FindCurrency(std::string_view text) { return find_numeric(currency_table(), text); }

uint32_t country_name_id(std::string_view code) {
  return field_of(country_table(), code, &CountryRow::name_id, kUnknownCountryId);
}

const char* country_alpha2(std::string_view code) {
  return field_of(country_table(), code, &CountryRow::alpha2, "");
}

const char* country_alpha3(std::string_view code) {
  return field_of(country_table(), code, &CountryRow::alpha3, "");
}

uint32_t currency_name_id(std::string_view code) {
  return field_of(currency_table(), code, &CurrencyRow::name_id, kUnknownCurrencyId);
}

const char* currency_alpha3(std::string_view code) {
  return field_of(currency_table(), code, &CurrencyRow::alpha3, "");
}

}  // namespace elemval
