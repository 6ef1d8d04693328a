/*
 * Finds AIs that must not appear together and flags order problems across a parsed element string.
 * AI_IsMutuallyExclusive tests two codes against the fixed lists. ExclusionMatrix computes that
 * test for every pair of table rows on first use, and AI_MarkExclusive consults it after each new
 * element. AI_CheckOrder runs once over all items and skips any flag whose bit is set in the
 * library-wide option word, which add_options only grows.
 */
#include "exclusion_rules.h"

#include <array>

#include "ai_table.h"

namespace elemval {
namespace {

// Shared by every call in the process; bits are only ever ORed in.
uint32_t g_options = 0;

struct ExclusionList {
  std::string_view first;
  std::string_view excluded;  // blank-separated
};

// Each entry lists one code and the codes it excludes, and AI_IsMutuallyExclusive applies it in
// both directions.
constexpr ExclusionList kExclusionLists[] = {
    {"01", "01 02 37 8006"}, {"02", "01"},       {"22", "30 10 17 21"}, {"420", "421"},
    {"422", "426"},          {"423", "426"},     {"424", "426"},        {"425", "426"},
    {"390", "391 392 393"},  {"710", "711 712"}, {"8006", "01 02"},     {"8018", "8017"},
};

// ai is a prefix of one of the blank-separated codes.
bool prefix_of_any(std::string_view ai, std::string_view codes) {
  std::size_t start = 0;
  while (start < codes.size()) {
    std::size_t end = codes.find(' ', start);
    if (end == std::string_view::npos) end = codes.size();
    if (is_prefix(ai, codes.substr(start, end - start))) return true;
    // Moves past the blank; after the last code, start passes the end and the loop stops.
    start = end + 1;
  }
  return false;
}

std::string_view item_code(const AI_ITEM& item) { return ai_code(item.ai_index); }

// Which pairs of table rows exclude each other, worked out once from the lists, so that
// marking an element costs a bit test per earlier element.
class ExclusionMatrix {
 public:
  ExclusionMatrix() {
    for (int32_t a = 0; a < kAiCount; ++a) {
      for (int32_t b = 0; b < kAiCount; ++b) {
        // Runs for both (a, b) and (b, a), so the one-way 242 rule stays one-way: an earlier 242
        // excludes a later 01 or 02.
        if (AI_IsMutuallyExclusive(ai_code(a), ai_code(b))) set(a, b);
      }
    }
  }
  bool excludes(int32_t a, int32_t b) const {
    // For example, with kAiCount 100, row 2 against row 3 is bit 203: word 3, bit 11.
    const auto bit = static_cast<std::size_t>(a * kAiCount + b);
    return (words_[bit / 64] >> (bit % 64)) & 1u;
  }

 private:
  void set(int32_t a, int32_t b) {
    const auto bit = static_cast<std::size_t>(a * kAiCount + b);
    words_[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  std::array<uint64_t, (kAiCount * kAiCount + 63) / 64> words_{};
};

const ExclusionMatrix& exclusion_matrix() {
  // A function-local static, built once on first use; the language makes its initialisation happen
  // only once even across threads.
  static const ExclusionMatrix matrix;
  return matrix;
}

}  // namespace

int32_t AI_IsMutuallyExclusive(std::string_view ai1, std::string_view ai2) {
  for (const auto& list : kExclusionLists) {
    if (is_prefix(ai1, list.first)) {
      if (prefix_of_any(ai2, list.excluded)) return 1;
    } else if (is_prefix(ai2, list.first)) {
      if (prefix_of_any(ai1, list.excluded)) return 1;
    }
  }
  // Applies in one direction only: 242 must be ai1.
  if (is_prefix(ai1, "242") && prefix_of_any(ai2, "01 02")) return 1;
  return 0;
}

void AI_MarkExclusive(AI_ITEM* items, int32_t count) {
  if (items == nullptr || count < 2) return;
  AI_ITEM& newest = items[count - 1];
  // An unrecognised newest item has no table row and excludes nothing.
  if (newest.ai_index < 0) return;
  const ExclusionMatrix& matrix = exclusion_matrix();
  for (int32_t i = 0; i + 1 < count; ++i) {
    if (items[i].ai_index < 0 || items[i].ai_index >= kAiCount) continue;
    // Both sides of an excluded pair are marked, so each element shows the conflict.
    if (newest.ai_index < kAiCount && matrix.excludes(items[i].ai_index, newest.ai_index)) {
      items[i].flags |= AI_ERR_EXCLUSIVE;
      newest.flags |= AI_ERR_EXCLUSIVE;
    }
  }
}

void AI_CheckOrder(AI_ITEM* items, int32_t count) {
  if (items == nullptr || count < 2) return;
  const uint32_t options = current_options();
  // Variable-length AIs seen since the last predefined-length one: items[first_pending..i)
  // less the unrecognised ones.
  int32_t first_pending = -1;
  for (int32_t i = 0; i < count; ++i) {
    AI_ITEM& item = items[i];
    if (item.ai_index < 0) continue;
    if (!AI_IsFixLen(item_code(item))) {
      if (first_pending < 0) first_pending = i;
      continue;
    }
    if (first_pending < 0) continue;
    // The option word uses the same bit values as the flags, so setting a flag's bit turns that
    // flag off. For example, 10, then 21, then 01 marks 01 "should precede" and marks 10 and 21
    // "should follow".
    if (!(options & AI_ERR_SHOULD_PRECEDE)) item.flags |= AI_ERR_SHOULD_PRECEDE;
    if (!(options & AI_ERR_SHOULD_FOLLOW)) {
      for (int32_t j = first_pending; j < i; ++j) {
        if (items[j].ai_index >= 0) items[j].flags |= AI_ERR_SHOULD_FOLLOW;
      }
    }
    first_pending = -1;
  }
}

void add_options(uint32_t options) { g_options |= options; }
uint32_t current_options() { return g_options; }

}  // namespace elemval
