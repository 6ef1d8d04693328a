// tlscript - the script host on the Pascal Script engine (see tlscript.h).
#include "tlscript.h"

#include <exception>
#include <new>
#include <unordered_map>
#include <utility>

#include "tlmessage.h"
#include "tlscriptjob.h"
#include "tlscriptworker.h"

namespace tallio {
namespace {

// ---- regional settings in the engine runtime's format forms ----

// strftime form -> the runtime's date/time form ("%Y-%m-%d" -> "yyyy-mm-dd").
// Letters that are no field are quoted; the separators stay as they are.
std::string runtime_form(std::string_view form) {
  std::string out;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = form[i];
    if (c == '%' && i + 1 < form.size()) {
      switch (form[++i]) {
        case 'Y': out += "yyyy"; break;
        case 'y': out += "yy"; break;
        case 'm': out += "mm"; break;
        case 'd': out += "dd"; break;
        case 'e': out += "d"; break;
        case 'H': case 'I': out += "hh"; break;
        case 'M': out += "nn"; break;
        case 'S': out += "ss"; break;
        case 'p': out += "ampm"; break;
        case '%': out += "'%'"; break;
        default: break;
      }
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '"' || c == '\'') {
      out += c == '"' ? "'\"'" : c == '\'' ? "\"'\"" : std::string{'"', c, '"'};
    } else {
      out += c;
    }
  }
  return out;
}

TScriptFormat format_for(const TRegionalSettings& regional) {
  TScriptFormat f;
  f.SHORTDATE = runtime_form(regional.SHORTDATEFORMAT);
  f.LONGTIME = runtime_form(regional.LONGTIMEFORMAT);
  f.DECIMAL = regional.COMMON.decimal_separator;
  f.THOUSAND = regional.COMMON.decimal_separator == ',' ? '.' : ',';
  f.DATE = regional.COMMON.date_separator;
  f.TIME = regional.COMMON.time_separator;
  return f;
}

// What compiling gave for scripts that are not in SCRIPTCACHE (not yet run
// to their end): the compiler's messages of every script that failed to
// compile, and the code of the last few that compiled.  A script is thus
// compiled once per run of tallio, even when it fails; the failures held
// are bounded by the template and the script files it includes.
struct TCompiledCode {
  std::string SCRIPT;
  std::string CODE;
};

struct TScriptState {
  TTagResultArray* SCRIPTTR = nullptr;
  uint64_t GENERATION = 0;  // changes with every INITSCRIPT
  TScriptCacheArray SCRIPTCACHE;
  std::unordered_map<std::string, std::string> COMPILE_FAILURES;  // source -> messages
  std::array<TCompiledCode, MAX_SCRIPT_CACHE> COMPILED;
  std::size_t NEXTCOMPILED = 0;  // the record replaced next
  TScriptLimits LIMITS;
  TScriptFormat FORMAT = format_for(TRegionalSettings{});
};

TScriptState& state() {
  static TScriptState s;
  return s;
}

const std::string* find_compiled(const std::string& script) {
  for (const auto& r : state().COMPILED)
    if (!r.SCRIPT.empty() && r.SCRIPT == script) return &r.CODE;
  return nullptr;
}

void keep_compiled(const std::string& script, const TScriptOutcome& out) {
  auto& s = state();
  if (script.empty()) return;
  if (out.STATUS == TScriptStatus::COMPILE_FAILED) {
    s.COMPILE_FAILURES.emplace(script, out.MESSAGES);
    return;
  }
  if (out.CODE.empty()) return;
  TCompiledCode& r = s.COMPILED[s.NEXTCOMPILED];
  s.NEXTCOMPILED = (s.NEXTCOMPILED + 1) % s.COMPILED.size();
  r.SCRIPT = script;
  r.CODE = out.CODE;
}

// A text of whole lines, as one message.
void write_lines(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  WRITEMESSAGE(text);
}

void write_compile_failure(const std::string& messages) {
  write_lines("Compile error:\n" + messages);
}

// Writes the outcome's messages; answers the script's output (empty after
// a failure).
std::string report(TScriptOutcome& out) {
  if (!out.NOTES.empty()) write_lines(out.NOTES);
  switch (out.STATUS) {
    case TScriptStatus::OK:
      return std::move(out.OUTPUT);
    case TScriptStatus::COMPILE_FAILED:
      write_compile_failure(out.MESSAGES);
      break;
    case TScriptStatus::LOAD_FAILED:
      WRITEMESSAGE("Error loading execute data!");
      break;
    case TScriptStatus::RUN_FAILED:
      WRITEMESSAGE("Error executing script: " + out.ERROR + " at " + std::to_string(out.POSITION));
      break;
  }
  return {};
}

std::size_t added_bytes(const TScriptOutcome& out) {
  std::size_t bytes = 0;
  for (const auto& [key, value] : out.ADDED) bytes += key.size() + value.size() + TAG_ENTRY_COST;
  return bytes;
}

// The job for `script`: its cached or earlier compiled code, else its
// source; false (after the messages) when it is known to fail to compile.
bool prepare_job(const std::string& script, TScriptJob& job) {
  auto& s = state();
  job.CODE = SEARCHCACHE(script);
  if (!job.CODE.empty()) return true;
  if (const auto failure = s.COMPILE_FAILURES.find(script); failure != s.COMPILE_FAILURES.end()) {
    write_compile_failure(failure->second);
    return false;
  }
  if (const std::string* code = find_compiled(script))
    job.CODE = *code;
  else
    job.SOURCE = script;
  return true;
}

TScriptRun exec_within(const std::string& script, const std::string& eol, const TReportRoom& room) {
  auto& s = state();
  TScriptRun result;
  if (s.LIMITS.MAX_SOURCE > 0 && script.size() > s.LIMITS.MAX_SOURCE) {
    WRITEMESSAGE("Script too large: " + std::to_string(script.size()) + " bytes (limit " +
                 std::to_string(s.LIMITS.MAX_SOURCE) + ")");
    return result;
  }
  TScriptJob job;
  if (!prepare_job(script, job)) return result;
  job.EOL = eol;
  job.LIMITS = s.LIMITS;
  job.FORMAT = s.FORMAT;
  job.ROOM = room.LEFT;
  job.REPORT_LIMIT = room.LIMIT;
  TScriptOutcome out = RUNINSCRIPTWORKER(job, s.SCRIPTTR, s.GENERATION);
  if (!job.SOURCE.empty() && out.STATUS != TScriptStatus::OK) keep_compiled(script, out);
  if (out.STATUS == TScriptStatus::OK) ADDCACHE(script, job.SOURCE.empty() ? job.CODE : out.CODE);
  result.ADDED = added_bytes(out);
  result.OVER_ROOM = out.OVER_ROOM;
  result.OUTPUT = report(out);
  return result;
}

}  // namespace

void SETSCRIPTLIMITS(const TScriptLimits& limits) { state().LIMITS = limits; }

const TScriptLimits& SCRIPTLIMITS() { return state().LIMITS; }

void SETSCRIPTREGIONAL(const TRegionalSettings& regional) { state().FORMAT = format_for(regional); }

void INITSCRIPT(TTagResultArray* TR) {
  auto& s = state();
  s.SCRIPTTR = TR;
  ++s.GENERATION;
}

TScriptRun EXECSCRIPTWITHIN(const std::string& SCRIPT, const std::string& EOLSTR,
                            const TReportRoom& ROOM) {
  try {
    return exec_within(SCRIPT, EOLSTR, ROOM);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    WRITEMESSAGE(std::string("Error executing script: ") + e.what() + " at 0");
    return {};
  }
}

std::string EXECSCRIPT(const std::string& SCRIPT, const std::string& EOLSTR) {
  return EXECSCRIPTWITHIN(SCRIPT, EOLSTR, TReportRoom{}).OUTPUT;
}

std::string SEARCHCACHE(const std::string& SCRIPT) {
  if (SCRIPT.empty()) return {};
  for (const auto& slot : state().SCRIPTCACHE)
    if (slot.SCRIPT == SCRIPT) return slot.OUTPUT;
  return {};
}

void ADDCACHE(const std::string& SCRIPT, const std::string& OUTPUT) {
  if (SCRIPT.empty()) return;
  for (auto& slot : state().SCRIPTCACHE) {
    if (slot.SCRIPT == SCRIPT) return;
    if (slot.SCRIPT.empty()) {
      slot.SCRIPT = SCRIPT;
      slot.OUTPUT = OUTPUT;
      return;
    }
  }
}

void CLEARSCRIPTCACHE() {
  auto& s = state();
  s.SCRIPTCACHE = {};
  s.COMPILE_FAILURES.clear();
  s.COMPILED = {};
  s.NEXTCOMPILED = 0;
}

}  // namespace tallio
