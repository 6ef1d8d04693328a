// The Application Identifier table, the sub-field (split) table, the predefined-length
// prefixes and the lookups over them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "elemval.h"

namespace elemval {

inline constexpr int32_t kAiCount = 142;
inline constexpr int kMaxSubfields = 5;

// An AI whose data split into sub-fields.
struct AI_SPLIT {
  char ai[5];
  uint8_t count;
  AI_SUBFIELD subfields[kMaxSubfields];
};

// a is a prefix of b: every character of a equals the one of b at its position (so the
// empty text is a prefix of every text, and a text longer than b is none).
constexpr bool is_prefix(std::string_view a, std::string_view b) {
  return a.size() <= b.size() && b.substr(0, a.size()) == a;
}

std::span<const AI_ENTRY> ai_table();
std::span<const AI_SPLIT> split_table();

// The row of an index, or null outside 0..141.
const AI_ENTRY* ai_row(int32_t index);

// The code of a row (empty outside 0..141), without measuring its text.
std::string_view ai_code(int32_t index);

// The first row whose code is a prefix of text; -1 when none is.
int32_t AI_FindAI(std::string_view text);
// The first split row whose ai is a prefix of the AI code; -1 when none is.
int32_t AI_FindSplit(std::string_view code);
// The split row of a table row (as AI_FindSplit of its code); -1 when it has none.
int32_t AI_SplitRow(int32_t index);
// 1 when the first two characters of ai are one of the predefined-length prefixes.
int32_t AI_IsFixLen(std::string_view ai);
// The check kind of an AI without a split row (AI_KIND_...); 0 outside the table.
uint8_t AI_FieldKind(int32_t index);
// Fills a caller's field record for an AI (allocating its five sub-fields on first use).
void AI_SetupFields(int32_t index, int32_t split_row, AI_FIELDS* fields);

}  // namespace elemval
