// Helpers shared by the element-string library's tests.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "elemval.h"
#include "local_date.h"
#include "message_texts.h"

namespace elemval::testing {

// Fixes today's date for the date checks while in scope.
class FixedDate {
 public:
  explicit FixedDate(CalendarDate date) { set_local_date_for_testing(date); }
  ~FixedDate() { set_local_date_for_testing(std::nullopt); }
  FixedDate(const FixedDate&) = delete;
  FixedDate& operator=(const FixedDate&) = delete;
};

// Restores English on leaving scope.
struct EnglishAfterwards {
  ~EnglishAfterwards() { elemval::AI_SetLang("en"); }
};

// The results of one analysis, with the caller's arrays sized as the interface asks: one
// item and field record per input character, one length byte and three output bytes per
// input character (heap blocks of exactly that size, so that a sanitizer sees any overrun).
struct Analysis {
  std::vector<AI_ITEM> items;
  std::vector<AI_FIELDS> fields;
  std::vector<unsigned char> out;
  int32_t count = 0;

  explicit Analysis(std::size_t input_length)
      : items(std::max<std::size_t>(input_length, 1)),
        fields(std::max<std::size_t>(input_length, 1)),
        out(1 + 3 * input_length) {}
  ~Analysis() {
    for (auto& record : fields) std::free(record.subfields);
  }
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  std::string text() const {
    return std::string(reinterpret_cast<const char*>(out.data()) + 1, out[0]);
  }
  const AI_ITEM& operator[](std::size_t i) const { return items.at(i); }
};

// Analyses a whole string with AI_AnalyseStart (options 0).
inline std::unique_ptr<Analysis> analyse(std::string_view data) {
  auto result = std::make_unique<Analysis>(data.size());
  const std::string terminated(data);
  result->count = AI_AnalyseStart(terminated.c_str(), result->items.data(), result->fields.data(),
                                  result->out.data(), 0);
  return result;
}

inline std::string ai_code(const AI_ITEM& item) {
  const AI_ENTRY* row = AI_GetAI(item.ai_index);
  return row != nullptr ? row->code : "";
}

}  // namespace elemval::testing
