// The message texts of the five languages and the current-language lookup.
#pragma once

#include <cstdint>
#include <span>

#include "text_encoding.h"

namespace elemval {

enum class Language { english, french, german, dutch, polish };

// A language's whole table, closing row {-1, ""} included.
std::span<const TextRow> english_texts();
std::span<const TextRow> french_texts();
std::span<const TextRow> german_texts();
std::span<const TextRow> dutch_texts();
std::span<const TextRow> polish_texts();
std::span<const TextRow> language_texts(Language language);

// The language a selection text names ("fr_FR.UTF-8", "DEU", ...); English by default.
Language language_from_text(const char* text);

Language current_language();
void AI_SetLang(const char* lang);
const char* AI_GetString(int32_t id);

// The first row of the table holding the id, or null; the scan stops at the closing row.
const char* find_text(std::span<const TextRow> table, int32_t id);

// Text ids the other modules use.
inline constexpr int32_t kUnknownCountryId = 240;
inline constexpr int32_t kUnknownCurrencyId = 414;
inline constexpr int32_t kUnknownAiTitleId = 1113;
inline constexpr int32_t kAiTitleSubfieldId = 1301;
inline constexpr int32_t kNoErrorId = 1509;
inline constexpr int32_t kUnknownErrorId = 1701;

}  // namespace elemval
