/*
 * Keeps the process-wide current language and looks message texts up by id in that language's
 * table. AI_SetLang picks the language from a selection text, or from the first non-empty locale
 * variable when none is given. AI_GetString searches the current table, then the English table,
 * and finally formats an "undefined" text into one static buffer. Each undefined lookup overwrites
 * the text that an earlier undefined lookup returned.
 */
#include "message_texts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace elemval {
namespace {

Language g_language = Language::english;
char g_undefined_text[32];

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool starts_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

// The first of the locale variables that is set and not empty, or "en": a
// variable set to nothing names no language, so the next one decides.
const char* language_from_environment() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "en";
}

}  // namespace

std::span<const TextRow> language_texts(Language language) {
  switch (language) {
    case Language::french:
      return french_texts();
    case Language::german:
      return german_texts();
    case Language::dutch:
      return dutch_texts();
    case Language::polish:
      return polish_texts();
    case Language::english:
      break;
  }
  return english_texts();
}

Language language_from_text(const char* text) {
  const std::string_view lang = text ? text : "";
  struct Choice {
    std::string_view code;
    std::string_view prefix;
    Language language;
  };
  static constexpr Choice kChoices[] = {
      {"FRA", "fr", Language::french},
      {"DEU", "de", Language::german},
      {"NLD", "nl", Language::dutch},
      {"PLK", "pl", Language::polish},
  };
  for (const auto& choice : kChoices) {
    // Either the whole text equals the three-letter code, or it begins with the two-letter prefix,
    // both ignoring case: "de_DE.UTF-8" and "deu" both give German, and "FRANCE" gives French
    // through its "fr" prefix.
    if (equals_ignoring_case(lang, choice.code) || starts_ignoring_case(lang, choice.prefix))
      return choice.language;
  }
  return Language::english;
}

Language current_language() { return g_language; }

void AI_SetLang(const char* lang) {
  // A null or empty selection defers to the environment, which yields "en" when no variable is
  // set, and so English.
  if (lang == nullptr || *lang == '\0') lang = language_from_environment();
  g_language = language_from_text(lang);
}

const char* find_text(std::span<const TextRow> table, int32_t id) {
  for (const auto& row : table) {
    // The scan stops at the closing row {-1, ""}, or at any earlier row with a non-positive id or
    // an empty text, so rows after such a row are never reached.
    if (row.id <= 0 || row.text[0] == '\0') break;
    if (row.id == id) return row.text;
  }
  return nullptr;
}

const char* AI_GetString(int32_t id) {
  // Id 0 maps to the empty text without any table lookup.
  if (id == 0) return "";
  if (const char* text = find_text(language_texts(g_language), id)) return text;
  // English is searched a second time only when it was not already the table searched above.
  if (g_language != Language::english) {
    if (const char* text = find_text(english_texts(), id)) return text;
  }
  // For example, id 1219 is in neither table and gives "ID 1219: undefined"; even the longest int
  // leaves this text well inside the 32 bytes.
  std::snprintf(g_undefined_text, sizeof g_undefined_text, "ID %d: undefined",
                static_cast<int>(id));
  return g_undefined_text;
}

}  // namespace elemval
