// Rules over a whole element string: AIs that must not appear together, and AIs with a
// predefined length that should stand before those of variable length.
#pragma once

#include <cstdint>
#include <string_view>

#include "elemval.h"

namespace elemval {

// 1 when the pair is exclusive.  Symmetric, except that "242 excludes a later 01 or 02"
// needs 242 as ai1.
int32_t AI_IsMutuallyExclusive(std::string_view ai1, std::string_view ai2);

// Marks the newest item (items[count - 1]) and every earlier one it excludes.
void AI_MarkExclusive(AI_ITEM* items, int32_t count);

// Flags predefined-length AIs that follow variable-length ones ("Should precede AI") and
// those variable-length ones ("Should follow AI"), unless the option word silences them.
void AI_CheckOrder(AI_ITEM* items, int32_t count);

// The library-wide option word: options are ORed in and never cleared.
void add_options(uint32_t options);
uint32_t current_options();

}  // namespace elemval
