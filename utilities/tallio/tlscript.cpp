// tlscript - the script host on the Pascal Script engine (see tlscript.h).
#include "tlscript.h"

#include <cstdio>
#include <exception>
#include <new>
#include <utility>

#include "tlpascalscript.h"

namespace tallio {
namespace {

struct TScriptState {
  TTagResultArray* SCRIPTTR = nullptr;
  std::string SCRIPTOUTPUT;
  std::string EOL{PLATFORM_EOL};
  TScriptCacheArray SCRIPTCACHE;
  TScriptLimits LIMITS;
  TRegionalSettings REGIONAL;
  std::string TAGVALUE;   // the value handed to the engine by get_tag
  std::string LIMITTEXT;  // the error of a run stopped by the output limit
};

TScriptState& state() {
  static TScriptState s;
  return s;
}

void writeerror(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

// ---- callbacks from the shim: no exception may cross into Pascal ----

void appendsink(void* ctx, const char* data, size_t len) {
  try {
    static_cast<std::string*>(ctx)->append(data, len);
  } catch (...) {
  }
}

struct TCompileResult {
  std::string CODE;
  std::string MESSAGES;  // " <message>\n" per compiler message
};

void messagesink(void* ctx, const char* data, size_t len) {
  try {
    auto& messages = static_cast<TCompileResult*>(ctx)->MESSAGES;
    messages += ' ';
    messages.append(data, len);
    messages += '\n';
  } catch (...) {
  }
}

void codesink(void* ctx, const char* data, size_t len) {
  appendsink(&static_cast<TCompileResult*>(ctx)->CODE, data, len);
}

int usescallback(void*, void* compiler, const char* name, size_t len) {
  try {
    return COMPILERONUSES(compiler, std::string_view(name, len)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int writecallback(void*, const char* data, size_t len, int newline) {
  try {
    const auto& s = state();
    const std::size_t added = len + (newline ? s.EOL.size() : 0);
    if (s.LIMITS.MAX_OUTPUT > 0 && s.SCRIPTOUTPUT.size() + added > s.LIMITS.MAX_OUTPUT) return 1;
    const std::string_view text(data, len);
    if (newline)
      TLWRITELN(text);
    else
      TLWRITE(text);
    return 0;
  } catch (...) {
    return 1;
  }
}

int gettagcallback(void*, const char* name, size_t len, const char** value, size_t* value_len) {
  try {
    auto& s = state();
    s.TAGVALUE = TLGETTAGRESULT(std::string_view(name, len));
    *value = s.TAGVALUE.data();
    *value_len = s.TAGVALUE.size();
    return 1;
  } catch (...) {
    return 0;
  }
}

void addtagcallback(void*, const char* tag, size_t tag_len, const char* value, size_t value_len) {
  try {
    TLADDTAGRESULT(std::string_view(tag, tag_len), std::string_view(value, value_len));
  } catch (...) {
  }
}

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

struct TRuntimeFormat {
  std::string SHORTDATE;
  std::string LONGTIME;
  tlps_format FORMAT{};
};

void fillformat(const TRegionalSettings& regional, TRuntimeFormat& f) {
  f.SHORTDATE = runtimeform(regional.SHORTDATEFORMAT);
  f.LONGTIME = runtimeform(regional.LONGTIMEFORMAT);
  f.FORMAT.decimal_separator = regional.COMMON.decimal_separator;
  f.FORMAT.thousand_separator = regional.COMMON.decimal_separator == ',' ? '.' : ',';
  f.FORMAT.date_separator = regional.COMMON.date_separator;
  f.FORMAT.time_separator = regional.COMMON.time_separator;
  f.FORMAT.short_date_format = f.SHORTDATE.c_str();
  f.FORMAT.long_date_format = f.SHORTDATE.c_str();
  f.FORMAT.short_time_format = f.LONGTIME.c_str();
  f.FORMAT.long_time_format = f.LONGTIME.c_str();
}

// ---- the steps of EXECSCRIPT ----

bool compile(const std::string& script, std::string& code) {
  TCompileResult result;
  if (tlps_compile(script.data(), script.size(), usescallback, messagesink, codesink, &result) ==
          TLPS_OK &&
      !result.CODE.empty()) {
    code = std::move(result.CODE);
    return true;
  }
  std::string text = "Compile error:\n" + result.MESSAGES;
  std::fwrite(text.data(), 1, text.size(), stderr);
  return false;
}

// Runs compiled code; true when the script ran to its end.
bool run(const std::string& code) {
  auto& s = state();
  TRuntimeFormat format;
  fillformat(s.REGIONAL, format);
  s.LIMITTEXT = "output limit of " + std::to_string(s.LIMITS.MAX_OUTPUT) + " bytes exceeded";
  const tlps_host host{nullptr, writecallback, gettagcallback, addtagcallback, s.LIMITTEXT.c_str()};
  const tlps_limits limits{s.LIMITS.MAX_STATEMENTS, s.LIMITS.MAX_MILLIS, s.LIMITS.MAX_STACK,
                           s.LIMITS.MAX_MEMORY};
  std::string error;
  uint32_t position = 0;
  switch (tlps_run(code.data(), code.size(), &host, &limits, &format.FORMAT, appendsink, &error,
                   &position)) {
    case TLPS_OK:
      return true;
    case TLPS_LOAD_FAILED:
      writeerror("Error loading execute data!");
      return false;
    default:
      writeerror("Error executing script: " + error + " at " + std::to_string(position));
      return false;
  }
}

}  // namespace

void SETSCRIPTLIMITS(const TScriptLimits& limits) { state().LIMITS = limits; }

const TScriptLimits& SCRIPTLIMITS() { return state().LIMITS; }

void SETSCRIPTREGIONAL(const TRegionalSettings& regional) { state().REGIONAL = regional; }

void INITSCRIPT(TTagResultArray* TR) { state().SCRIPTTR = TR; }

std::string EXECSCRIPT(const std::string& SCRIPT, const std::string& EOLSTR) {
  auto& s = state();
  try {
    if (s.LIMITS.MAX_SOURCE > 0 && SCRIPT.size() > s.LIMITS.MAX_SOURCE) {
      writeerror("Script too large: " + std::to_string(SCRIPT.size()) + " bytes (limit " +
                 std::to_string(s.LIMITS.MAX_SOURCE) + ")");
      return {};
    }
    std::string code = SEARCHCACHE(SCRIPT);
    if (code.empty() && !compile(SCRIPT, code)) return {};
    s.SCRIPTOUTPUT.clear();
    s.EOL = EOLSTR;
    if (!run(code)) {
      s.SCRIPTOUTPUT.clear();
      return {};
    }
    ADDCACHE(SCRIPT, code);
    return std::exchange(s.SCRIPTOUTPUT, {});
  } catch (const std::bad_alloc&) {
    s.SCRIPTOUTPUT.clear();
    writeerror("Error executing script: out of memory");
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

void CLEARSCRIPTCACHE() { state().SCRIPTCACHE = {}; }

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

void TLWRITE(std::string_view s) { state().SCRIPTOUTPUT += s; }

void TLWRITELN(std::string_view s) {
  auto& st = state();
  st.SCRIPTOUTPUT += s;
  st.SCRIPTOUTPUT += st.EOL;
}

std::string TLGETTAGRESULT(std::string_view tag) {
  std::string value;
  if (const auto* table = state().SCRIPTTR) FINDTAGRESULT(*table, tag, value);
  return value;
}

void TLADDTAGRESULT(std::string_view ATag, std::string_view AResult) {
  if (auto* table = state().SCRIPTTR) ADDTAGRESULT(*table, ATag, AResult);
}

}  // namespace tallio
