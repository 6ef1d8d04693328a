// tlscript - the report generator's script host.
//
// Report templates embed scripts (script blocks and included script files)
// written in Pascal Script.  They run on the packaged Pascal Script engine
// through the shim library libtlpascalscript.so (script/tlpascalscript.h).
// Scripts see the engine's default built-ins and four host routines:
//
//   procedure TLWrite(const s: string);      appends s to the output
//   procedure TLWriteln(const s: string);    appends s and the run's EOL
//   function TLGetTagResult(tag: string): string;
//                                            the tag's value, '' when missing
//   procedure TLAddTagResult(const ATag, AResult: string);
//                                            adds a tag (ADDTAGRESULT)
//
// Use: INITSCRIPT(table) once per scan file before its template is
// expanded, then EXECSCRIPT(source, eol) for every script block and
// included script file; its result is the text the script wrote, empty
// after any failure (the message is on standard error).  Compiled scripts
// are kept in a cache of MAX_SCRIPT_CACHE slots keyed by the exact source
// text for the whole run; every run uses a fresh executer.  Besides, every
// script that failed to compile keeps its compiler messages for the run
// (they are written again without compiling again), and the last
// MAX_SCRIPT_CACHE scripts that compiled but have not run to their end keep
// their code.
//
// Scripts compile and run in a worker process (tlscriptworker.h): nothing a
// script does reaches tallio's own memory, and a script that crashes the
// engine or passes a limit fails with a message while tallio goes on.
//
// Every script is bounded (TScriptLimits): a statement budget, a wall-clock
// limit for compiling and running together, a call-depth (value stack)
// limit, a heap limit (compiling, loading its globals and running), an
// output limit and a limit on the tags it adds; sources larger than
// MAX_SOURCE are refused.  A run that hits a limit fails like any run-time
// error; a compilation that does fails with a compile error.
//
// Single-threaded: module state, one run at a time.
#ifndef TALLIO_TLSCRIPT_H
#define TALLIO_TLSCRIPT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "tlhostroutines.h"
#include "tllimits.h"
#include "tlscriptrun.h"
#include "tltypes.h"

namespace tallio {

inline constexpr std::size_t MAX_SCRIPT_CACHE = 10;

// One cache slot: the source text (the key; empty: the slot is free) and
// the compiled code the engine produced for it.
struct TScriptCacheRecord {
  std::string SCRIPT;
  std::string OUTPUT;
};
using TScriptCacheArray = std::array<TScriptCacheRecord, MAX_SCRIPT_CACHE>;

// The limits later runs use (the defaults above until set).
void SETSCRIPTLIMITS(const TScriptLimits& limits);
const TScriptLimits& SCRIPTLIMITS();

// The regional settings the engine's conversions use (StrToFloat and the
// like): decimal separator, short date and long time forms.  C/POSIX
// settings until set.
void SETSCRIPTREGIONAL(const TRegionalSettings& regional);

// Later runs read and add the tags of `TR` (not owned; may be null, then
// every tag is missing and adds are dropped).
void INITSCRIPT(TTagResultArray* TR);

// Compiles (or takes from the cache) and runs `SCRIPT`; `EOLSTR` is what
// TLWriteln appends.  Returns the text the script wrote, or an empty text
// after any failure, whose message goes to standard error:
//   "Compile error:" and one line " <message>" per compiler message;
//   "Error loading execute data!";
//   "Error executing script: <text> at <position>" (run-time errors and
//   limits; position 0 when the worker ended or was stopped: "the script
//   engine ended with signal 11 (Segmentation fault)", "time limit of 10 s
//   exceeded");
//   "Adding <tag>=<value> failed!" for every add that is refused (the tag
//   exists, or the add passes MAX_ADDED: that ends the run with "tag limit
//   of <n> bytes exceeded", and a long value is shown cut);
//   "Script too large: <n> bytes (limit <m>)".
std::string EXECSCRIPT(const std::string& SCRIPT, const std::string& EOLSTR);

// EXECSCRIPT with the script's output and added tags bounded together by
// what is left of the report (ROOM.LEFT).  A failure to allocate in the host is not caught here.
TScriptRun EXECSCRIPTWITHIN(const std::string& SCRIPT, const std::string& EOLSTR,
                            const TReportRoom& ROOM);

// The cached compiled code of `SCRIPT` (byte-for-byte key), or empty.
std::string SEARCHCACHE(const std::string& SCRIPT);
// Stores `SCRIPT` and its compiled code in the first free slot, unless a
// slot holds it already or all slots are taken.
void ADDCACHE(const std::string& SCRIPT, const std::string& OUTPUT);
// Empties the cache (a new run starts with an empty one).
void CLEARSCRIPTCACHE();

}  // namespace tallio

#endif
