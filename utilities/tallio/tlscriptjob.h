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

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tlscript.h"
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
  bool HAS_TABLE = false;       // false: tags are missing, adds are dropped
  bool TABLE_RESET = false;     // the mirror starts empty before TAGS
  std::vector<TTagEntry> TAGS;  // entries the mirror lacks
};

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
  std::string NOTES;             // lines written to standard error during the run
  std::vector<TTagEntry> ADDED;  // entries the script added, in order
};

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
