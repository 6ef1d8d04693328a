// tlscriptrun - what a script run within its scan file's report gives.
#ifndef TALLIO_TLSCRIPTRUN_H
#define TALLIO_TLSCRIPTRUN_H

#include <cstddef>
#include <limits>
#include <string>

namespace tallio {

// What is left of a scan file's report for a script run: LEFT bytes of the
// report's LIMIT.
struct TReportRoom {
  std::size_t LEFT = std::numeric_limits<std::size_t>::max();
  std::size_t LIMIT = std::numeric_limits<std::size_t>::max();
};

struct TScriptRun {
  std::string OUTPUT;      // the text the script wrote; empty after any failure
  std::size_t ADDED = 0;   // what the tags it added hold: keys, values, TAG_ENTRY_COST each
  bool OVER_ROOM = false;  // it stopped at its room ("report limit of ... exceeded")
};

}  // namespace tallio

#endif
