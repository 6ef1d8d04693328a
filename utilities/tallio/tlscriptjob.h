// tlscriptjob - one script run as the script worker process performs it:
// what the host hands over (TScriptJob), what comes back (TScriptOutcome),
// their byte form on the pipe between the two processes, and the run itself
// on the Pascal Script engine (RUNSCRIPTJOB).
//
// The worker keeps a copy of the scan file's tag table (the mirror): the
// host sends the entries the mirror lacks with every job, and the tags a
// script adds come back with the outcome, so that TLGetTagResult needs no
// round trip to the host.
#ifndef TALLIO_TLSCRIPTJOB_H
#define TALLIO_TLSCRIPTJOB_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tllimits.h"
#include "tltypes.h"

namespace tallio {

// The regional settings in the engine runtime's forms (see tlscript.cpp).
struct TScriptFormat {
  char DECIMAL = '.';
  char THOUSAND = ',';
  char DATE = '-';
  char TIME = ':';
  std::string SHORTDATE;
  std::string LONGTIME;
};

// A tag table entry as the table stores it: lower-cased key, stored value.
using TTagEntry = std::pair<std::string, std::string>;

struct TScriptJob {
  std::string SOURCE;  // compiled first when CODE is empty
  std::string CODE;    // compiled code to run
  std::string EOL;
  TScriptLimits LIMITS;
  TScriptFormat FORMAT;
  // What this run may add to its scan file's report, output and added tags
  // together (what is left of REPORT_LIMIT); past it the run stops with
  // the report limit's text.
  std::size_t ROOM = std::numeric_limits<std::size_t>::max();
  std::size_t REPORT_LIMIT = tallio::REPORT_LIMIT;  // the limit ROOM is left of
  bool HAS_TABLE = false;       // false: tags are missing, adds are dropped
  bool TABLE_RESET = false;     // the mirror starts empty before TAGS
  std::vector<TTagEntry> TAGS;  // entries the mirror lacks
};

// What an added tag costs beyond its key and value: what the host keeps
// for each entry of its table.
inline constexpr std::size_t TAG_ENTRY_COST = 64;
// Room for the outcome's texts beyond output and tags: compiler messages
// and the error text, each cut to half of it.
inline constexpr std::size_t OUTCOME_TEXT_ROOM = std::size_t{1} << 20;

// The worker's copy of a scan file's tag table: the entries in the order
// they came and an open-addressing index over them, so that taking a new
// file's table allocates nothing per entry beyond its texts.
class TTagMirror {
 public:
  void clear();
  // Takes the entries (lower-cased keys, stored values) not yet present.
  void take(std::vector<TTagEntry>&& entries);
  // Adds an entry; false (nothing changed) when the key is present.
  bool add(std::string key, std::string value);
  const std::string* find(std::string_view key_lowercase) const;
  std::size_t size() const { return entries_.size(); }
  const TTagEntry& operator[](std::size_t i) const { return entries_[i]; }

 private:
  std::size_t slot(std::string_view key) const;
  void reindex(std::size_t buckets);

  std::vector<TTagEntry> entries_;
  std::vector<uint32_t> index_;  // entry number + 1; 0: free
};

enum class TScriptStatus : uint8_t { OK, COMPILE_FAILED, LOAD_FAILED, RUN_FAILED };

struct TScriptOutcome {
  TScriptStatus STATUS = TScriptStatus::OK;
  std::string CODE;      // the code compiled by this job (empty: none)
  std::string OUTPUT;    // what the script wrote (a successful run)
  std::string MESSAGES;  // compile failure: " <message>\n" per message
  std::string ERROR;     // run failure: the error text
  uint32_t POSITION = 0;
  bool OVER_ROOM = false;        // the run stopped at the job's ROOM
  std::string NOTES;             // lines written to standard error during the run
  std::vector<TTagEntry> ADDED;  // entries the script added, in order
};

// The largest frames a worker sends for `job`: its compiled code and its
// outcome.  A longer frame comes from no sound worker.
uint64_t CODEBOUND(const TScriptJob& job);
uint64_t OUTCOMEBOUND(const TScriptJob& job);

// Compiles (when the job brings no code) and runs the job against `mirror`,
// which takes the job's tags first (moved out of the job) and the
// script's adds.  `compiled` is
// called with the code once the compilation has succeeded, before the run.
TScriptOutcome RUNSCRIPTJOB(TScriptJob& job, TTagMirror& mirror,
                            const std::function<void(const std::string&)>& compiled);

// The byte forms; a decode answers false on damaged or truncated bytes.
std::string ENCODEJOB(const TScriptJob& job);
bool DECODEJOB(const std::string& bytes, TScriptJob& job);
std::string ENCODEOUTCOME(const TScriptOutcome& outcome);
bool DECODEOUTCOME(const std::string& bytes, TScriptOutcome& outcome);

// "time limit of 10 s exceeded" / "time limit of 200 ms exceeded", the
// engine's wording.
std::string TIMELIMITTEXT(int64_t millis);

}  // namespace tallio

#endif
