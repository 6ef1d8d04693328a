// The AI table, the split table and their lookups, compared with an independent
// transcription of the library's edition (one line per group of codes, as published).
#include "ai_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "message_texts.h"
#include "test_support.h"

namespace elemval {
namespace {

// codes | fourth digit | length | chars | check digit | title ids | note id | companion
constexpr std::string_view kAiReference = R"(
| 00 | no | 18..18 | n | yes | 1001 | 0 | 0 |
| 01 | no | 14..14 | n | yes | 1002 | 0 | 0 |
| 02 | no | 14..14 | n | yes | 1003 | 1206 | 7 |
| 10 | no | 0..20 | an | no | 1004 | 0 | 1 |
| 11 | no | 6..6 | n | no | 1005 | 0 | 1 |
| 12 | no | 6..6 | n | no | 1006 | 0 | 11 |
| 13, 15 | no | 6..6 | n | no | 1007, 1008 | 0 | 1 |
| 16 | no | 6..6 | n | no | 2017 | 0 | 1 |
| 17 | no | 6..6 | n | no | 1009 | 0 | 1 |
| 20 | no | 2..2 | n | no | 1010 | 0 | 1 |
| 21 | no | 0..20 | an | no | 1011 | 0 | 1 |
| 22 | no | 0..29 | an | no | 1012 | 1207 | 0 |
| 23 | yes | 0..19 | n | no | 1013 | 0 | 1 |
| 240 | no | 0..30 | an | no | 1014 | 1208 | 0 |
| 241 | no | 0..30 | an | no | 1015 | 1209 | 0 |
| 242 | no | 0..6 | n | no | 2000 | 2002 | 0 |
| 243 | no | 0..20 | an | no | 2009 | 0 | 0 |
| 250 | no | 0..30 | an | no | 1016 | 0 | 5 |
| 251 | no | 0..30 | an | no | 1017 | 0 | 1 |
| 252 | no | 27..27 | n | yes | 1018 | 0 | 0 |
| 253 | no | 13..30 | n | yes | 2004 | 0 | 0 |
| 254 | no | 0..20 | an | no | 2005 | 0 | 9 |
| 255 | no | 13..25 | n | yes | 2008 | 1220 | 0 |
| 30 | no | 0..8 | n | no | 1019 | 0 | 1 |
| 310, 311, 312, 313, 314, 315, 316, 320, 321, 322, 323, 324, 325, 326, 327, 328, 329 | yes | 6..6 | n | no | 1020 .. 1036 | 0 | 1 |
| 330, 331, 332, 333, 334, 335, 336 | yes | 6..6 | n | no | 1037 .. 1043 | 0 | 3 |
| 337 | yes | 6..6 | n | no | 1044 | 0 | 1 |
| 340 .. 349 (ten codes) | yes | 6..6 | n | no | 1045 .. 1054 | 0 | 3 |
| 350, 351, 352 | yes | 6..6 | n | no | 1055 .. 1057 | 0 | 1 |
| 353, 354, 355 | yes | 6..6 | n | no | 1058 .. 1060 | 0 | 3 |
| 356, 357, 360, 361 | yes | 6..6 | n | no | 1061 .. 1064 | 0 | 1 |
| 362, 363 | yes | 6..6 | n | no | 1065, 1066 | 0 | 3 |
| 364, 365, 366 | yes | 6..6 | n | no | 1067 .. 1069 | 0 | 1 |
| 367, 368, 369 | yes | 6..6 | n | no | 1070 .. 1072 | 0 | 3 |
| 37 | no | 0..8 | n | no | 1073 | 0 | 6 |
| 390 | yes | 0..15 | n | no | 1074 | 0 | 11 |
| 391 | yes | 3..18 | n | no | 1075 | 0 | 11 |
| 392 | yes | 0..15 | n | no | 1076 | 0 | 1 |
| 393 | yes | 3..18 | n | no | 1077 | 0 | 1 |
| 400 | no | 0..30 | an | no | 1078 | 1212 | 0 |
| 401 | no | 0..30 | an | no | 1079 | 1213 | 0 |
| 402 | no | 17..17 | n | yes | 1080 | 0 | 0 |
| 403 | no | 0..30 | an | no | 1081 | 0 | 2 |
| 410, 411, 412 | no | 13..13 | n | yes | 1082 .. 1084 | 0 | 0 |
| 413 | no | 13..13 | n | yes | 1085 | 1214 | 0 |
| 414 | no | 13..13 | n | yes | 1086 | 0 | 0 |
| 415 | no | 13..13 | n | yes | 1087 | 0 | 8 |
| 420 | no | 0..20 | an | no | 1088 | 1205 | 0 |
| 421 | no | 3..12 | an | no | 1089 | 1205 | 0 |
| 422 | no | 3..3 | n | no | 1090 | 0 | 0 |
| 423 | no | 3..15 | n | no | 1091 | 0 | 0 |
| 424, 425, 426 | no | 3..3 | n | no | 1092 .. 1094 | 0 | 0 |
| 427 | no | 3..3 | n | no | 2010 | 0 | 0 |
| 710, 711, 712 | no | 0..20 | an | no | 2011 .. 2013 | 0 | 1 |
| 713 | no | 0..20 | an | no | 2018 | 0 | 1 |
| 7001 | no | 13..13 | n | no | 1095 | 0 | 1 |
| 7002 | no | 0..30 | an | no | 1096 | 0 | 1 |
| 7003 | no | 10..10 | n | no | 2001 | 0 | 0 |
| 7004 | no | 1..4 | n | no | 2006 | 0 | 4 |
| 7005 | no | 0..12 | an | no | 7005 | 0 | 0 |
| 7006 | no | 6..6 | n | no | 7006 | 0 | 0 |
| 7007 | no | 6..12 | n | no | 7007 | 0 | 0 |
| 7008 | no | 0..3 | an | no | 7008 | 0 | 0 |
| 7009 | no | 0..10 | n | no | 7009 | 0 | 0 |
| 7010 | no | 0..2 | an | no | 7010 | 0 | 0 |
| 703 | yes | 3..30 | an | no | 1097 | 0 | 1 |
| 8001 | no | 14..14 | n | no | 1098 | 1216 | 0 |
| 8002 | no | 0..20 | an | no | 1099 | 0 | 0 |
| 8003 | no | 14..30 | an | yes | 1100 | 0 | 0 |
| 8004 | no | 0..30 | an | no | 1101 | 0 | 0 |
| 8005 | no | 6..6 | n | no | 1102 | 0 | 1 |
| 8006 | no | 18..18 | n | yes | 1103 | 0 | 0 |
| 8007 | no | 0..34 | an | no | 1104 | 0 | 11 |
| 8008 | no | 8..12 | n | no | 1105 | 0 | 1 |
| 8017 | no | 18..18 | n | yes | 2014 | 0 | 0 |
| 8018 | no | 18..18 | n | yes | 1106 | 0 | 0 |
| 8019 | no | 0..10 | n | no | 2015 | 0 | 0 |
| 8020 | no | 0..25 | an | no | 1107 | 0 | 10 |
| 8100 | no | 6..6 | n | no | 1108 | 0 | 0 |
| 8101 | no | 10..10 | n | no | 1109 | 0 | 0 |
| 8102 | no | 2..2 | n | no | 1110 | 0 | 0 |
| 8110 | no | 21..70 | n | no | 2003 | 0 | 0 |
| 90 | no | 0..30 | an | no | 1111 | 1218 | 0 |
| 91, 92, 93, 94, 95, 96, 97, 98, 99 | no | 0..30 | an | no | 1112 (all nine) | 1218 | 0 |
)";

// AI | sub-fields: offset, length, chars, type, fixed, title id
constexpr std::string_view kSplitReference = R"(
| 253 | 0, 13, n, plain, fixed, 1314; 13, 17, an, plain, not fixed, 1313 |
| 255 | 0, 13, n, plain, fixed, 1314; 13, 12, n, plain, not fixed, 1313 |
| 391 | 0, 3, n, currency, fixed, 1302; 3, 15, n, decimal (3), not fixed, 1303 |
| 393 | 0, 3, n, currency, fixed, 1302; 3, 15, n, decimal (3), not fixed, 1303 |
| 421 | 0, 3, n, country, fixed, 1304; 3, 9, an, plain, not fixed, 1305 |
| 703 | 0, 3, n, country, fixed, 1304; 3, 27, an, plain, not fixed, 1306; a third sub-field of length 0 (count 3) |
| 7003 | 0, 6, n, date, fixed, 1317; 6, 4, n, time, fixed, 1318; a third sub-field of length 0 (count 3) |
| 8001 | 0, 4, n, numeric, fixed, 1307; 4, 5, n, numeric, fixed, 1308; 9, 3, n, numeric, fixed, 1309; 12, 1, n, winding direction, fixed, 1310; 13, 1, n, number of splices, fixed, 1311 |
| 8003 | 0, 14, n, plain, fixed, 1312; 14, 16, an, plain, not fixed, 1313 |
| 8006 | 0, 14, n, plain, fixed, 1314; 14, 2, n, plain, fixed, 1315; 16, 2, n, plain, fixed, 1316 |
| 8008 | 0, 6, n, date, fixed, 1317; 6, 6, n, time, not fixed, 1318 |
| 8100 | 0, 1, n, plain, fixed, 1319; 1, 5, n, plain, fixed, 1320 |
| 8101 | 0, 1, n, plain, fixed, 1319; 1, 5, n, plain, fixed, 1320; 6, 4, n, date (MMYY), fixed, 1321 |
| 8102 | 0, 1, n, plain, fixed, 1322; 1, 1, n, plain, fixed, 1319 |
)";

// Only spaces are stripped, not tabs. An all-space or empty view gives "", and in that case
// find_last_not_of is also npos, so the substr arithmetic is never reached.
std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string_view::npos ? "" : std::string(text.substr(first, last - first + 1));
}

// Each part is trimmed, and there is always at least one part: empty text gives {""}, and adjacent
// separators give empty parts. For example, "0..20" split on '.' gives {"0", "", "20"}, which
// expected_ai_rows relies on.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(trim(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Both raw strings begin and end with a newline, so their first and last lines are empty and are
// skipped here. A line "| a | b |" splits into {"", "a", "b", ""}, and the two outer empty cells
// are dropped to leave {"a", "b"}.
std::vector<std::vector<std::string>> table_lines(std::string_view table) {
  std::vector<std::vector<std::string>> lines;
  for (const auto& line : split(table, '\n')) {
    if (line.empty()) continue;
    auto cells = split(line, '|');
    cells.erase(cells.begin());  // before the first bar
    cells.pop_back();            // after the last bar
    lines.push_back(cells);
  }
  return lines;
}

// Pairs one expanded code with the AI_ENTRY the library row should hold. The entry's own code
// field stays zeroed, because the code is compared separately as a string.
struct ExpectedRow {
  std::string code;
  AI_ENTRY entry;
};

// "340 .. 349 (ten codes)" or "13, 15" or "01".
std::vector<std::string> codes_of(const std::string& cell) {
  // std::stoi stops at the first non-digit, so "340 .. 349 (ten codes)" gives 340, and the text
  // after ".." gives 349 because leading spaces are skipped. That yields ten codes, "340" to
  // "349". Lists fall through to a comma split whose parts keep their spelling.
  if (cell.find("..") != std::string::npos) {
    const int first = std::stoi(cell);
    const int last = std::stoi(cell.substr(cell.find("..") + 2));
    std::vector<std::string> codes;
    for (int code = first; code <= last; ++code) codes.push_back(std::to_string(code));
    return codes;
  }
  return split(cell, ',');
}

// Each transcription line expands into one row per code, in the order the codes appear, so the
// result lines up index by index with ai_table().
std::vector<ExpectedRow> expected_ai_rows() {
  std::vector<ExpectedRow> rows;
  for (const auto& cells : table_lines(kAiReference)) {
    const auto codes = codes_of(cells[0]);
    // The length cell becomes {min, "", max}, so front() is the minimum and back() the maximum.
    // For example, "8..12" gives min 8 and max 12.
    const auto length = split(cells[2], '.');  // "0..20" -> {"0", "", "20"}
    const bool shared_title = cells[5].find("all") != std::string::npos;
    const bool listed_titles = cells[5].find(',') != std::string::npos;
    const auto titles = split(cells[5], ',');
    for (std::size_t k = 0; k < codes.size(); ++k) {
      // std::stoul reads only the leading number, so "1020 .. 1036", "1065, 1066" and "1112 (all
      // nine)" all yield their first id here. The branches below pick the id for code k.
      uint32_t title = static_cast<uint32_t>(std::stoul(cells[5]));
      // Three title forms are handled. An explicit list ("1007, 1008") takes its k-th entry. A
      // shared title ("all") keeps the first id for every code. A range or single id adds k: code
      // 329 is the 17th code (k = 16) of the 310..329 line, giving 1020 + 16 = 1036.
      if (listed_titles) {
        title = static_cast<uint32_t>(std::stoul(titles[k]));
      } else if (!shared_title) {
        title += static_cast<uint32_t>(k);
      }
      AI_ENTRY entry{};
      entry.has_4th_digit = cells[1] == "yes";
      entry.min_len = static_cast<uint8_t>(std::stoi(length.front()));
      entry.max_len = static_cast<uint8_t>(std::stoi(length.back()));
      entry.alphanumeric = cells[3] == "an";
      entry.check_digit = cells[4] == "yes";
      entry.title_text_id = title;
      // A note id of 0 means the row has no note; TitlesAndNotesHaveEnglishTexts skips those.
      entry.info_text_id = static_cast<uint32_t>(std::stoul(cells[6]));
      entry.companion = static_cast<uint32_t>(std::stoul(cells[7]));
      rows.push_back({codes[k], entry});
    }
  }
  return rows;
}

// Rows are compared by position, so a reordered library table fails even when every row exists.
TEST(ElemvalAiTable, MatchesTheTranscription) {
  const auto expected = expected_ai_rows();
  // Both counts are asserted first, which stops the test before indexing ai_table() past its end
  // if a row is missing.
  ASSERT_EQ(expected.size(), 142u);
  ASSERT_EQ(ai_table().size(), 142u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const AI_ENTRY& row = ai_table()[i];
    const AI_ENTRY& want = expected[i].entry;
    // SCOPED_TRACE attaches the row index and code to every failure inside this iteration.
    SCOPED_TRACE("row " + std::to_string(i) + " AI " + expected[i].code);
    EXPECT_STREQ(row.code, expected[i].code.c_str());
    EXPECT_EQ(row.has_4th_digit, want.has_4th_digit);
    EXPECT_EQ(row.min_len, want.min_len);
    EXPECT_EQ(row.max_len, want.max_len);
    EXPECT_EQ(row.alphanumeric, want.alphanumeric);
    EXPECT_EQ(row.check_digit, want.check_digit);
    EXPECT_EQ(row.title_text_id, want.title_text_id);
    EXPECT_EQ(row.info_text_id, want.info_text_id);
    EXPECT_EQ(row.companion, want.companion);
  }
}

// find_text returning nullptr marks an id with no English text. Every title must resolve, and so
// must every nonzero note.
TEST(ElemvalAiTable, TitlesAndNotesHaveEnglishTexts) {
  std::set<uint32_t> titles;
  for (const auto& row : ai_table()) {
    EXPECT_NE(find_text(english_texts(), static_cast<int32_t>(row.title_text_id)), nullptr)
        << row.code;
    if (row.info_text_id != 0) {
      EXPECT_NE(find_text(english_texts(), static_cast<int32_t>(row.info_text_id)), nullptr)
          << row.code;
    }
    titles.insert(row.title_text_id);
  }
  // The nine codes 91 to 99 collapse into one title id, which removes 8 from 142. This count holds
  // only if every other row has a distinct title.
  EXPECT_EQ(titles.size(), 142u - 8u);  // 91 to 99 share one title
  // Among the two-digit 9x codes, only 90 keeps its own title (1111); the rest must use the shared
  // 1112.
  for (int32_t i = 0; i < kAiCount; ++i) {
    const std::string code = ai_table()[i].code;
    if (code.size() == 2 && code[0] == '9') {
      EXPECT_EQ(ai_table()[i].title_text_id, code == "90" ? 1111u : 1112u) << code;
    }
  }
}

TEST(ElemvalSplitTable, MatchesTheTranscription) {
  // These map the transcription's type words to the numeric type stored in AI_SUBFIELD. "date" and
  // "date (MMYY)" both map to 4. types.at throws on an unknown word, so a misspelt transcription
  // fails the test.
  const std::map<std::string, uint8_t> types = {{"plain", 0},
                                                {"numeric", 1},
                                                {"decimal (3)", 3},
                                                {"date", 4},
                                                {"date (MMYY)", 4},
                                                {"time", 5},
                                                {"country", 6},
                                                {"currency", 7},
                                                {"winding direction", 8},
                                                {"number of splices", 9}};
  const auto lines = table_lines(kSplitReference);
  ASSERT_EQ(lines.size(), 14u);
  ASSERT_EQ(split_table().size(), 14u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const AI_SPLIT& row = split_table()[i];
    SCOPED_TRACE(lines[i][0]);
    EXPECT_STREQ(row.ai, lines[i][0].c_str());
    // Sub-field descriptions are separated by ';'. A described sub-field is compared in order
    // against row.subfields[0], [1], and so on.
    const auto subfields = split(lines[i][1], ';');
    std::size_t described = 0;
    for (const auto& text : subfields) {
      // The placeholder text describes a trailing zero-length third sub-field. It checks count 3
      // and subfields[2].length 0 without advancing described, so for 703 and 7003 described stays
      // 2.
      if (text.find("third sub-field of length 0") != std::string::npos) {
        EXPECT_EQ(row.count, 3);
        EXPECT_EQ(row.subfields[2].length, 0);
        continue;
      }
      const auto parts = split(text, ',');
      // Each description must have exactly six comma-separated parts. "decimal (3)" contains no
      // comma, so it stays one part.
      ASSERT_EQ(parts.size(), 6u);
      // The offsets chain: for 8001 the five sub-fields start at 0, 4, 9, 12 and 13 with lengths
      // 4, 5, 3, 1 and 1. They cover 14 characters, matching 8001's fixed length of 14.
      const AI_SUBFIELD& sub = row.subfields[described++];
      EXPECT_EQ(sub.offset, std::stoi(parts[0]));
      EXPECT_EQ(sub.length, std::stoi(parts[1]));
      EXPECT_EQ(sub.alphanumeric, parts[2] == "an");
      EXPECT_EQ(sub.type, types.at(parts[3]));
      EXPECT_EQ(sub.fixed, parts[4] == "fixed");
      EXPECT_EQ(sub.title_text_id, std::stoul(parts[5]));
      EXPECT_EQ(sub.value_text_id, 0u);
    }
    // The count is compared only when every description was a real sub-field. Otherwise the
    // placeholder branch has already checked count 3.
    if (subfields.size() == described) {
      EXPECT_EQ(row.count, described);
    }
  }
}

// Turns AI_FindAI's row index into that row's code, or "none" for a negative result.
std::string code_found(std::string_view text) {
  const int32_t row = AI_FindAI(text);
  return row < 0 ? "none" : ai_table()[row].code;
}

// The text is an element string whose data follows the code, so the lookup matches a code at the
// start. "31030001" finds 310, whose fourth digit '3' belongs to the data. Inputs that start no
// code ("0", "89", "") give none.
TEST(ElemvalAiLookup, FindAI) {
  EXPECT_EQ(code_found("0109501101020917"), "01");
  EXPECT_EQ(code_found("31030001"), "310");
  EXPECT_EQ(code_found("7030123"), "703");
  EXPECT_EQ(code_found("70031905081200"), "7003");
  EXPECT_EQ(code_found("0"), "none");
  EXPECT_EQ(code_found("89"), "none");
  EXPECT_EQ(code_found(""), "none");
  EXPECT_EQ(code_found("8110123"), "8110");
  // A bounded view ends the text: "80" followed by "01" beyond the view is not 8001.
  const char buffer[] = "8001";
  // The view holds only "80". The lookup must stop at the view's end and find no AI there, even
  // though "01" follows in memory.
  EXPECT_EQ(code_found(std::string_view(buffer, 2)), "none");
}

// AI_FindSplit also matches from the start of the text: "3912" finds the 391 split row. 310 has no
// split row, and "39" is shorter than any split code.
TEST(ElemvalAiLookup, FindSplit) {
  const auto split_code = [](std::string_view code) {
    const int32_t row = AI_FindSplit(code);
    return row < 0 ? std::string("none") : std::string(split_table()[row].ai);
  };
  EXPECT_EQ(split_code("3912"), "391");
  EXPECT_EQ(split_code("8101"), "8101");
  EXPECT_EQ(split_code("8100"), "8100");
  EXPECT_EQ(split_code("310"), "none");
  EXPECT_EQ(split_code("39"), "none");
}

// These pin AI_IsFixLen for full codes, for prefixes such as "42" and "4", and for texts absent
// from the AI table such as "04" and "05". The empty string gives 0.
TEST(ElemvalAiLookup, IsFixLen) {
  const std::pair<const char*, int32_t> cases[] = {
      {"4100", 1}, {"410", 1}, {"42", 0},   {"8003", 0}, {"00", 1}, {"04", 1}, {"05", 0},
      {"20", 1},   {"21", 0},  {"3103", 1}, {"37", 0},   {"4", 0},  {"", 0}};
  for (const auto& [ai, expected] : cases) EXPECT_EQ(AI_IsFixLen(ai), expected) << ai;
}

TEST(ElemvalAiLookup, FieldKind) {
  // The kind is read by row index. Rows with a split-table entry (391, 703) report plain, while
  // their sub-fields carry their own types.
  const auto kind = [](std::string_view code) { return AI_FieldKind(AI_FindAI(code)); };
  EXPECT_EQ(kind("310"), AI_KIND_DECIMAL);
  EXPECT_EQ(kind("390"), AI_KIND_AMOUNT);
  EXPECT_EQ(kind("392"), AI_KIND_AMOUNT);
  EXPECT_EQ(kind("391"), AI_KIND_PLAIN);  // split row
  EXPECT_EQ(kind("23"), AI_KIND_PLAIN);
  EXPECT_EQ(kind("7006"), AI_KIND_DATE);
  EXPECT_EQ(kind("17"), AI_KIND_DATE);
  EXPECT_EQ(kind("426"), AI_KIND_COUNTRY);
  EXPECT_EQ(kind("427"), AI_KIND_PLAIN);
  EXPECT_EQ(kind("423"), AI_KIND_PLAIN);
  EXPECT_EQ(kind("703"), AI_KIND_PLAIN);  // split row
  // Indexes outside 0 to 141 give kind 0 instead of reading past the table.
  EXPECT_EQ(AI_FieldKind(-1), 0);
  EXPECT_EQ(AI_FieldKind(142), 0);
}

TEST(ElemvalAiLookup, SetupFieldsAllocatesOnceAndFills) {
  // The value-initialised fields start with subfields null, which is what lets the first
  // AI_SetupFields call allocate.
  AI_FIELDS fields{};
  // A split index of -1 means no split row. The whole field becomes one sub-field at offset 0,
  // sized to the row's maximum (20 for AI 10), not fixed, with title 1301.
  AI_SetupFields(AI_FindAI("10"), -1, &fields);
  ASSERT_NE(fields.subfields, nullptr);
  AI_SUBFIELD* storage = fields.subfields;
  EXPECT_STREQ(fields.ai, "10");
  EXPECT_EQ(fields.count, 1);
  EXPECT_EQ(fields.subfields[0].offset, 0);
  EXPECT_EQ(fields.subfields[0].length, 20);
  EXPECT_EQ(fields.subfields[0].fixed, 0);
  EXPECT_EQ(fields.subfields[0].alphanumeric, 1);
  EXPECT_EQ(fields.subfields[0].title_text_id, 1301u);

  // The second call must reuse the first buffer, not allocate again. The fixed date AI 17 then
  // gives one fixed sub-field of the date kind.
  AI_SetupFields(AI_FindAI("17"), -1, &fields);
  EXPECT_EQ(fields.subfields, storage);  // reused
  EXPECT_EQ(fields.subfields[0].fixed, 1);
  EXPECT_EQ(fields.subfields[0].type, AI_KIND_DATE);

  // The 99 written here must be cleared by the next call, which shows AI_SetupFields resets
  // sub-fields it refills rather than keeping old values.
  fields.subfields[0].value_text_id = 99;
  AI_SetupFields(AI_FindAI("8001"), AI_FindSplit("8001"), &fields);
  EXPECT_STREQ(fields.ai, "8001");
  EXPECT_EQ(fields.count, 5);
  EXPECT_EQ(fields.subfields[3].type, AI_KIND_WINDING);
  EXPECT_EQ(fields.subfields[0].value_text_id, 0u);
  // The caller owns the buffer and releases it with std::free, once, since every call reused the
  // same pointer.
  std::free(fields.subfields);
}

}  // namespace
}  // namespace elemval
