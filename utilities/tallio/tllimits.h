// tllimits - every bound of a tallio run, in one place below the modules
// that apply them: the files it reads, the report text one scan file may
// hold at once, and each script run.
#ifndef TALLIO_TLLIMITS_H
#define TALLIO_TLLIMITS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace tallio {

// The template and the input list are read whole before any report is
// written; larger ones are refused at start-up.
inline constexpr std::size_t TEMPLATE_LIMIT = std::size_t{4} << 20;
inline constexpr std::size_t INPUT_LIST_LIMIT = std::size_t{4} << 20;
// Included script files; larger ones are refused as too large.
inline constexpr std::size_t SCRIPT_FILE_LIMIT = std::size_t{1} << 20;

// What one scan file's report may hold at once: the tags its scripts add
// and the text of the line being expanded (tag values and script output
// included).  Past it the report of that scan file stops and the run goes
// on with the next one.
inline constexpr std::size_t REPORT_LIMIT = std::size_t{64} << 20;
// "report limit of <limit> bytes exceeded"
inline std::string REPORTLIMITTEXT(std::size_t limit = REPORT_LIMIT) {
  return "report limit of " + std::to_string(limit) + " bytes exceeded";
}

// Bounds of one script run.  A bound <= 0 (or 0 for the sizes) is off.
struct TScriptLimits {
  int64_t MAX_STATEMENTS = 50'000'000;             // engine instructions
  int64_t MAX_MILLIS = 10'000;                     // wall-clock time per run
  int64_t MAX_STACK = int64_t{8} << 20;            // value stack bytes (call depth)
  int64_t MAX_MEMORY = int64_t{256} << 20;         // bytes held by the engine
  std::size_t MAX_OUTPUT = std::size_t{64} << 20;  // bytes the script writes
  std::size_t MAX_SOURCE = std::size_t{1} << 20;   // bytes of source text
  std::size_t MAX_ADDED = std::size_t{16} << 20;   // bytes of tags and values added
};

}  // namespace tallio

#endif
