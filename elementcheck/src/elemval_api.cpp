// The exported AI_ functions: plain C entry points over the library's modules.
#include <cstring>
#include <limits>

#include "ai_table.h"
#include "element_parser.h"
#include "elemval.h"
#include "exclusion_rules.h"
#include "field_checks.h"
#include "message_texts.h"

namespace {

// Pairs an AI_ERR_ flag bit with the id of its message text.
struct FlagMessage {
  uint32_t bit;
  int32_t text_id;
};

// Lowest bit first: the first listed bit that is set names the message.
constexpr FlagMessage kFlagMessages[] = {
    {AI_ERR_UNKNOWN_AI, 1702},     {AI_ERR_OBSOLETE_AI, 1703},     {AI_ERR_UNWANTED_FNC1, 1704},
    {AI_ERR_BAD_FORMAT, 1705},     {AI_ERR_LENGTH, 1706},          {AI_ERR_CHECK_DIGIT, 1707},
    {AI_ERR_NON_NUMERIC, 1708},    {AI_ERR_DISALLOWED_CHAR, 1709}, {AI_ERR_DAY, 1710},
    {AI_ERR_MONTH, 1711},          {AI_ERR_PASSED_DATE, 1715},     {AI_ERR_FUTURE_DATE, 1716},
    {AI_ERR_HOUR, 1712},           {AI_ERR_MINUTE, 1713},          {AI_ERR_SECOND, 1714},
    {AI_ERR_BRACKETS, 1717},       {AI_ERR_COUNTRY, 1718},         {AI_ERR_CURRENCY, 1719},
    {AI_ERR_SHOULD_PRECEDE, 1720}, {AI_ERR_SHOULD_FOLLOW, 1721},   {AI_ERR_WINDING, 1722},
    {AI_ERR_MISSING_FNC1, 1723},   {AI_ERR_EXCLUSIVE, 1725},       {AI_ERR_GS_SEPARATOR, 1728},
};

// Keeps the table at its 24 entries, so adding a flag here also means updating this count.
static_assert(std::size(kFlagMessages) == 24);

std::string_view text_or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

extern "C" {

// Null input gives 0, and a negative n is treated as 0. The computed digit character is widened
// through unsigned char.
int32_t AI_CheckCD(const char* cd, int32_t n, uint32_t* flags) {
  if (cd == nullptr) return 0;
  return static_cast<unsigned char>(elemval::AI_CheckCD(cd, n < 0 ? 0 : n, flags));
}

int32_t AI_IsMutuallyExclusive(const char* ai1, const char* ai2) {
  if (ai1 == nullptr || ai2 == nullptr) return 0;  // no AI given, nothing excluded
  return elemval::AI_IsMutuallyExclusive(text_or_empty(ai1), text_or_empty(ai2));
}

void AI_Init(void) {}

int32_t AI_IsFixLen(const char* ai) { return elemval::AI_IsFixLen(text_or_empty(ai)); }

// Returns the text id of the first entry in table order whose bit is set, so flags holding both
// AI_ERR_LENGTH and AI_ERR_UNKNOWN_AI give 1702.
int32_t AI_GetErrMsgID(uint32_t flags) {
  if (flags == 0) return elemval::kNoErrorId;
  for (const auto& message : kFlagMessages) {
    if (flags & message.bit) return message.text_id;
  }
  return elemval::kUnknownErrorId;
}

// 0 means no flags, 1 means only bits within AI_WARNING_BITS, and 2 means at least one other bit.
int32_t AI_GetErr(uint32_t flags) {
  if (flags == 0) return 0;
  return (flags & ~AI_WARNING_BITS) == 0 ? 1 : 2;
}

int32_t AI_GetAITitleID(int32_t index) {
  const AI_ENTRY* row = elemval::ai_row(index);
  return row != nullptr ? static_cast<int32_t>(row->title_text_id) : elemval::kUnknownAiTitleId;
}

int32_t AI_GetAIInfoID(int32_t index) {
  const AI_ENTRY* row = elemval::ai_row(index);
  return row != nullptr ? static_cast<int32_t>(row->info_text_id) : 0;
}

const AI_ENTRY* AI_GetAI(int32_t index) { return elemval::ai_row(index); }

// Only the low byte counts. '0', '1' and '9' give their own text ids, and anything else gives
// 1722, the same id that kFlagMessages uses for AI_ERR_WINDING.
int32_t AI_GetWindDir(int32_t digit) {
  switch (static_cast<char>(digit & 0xFF)) {
    case '0':
      return 1601;
    case '1':
      return 1602;
    case '9':
      return 1603;
    default:
      return 1722;
  }
}

// '0' to '8' give 0 to 8 and every other byte gives -1.
int32_t AI_GetNumOfSpl(int32_t digit) {
  const char c = static_cast<char>(digit & 0xFF);
  return c >= '0' && c <= '8' ? c - '0' : -1;
}

int32_t AI_Analyse(const char* data, int32_t pos, int32_t len, AI_ITEM* items, AI_FIELDS* fields,
                   int32_t count, unsigned char* out, int32_t outpos) {
  return elemval::AI_Analyse(data, pos, len, items, fields, count, out, outpos);
}

int32_t AI_AnalyseStart(const char* data, AI_ITEM* items, AI_FIELDS* fields, unsigned char* out,
                        uint32_t options) {
  // The options are ORed in before the null check, so they stay set even when data is null.
  elemval::add_options(options);
  if (data == nullptr) return 0;
  const std::size_t length = std::strlen(data);
  const auto len =
      static_cast<int32_t>(length > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())
                               ? std::numeric_limits<int32_t>::max()
                               : length);
  // Starts a fresh analysis at input index 0, with no items, and writes the text from out[1] on.
  return elemval::AI_Analyse(data, 0, len, items, fields, 0, out, 1);
}

const char* AI_GetString(int32_t id) { return elemval::AI_GetString(id); }

void AI_SetLang(const char* lang) { elemval::AI_SetLang(lang); }

}  // extern "C"
