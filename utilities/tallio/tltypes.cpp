/*
 * Implements the run's file handle, the code-page lower-casing and the tag table helpers. Tag
 * names go through LOWERCASE1252 before TTagResultArray::add or find, so lookups ignore case. The
 * table keeps the first value for a key and records insertion order, which SHOWALLTAGRESULTS
 * follows. Refused adds are reported on standard error with the tag in the case the caller gave.
 */
#include "tltypes.h"

#include <array>
#include <utility>

namespace tallio {
namespace {

// Lower case of every byte of windows-1252: ASCII A-Z, the accented capitals
// 0xC0-0xDE (0xD7 is the multiplication sign), and the four capitals of the
// 0x80-0x9F block (S caron, OE, Z caron, Y diaeresis).
constexpr std::array<unsigned char, 256> make_lower_table() {
  // Starts as the identity, so every byte not changed below maps to itself.
  std::array<unsigned char, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (unsigned c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 32);
  // Lower-case accented letters sit 32 above their capitals, e.g. 0xC9 -> 0xE9.
  for (unsigned c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) table[c] = static_cast<unsigned char>(c + 32);
  table[0x8A] = 0x9A;
  table[0x8C] = 0x9C;
  table[0x8E] = 0x9E;
  table[0x9F] = 0xFF;
  return table;
}
constexpr std::array<unsigned char, 256> LOWER1252 = make_lower_table();
static_assert(LOWER1252['Q'] == 'q' && LOWER1252[0xC9] == 0xE9 && LOWER1252[0xD7] == 0xD7);

std::string scan_key(std::string_view tag, int32_t index) {
  // The index is widened before adding one, so INT32_MAX gives "_2147483648" instead of
  // overflowing; tag "Grade" with index 0 gives "grade_1".
  return LOWERCASE1252(tag) + "_" + std::to_string(static_cast<int64_t>(index) + 1);
}

void report_refused(std::string_view shown_tag, std::string_view value) {
  const std::string line = REFUSEDADDTEXT(shown_tag, value);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

TTextFile::TTextFile(TTextFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), owned_(std::exchange(other.owned_, false)) {}

TTextFile& TTextFile::operator=(TTextFile&& other) noexcept {
  if (this != &other) {
    // The current stream is released before taking over; the self-move check keeps a file from
    // closing itself.
    close();
    file_ = std::exchange(other.file_, nullptr);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

TTextFile::~TTextFile() { close(); }

bool TTextFile::open(const std::string& path, const char* mode) {
  close();
  file_ = std::fopen(path.c_str(), mode);
  owned_ = file_ != nullptr;
  return file_ != nullptr;
}

void TTextFile::attach(std::FILE* stream) {
  close();
  file_ = stream;
  owned_ = false;
}

void TTextFile::adopt(std::FILE* stream) {
  close();
  file_ = stream;
  owned_ = stream != nullptr;
}

bool TTextFile::close() {
  if (file_ == nullptr) return true;
  // The error flag is read before fclose, since the stream cannot be queried afterwards; a write
  // error makes the result false even when closing succeeds.
  bool ok = std::ferror(file_) == 0;
  if (owned_)
    ok = std::fclose(file_) == 0 && ok;
  else
    ok = std::fflush(file_) == 0 && ok;
  file_ = nullptr;
  owned_ = false;
  return ok;
}

void TTLINF::SETEOL(std::string_view eol) {
  EOL.assign(eol);
  EOL_IS_DEFAULT = false;
}

std::string_view TTLINF::LINEEND() const { return EOL_IS_DEFAULT ? PLATFORM_EOL : EOL; }

std::string REFUSEDADDTEXT(std::string_view tag, std::string_view value) {
  std::string line = "Adding ";
  line.append(tag).append("=").append(value).append(" failed!").append(PLATFORM_EOL);
  return line;
}

std::string LOWERCASE1252(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(LOWER1252[static_cast<unsigned char>(c)]);
  return lower;
}

bool TTagResultArray::add(std::string_view key_lowercase, std::string_view value) {
  // try_emplace leaves an existing value untouched, so the first add wins, and order_ gets the key
  // only for new entries, so keys() holds no duplicates.
  auto [it, inserted] = values_.try_emplace(std::string(key_lowercase), value);
  if (inserted) order_.push_back(it->first);
  return inserted;
}

const std::string* TTagResultArray::find(std::string_view key_lowercase) const {
  const auto it = values_.find(std::string(key_lowercase));
  return it == values_.end() ? nullptr : &it->second;
}

void ADDTAGRESULT(TTagResultArray& table, std::string_view tag, std::string_view value) {
  if (!table.add(LOWERCASE1252(tag), value)) report_refused(tag, value);
}

void ADDTAGRESULTS(TTagResultArray& table, int32_t index, std::string_view tag,
                   std::string_view value) {
  if (table.add(scan_key(tag, index), value)) return;
  std::string shown(tag);
  // Rebuilds the name in the caller's original case for the message, unlike the lower-cased key.
  shown.append("_").append(std::to_string(static_cast<int64_t>(index) + 1));
  report_refused(shown, value);
}

bool FINDTAGRESULT(const TTagResultArray& table, std::string_view tag, std::string& value) {
  const std::string* found = table.find(LOWERCASE1252(tag));
  // Clears the value on a miss so the caller never keeps stale text.
  value = found ? *found : std::string();
  return found != nullptr;
}

void SHOWALLTAGRESULTS(const TTagResultArray& table, std::FILE* out) {
  std::string line;
  for (const std::string& key : table.keys()) {
    // Each key in order_ was inserted into values_ by add, so find cannot return null here.
    line.assign("%").append(key).append("%=").append(*table.find(key)).append(PLATFORM_EOL);
    std::fwrite(line.data(), 1, line.size(), out);
  }
}

}  // namespace tallio
