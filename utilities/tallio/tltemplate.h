// Template expansion: tags between percent signs, scan, plug-in and script
// blocks, and included script files.  One tokenizer serves both the
// expansion of a line and the search for block tags, so "%%" and a lone "%"
// are read the same way by both.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tllimits.h"
#include "tloutput.h"
#include "tltypes.h"

namespace tallio {

// One piece of a template line.
struct TTemplateToken {
  enum Kind {
    kText,     // copied as it stands (also a "%" with no closing "%" and the rest of the line)
    kPercent,  // "%%": one "%"
    kTag,      // "%name%"
  };
  Kind kind = kText;
  std::string_view text;   // the text, or the tag's name without its percent signs
  std::size_t begin = 0;   // position of the piece in the line (of the opening "%")
  std::size_t end = 0;     // position after it (after the closing "%")
};

// Walks a line left to right, piece by piece.
class TTagTokenizer {
 public:
  explicit TTagTokenizer(std::string_view line) : line_(line) {}
  bool next(TTemplateToken& token);

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

// The first tag named `TAG` (without regard to case) in `STR`: its
// position in the line and the position after it; nothing when there is none.
struct TTagSpan {
  std::size_t begin;
  std::size_t end;
};
std::optional<TTagSpan> FINDTAG(std::string_view TAG, std::string_view STR);
// Position (from 1) of the opening "%" of the first tag named TAG, 0 when
// there is none.
std::size_t WHERECONTAINSTAG(std::string_view TAG, std::string_view STR);

// A path is relative unless it starts at the root.
bool FILEPATHISRELATIVE(std::string_view FILEPATH);

// What one scan file's report holds at once: the tags its scripts added
// and the line being expanded, within LIMIT bytes together.
struct TReportBudget {
  std::size_t LIMIT = REPORT_LIMIT;
  std::size_t TAGS = 0;  // bytes the scripts' tags hold (TScriptRun::ADDED)
  bool OVER = false;     // the report passed LIMIT and stopped
};

// Admits an included script file, opened at `path` (its descriptor is
// `st`), before it is read; false with the reason when it must not run.
using TIncludeCheck =
    std::function<bool(const std::string& path, const struct stat& st, std::string& why)>;

// What expanding the template for one scan file needs.
struct TExpansion {
  explicit TExpansion(TTagResultArray& tr) : TR(tr) {}
  TTagResultArray& TR;
  std::string CWD;             // the template's folder as given: empty or ending in "/"
  std::string SCRIPT_EOL;      // the run's EOL as set, for scripts
  std::string LINE_END;        // what one line end of the report writes
  bool EOL_IS_DEFAULT = true;  // the final line break follows only a chosen EOL
  bool VERBOSE = false;
  int32_t NUMSCANS = 0;
  std::vector<std::string> PLUGINS;  // plug-in names in result order
  TReportBudget* BUDGET = nullptr;   // null: no bound on the report
  TIncludeCheck ADMIT_INCLUDE;       // empty: every included script file runs
};

// The expanded line.  SCAN is the scan number inside a scan block (-1
// outside); PLUGIN the plug-in's name inside a plug-in block (null outside).
// Errors are written on standard error and give an empty line.
std::string PROCESSSTR(const TTagResultArray& TR, std::string_view LINE, int32_t SCAN,
                       const std::string* PLUGIN, const std::string& CWD,
                       std::string_view EOL, bool VERBOSE);

// Runs the script file FILENAME, found beside the template, beside the
// program or in the current folder, and answers what it wrote; empty (with
// a message) when there is no such plain, regular file of at most
// SCRIPT_FILE_LIMIT bytes.
std::string EXECSCRIPTFILE(std::string_view FILENAME, const std::string& CWD,
                           std::string_view EOL, bool VERBOSE);

// Expands the template lines into `out`, then the final line break when a
// line end of the user's choice is in force.  Answers false when a block's
// closing tag is missing (the report then stops where the block began) or
// the report passed its budget (X.BUDGET->OVER; it stops at that line).
bool EXPANDTEMPLATE(const std::vector<std::string>& LINES, const TExpansion& X, TTextSink& out);

// The names of the script files the template's %IncludeScript% tags name:
// each as it stands, and for a name ending in "_n" also the names a scan
// block makes of it (_1 to _<MAXSCANS + 1>).
std::vector<std::string> INCLUDEDSCRIPTNAMES(const std::vector<std::string>& LINES);
// The script file a name finds from the template folder `CWD`: beside the
// template, beside the program or in the current folder; nothing for a
// name that is no plain file name, or that names no regular file.
std::optional<std::string> FINDSCRIPTFILE(std::string_view NAME, const std::string& CWD);

// Writes one line end.
void MAYBEWRITEEOL(const TExpansion& X, TTextSink& out);

}  // namespace tallio
