// Compile-time conversion of the message texts from their UTF-8 sources into the 8-bit
// code pages the library hands out (windows-1252, windows-1250), and the text-table rows
// built from them.  A source character the code page cannot hold stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace elemval {

// One message text as written in the sources.
struct SourceText {
  int32_t id;
  std::u8string_view text;
};

// One row of a language's text table: the text is zero-terminated in the code page.
struct TextRow {
  int32_t id;
  const char* text;
};

using TextParts = std::span<const std::span<const SourceText>>;

enum class CodePage { windows1252, windows1250 };

// The characters of byte values 0x80..0xFF, in byte order; U+FFFD stands for the byte
// values the code page leaves unassigned.
inline constexpr std::u8string_view kWindows1252High =
    u8"€\uFFFD‚ƒ„…†‡ˆ‰Š‹Œ\uFFFDŽ\uFFFD\uFFFD‘’“”•–—˜™š›œ\uFFFDžŸ"
    u8"\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿"
    u8"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ";
inline constexpr std::u8string_view kWindows1250High =
    u8"€\uFFFD‚\uFFFD„…†‡\uFFFD‰Š‹ŚŤŽŹ\uFFFD‘’“”•–—\uFFFD™š›śťžź"
    u8"\u00A0ˇ˘Ł¤Ą¦§¨©Ş«¬\u00AD®Ż°±˛ł´µ¶·¸ąş»Ľ˝ľż"
    u8"ŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖ×ŘŮÚŰÜÝŢßŕáâăäĺćçčéęëěíîďđńňóôőö÷řůúűüýţ˙";

// Decodes the UTF-8 character at text[i] and moves i past it.
constexpr char32_t next_code_point(std::u8string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<char32_t>(text.at(k)); };
  const char32_t lead = byte(i);
  std::size_t extra = 0;
  char32_t cp = lead;
  if (lead >= 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else if (lead >= 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0x80) {
    throw "stray UTF-8 continuation byte";
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    const char32_t cont = byte(i + k);
    if ((cont & 0xC0) != 0x80) throw "malformed UTF-8";
    cp = (cp << 6) | (cont & 0x3F);
  }
  i += extra + 1;
  return cp;
}

constexpr std::array<char32_t, 128> high_half(std::u8string_view chars) {
  std::array<char32_t, 128> table{};
  std::size_t i = 0;
  for (auto& cp : table) cp = next_code_point(chars, i);
  if (i != chars.size()) throw "code page table longer than 128 characters";
  return table;
}

inline constexpr auto kWindows1252Table = high_half(kWindows1252High);
inline constexpr auto kWindows1250Table = high_half(kWindows1250High);

constexpr char encode_code_point(char32_t cp, CodePage page) {
  if (cp == 0) throw "NUL inside a text";
  if (cp < 0x80) return static_cast<char>(cp);
  const auto& table = page == CodePage::windows1252 ? kWindows1252Table : kWindows1250Table;
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (table[k] == cp && cp != 0xFFFD) return static_cast<char>(0x80 + k);
  }
  throw "character missing from the code page";
}

constexpr std::size_t encoded_length(std::u8string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) next_code_point(text, i);
  return n;
}

constexpr std::size_t text_row_count(TextParts parts) {
  std::size_t n = 0;
  for (auto part : parts) n += part.size();
  return n;
}

// Bytes of all texts, each zero-terminated, plus the empty text of the closing row.
constexpr std::size_t text_byte_count(TextParts parts) {
  std::size_t n = 1;
  for (auto part : parts)
    for (const auto& row : part) n += encoded_length(row.text) + 1;
  return n;
}

template <std::size_t Bytes>
constexpr std::array<char, Bytes> encode_texts(TextParts parts, CodePage page) {
  std::array<char, Bytes> bytes{};
  std::size_t k = 0;
  for (auto part : parts) {
    for (const auto& row : part) {
      for (std::size_t i = 0; i < row.text.size();)
        bytes.at(k++) = encode_code_point(next_code_point(row.text, i), page);
      bytes.at(k++) = '\0';
    }
  }
  bytes.at(k++) = '\0';
  if (k != Bytes) throw "text buffer size mismatch";
  return bytes;
}

// The table rows in source order, closed by the row {-1, ""}.
template <std::size_t Rows, std::size_t Bytes>
constexpr std::array<TextRow, Rows + 1> index_texts(TextParts parts,
                                                    const std::array<char, Bytes>& bytes) {
  std::array<TextRow, Rows + 1> rows{};
  std::size_t r = 0;
  std::size_t k = 0;
  for (auto part : parts) {
    for (const auto& row : part) {
      rows.at(r++) = TextRow{row.id, &bytes[k]};
      while (bytes.at(k) != '\0') ++k;
      ++k;
    }
  }
  rows.at(r) = TextRow{-1, &bytes.at(k)};
  return rows;
}

}  // namespace elemval
