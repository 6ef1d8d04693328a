// Reading INI-style settings files the way the desktop's profile calls do:
// "[Section]" headers, "key=value" lines, ';' or '#' comment lines, section
// and key names compared without regard to case, blanks around names and
// values trimmed.  The first occurrence of a key in a section wins.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

// A whole text as C's "%i" reads an integer (0x.. hexadecimal, leading 0 octal,
// sign); nothing when it is not a whole number or does not fit 64 bits.
std::optional<long long> parse_integer(const std::string& text);
// A whole text as a decimal number; nothing when malformed.
std::optional<double> parse_number(const std::string& text);

class IniFile {
 public:
  // Reads the file; nothing when it cannot be read (or is larger than 1 MiB).
  static std::optional<IniFile> load(const std::string& path);
  static IniFile parse(const std::string& text);

  bool has_section(const std::string& section) const;
  bool has(const std::string& section, const std::string& key) const;
  // The value, or `fallback` when the key is absent.
  std::string text(const std::string& section, const std::string& key,
                   const std::string& fallback = {}) const;
  // An integer as C's "%i" reads it (0x.. hexadecimal, leading 0 octal, sign);
  // `fallback` when the key is absent; nothing when the value is not a whole number
  // or does not fit 64 bits.
  std::optional<long long> integer(const std::string& section, const std::string& key,
                                   long long fallback) const;
  // A decimal number; `fallback` when absent; nothing when malformed.
  std::optional<double> number(const std::string& section, const std::string& key,
                               double fallback) const;

 private:
  std::map<std::string, std::string> values_;  // "section\nkey", both lower case
};

}  // namespace platform
