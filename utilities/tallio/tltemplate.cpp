#include "tltemplate.h"

#include <sys/stat.h>


#include "gradex.h"
#include "platform/paths.h"
#include "tlopen.h"
#include "tlpaths.h"
#include "tllines.h"
#include "tlscripthook.h"

namespace tallio {

bool TTagTokenizer::next(TTemplateToken& token) {
  if (pos_ >= line_.size()) return false;
  const std::size_t open = line_.find('%', pos_);
  token.begin = pos_;
  if (open != pos_) {
    // Ordinary characters up to the next "%" (or the end).
    token.kind = TTemplateToken::kText;
    token.end = open == std::string_view::npos ? line_.size() : open;
    token.text = line_.substr(pos_, token.end - pos_);
    pos_ = token.end;
    return true;
  }
  const std::size_t close = line_.find('%', open + 1);
  if (close == std::string_view::npos) {
    // A "%" without a partner: it and the rest of the line stand as they are.
    token.kind = TTemplateToken::kText;
    token.end = line_.size();
    token.text = line_.substr(open);
  } else {
    token.kind = close == open + 1 ? TTemplateToken::kPercent : TTemplateToken::kTag;
    token.end = close + 1;
    token.text = line_.substr(open + 1, close - open - 1);
  }
  pos_ = token.end;
  return true;
}

namespace {

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && LOWERCASE1252(a) == LOWERCASE1252(b);
}

bool starts_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

bool ends_with_n(std::string_view name) {
  return name.size() >= 2 && name[name.size() - 2] == '_' &&
         (name.back() == 'n' || name.back() == 'N');
}

constexpr std::string_view kIncludeScript = "IncludeScript";

// Blanks and control characters around an included script's name go.
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The tag's name as the block it stands in reads it: "X_n" becomes X_<scan>
// in a scan block and X_<plug-in name> in a plug-in block (but never for an
// included script's name inside a plug-in block: names are not paths).
std::string block_name(std::string_view name, int32_t scan, const std::string* plugin) {
  if (!ends_with_n(name)) return std::string(name);
  const std::string stem(name.substr(0, name.size() - 2));
  if (scan > 0) return stem + "_" + std::to_string(scan);
  if (plugin != nullptr && !starts_nocase(name, kIncludeScript)) return stem + "_" + *plugin;
  return std::string(name);
}

void template_error(const std::string& text) { WRITEMESSAGE("Error in template file: " + text); }

// What the expansion of a line reads, and what bounds it.
struct TLineContext {
  const TTagResultArray& TR;
  const std::string& CWD;
  std::string_view EOL;
  bool VERBOSE;
  TReportBudget* BUDGET = nullptr;       // null: no bound
  const TIncludeCheck* ADMIT = nullptr;  // null or empty: every script file runs
};

// Ends the expansion of a report that passed its budget.
struct TReportOverflow {};

[[noreturn]] void overflow(TReportBudget& budget) {
  budget.OVER = true;
  throw TReportOverflow{};
}

// What is left of the report for a line that holds `line` bytes.
TReportRoom room_for(const TLineContext& c, std::size_t line) {
  if (c.BUDGET == nullptr) return {};
  const std::size_t held = c.BUDGET->TAGS + line;
  return {held >= c.BUDGET->LIMIT ? 0 : c.BUDGET->LIMIT - held, c.BUDGET->LIMIT};
}

// Checks a line of `size` bytes against the report's budget.
void charge(const TLineContext& c, std::size_t size) {
  if (c.BUDGET == nullptr || room_for(c, 0).LEFT >= size) return;
  template_error(REPORTLIMITTEXT(c.BUDGET->LIMIT));
  overflow(*c.BUDGET);
}

// Runs a script within the report's budget; its tags stay charged.
std::string run_script(const TLineContext& c, const std::string& script, std::size_t line) {
  TScriptRun r = RUNSCRIPT(script, c.EOL, room_for(c, line));
  if (c.BUDGET != nullptr) {
    c.BUDGET->TAGS += r.ADDED;
    if (r.OVER_ROOM) overflow(*c.BUDGET);
  }
  return std::move(r.OUTPUT);
}

std::string exec_script_file(std::string_view name, const TLineContext& c, std::size_t line);

// Resolves one tag into `out`; false after an error (already reported).
bool resolve(const TLineContext& c, const std::string& name, int32_t scan,
             const std::string* plugin, std::string& out) {
  if (equal_nocase(name, "scanindex")) {
    if (scan <= 0) {
      template_error("%scanindex% used outside %beginscans%/%endscans%");
      return false;
    }
    out += std::to_string(scan);
    return true;
  }
  if (equal_nocase(name, "pluginindex")) {
    if (plugin == nullptr) {
      template_error("%pluginindex% used outside %beginplugins%/%endplugins%");
      return false;
    }
    out += *plugin;
    return true;
  }
  if (starts_nocase(name, kIncludeScript)) {
    const std::string_view file = trim_blanks(std::string_view(name).substr(kIncludeScript.size()));
    out += exec_script_file(file, c, out.size());
    return true;
  }
  if (const std::string* value = c.TR.find(LOWERCASE1252(name))) {
    if (value->size() > room_for(c, out.size()).LEFT) charge(c, out.size() + value->size());
    out += *value;
    return true;
  }
  if (starts_nocase(name, "plugin_")) return true;
  template_error("Unmatched tag \"%" + name + "%\"");
  return false;
}

// The expanded line; see PROCESSSTR.
std::string expand_line(const TLineContext& c, std::string_view line, int32_t scan,
                        const std::string* plugin) {
  std::string out;
  TTagTokenizer tokens(line);
  TTemplateToken t;
  while (tokens.next(t)) {
    switch (t.kind) {
      case TTemplateToken::kText:
        out += t.text;
        break;
      case TTemplateToken::kPercent:
        out += '%';
        break;
      case TTemplateToken::kTag:
        if (!resolve(c, block_name(t.text, scan, plugin), scan, plugin, out)) return std::string();
        break;
    }
    charge(c, out.size());
  }
  return out;
}

// A plain file name: no folder part, no way out of the folders searched.
bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

bool is_regular_file(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Script text: every line followed by CR LF.
std::string script_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

void too_large(const std::string& name, const std::string& size) {
  WRITEMESSAGE("%IncludeScript " + name + "%: script " + name + " is too large (" + size +
               " bytes, limit " + std::to_string(SCRIPT_FILE_LIMIT) + ")!");
}

enum class TScriptFile { kRead, kNotFound, kRefused };

// Reads the script file at `path` as it is opened, if it may run; a
// refusal is reported here.
TScriptFile read_script_file(const std::string& name, const std::string& path,
                             const TLineContext& c, std::string& text) {
  struct stat st{};
  std::string why;
  const TFd fd = OPENINPUT(path, st, why);
  if (!fd.is_open()) return TScriptFile::kNotFound;
  if (c.ADMIT != nullptr && *c.ADMIT && !(*c.ADMIT)(path, st, why)) {
    WRITEMESSAGE("%IncludeScript " + name + "%: refusing to run " + path + ": it is " + why + "!");
    return TScriptFile::kRefused;
  }
  if (static_cast<uint64_t>(st.st_size) > SCRIPT_FILE_LIMIT) {
    too_large(name, std::to_string(st.st_size));
    return TScriptFile::kRefused;
  }
  if (!READINPUT(fd.get(), SCRIPT_FILE_LIMIT, text, why)) {
    if (why.rfind("larger than", 0) != 0) return TScriptFile::kNotFound;
    too_large(name, "more than " + std::to_string(SCRIPT_FILE_LIMIT));
    return TScriptFile::kRefused;
  }
  if (c.VERBOSE) WRITEMESSAGE("%IncludeScript " + name + "%: loading " + RESOLVEDPATH(path) + "...");
  return TScriptFile::kRead;
}

std::string exec_script_file(std::string_view file, const TLineContext& c, std::size_t line) {
  const std::string name(file);
  const std::optional<std::string> path = FINDSCRIPTFILE(file, c.CWD);
  std::string text;
  const TScriptFile read = path ? read_script_file(name, *path, c, text) : TScriptFile::kNotFound;
  if (read == TScriptFile::kNotFound)
    WRITEMESSAGE("%IncludeScript " + name + "%: file " + name + " not found!");
  if (read != TScriptFile::kRead) return std::string();
  return run_script(c, script_text(SPLITLINES(text)), line);
}

}  // namespace

std::optional<std::string> FINDSCRIPTFILE(std::string_view NAME, const std::string& CWD) {
  if (!is_plain_file_name(NAME)) return std::nullopt;
  const std::string file(NAME);
  const std::string program = platform::program_dir();
  const std::string candidates[] = {
      CWD + file, program.empty() ? std::string() : platform::join_path(program, file), file};
  for (const std::string& c : candidates) {
    if (!c.empty() && is_regular_file(c)) return c;
  }
  return std::nullopt;
}

std::vector<std::string> INCLUDEDSCRIPTNAMES(const std::vector<std::string>& LINES) {
  std::vector<std::string> names;
  for (const std::string& line : LINES) {
    TTagTokenizer tokens(line);
    TTemplateToken t;
    while (tokens.next(t)) {
      if (t.kind != TTemplateToken::kTag || !starts_nocase(t.text, kIncludeScript)) continue;
      names.emplace_back(trim_blanks(t.text.substr(kIncludeScript.size())));
      if (!ends_with_n(names.back())) continue;
      const std::string stem = names.back().substr(0, names.back().size() - 2);
      for (int scan = 1; scan <= MAXSCANS + 1; ++scan)
        names.push_back(stem + "_" + std::to_string(scan));
    }
  }
  return names;
}

std::optional<TTagSpan> FINDTAG(std::string_view TAG, std::string_view STR) {
  TTagTokenizer tokens(STR);
  TTemplateToken t;
  while (tokens.next(t)) {
    if (t.kind == TTemplateToken::kTag && equal_nocase(t.text, TAG)) return TTagSpan{t.begin, t.end};
  }
  return std::nullopt;
}

std::size_t WHERECONTAINSTAG(std::string_view TAG, std::string_view STR) {
  const std::optional<TTagSpan> span = FINDTAG(TAG, STR);
  return span ? span->begin + 1 : 0;
}

bool FILEPATHISRELATIVE(std::string_view FILEPATH) { return FILEPATH.empty() || FILEPATH[0] != '/'; }

std::string PROCESSSTR(const TTagResultArray& TR, std::string_view LINE, int32_t SCAN,
                       const std::string* PLUGIN, const std::string& CWD, std::string_view EOL,
                       bool VERBOSE) {
  return expand_line(TLineContext{TR, CWD, EOL, VERBOSE}, LINE, SCAN, PLUGIN);
}

std::string EXECSCRIPTFILE(std::string_view FILENAME, const std::string& CWD, std::string_view EOL,
                           bool VERBOSE) {
  TTagResultArray none;
  return exec_script_file(FILENAME, TLineContext{none, CWD, EOL, VERBOSE}, 0);
}

void MAYBEWRITEEOL(const TExpansion& X, TTextSink& out) { out.write(X.LINE_END); }

namespace {

constexpr std::string_view kBlockKinds[][2] = {
    {"beginscans", "endscans"}, {"beginplugins", "endplugins"}, {"beginscript", "endscript"}};
enum BlockKind { kScans, kPlugins, kScript };

// A block's lines between its tags and the text after its closing tag.
struct Block {
  std::vector<std::string> lines;
  std::string tail;
};

// Collects the block that opens in `first` (the opening line after its
// tag), reading further lines from `next`; false when the closing tag never
// comes.
bool collect_block(std::string_view close, std::string_view first,
                   const std::vector<std::string>& lines, std::size_t& next, Block& block) {
  std::string_view line = first;
  for (;;) {
    if (const std::optional<TTagSpan> end = FINDTAG(close, line)) {
      block.lines.emplace_back(line.substr(0, end->begin));
      block.tail = std::string(line.substr(end->end));
      return true;
    }
    block.lines.emplace_back(line);
    if (next >= lines.size()) return false;
    line = lines[next++];
  }
}

TLineContext context_of(const TExpansion& X) {
  return TLineContext{X.TR, X.CWD, X.SCRIPT_EOL, X.VERBOSE, X.BUDGET, &X.ADMIT_INCLUDE};
}

std::string ordinary(const TExpansion& X, std::string_view line) {
  return expand_line(context_of(X), line, -1, nullptr);
}

// One copy of the block's lines, a line end between them.
void write_copy(const TExpansion& X, const Block& b, int32_t scan, const std::string* plugin,
                TTextSink& out) {
  for (std::size_t i = 0; i < b.lines.size(); ++i) {
    if (i > 0) MAYBEWRITEEOL(X, out);
    out.write(expand_line(context_of(X), b.lines[i], scan, plugin));
  }
}

void write_block(const TExpansion& X, BlockKind kind, const Block& b, TTextSink& out) {
  if (kind == kScript) {
    out.write(run_script(context_of(X), script_text(b.lines), 0));
    if (!b.tail.empty()) {
      out.write(ordinary(X, b.tail));
      MAYBEWRITEEOL(X, out);
    }
    return;
  }
  if (kind == kScans) {
    for (int32_t s = 1; s <= X.NUMSCANS; ++s) write_copy(X, b, s, nullptr, out);
  } else {
    for (const std::string& name : X.PLUGINS) write_copy(X, b, -1, &name, out);
  }
  out.write(ordinary(X, b.tail));
  MAYBEWRITEEOL(X, out);
}

// The first block kind whose opening tag the line holds, in the kinds' order.
std::optional<std::pair<BlockKind, TTagSpan>> opening_tag(std::string_view line) {
  for (int k = kScans; k <= kScript; ++k) {
    if (const std::optional<TTagSpan> span = FINDTAG(kBlockKinds[k][0], line))
      return std::make_pair(static_cast<BlockKind>(k), *span);
  }
  return std::nullopt;
}

bool expand_lines(const std::vector<std::string>& LINES, const TExpansion& X, TTextSink& out) {
  std::size_t next = 0;
  while (next < LINES.size()) {
    const std::string& line = LINES[next++];
    const auto open = opening_tag(line);
    if (!open) {
      out.write(ordinary(X, line));
      MAYBEWRITEEOL(X, out);
      continue;
    }
    const auto [kind, span] = *open;
    if (span.begin > 0) out.write(ordinary(X, std::string_view(line).substr(0, span.begin)));
    Block block;
    if (!collect_block(kBlockKinds[kind][1], std::string_view(line).substr(span.end), LINES, next,
                       block)) {
      template_error("\"%" + std::string(kBlockKinds[kind][1]) + "%\" not found");
      return false;
    }
    write_block(X, kind, block, out);
  }
  if (!X.EOL_IS_DEFAULT) out.write(PLATFORM_EOL);
  return true;
}

}  // namespace

bool EXPANDTEMPLATE(const std::vector<std::string>& LINES, const TExpansion& X, TTextSink& out) {
  try {
    return expand_lines(LINES, X, out);
  } catch (const TReportOverflow&) {
    return false;
  }
}

}  // namespace tallio
