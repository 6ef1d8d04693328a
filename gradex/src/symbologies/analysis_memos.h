// What the families' per-character analyses keep from one scan of a
// verification run to the next: each family its own part.  The run's owner
// holds one and hands it to every analysis of the run; a fresh one
// remembers nothing.
#pragma once

#include "symbologies/databar/rss_votes.h"

namespace gradex {

struct AnalysisMemos {
  RssVotes rss;
};

}  // namespace gradex
