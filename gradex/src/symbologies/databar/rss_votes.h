// The votes of the GS1 DataBar omnidirectional analysis on its character
// values, kept from one scan of a verification run to the next so that two
// scans of the two rows of a stacked symbol together pass the check over
// the four characters (rss_analysis.cpp).  Fresh votes hold none.
#pragma once

#include <array>
#include <cstdint>

namespace gradex {

struct RssVoteEntry {
  int32_t value = -1;
  int32_t finder = -1;
  int32_t part = 0;
};

struct RssSlotVotes {
  RssVoteEntry primary;
  RssVoteEntry alternate;
  int32_t confidence = 0;
};

// One entry per character slot of the symbol.
struct RssVotes {
  std::array<RssSlotVotes, 4> slots;
};

}  // namespace gradex
