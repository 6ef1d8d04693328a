// Reading a tag table the way templates and the -g listing see it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "tltypes.h"

namespace tallio::testing {

// The value of a tag, or "<missing>".
inline std::string value_of(const TTagResultArray& table, std::string_view tag) {
  std::string value;
  return FINDTAGRESULT(table, tag, value) ? value : "<missing>";
}

// What SHOWALLTAGRESULTS writes for the table.
inline std::string listing(const TTagResultArray& table) {
  std::FILE* out = std::tmpfile();
  SHOWALLTAGRESULTS(table, out);
  std::string text(static_cast<size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  return text;
}

}  // namespace tallio::testing
