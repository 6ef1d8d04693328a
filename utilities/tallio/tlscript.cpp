// tlscript - the script host on the Pascal Script engine (see tlscript.h).
#include "tlscript.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "tlpascalscript.h"
#include "tlscriptjob.h"
#include "tlscriptworker.h"

namespace tallio {
namespace {

// ---- regional settings in the engine runtime's format forms ----

// strftime form -> the runtime's date/time form ("%Y-%m-%d" -> "yyyy-mm-dd").
// Letters that are no field are quoted; the separators stay as they are.
std::string runtimeform(std::string_view form) {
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

TScriptFormat formatfor(const TRegionalSettings& regional) {
  TScriptFormat f;
  f.SHORTDATE = runtimeform(regional.SHORTDATEFORMAT);
  f.LONGTIME = runtimeform(regional.LONGTIMEFORMAT);
  f.DECIMAL = regional.COMMON.decimal_separator;
  f.THOUSAND = regional.COMMON.decimal_separator == ',' ? '.' : ',';
  f.DATE = regional.COMMON.date_separator;
  f.TIME = regional.COMMON.time_separator;
  return f;
}

// What compiling a script gave, for scripts that are not in SCRIPTCACHE
// (not yet run to their end): its code, or the compiler's messages.  A
// script is thus compiled once per run of tallio, even when it fails.
struct TCompileRecord {
  std::string SCRIPT;
  std::string CODE;
  std::string MESSAGES;
};

struct TScriptState {
  TTagResultArray* SCRIPTTR = nullptr;
  uint64_t GENERATION = 0;  // changes with every INITSCRIPT
  TScriptCacheArray SCRIPTCACHE;
  std::array<TCompileRecord, MAX_SCRIPT_CACHE> COMPILED;
  std::size_t NEXTCOMPILED = 0;  // the record replaced next
  TScriptLimits LIMITS;
  TScriptFormat FORMAT = formatfor(TRegionalSettings{});
};

TScriptState& state() {
  static TScriptState s;
  return s;
}

void writeerror(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

const TCompileRecord* findcompiled(const std::string& script) {
  for (const auto& r : state().COMPILED)
    if (!r.SCRIPT.empty() && r.SCRIPT == script) return &r;
  return nullptr;
}

void keepcompiled(const std::string& script, const TScriptOutcome& out) {
  auto& s = state();
  if (script.empty() || (out.CODE.empty() && out.STATUS != TScriptStatus::COMPILE_FAILED)) return;
  TCompileRecord& r = s.COMPILED[s.NEXTCOMPILED];
  s.NEXTCOMPILED = (s.NEXTCOMPILED + 1) % s.COMPILED.size();
  r.SCRIPT = script;
  r.CODE = out.CODE;
  r.MESSAGES = out.STATUS == TScriptStatus::COMPILE_FAILED ? out.MESSAGES : std::string();
}

void writecompilefailure(const std::string& messages) {
  const std::string text = "Compile error:\n" + messages;
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// Writes the outcome's messages; answers the script's output (empty after
// a failure).
std::string report(TScriptOutcome& out) {
  std::fwrite(out.NOTES.data(), 1, out.NOTES.size(), stderr);
  switch (out.STATUS) {
    case TScriptStatus::OK:
      return std::move(out.OUTPUT);
    case TScriptStatus::COMPILE_FAILED:
      writecompilefailure(out.MESSAGES);
      break;
    case TScriptStatus::LOAD_FAILED:
      writeerror("Error loading execute data!");
      break;
    case TScriptStatus::RUN_FAILED:
      writeerror("Error executing script: " + out.ERROR + " at " + std::to_string(out.POSITION));
      break;
  }
  return {};
}

}  // namespace

void SETSCRIPTLIMITS(const TScriptLimits& limits) { state().LIMITS = limits; }

const TScriptLimits& SCRIPTLIMITS() { return state().LIMITS; }

void SETSCRIPTREGIONAL(const TRegionalSettings& regional) { state().FORMAT = formatfor(regional); }

void INITSCRIPT(TTagResultArray* TR) {
  auto& s = state();
  s.SCRIPTTR = TR;
  ++s.GENERATION;
}

std::string EXECSCRIPT(const std::string& SCRIPT, const std::string& EOLSTR) {
  auto& s = state();
  try {
    if (s.LIMITS.MAX_SOURCE > 0 && SCRIPT.size() > s.LIMITS.MAX_SOURCE) {
      writeerror("Script too large: " + std::to_string(SCRIPT.size()) + " bytes (limit " +
                 std::to_string(s.LIMITS.MAX_SOURCE) + ")");
      return {};
    }
    TScriptJob job;
    job.CODE = SEARCHCACHE(SCRIPT);
    if (job.CODE.empty()) {
      if (const TCompileRecord* r = findcompiled(SCRIPT)) {
        if (r->CODE.empty()) {
          writecompilefailure(r->MESSAGES);
          return {};
        }
        job.CODE = r->CODE;
      } else {
        job.SOURCE = SCRIPT;
      }
    }
    job.EOL = EOLSTR;
    job.LIMITS = s.LIMITS;
    job.FORMAT = s.FORMAT;
    TScriptOutcome out = RUNINSCRIPTWORKER(job, s.SCRIPTTR, s.GENERATION);
    if (!job.SOURCE.empty() && out.STATUS != TScriptStatus::OK) keepcompiled(SCRIPT, out);
    if (out.STATUS == TScriptStatus::OK) ADDCACHE(SCRIPT, job.SOURCE.empty() ? job.CODE : out.CODE);
    return report(out);
  } catch (const std::exception& e) {
    writeerror(std::string("Error executing script: ") + e.what() + " at 0");
    return {};
  }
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
  s.COMPILED = {};
  s.NEXTCOMPILED = 0;
}

bool COMPILERONUSES(void* SENDER, std::string_view NAME) {
  if (NAME != "SYSTEM") return false;
  struct THostDeclaration {
    const char* DECLARATION;
    int STACK_LEVEL;
  };
  static constexpr THostDeclaration declarations[] = {
      {"procedure TLWrite(const s: string);", 0},
      {"procedure TLWriteln(const s: string);", 0},
      {"function TLGetTagResult(tag: string): string;", 1},
      {"procedure TLAddTagResult(const ATag, AResult: string);", 0},
  };
  for (const auto& d : declarations)
    if (!tlps_declare(SENDER, d.DECLARATION, d.STACK_LEVEL)) return false;
  return true;
}

}  // namespace tallio
