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
// text for the whole run; every run uses a fresh executer.  Besides, the
// last MAX_SCRIPT_CACHE compilations of scripts that have not run to their
// end are kept (their code, or their compile errors, which are written
// again without compiling again).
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
#include <string>
#include <string_view>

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

// Bounds of one script run.  A bound <= 0 (or 0 for the sizes) is off.
struct TScriptLimits {
  int64_t MAX_STATEMENTS = 50'000'000;          // engine instructions
  int64_t MAX_MILLIS = 10'000;                  // wall-clock time per run
  int64_t MAX_STACK = int64_t{8} << 20;         // value stack bytes (call depth)
  int64_t MAX_MEMORY = int64_t{256} << 20;      // bytes held by the engine
  std::size_t MAX_OUTPUT = std::size_t{64} << 20;  // bytes the script writes
  std::size_t MAX_SOURCE = std::size_t{1} << 20;   // bytes of source text
  std::size_t MAX_ADDED = std::size_t{16} << 20;   // bytes of tags and values added
};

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

// The cached compiled code of `SCRIPT` (byte-for-byte key), or empty.
std::string SEARCHCACHE(const std::string& SCRIPT);
// Stores `SCRIPT` and its compiled code in the first free slot, unless a
// slot holds it already or all slots are taken.
void ADDCACHE(const std::string& SCRIPT, const std::string& OUTPUT);
// Empties the cache (a new run starts with an empty one).
void CLEARSCRIPTCACHE();

// The engine's "uses" handler: for "SYSTEM" declares the four host routines
// on the compiler `SENDER` and answers true; any other unit is unknown.
bool COMPILERONUSES(void* SENDER, std::string_view NAME);

}  // namespace tallio

#endif
