// Message tables of the five languages, their code pages, AI_GetString and AI_SetLang.
#include "message_texts.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "text_encoding.h"

namespace elemval {
namespace {

// "1-3, 7" -> {1, 2, 3, 7}
std::set<int32_t> id_ranges(std::string_view ranges) {
  // Parts are split on commas, and std::stoi skips leading spaces, so ", 7" parses. A part without
  // '-' is a single id, and a part such as "5-3" adds nothing because first > last.
  std::set<int32_t> ids;
  std::size_t start = 0;
  while (start < ranges.size()) {
    std::size_t end = ranges.find(',', start);
    if (end == std::string_view::npos) end = ranges.size();
    const std::string part(ranges.substr(start, end - start));
    const std::size_t dash = part.find('-');
    const int32_t first = std::stoi(part.substr(0, dash));
    const int32_t last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
    for (int32_t id = first; id <= last; ++id) ids.insert(id);
    start = end + 1;
  }
  return ids;
}

// The set is taken by value, so the set passed in is left unchanged.
std::set<int32_t> without(std::set<int32_t> ids, std::string_view ranges) {
  for (int32_t id : id_ranges(ranges)) ids.erase(id);
  return ids;
}

// 414 + 113 + 5 + 3 + 3 + 22 + 8 + 10 + 5 + 28 + 7 + 11 + 6 = 635 ids, the English row count in
// kLanguages.
const std::set<int32_t> kEnglishIds = id_ranges(
    "1-414, 1001-1113, 1205-1209, 1212-1214, 1216, 1218, 1220, 1301-1322, 1401-1408, 1501-1510, "
    "1601-1605, 1701-1728, 2000-2006, 2008-2018, 7005-7010");
// French drops 1 + 1 + 3 + 11 + 6 = 22 ids, leaving 613; German then drops 1728 as well, leaving
// 612.
const std::set<int32_t> kFrenchIds =
    without(kEnglishIds, "1220, 1722, 2004-2006, 2008-2018, 7005-7010");
const std::set<int32_t> kGermanIds = without(kFrenchIds, "1728");
// Polish removes 1–413 but keeps 414, and drops 436 ids in all: 635 − 436 = 199.
const std::set<int32_t> kPolishIds =
    without(kEnglishIds, "1-413, 1220, 1601, 1602, 2004-2006, 2008-2018, 7005-7010");

// rows counts the real rows without the closing sentinel; selection is the text handed to
// AI_SetLang to choose the language.
struct LanguageCase {
  const char* name;
  Language language;
  const std::set<int32_t>* ids;
  std::size_t rows;
  const char* code_page;
  const char* selection;
};

// Dutch shares the German id set and row count. Polish alone uses code page 1250.
const LanguageCase kLanguages[] = {
    {"English", Language::english, &kEnglishIds, 635, "WINDOWS-1252", "en"},
    {"French", Language::french, &kFrenchIds, 613, "WINDOWS-1252", "fr"},
    {"German", Language::german, &kGermanIds, 612, "WINDOWS-1252", "de"},
    {"Dutch", Language::dutch, &kGermanIds, 612, "WINDOWS-1252", "nl"},
    {"Polish", Language::polish, &kPolishIds, 199, "WINDOWS-1250", "pl"},
};

// Converts 8-bit text of a code page to UTF-8; nullopt when a byte has no character.
std::optional<std::string> to_utf8(std::string_view text, const char* code_page) {
  // iconv_open returns (iconv_t)-1 when the converter does not know the code page; that is
  // reported as nullopt like a bad byte.
  iconv_t converter = iconv_open("UTF-8", code_page);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string input(text);
  // A UTF-8 character takes at most four bytes, so four output bytes per input byte always leave
  // room for the whole conversion.
  std::string output(input.size() * 4 + 4, '\0');
  char* in = input.data();
  char* out = output.data();
  std::size_t in_left = input.size();
  std::size_t out_left = output.size();
  const std::size_t done = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  // A byte with no character in the page makes iconv fail with -1; any input left unconverted is
  // treated the same way.
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  // Cuts the buffer down to the bytes iconv actually wrote.
  output.resize(output.size() - out_left);
  return output;
}

TEST(ElemvalMessageTables, EachLanguageHoldsExactlyItsIds) {
  for (const auto& lang : kLanguages) {
    SCOPED_TRACE(lang.name);
    const auto table = language_texts(lang.language);
    // One row more than the id count, for the closing sentinel checked on the next two lines.
    ASSERT_EQ(table.size(), lang.rows + 1);
    EXPECT_EQ(table.back().id, -1);
    EXPECT_STREQ(table.back().text, "");
    std::set<int32_t> ids;
    // Stops before the sentinel, whose id -1 and empty text would otherwise fail both checks.
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
      EXPECT_TRUE(ids.insert(table[i].id).second) << "id " << table[i].id << " twice";
      // An empty text would end every lookup scan at this row.
      EXPECT_NE(table[i].text[0], '\0') << "id " << table[i].id << " empty";
    }
    // Set equality catches both a missing id and an extra one; the next line keeps the rows field
    // consistent with the id set.
    EXPECT_EQ(ids, *lang.ids);
    EXPECT_EQ(lang.ids->size(), lang.rows);
  }
}

TEST(ElemvalMessageTables, EveryIdIsFoundInItsOwnLanguage) {
  // Catches a lookup that silently falls back to English.
  for (const auto& lang : kLanguages) {
    SCOPED_TRACE(lang.name);
    // restore lives in the loop body, so its destructor runs after each language.
    testing::EnglishAfterwards restore;
    elemval::AI_SetLang(lang.selection);
    // Confirms that the selection text chose the intended language before the lookups are
    // compared.
    ASSERT_EQ(current_language(), lang.language);
    for (int32_t id : *lang.ids)
      EXPECT_EQ(AI_GetString(id), find_text(language_texts(lang.language), id)) << id;
  }
}

TEST(ElemvalCodePages, HighHalvesMatchTheSystemConverter) {
  // Each table holds 128 code points, one for each byte from 0x80 to 0xFF, with U+FFFD marking
  // bytes the page leaves unassigned.
  const std::pair<const char*, const std::array<char32_t, 128>*> pages[] = {
      {"WINDOWS-1252", &kWindows1252Table}, {"WINDOWS-1250", &kWindows1250Table}};
  for (const auto& [name, table] : pages) {
    SCOPED_TRACE(name);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const auto utf8 = to_utf8(std::string(1, static_cast<char>(byte)), name);
      const char32_t expected = (*table)[byte - 0x80];
      if (!utf8) {
        EXPECT_EQ(expected, U'\uFFFD') << std::hex << byte;
        continue;
      }
      std::size_t i = 0;
      const std::u8string u8(utf8->begin(), utf8->end());
      const char32_t cp = next_code_point(u8, i);
      // A result in U+0080–U+009F is taken as the converter passing an unassigned byte through as
      // a control character, so the table must hold U+FFFD there.
      if (cp >= 0x80 && cp <= 0x9F) {
        EXPECT_EQ(expected, U'\uFFFD') << std::hex << byte;  // left unassigned
      } else {
        EXPECT_EQ(cp, expected) << std::hex << byte;
      }
    }
  }
}

TEST(ElemvalCodePages, EveryTextIsValidInItsCodePage) {
  for (const auto& lang : kLanguages) {
    SCOPED_TRACE(lang.name);
    // Includes the sentinel row; its empty text converts to an empty string.
    for (const auto& row : language_texts(lang.language))
      EXPECT_TRUE(to_utf8(row.text, lang.code_page).has_value()) << "id " << row.id;
  }
}

TEST(ElemvalMessageTexts, EnglishTextsAsQuoted) {
  const std::map<int32_t, std::string> quoted = {
      {1, "Afghanistan"},
      {239, "Zambia"},
      {240, "Unknown country"},
      {241, "Afghanistan Afghani"},
      {410, "Euro"},
      {414, "Unknown currency"},
      {1001, "Serial Shipping Container Code [n2+n18]"},
      {1002, "Global Trade Item Number (GTIN) [n2+n14]"},
      {1020, "Net Weight - Kilograms [n4+n6]"},
      {2003, "GS1 Databar Coupon Code"},
      {7007, "Harvest Date"},
      {1113, "Unknown Application Identifier"},
      {1205, "is normally processed independently."},
      {1216, "may be processed together with the simultaneously required GTIN."},
      {2016, "must be processed together with AI: "},
      {1301, "(AI Title)"},
      {1302, "ISO currency code"},
      {1303, "Amount payable"},
      {1304, "ISO country code"},
      {1305, "Postal code"},
      {1306, "Processor number"},
      {1307, "Slit width - mm"},
      {1308, "Real length - m"},
      {1309, "Core diameter - mm"},
      {1310, "Winding direction"},
      {1311, "Number of splices"},
      {1312, "GRAI"},
      {1313, "Serial number"},
      {1314, "GTIN"},
      {1315, "Component number"},
      {1316, "Total components"},
      {1317, "Date (YYMMDD)"},
      {1318, "Time (HHMMSS)"},
      {1319, "GS1 prefix"},
      {1320, "Offer code"},
      {1321, "Expiration (MMYY)"},
      {1322, "Filler digit"},
      {1401, "GS1 Databar 14/L Content:"},
      {1403, "GS1-128 Content:"},
      {1404, "GS1-128 Data Content Report"},
      {1407, "Printer error, cannot start printing job."},
      {1501, "Errors"},
      {1502, "Fields"},
      {1503, "Field"},
      {1504, "Value"},
      {1505, "AI"},
      {1506, "Pass"},
      {1507, "Fail"},
      {1508, "Warning"},
      {1509, "No error"},
      {1510, "Bad bar code"},
      {1601, "Face out"},
      {1602, "Face in"},
      {1603, "Undefined direction"},
      {1604, "Unknown number"},
      {1605, "Invalid date"},
      {1701, "Unknown error"},
      {1702, "Unknown AI"},
      {1703, "Obsolete AI"},
      {1704, "Unwanted FNC1"},
      {1705, "Bad data format"},
      {1706, "Wrong data length"},
      {1707, "Wrong check digit"},
      {1708, "Non-numeric character"},
      {1709, "Disallowed character"},
      {1710, "Invalid day"},
      {1711, "Invalid month"},
      {1712, "Invalid hour"},
      {1713, "Invalid minute"},
      {1714, "Invalid second"},
      {1715, "Using passed date"},
      {1716, "Using future date"},
      {1717, "Unwanted brackets"},
      {1718, "Unknown ISO country code"},
      {1719, "Unknown ISO currency code"},
      {1720, "Should precede AI"},
      {1721, "Should follow AI"},
      {1722, "Invalid winding direction"},
      {1723, "Missing FNC1 in the end"},
      {1724, "No leading Function 1"},
      {1725, "must not appear with AI"},
      {1726, "Not a GS1-128"},
      {1727, "No Application Identifiers"},
      {1728, "GS used instead of F1"},
  };
  testing::EnglishAfterwards restore;
  // The quoted texts are English, so English is selected explicitly instead of relying on what an
  // earlier test left behind.
  elemval::AI_SetLang("en");
  for (const auto& [id, text] : quoted) EXPECT_EQ(AI_GetString(id), text) << id;
}

TEST(ElemvalMessageTexts, TranslationsAndFallbacks) {
  struct Case {
    const char* lang;
    int32_t id;
    const char* utf8;
  };
  const Case cases[] = {
      {"fr", 1509, "Correct"},
      {"de", 1509, "Kein Fehler"},
      {"nl", 1509, "Geen fout"},
      {"pl", 1509, "Brak błędów"},
      {"fr", 1702, "Identifiant de données inconnu"},
      {"de", 1702, "Fehler: unbekannter DB"},
      {"nl", 1702, "Waarschuwing: Onbekende AI"},
      {"de", 414, "Unbekannte Währung"},
      {"fr", 18, "Belgique"},  // country names come translated from iso-codes
      // Missing from the language: the English text.
      {"pl", 1, "Afghanistan"},
      {"pl", 410, "Euro"},
      {"fr", 1722, "Invalid winding direction"},
      {"de", 1728, "GS used instead of F1"},
      {"fr", 7007, "Harvest Date"},
      // The Dutch table keeps these four in English.
      {"nl", 240, "Unknown country"},
      {"nl", 414, "Unknown currency"},
      {"nl", 1001, "Serial Shipping Container Code [n2+n18]"},
      {"nl", 1113, "Unknown Application Identifier"},
  };
  testing::EnglishAfterwards restore;
  for (const auto& c : cases) {
    elemval::AI_SetLang(c.lang);
    // The page is chosen from the language that AI_SetLang actually selected, so English fallbacks
    // are decoded with the page of the selected language.
    const char* page = current_language() == Language::polish ? "WINDOWS-1250" : "WINDOWS-1252";
    EXPECT_EQ(to_utf8(AI_GetString(c.id), page), std::optional<std::string>(c.utf8))
        << c.lang << " " << c.id;
  }
}

TEST(ElemvalMessageTexts, PolishBytesAreWindows1250) {
  testing::EnglishAfterwards restore;
  elemval::AI_SetLang("pl");
  EXPECT_STREQ(AI_GetString(1), "Afghanistan");
  EXPECT_STREQ(AI_GetString(414), "Nieznana waluta");
  // The literal is split after the last escape because a hex escape takes every hex digit that
  // follows, so "\xEAd" would be read as a single escape.
  EXPECT_STREQ(AI_GetString(1509),
               "Brak b\xB3\xEA"
               "d\xF3w");
}

TEST(ElemvalMessageTexts, EmptyAndUndefinedIds) {
  testing::EnglishAfterwards restore;
  for (const char* lang : {"en", "fr", "de", "nl", "pl"}) {
    elemval::AI_SetLang(lang);
    EXPECT_STREQ(AI_GetString(0), "") << lang;
    // An id missing from every table produces a formatted "undefined" text and not a null pointer.
    EXPECT_STREQ(AI_GetString(5000), "ID 5000: undefined") << lang;
    EXPECT_STREQ(AI_GetString(-1), "ID -1: undefined") << lang;
    // 2007 falls in the gap between 2006 and 2008, which every language set leaves out.
    EXPECT_STREQ(AI_GetString(2007), "ID 2007: undefined") << lang;
  }
}

TEST(ElemvalLanguageSelection, ArgumentTexts) {
  // The cases show the matching rules: a single letter ("f") selects nothing, a full English name
  // other than "french" ("German") falls back to English, and case does not matter ("Fr", "FRA",
  // "PL").
  const std::pair<const char*, Language> cases[] = {
      {"fr_FR.UTF-8", Language::french}, {"Fr", Language::french},     {"fra", Language::french},
      {"FRA", Language::french},         {"french", Language::french}, {"f", Language::english},
      {"German", Language::english},     {"deu", Language::german},    {"de_AT", Language::german},
      {"DEU", Language::german},         {"nld", Language::dutch},     {"nl_BE", Language::dutch},
      {"plk", Language::polish},         {"pl_PL", Language::polish},  {"PL", Language::polish},
      {"en_GB", Language::english},      {"C", Language::english},     {"xx", Language::english},
  };
  testing::EnglishAfterwards restore;
  for (const auto& [text, language] : cases) {
    // Selecting German first shows that an unrecognised text resets the language to English
    // instead of keeping the previous one.
    elemval::AI_SetLang("de");  // a different language first: the choice must reset it
    elemval::AI_SetLang(text);
    EXPECT_EQ(current_language(), language) << text;
  }
}

class ElemvalLanguageEnvironment : public ::testing::Test {
 protected:
  // The order matches the precedence that FirstSetVariableWins checks, from LANGUAGE down to LANG.
  static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  // Each variable's value is saved and then removed, so every test starts with none of the four
  // set.
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  // Restores the saved values, unsetting any that were absent, then returns to English for the
  // tests that follow.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    elemval::AI_SetLang("en");
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ElemvalLanguageEnvironment, NothingSetSelectsEnglish) {
  elemval::AI_SetLang("pl");
  // Both nullptr and the empty string make AI_SetLang read the environment; with nothing set, that
  // gives English.
  elemval::AI_SetLang(nullptr);
  EXPECT_EQ(current_language(), Language::english);
  elemval::AI_SetLang("pl");
  elemval::AI_SetLang("");
  EXPECT_EQ(current_language(), Language::english);
}

TEST_F(ElemvalLanguageEnvironment, LangSelectsDutch) {
  setenv("LANG", "nl_NL", 1);
  elemval::AI_SetLang(nullptr);
  EXPECT_EQ(current_language(), Language::dutch);
}

// Each variable set beats the ones set before it: LANG gives Dutch, LC_MESSAGES Polish, LC_ALL
// German, then LANGUAGE French, where only the first name in "fr:en" counts.
TEST_F(ElemvalLanguageEnvironment, FirstSetVariableWins) {
  setenv("LANG", "nl_NL", 1);
  setenv("LC_MESSAGES", "pl_PL.UTF-8", 1);
  elemval::AI_SetLang("");
  EXPECT_EQ(current_language(), Language::polish);
  setenv("LC_ALL", "de_DE", 1);
  elemval::AI_SetLang("");
  EXPECT_EQ(current_language(), Language::german);
  setenv("LANGUAGE", "fr:en", 1);
  elemval::AI_SetLang(nullptr);
  EXPECT_EQ(current_language(), Language::french);
  // An argument overrides the environment.
  elemval::AI_SetLang("nl");
  EXPECT_EQ(current_language(), Language::dutch);
}

// A variable set to nothing names no language: the next one decides.
TEST_F(ElemvalLanguageEnvironment, EmptyVariablesAreSkipped) {
  // A nullptr value means the variable is unset, while "" means it is set to an empty string.
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
  };
  const Case cases[] = {
      {"", "de_DE", nullptr, "nl_NL", Language::german},
      {"", "", "pl_PL.UTF-8", "nl_NL", Language::polish},
      {"", "", "", "nl_NL", Language::dutch},
      {"", "", "", "", Language::english},
      {"fr", "", "", "nl_NL", Language::french},
  };
  for (const Case& c : cases) {
    const std::pair<const char*, const char*> variables[] = {{"LANGUAGE", c.language},
                                                             {"LC_ALL", c.lc_all},
                                                             {"LC_MESSAGES", c.lc_messages},
                                                             {"LANG", c.lang}};
    // Every case sets or unsets all four variables, so nothing carries over from the case before.
    for (const auto& [name, value] : variables) value ? setenv(name, value, 1) : unsetenv(name);
    elemval::AI_SetLang(nullptr);
    // lc_messages is the one field that can be nullptr, so it prints as "-".
    EXPECT_EQ(current_language(), c.expected)
        << c.lc_all << "|" << (c.lc_messages ? c.lc_messages : "-") << "|" << c.lang;
  }
}

}  // namespace
}  // namespace elemval
