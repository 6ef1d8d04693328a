/*
 * Parses INI text into one flat map whose keys are the trimmed, lower-cased "section\nkey". A
 * header stores an entry with an empty key so that has_section can find the section, and emplace
 * keeps the first value of a repeated key. Lookups rebuild the same key. integer and number return
 * the fallback only when the key is absent; a value that is present but malformed yields nothing.
 */
#include "platform/ini.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/files.h"

namespace platform {

namespace {

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string key_of(const std::string& section, const std::string& key) {
  return lower(trim(section)) + "\n" + lower(trim(key));
}

}  // namespace

std::optional<long long> parse_integer(const std::string& text) {
  const std::string v = trim(text);
  // strtoll would read an empty string as 0 with end already at '\0', so empty text is refused
  // first.
  if (v.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  // Base 0 reads "0x" as hexadecimal and a leading 0 as octal; out-of-range input sets errno to
  // ERANGE, and end must reach the terminator, so "12x" fails.
  long long n = std::strtoll(v.c_str(), &end, 0);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return n;
}

std::optional<double> parse_number(const std::string& text) {
  const std::string v = trim(text);
  if (v.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double n = std::strtod(v.c_str(), &end);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return n;
}

std::optional<IniFile> IniFile::load(const std::string& path) {
  std::optional<std::string> text = read_file(path, 1 << 20);
  if (!text) return std::nullopt;
  return parse(*text);
}

IniFile IniFile::parse(const std::string& text) {
  IniFile ini;
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header with no ']' puts the keys that follow it into the section with an empty name.
      section = close == std::string::npos ? std::string{} : line.substr(1, close - 1);
      ini.values_.emplace(key_of(section, ""), "");
      continue;
    }
    size_t eq = line.find('=');
    // Lines without '=', or with nothing before it, are skipped.
    if (eq == std::string::npos || eq == 0) continue;
    ini.values_.emplace(key_of(section, line.substr(0, eq)), trim(line.substr(eq + 1)));
  }
  return ini;
}

bool IniFile::has_section(const std::string& section) const {
  return values_.count(key_of(section, "")) != 0;
}

bool IniFile::has(const std::string& section, const std::string& key) const {
  // An empty key is reserved for section markers, so has refuses it even though the map holds such
  // an entry.
  return !trim(key).empty() && values_.count(key_of(section, key)) != 0;
}

std::string IniFile::text(const std::string& section, const std::string& key,
                          const std::string& fallback) const {
  auto it = values_.find(key_of(section, key));
  return it == values_.end() || trim(key).empty() ? fallback : it->second;
}

std::optional<long long> IniFile::integer(const std::string& section, const std::string& key,
                                          long long fallback) const {
  if (!has(section, key)) return fallback;
  return parse_integer(text(section, key));
}

std::optional<double> IniFile::number(const std::string& section, const std::string& key,
                                      double fallback) const {
  if (!has(section, key)) return fallback;
  return parse_number(text(section, key));
}

}  // namespace platform
