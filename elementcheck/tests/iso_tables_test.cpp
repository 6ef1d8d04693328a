// ISO 3166 and ISO 4217 tables: the edition's codes in order, their name ids, the lookups,
// and the codes compared with Debian's iso-codes data.
#include "iso_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "message_texts.h"

namespace elemval {
namespace {

// The numeric codes of the library's edition, in table order.
constexpr std::string_view kCountryOrder =
    "004 008 010 012 016 020 024 028 031 032 533 036 040 044 048 050 051 052 056 060 064 068 070 "
    "072 074 076 "
    "084 086 090 092 096 100 104 108 112 116 120 124 132 136 140 144 148 152 156 158 162 166 170 "
    "174 175 178 "
    "180 184 188 191 192 196 203 204 208 262 212 214 218 222 226 231 232 233 234 238 239 242 246 "
    "250 254 258 "
    "260 266 268 270 275 276 288 292 296 300 304 308 312 316 320 324 328 332 334 336 340 344 348 "
    "352 356 360 "
    "364 368 372 376 380 384 388 392 398 400 404 408 410 414 417 418 422 426 428 430 434 438 440 "
    "442 446 450 "
    "454 458 462 466 470 474 478 480 484 498 492 496 500 504 508 512 516 520 524 528 530 540 548 "
    "554 558 562 "
    "566 570 574 578 580 581 583 584 585 586 591 598 600 604 608 612 616 620 624 626 630 634 638 "
    "642 643 646 "
    "654 659 660 662 666 670 674 678 682 686 690 694 702 703 704 705 706 710 716 724 732 736 740 "
    "744 748 752 "
    "756 760 762 764 768 772 776 780 784 788 792 795 796 798 800 804 807 818 826 834 840 850 854 "
    "858 860 862 "
    "876 882 887 891 894";
constexpr std::string_view kCurrencyOrder =
    "004 008 012 024 031 032 036 040 044 048 050 051 052 056 084 060 064 068 072 090 096 100 104 "
    "108 116 124 "
    "132 136 144 152 156 170 174 188 191 192 196 203 208 214 218 222 232 233 230 238 242 246 250 "
    "262 268 270 "
    "276 288 292 300 320 328 332 340 344 348 352 356 360 364 368 372 376 380 388 392 398 400 404 "
    "408 410 414 "
    "417 418 428 422 426 430 434 440 442 446 450 454 458 462 470 478 480 484 498 496 504 508 512 "
    "516 524 528 "
    "532 533 548 554 558 566 578 586 590 598 600 604 608 620 634 642 646 654 678 682 690 694 702 "
    "703 704 705 "
    "706 710 716 724 736 740 748 752 756 760 762 764 776 780 784 788 792 795 800 807 810 818 826 "
    "834 840 858 "
    "860 862 882 886 891 894 901 950 951 953 974 976 977 978 980 985 986";

// Codes of the edition that today's lists no longer carry under that numeric code.
const std::map<std::string, std::pair<std::string, std::string>> kHistoricCountries = {
    {"530", {"AN", "ANT"}},  // Netherlands Antilles
    {"736", {"SD", "SDN"}},  // Sudan before its new code 729
    {"891", {"YU", "YUG"}},  // Yugoslavia
};
const std::map<std::string, std::string> kHistoricCurrencies = {
    {"004", "AFA"}, {"024", "AON"}, {"031", "AZM"}, {"040", "ATS"}, {"056", "BEF"}, {"100", "BGL"},
    {"196", "CYP"}, {"218", "ECS"}, {"233", "EEK"}, {"246", "FIM"}, {"250", "FRF"}, {"268", "GEK"},
    {"276", "DEM"}, {"288", "GHC"}, {"300", "GRD"}, {"372", "IEP"}, {"380", "ITL"}, {"428", "LVL"},
    {"440", "LTL"}, {"442", "LUF"}, {"450", "MGF"}, {"470", "MTL"}, {"478", "MRO"}, {"508", "MZM"},
    {"528", "NLG"}, {"620", "PTE"}, {"642", "ROL"}, {"678", "STD"}, {"703", "SKK"}, {"705", "SIT"},
    {"716", "ZWD"}, {"724", "ESP"}, {"736", "SDD"}, {"740", "SRG"}, {"762", "TJR"}, {"792", "TRL"},
    {"795", "TMM"}, {"810", "RUR"}, {"862", "VEB"}, {"891", "YUM"}, {"894", "ZMK"}, {"974", "BYR"},
};

std::vector<std::string> words(std::string_view text) {
  std::istringstream in{std::string(text)};
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The flat objects of an iso-codes JSON file, each as its string fields.
std::vector<std::map<std::string, std::string>> iso_codes_entries(const std::string& file) {
  // ELEMVAL_ISO_CODES_DIR must come from the build as a string literal; the file name is appended
  // after a slash.
  const std::string path = std::string(ELEMVAL_ISO_CODES_DIR) + "/" + file;
  std::ifstream in(path);
  // EXPECT rather than ASSERT, so a missing file records a failure and the function still returns,
  // with no entries; the size checks in the callers then stop the test.
  EXPECT_TRUE(in) << path << " missing: install Debian's iso-codes package";
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::map<std::string, std::string>> entries;
  // Captures a lower-case key and a quoted string value, so number, array and object values are
  // not taken and only string fields reach the map.
  const std::regex field("\"([a-z_0-9]+)\":\\s*\"([^\"]*)\"");
  std::size_t at = 0;
  // Each pass takes the text from a '{' up to the next '}', which is one whole entry as long as
  // entries hold no nested objects; starting the search one past at means a brace at offset 0 is
  // never taken as an entry's start.
  while ((at = json.find('{', at + 1)) != std::string::npos) {
    const std::size_t end = json.find('}', at);
    const std::string object = json.substr(at, end - at);
    std::map<std::string, std::string> entry;
    for (std::sregex_iterator it(object.begin(), object.end(), field), stop; it != stop; ++it)
      entry[(*it)[1]] = (*it)[2];
    // Brace pairs with no string field are dropped, so every returned entry has at least one key.
    if (!entry.empty()) entries.push_back(entry);
    // The next search starts just past this closing brace.
    at = end;
  }
  return entries;
}

// Entries without a "numeric" field are left out, and emplace keeps the first entry when a numeric
// code repeats, so later duplicates are invisible here.
std::map<std::string, std::map<std::string, std::string>> by_numeric(const std::string& file) {
  std::map<std::string, std::map<std::string, std::string>> result;
  for (auto& entry : iso_codes_entries(file)) {
    if (entry.count("numeric")) result.emplace(entry["numeric"], entry);
  }
  return result;
}

// The table order is checked code by code against the edition's list, then the two row counts: 239
// countries and 173 currencies.
TEST(ElemvalIsoTables, RowsStandInTheEditionsOrder) {
  std::vector<std::string> countries;
  for (const auto& row : country_table()) countries.emplace_back(row.numeric);
  EXPECT_EQ(countries, words(kCountryOrder));
  std::vector<std::string> currencies;
  for (const auto& row : currency_table()) currencies.emplace_back(row.numeric);
  EXPECT_EQ(currencies, words(kCurrencyOrder));
  EXPECT_EQ(country_table().size(), 239u);
  EXPECT_EQ(currency_table().size(), 173u);
}

TEST(ElemvalIsoTables, NameIdsFollowTheNumericOrder) {
  // Ascending numeric code; the hryvnia (980) takes the last currency id.
  std::vector<std::string> countries = words(kCountryOrder);
  // Name ids follow ascending code, not table order: 533 stands after 032 in the table but sorts
  // near the end. 056 is the 18th code once sorted (004 through 052 come first), so its id is 1 +
  // 17 = 18.
  std::sort(countries.begin(), countries.end());
  for (const auto& row : country_table()) {
    const auto rank =
        std::find(countries.begin(), countries.end(), row.numeric) - countries.begin();
    EXPECT_EQ(row.name_id, static_cast<uint32_t>(1 + rank)) << row.numeric;
  }
  std::vector<std::string> currencies = words(kCurrencyOrder);
  std::sort(currencies.begin(), currencies.end());
  // Moving 980 to the end gives it rank 172 of 173, id 413. The others keep ascending ranks, so
  // 978, sorted 170th, gets 241 + 169 = 410, and 985 gets 411.
  std::erase(currencies, "980");
  currencies.push_back("980");
  for (const auto& row : currency_table()) {
    const auto rank =
        std::find(currencies.begin(), currencies.end(), row.numeric) - currencies.begin();
    // Currency ids start at 241, leaving 240 free between the last country id, 239, and the first
    // currency.
    EXPECT_EQ(row.name_id, static_cast<uint32_t>(241 + rank)) << row.numeric;
  }
  // The examples of the edition.
  EXPECT_EQ(country_name_id("004"), 1u);
  EXPECT_EQ(country_name_id("056"), 18u);
  EXPECT_EQ(country_name_id("894"), 239u);
  EXPECT_EQ(currency_name_id("004"), 241u);
  EXPECT_EQ(currency_name_id("978"), 410u);
  EXPECT_EQ(currency_name_id("985"), 411u);
}

// The expected texts are the English ones, so this relies on English being the current language
// when the test runs.
TEST(ElemvalIsoTables, NamesOfTheExamples) {
  EXPECT_STREQ(AI_GetString(static_cast<int32_t>(country_name_id("004"))), "Afghanistan");
  EXPECT_STREQ(AI_GetString(static_cast<int32_t>(country_name_id("056"))), "Belgium");
  EXPECT_STREQ(AI_GetString(static_cast<int32_t>(country_name_id("894"))), "Zambia");
  EXPECT_STREQ(AI_GetString(static_cast<int32_t>(currency_name_id("004"))), "Afghanistan Afghani");
  EXPECT_STREQ(AI_GetString(static_cast<int32_t>(currency_name_id("978"))), "Euro");
}

TEST(ElemvalIsoTables, Lookups) {
  // AI_FindCountry returns the row's index into country_table(), or -1 when no row matches.
  const int32_t belgium = AI_FindCountry("056");
  ASSERT_GE(belgium, 0);
  EXPECT_STREQ(country_table()[belgium].alpha2, "BE");
  EXPECT_STREQ(country_table()[belgium].alpha3, "BEL");
  EXPECT_EQ(AI_FindCountry("0561234"), belgium);  // only the first three characters count
  EXPECT_EQ(AI_FindCountry("999"), -1);
  // An unknown code still yields an id: 240, the unknown-country text. Its alpha codes are empty
  // strings rather than null.
  EXPECT_EQ(country_name_id("999"), 240u);
  EXPECT_STREQ(country_alpha2("999"), "");
  EXPECT_STREQ(country_alpha3("894"), "ZMB");
  EXPECT_EQ(AI_FindCountry("05"), -1);  // shorter than a code: never found
  EXPECT_EQ(AI_FindCountry(""), -1);
  EXPECT_EQ(AI_FindCurrency("000"), -1);
  // Likewise 414 for an unknown currency, one past 413, the highest id of any currency row.
  EXPECT_EQ(currency_name_id("000"), 414u);
  EXPECT_STREQ(currency_alpha3("000"), "");
  EXPECT_STREQ(currency_alpha3("978"), "EUR");
  EXPECT_STREQ(currency_alpha3("985"), "PLN");
  EXPECT_EQ(AI_FindCurrency("97"), -1);
}

TEST(ElemvalIsoTables, CountryCodesAgreeWithIsoCodes) {
  const auto today = by_numeric("iso_3166-1.json");
  const auto former = by_numeric("iso_3166-3.json");
  ASSERT_GT(today.size(), 200u);
  std::set<std::string> historic_found;
  for (const auto& row : country_table()) {
    const auto current = today.find(row.numeric);
    if (current != today.end()) {
      // A code still listed today must not also appear in kHistoricCountries, so that map holds
      // only codes that really dropped out.
      EXPECT_FALSE(kHistoricCountries.count(row.numeric)) << row.numeric;
      EXPECT_EQ(current->second.at("alpha_2"), row.alpha2) << row.numeric;
      EXPECT_EQ(current->second.at("alpha_3"), row.alpha3) << row.numeric;
      continue;
    }
    // ASSERT stops the test at the first row that neither today's list nor kHistoricCountries
    // explains.
    ASSERT_TRUE(kHistoricCountries.count(row.numeric)) << row.numeric << " is no longer listed";
    const auto& [alpha2, alpha3] = kHistoricCountries.at(row.numeric);
    EXPECT_EQ(alpha2, row.alpha2);
    EXPECT_EQ(alpha3, row.alpha3);
    historic_found.insert(row.numeric);
  }
  // Equal counts mean every kHistoricCountries entry matched a table row, so an entry with no row
  // fails here.
  EXPECT_EQ(historic_found.size(), kHistoricCountries.size());
  // Where iso-codes keeps the withdrawn code, it agrees.
  EXPECT_EQ(former.at("530").at("alpha_3"), "ANT");
  bool yugoslavia = false;
  // Scans the raw entries rather than former, because by_numeric keeps only the first entry per
  // numeric code and a second 891 entry would be lost there.
  for (const auto& entry : iso_codes_entries("iso_3166-3.json"))
    yugoslavia |=
        entry.count("numeric") && entry.at("numeric") == "891" && entry.at("alpha_3") == "YUG";
  EXPECT_TRUE(yugoslavia);
}

TEST(ElemvalIsoTables, CurrencyCodesAgreeWithIsoCodes) {
  const auto today = by_numeric("iso_4217.json");
  // Fewer than 150 entries points to a missing or badly parsed file rather than real data.
  ASSERT_GT(today.size(), 150u);
  std::size_t historic = 0;
  for (const auto& row : currency_table()) {
    const auto current = today.find(row.numeric);
    if (current != today.end()) {
      EXPECT_FALSE(kHistoricCurrencies.count(row.numeric)) << row.numeric;
      EXPECT_EQ(current->second.at("alpha_3"), row.alpha3) << row.numeric;
      continue;
    }
    // As with countries, the first unexplained currency code ends the test.
    ASSERT_TRUE(kHistoricCurrencies.count(row.numeric)) << row.numeric << " is no longer listed";
    EXPECT_EQ(kHistoricCurrencies.at(row.numeric), row.alpha3);
    ++historic;
  }
  // The count equals the map's size only when every kHistoricCurrencies entry was used by some
  // row.
  EXPECT_EQ(historic, kHistoricCurrencies.size());
}

// Distinct ids plus the checked bounds prove the ranges are full: 239 distinct ids between 1 and
// 239 leave no gap, and the same holds for 173 ids from 241 to 413.
TEST(ElemvalIsoTables, CodesAndIdsAreUnique) {
  std::set<std::string> codes;
  std::set<uint32_t> ids;
  for (const auto& row : country_table()) {
    EXPECT_TRUE(codes.insert(row.numeric).second);
    EXPECT_TRUE(ids.insert(row.name_id).second);
  }
  EXPECT_EQ(*ids.begin(), 1u);
  EXPECT_EQ(*ids.rbegin(), 239u);
  codes.clear();
  ids.clear();
  for (const auto& row : currency_table()) {
    EXPECT_TRUE(codes.insert(row.numeric).second);
    EXPECT_TRUE(ids.insert(row.name_id).second);
  }
  EXPECT_EQ(*ids.begin(), 241u);
  EXPECT_EQ(*ids.rbegin(), 413u);
}

}  // namespace
}  // namespace elemval
