/*
 * Reads a line-based configuration file, tracking the current bracketed section, and applies each
 * key=value line as it is read. [Version] needs fileformat 4, [General] keys set general() or
 * persistent() settings, and each symbology section fills its symbconf() record. A value with the
 * wrong count or out of range is dropped without error. read_config answers -1 for no path, an
 * unopenable file, a read error or no fileformat key, 1 for a wrong format, else 0. Settings
 * applied before a failure stay in place.
 */
#include "base/config.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/settings.h"

namespace gradex {

const char* const kSymbologySectionNames[8] = {"EAN/UPC",  "Code 39", "ITF", "Codabar",
                                               "Code 128", "RSS",     "MSI", "Code 93"};

namespace {

// The reader takes at most this many characters of a line; the rest of a
// longer line is skipped.
constexpr int kLineChunk = 79;
// out.v holds this many numbers, so wanted must not exceed it.
constexpr int kMaxValues = 8;

enum class Section { None, Version, General, Symbology };

struct ParsedValues {
  int count = 0;
  int32_t v[kMaxValues] = {};
};

// Reads up to `wanted` numbers the way "%i" reads them, each followed by
// one separator character of any kind.
ParsedValues parse_values(const char* p, int wanted) {
  ParsedValues out;
  while (out.count < wanted && *p != '\0') {
    char* end = nullptr;
    errno = 0;
    // Base 0 takes decimal, 0x hexadecimal and leading-0 octal, and skips leading whitespace.
    long long value = std::strtoll(p, &end, 0);
    // No number here: stop, leaving count short so callers reject the line.
    if (end == p) break;
    // Keeps the low 32 bits, so 0xFFFFFFFF is stored as -1.
    out.v[out.count++] = static_cast<int32_t>(static_cast<uint32_t>(value));
    p = end;
    if (*p == '\0') break;
    // Any one character is skipped, so "1,2" and "1 2" both give 1 and 2, but "1,,2" stops after
    // 1.
    ++p;  // separator
  }
  return out;
}

// Both bounds are inclusive.
bool in_range(const int32_t* v, int n, int32_t lo, int32_t hi) {
  for (int i = 0; i < n; ++i)
    if (v[i] < lo || v[i] > hi) return false;
  return true;
}

// The member pointer lets one loop assign any listed field of general().
struct GeneralKey {
  const char* name;
  int32_t GeneralSettings::*field;
  int32_t min;
  int32_t max;
};

// Single-value [General] keys with the range a value must have to be taken
// (values that would divide by zero or index outside a table are refused).
constexpr int32_t kAny = INT32_MIN, kAnyMax = INT32_MAX;
// For example, timerdiv=0 and minbars=2 are refused and the setting keeps its value.
const GeneralKey kGeneralKeys[] = {
    {"timeout", &GeneralSettings::timeout, kAny, 65535},
    {"timerdiv", &GeneralSettings::timerdiv, 1, kAnyMax},
    {"minbars", &GeneralSettings::minbars, 3, kAnyMax},
    {"average", &GeneralSettings::average, kAny, kAnyMax},
    {"pcsbars", &GeneralSettings::pcsbars, kAny, kAnyMax},
    {"marginz", &GeneralSettings::marginz, kAny, kAnyMax},
    {"nfilt", &GeneralSettings::nfilt, kAny, kAnyMax},
    {"skiptotmo", &GeneralSettings::skiptotmo, kAny, kAnyMax},
    {"smallbar", &GeneralSettings::smallbar, kAny, kAnyMax},
    {"avgedecay", &GeneralSettings::avgedecay, 1, kAnyMax},
    {"factor", &GeneralSettings::factor, kAny, kAnyMax},
    {"offset", &GeneralSettings::offset, kAny, kAnyMax},
    {"lothresh", &GeneralSettings::lothresh, kAny, kAnyMax},
    {"hithresh", &GeneralSettings::hithresh, kAny, kAnyMax},
    {"search_w", &GeneralSettings::search_w, kAny, kAnyMax},
    {"threshold", &GeneralSettings::threshold, kAny, kAnyMax},
    {"stupidthresh", &GeneralSettings::stupidthresh, kAny, kAnyMax},
    {"useglobth", &GeneralSettings::useglobth, kAny, kAnyMax},
    {"failnegs", &GeneralSettings::failnegs, kAny, kAnyMax},
    {"marmodex", &GeneralSettings::marmodex, kAny, kAnyMax},
    {"recalc", &GeneralSettings::recalc, kAny, kAnyMax},
    {"dflags", &GeneralSettings::dflags, kAny, kAnyMax},
    {"genspec", &GeneralSettings::genspec, kAny, kAnyMax},
    {"newern", &GeneralSettings::newern, kAny, kAnyMax},
    {"ernA", &GeneralSettings::ernA, kAny, kAnyMax},
    {"varth", &GeneralSettings::varth, kAny, kAnyMax},
};

void apply_general(std::string_view key, const char* values) {
  // Both keys need exactly kSymbologies values. decorder entries must be 0..kSymbologies-1 and
  // dorder entries 1..kDetectionMethods. One bad entry drops the whole line; repeated entries are
  // not checked.
  if (key == "decorder" || key == "dorder") {
    bool dec = key == "decorder";
    ParsedValues pv = parse_values(values, kSymbologies);
    if (pv.count != kSymbologies) return;
    if (!in_range(pv.v, pv.count, dec ? 0 : 1, dec ? kSymbologies - 1 : kDetectionMethods)) return;
    int32_t* target = dec ? persistent().decorder : persistent().dorder;
    for (int i = 0; i < kSymbologies; ++i) target[i] = pv.v[i];
    return;
  }
  // A key not in the table is ignored.
  for (const GeneralKey& k : kGeneralKeys) {
    if (key != k.name) continue;
    ParsedValues pv = parse_values(values, 1);
    if (pv.count != 1 || !in_range(pv.v, 1, k.min, k.max)) return;
    general().*k.field = pv.v[0];
    return;
  }
}

void apply_symbology(SYMBCONF_T& s, std::string_view key, const char* values) {
  struct Key {
    const char* name;
    int count;
  };
  static constexpr Key kKeys[] = {{"enable", 1}, {"start", 3},  {"struc", 5}, {"cdmthd", 2},
                                  {"length", 2}, {"fmterr", 1}, {"flags", 1}};
  for (const Key& k : kKeys) {
    if (key != k.name) continue;
    ParsedValues pv = parse_values(values, k.count);
    if (pv.count != k.count) return;
    const int32_t* v = pv.v;
    // The first letter picks the case; 's' and 'f' each cover two keys, told apart by the full
    // name.
    switch (k.name[0]) {
      case 'e': s.ENABLE = v[0] & 1; break;
      case 's':
        if (key == "start")
          s.START = pack_start(v[0], v[1], v[2]);
        else
          s.STRUC = pack_struc(v[0], v[1], v[2], v[3], v[4]);
        break;
      case 'c': s.CDMTHD[0] = v[0]; s.CDMTHD[1] = v[1]; break;
      case 'l':
        // Values are cut to 16 bits.
        s.LENGTH[0] = static_cast<uint16_t>(v[0]);
        s.LENGTH[1] = static_cast<uint16_t>(v[1]);
        break;
      case 'f':
        if (key == "fmterr")
          s.FMTERR = v[0] & 1;
        else
          s.FLAGS = v[0];
        break;
    }
    return;
  }
}

// symbology keeps the last symbology section's index and is read only while section is Symbology.
struct ReaderState {
  Section section = Section::None;
  int symbology = -1;
  bool format_seen = false;
};

void select_section(ReaderState& st, std::string_view name) {
  // An unknown section name selects None, so its keys are ignored until the next known header.
  st.section = Section::None;
  if (name == "Version") {
    st.section = Section::Version;
  } else if (name == "General") {
    st.section = Section::General;
  } else {
    for (int i = 0; i < kSymbologies; ++i)
      if (name == kSymbologySectionNames[i]) {
        st.section = Section::Symbology;
        st.symbology = i;
      }
  }
}

// Handles one line; answers 1 when a wrong file format ends the reading.
int handle_line(ReaderState& st, const char* line) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  // Lines starting with ';' after blanks are comments.
  if (*p == ';') return 0;
  // The brackets are searched in the whole line, so a '[' before a later ']' makes it a header
  // even after an '='.
  const char* open = std::strchr(line, '[');
  const char* close = std::strchr(line, ']');
  if (open != nullptr && close != nullptr && close > open) {
    select_section(st, std::string_view(open + 1, static_cast<size_t>(close - open - 1)));
    return 0;
  }
  const char* eq = std::strchr(p, '=');
  if (eq == nullptr) return 0;
  // The key runs up to the '=' with no trimming, so "timeout = 5" has key "timeout " and matches
  // nothing.
  std::string_view key(p, static_cast<size_t>(eq - p));
  const char* values = eq + 1;
  switch (st.section) {
    case Section::Version:
      if (key == "fileformat") {
        st.format_seen = true;
        ParsedValues pv = parse_values(values, 1);
        // A missing or unreadable value counts as format 0 and so ends the reading.
        int32_t format = pv.count == 1 ? pv.v[0] : 0;
        if (format != 4) return 1;
      }
      return 0;
    case Section::General: apply_general(key, values); return 0;
    case Section::Symbology: apply_symbology(symbconf(st.symbology), key, values); return 0;
    case Section::None: return 0;
  }
  return 0;
}

// Reads one line of at most kLineChunk characters; the tail of a longer
// line is consumed and dropped.  Answers false at end of file.
bool read_line(std::FILE* f, char (&buf)[kLineChunk + 1]) {
  // The 80-byte buffer takes at most 79 characters plus the terminator.
  if (std::fgets(buf, sizeof buf, f) == nullptr) return false;
  size_t len = std::strlen(buf);
  if (len > 0 && buf[len - 1] == '\n') {
    buf[len - 1] = '\0';
    return true;
  }
  // No newline means the line was longer or is the file's last; the rest up to the newline or EOF
  // is dropped.
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') {
  }
  return true;
}

}  // namespace

int32_t read_config(const char* path) {
  // gradex_init turns any non-zero answer into kConfigUnreadable.
  if (path == nullptr) return -1;
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return -1;
  ReaderState st;
  int32_t result = 0;
  char buf[kLineChunk + 1];
  while (read_line(f, buf)) {
    if (handle_line(st, buf) == 1) {
      result = 1;
      break;
    }
  }
  if (result == 0 && std::ferror(f)) result = -1;
  std::fclose(f);
  // Even a read with no other error fails when no fileformat key appeared.
  if (!st.format_seen) return -1;
  return result;
}

}  // namespace gradex
