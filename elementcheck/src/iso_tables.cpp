#include "iso_tables.h"

#include "iso_data.h"
#include "message_texts.h"

namespace elemval {
namespace {

static_assert(std::size(iso_data::kCountryRows) == 239);
static_assert(std::size(iso_data::kCurrencyRows) == 173);

template <typename Row>
int32_t find_numeric(std::span<const Row> table, std::string_view text) {
  if (text.size() < 3) return -1;
  const std::string_view code = text.substr(0, 3);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (code == table[i].numeric) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

std::span<const CountryRow> country_table() { return iso_data::kCountryRows; }
std::span<const CurrencyRow> currency_table() { return iso_data::kCurrencyRows; }

int32_t AI_FindCountry(std::string_view text) { return find_numeric(country_table(), text); }
int32_t AI_FindCurrency(std::string_view text) { return find_numeric(currency_table(), text); }

uint32_t country_name_id(std::string_view code) {
  const int32_t row = AI_FindCountry(code);
  return row < 0 ? kUnknownCountryId : country_table()[row].name_id;
}

const char* country_alpha2(std::string_view code) {
  const int32_t row = AI_FindCountry(code);
  return row < 0 ? "" : country_table()[row].alpha2;
}

const char* country_alpha3(std::string_view code) {
  const int32_t row = AI_FindCountry(code);
  return row < 0 ? "" : country_table()[row].alpha3;
}

uint32_t currency_name_id(std::string_view code) {
  const int32_t row = AI_FindCurrency(code);
  return row < 0 ? kUnknownCurrencyId : currency_table()[row].name_id;
}

const char* currency_alpha3(std::string_view code) {
  const int32_t row = AI_FindCurrency(code);
  return row < 0 ? "" : currency_table()[row].alpha3;
}

}  // namespace elemval
