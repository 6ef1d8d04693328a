// The plug-in results table and the plug-in results text parser.
//
// The text has up to three lines: the descriptions, the name=output pairs
// and, optionally, key=value fields that give the results' values.  Column 0
// of the first two lines is a header; columns 1 to 31 make one result each.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "store/plugins.h"

namespace gradex {

namespace {

struct PluginResult {
  std::string name;
  std::string description;
  std::string output;
  int32_t result = 0;
};

constexpr int kColumns = 32;      // header column and 31 results
constexpr int kValueFields = 32;  // fields of line 3 that are looked at

struct ResultsTable {
  std::array<PluginResult, kMaxPluginResults + 1> entries;
  int count = 0;
};

// The one table: a global, as the gradex_ exports that fill and read it
// (gradex_load, gradex_add_plugin_result, gradex_plugin_result) share it
// between calls and take no handle.
ResultsTable& table() {
  static ResultsTable t;
  return t;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Reads the comma-separated fields of one line.  A double quote switches
// quoting on and off (a comma inside quotes belongs to the field); two
// double quotes in a row, or a backslash before one, give a double quote.
class FieldReader {
 public:
  explicit FieldReader(std::string_view line) : line_(line) {}
  bool used_up() const { return pos_ >= line_.size(); }

  std::string next() {
    std::string field;
    bool quoted = false;
    while (pos_ < line_.size()) {
      const char c = line_[pos_++];
      const bool quote_follows = pos_ < line_.size() && line_[pos_] == '"';
      if ((c == '\\' || c == '"') && quote_follows) {
        field += '"';
        ++pos_;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        break;
      } else {
        field += c;
      }
    }
    return field;
  }

 private:
  std::string_view line_;
  size_t pos_ = 0;
};

// A line up to its line feed (a carriage return before it is dropped);
// `rest` moves past it.  False when no line feed is left.
bool cut_line(std::string_view& rest, std::string_view& line) {
  const size_t lf = rest.find('\n');
  if (lf == std::string_view::npos) return false;
  line = rest.substr(0, lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  rest.remove_prefix(lf + 1);
  return true;
}

// Decimal integer with an optional sign after optional white space, read up
// to the first non-digit; 0 without digits; saturates to 32 bits.
int32_t parse_value(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  int64_t magnitude = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
    magnitude = std::min<int64_t>(magnitude * 10 + (v[i] - '0'), int64_t{1} << 32);
  const int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

struct ValueField {
  std::string key;
  std::string value;
};

std::vector<ValueField> value_fields(std::string_view line3) {
  std::vector<ValueField> fields;
  FieldReader reader(line3);
  for (int i = 0; i < kValueFields && !reader.used_up(); ++i) {
    std::string f = reader.next();
    const size_t eq = f.find('=');
    if (eq == std::string::npos) continue;  // not a key=value field
    fields.push_back({f.substr(0, eq), f.substr(eq + 1)});
  }
  return fields;
}

// The value of the first field whose key begins the name; 1 without one.
int32_t value_for(const std::vector<ValueField>& fields, std::string_view name) {
  for (const ValueField& f : fields)
    if (name.substr(0, f.key.size()) == f.key) return parse_value(f.value);
  return 1;
}

}  // namespace

int32_t add_plugin_result(const char* name, const char* description, const char* output,
                          int32_t result) {
  if (name == nullptr || description == nullptr || output == nullptr) return -1;
  ResultsTable& t = table();
  int index = 0;
  while (index < t.count && !equal_nocase(t.entries[index].name, name)) ++index;
  if (index == t.count) {
    if (t.count == kMaxPluginResults) return -1;
    ++t.count;
  }
  PluginResult& e = t.entries[index];
  e.name = name;
  e.description = description;
  e.output = output;
  e.result = result;
  return index;
}

void clear_plugin_results() {
  ResultsTable& t = table();
  for (PluginResult& e : t.entries) e = PluginResult{};
  t.count = 0;
}

int32_t plugin_result_count() { return table().count; }

int32_t plugin_result(int32_t index, const char** name, const char** description,
                      const char** output, int32_t* result) {
  const ResultsTable& t = table();
  if (index < 0 || index >= t.count) return -1;
  if (name == nullptr || description == nullptr || output == nullptr || result == nullptr) return -1;
  const PluginResult& e = t.entries[index];
  *name = e.name.c_str();
  *description = e.description.c_str();
  *output = e.output.c_str();
  *result = e.result;
  return 0;
}


void parse_plugin_results(std::string_view text) {
  table().count = 0;
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  std::string_view rest = text, line1, line2, line3;
  if (!cut_line(rest, line1) || line1.empty()) return;
  if (!cut_line(rest, line2)) {
    line2 = rest;
    rest = {};
  }
  line3 = rest;  // runs to the end of the text
  const std::vector<ValueField> values = value_fields(line3);

  FieldReader descriptions(line1), pairs(line2);
  for (int column = 0; column < kColumns && !descriptions.used_up() && !pairs.used_up();
       ++column) {
    const std::string description = descriptions.next();
    const std::string pair = pairs.next();
    if (description.empty() || pair.empty()) break;
    if (column == 0) continue;  // the header column
    const size_t eq = pair.find('=');
    const std::string name = pair.substr(0, eq);
    const std::string output = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    add_plugin_result(name.c_str(), description.c_str(), output.c_str(), value_for(values, name));
  }
}

void plugin_results_from_extra(const void* data, uint32_t length) {
  if (data == nullptr) {
    clear_plugin_results();
    return;
  }
  parse_plugin_results(std::string_view(static_cast<const char*>(data), length));
}

}  // namespace gradex
