// tltypes - the report generator's run settings (TTLINF) and the tag table
// (TTagResultArray) that every scan file's report is expanded from.
//
// Tag names are 8-bit texts (Windows code page 1252).  Keys are the names
// lower-cased by a fixed code-page table, never by the process locale, so
// "GRADE", "Grade" and "grade" name the same tag.
#ifndef TALLIO_TLTYPES_H
#define TALLIO_TLTYPES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tlregional.h"

namespace tallio {

inline constexpr std::string_view TALLIO_VERSION = "0.0.5";
// The log "file name" that sends the log to standard output.
inline constexpr std::string_view LOG_STDOUT = "-";
// Option arguments (and the template, output, log and list paths) are held
// in at most this many bytes; longer ones are refused.
inline constexpr std::size_t OPTION_ARG_LIMIT = 255;
// The line break of this platform: what the default EOL writes.
inline constexpr std::string_view PLATFORM_EOL = "\n";

// An open text file of the run.  Standard output (or error) can be attached
// without being owned: closing such a file only flushes it.
class TTextFile {
 public:
  TTextFile() = default;
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;
  TTextFile(TTextFile&& other) noexcept;
  TTextFile& operator=(TTextFile&& other) noexcept;
  ~TTextFile();

  // Opens `path` with the fopen `mode` ("r", "w", "a", ...); on failure the
  // file stays closed and errno tells why.
  bool open(const std::string& path, const char* mode);
  // Uses a stream the run does not own (stdout, stderr).
  void attach(std::FILE* stream);
  // Takes over a stream opened by the caller; close() closes it.
  void adopt(std::FILE* stream);
  // Closes an owned file, flushes an attached one; true when no error was
  // seen while writing.
  bool close();

  bool is_open() const { return file_ != nullptr; }
  std::FILE* get() const { return file_; }
  // Whether this is an owned file rather than an attached stream.
  bool owned() const { return owned_; }

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

// One -s option: tag name and value, kept apart so that a value holding a
// line break stays one tag.
struct TCmdlineTag {
  std::string NAME;
  std::string VALUE;
};

// The settings and open files of one run.
struct TTLINF {
  std::string FN_INPUT;      // first scan-file argument, unchanged
  std::string FN_GXINI;      // core configuration file (-c)
  std::string FN_TEMPLATE;   // report template (-t)
  std::string FN_OUTPUT;     // output file or folder (-o); empty: standard output
  std::string FN_LOG;        // log file (-l) or LOG_STDOUT
  std::string FN_LISTINPUT;  // input list (-i)

  TTextFile F_TEMPLATE;
  TTextFile F_OUTPUT;
  TTextFile F_LOG;
  TTextFile F_LISTINPUT;

  bool RECURSE = false;       // -r
  bool VERBOSE = false;       // -v
  bool AUTO_OUT = false;      // one output file per scan file
  bool APPEND = false;        // -a
  bool LOG = false;           // -l
  bool LISTINPUT = false;     // -i
  bool KEEP_GOING = false;    // -k
  bool SHOW_ALL = false;      // -g
  bool APPLY_GENSPEC = true;  // cleared by -d

  // Written after each output line.  While EOL_IS_DEFAULT holds, the line
  // end is the platform break (MAYBEWRITEEOL writes PLATFORM_EOL); -m and -n
  // set EOL and clear the flag, even when they set the same text.
  std::string EOL{PLATFORM_EOL};
  bool EOL_IS_DEFAULT = true;

  std::vector<TCmdlineTag> CMDLINE_TAGS;  // -s, in the order given
  std::string OUT_PATH;                   // per-scan output folder ending in "/", or empty
  std::string OUT_EXT;                    // per-scan output extension with its "."

  // Decimal separator and date/time forms of the reports; the program fills
  // them at start from USERREGIONALSETTINGS() (the C forms until then).
  TRegionalSettings REGIONAL;

  // -m / -n: a line end of the user's choice.
  void SETEOL(std::string_view eol);
  // The text one line end writes: PLATFORM_EOL while the default holds.
  std::string_view LINEEND() const;
};

// Lower case of an 8-bit (windows-1252) text: A-Z, 0xC0-0xDE except 0xD7,
// and 0x8A, 0x8C, 0x8E -> 0x9A, 0x9C, 0x9E, 0x9F -> 0xFF.
std::string LOWERCASE1252(std::string_view text);

// The tag table of one scan file: lower-cased key to value, plus the order
// in which the keys were added (the listing follows it).
class TTagResultArray {
 public:
  // Adds key -> value; false (table unchanged) when the key exists.
  bool add(std::string_view key_lowercase, std::string_view value);
  // The value of a key, or null when it is missing.
  const std::string* find(std::string_view key_lowercase) const;
  std::size_t size() const { return order_.size(); }
  // Keys in the order they were added.
  const std::vector<std::string>& keys() const { return order_; }

 private:
  std::unordered_map<std::string, std::string> values_;
  std::vector<std::string> order_;
};

// The line a refused add writes: "Adding <tag>=<value> failed!" and the
// platform line break.
std::string REFUSEDADDTEXT(std::string_view tag, std::string_view value);
// Adds the tag under its lower-cased name.  A refused add (the key exists)
// writes "Adding <tag>=<value> failed!" on standard error and keeps the
// first value.
void ADDTAGRESULT(TTagResultArray& table, std::string_view tag, std::string_view value);
// Adds a per-scan tag: key "<lower-cased tag>_<index + 1>".  A refused add
// writes "Adding <tag>_<index + 1>=<value> failed!" on standard error.
void ADDTAGRESULTS(TTagResultArray& table, int32_t index, std::string_view tag,
                   std::string_view value);
// Looks the tag up without regard to case: true and its value when found,
// false and an empty value when missing.
bool FINDTAGRESULT(const TTagResultArray& table, std::string_view tag, std::string& value);
// Writes "%key%=value" and a line break for every entry, in the order they
// were added, to `out` (standard output by default).
void SHOWALLTAGRESULTS(const TTagResultArray& table, std::FILE* out = stdout);

}  // namespace tallio

#endif
