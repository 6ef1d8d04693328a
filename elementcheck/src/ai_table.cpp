/*
 * Builds the Application Identifier table, the sub-field table and a lookup index entirely at
 * compile time, and answers row, code, split and prefix queries from them. The grouped rows in
 * kGroups are expanded code by code into kCodes (the zero-terminated code texts) and kAiTable (the
 * public rows, pointing into kCodes); kRowIndex then precomputes per row the code length, split
 * row and field kind, plus buckets of rows by their first two digits. All tables are constexpr, so
 * every lookup is a read of static data and there is no initialisation order to respect.
 * AI_SetupFields is the only function that writes anything: the caller's field record.
 */
#include "ai_table.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "message_texts.h"

namespace elemval {
namespace {

// Same numbering as AI_ENTRY.companion in the public header; the values are stored into the rows
// unchanged.
enum : uint32_t {
  kNoCompanion = 0,
  kGtin = 1,
  kSscc = 2,
  kGtinOrSscc = 3,
  kGtinAnd10 = 4,
  k01And21 = 5,
  k02 = 6,
  k37 = 7,
  k8020 = 8,
  k414 = 9,
  k415 = 10,
  k8020And415 = 11
};

// Rows that share everything but the code: the title ids run on by one per code unless
// the group shares one title.
struct AiGroup {
  // Each code must have two to four characters, or make_codes stops the build; the order of codes
  // here is the order of table rows.
  std::string_view codes;  // blank-separated, in table order
  bool fourth_digit;
  uint8_t min_len;
  uint8_t max_len;
  bool alphanumeric;
  bool check_digit;
  uint32_t first_title;
  uint32_t note;
  uint32_t companion;
  // When true, every code of the group gets first_title; otherwise the codes get first_title,
  // first_title + 1, and so on.
  bool shared_title = false;
};

// Aliases that keep the kGroups rows short; they only feed the bool fields of AiGroup.
constexpr bool N = false;  // digits only
constexpr bool AN = true;  // any allowed character
constexpr bool CD = true;
constexpr bool NO_CD = false;
constexpr bool D4 = true;  // a fourth digit follows the code
constexpr bool D3 = false;

// The row index of every AI is its position after expanding these groups in order. For example the
// "310 ... 329" group has 17 codes, so its titles run 1020 to 1036, and the next group starts at
// 1037.
constexpr AiGroup kGroups[] = {
    {"00", D3, 18, 18, N, CD, 1001, 0, kNoCompanion},
    {"01", D3, 14, 14, N, CD, 1002, 0, kNoCompanion},
    {"02", D3, 14, 14, N, CD, 1003, 1206, k37},
    {"10", D3, 0, 20, AN, NO_CD, 1004, 0, kGtin},
    {"11", D3, 6, 6, N, NO_CD, 1005, 0, kGtin},
    {"12", D3, 6, 6, N, NO_CD, 1006, 0, k8020And415},
    {"13 15", D3, 6, 6, N, NO_CD, 1007, 0, kGtin},
    {"16", D3, 6, 6, N, NO_CD, 2017, 0, kGtin},
    {"17", D3, 6, 6, N, NO_CD, 1009, 0, kGtin},
    {"20", D3, 2, 2, N, NO_CD, 1010, 0, kGtin},
    {"21", D3, 0, 20, AN, NO_CD, 1011, 0, kGtin},
    {"22", D3, 0, 29, AN, NO_CD, 1012, 1207, kNoCompanion},
    {"23", D4, 0, 19, N, NO_CD, 1013, 0, kGtin},
    {"240", D3, 0, 30, AN, NO_CD, 1014, 1208, kNoCompanion},
    {"241", D3, 0, 30, AN, NO_CD, 1015, 1209, kNoCompanion},
    {"242", D3, 0, 6, N, NO_CD, 2000, 2002, kNoCompanion},
    {"243", D3, 0, 20, AN, NO_CD, 2009, 0, kNoCompanion},
    {"250", D3, 0, 30, AN, NO_CD, 1016, 0, k01And21},
    {"251", D3, 0, 30, AN, NO_CD, 1017, 0, kGtin},
    {"252", D3, 27, 27, N, CD, 1018, 0, kNoCompanion},
    {"253", D3, 13, 30, N, CD, 2004, 0, kNoCompanion},
    {"254", D3, 0, 20, AN, NO_CD, 2005, 0, k414},
    {"255", D3, 13, 25, N, CD, 2008, 1220, kNoCompanion},
    {"30", D3, 0, 8, N, NO_CD, 1019, 0, kGtin},
    {"310 311 312 313 314 315 316 320 321 322 323 324 325 326 327 328 329", D4, 6, 6, N, NO_CD,
     1020, 0, kGtin},
    {"330 331 332 333 334 335 336", D4, 6, 6, N, NO_CD, 1037, 0, kGtinOrSscc},
    {"337", D4, 6, 6, N, NO_CD, 1044, 0, kGtin},
    {"340 341 342 343 344 345 346 347 348 349", D4, 6, 6, N, NO_CD, 1045, 0, kGtinOrSscc},
    {"350 351 352", D4, 6, 6, N, NO_CD, 1055, 0, kGtin},
    {"353 354 355", D4, 6, 6, N, NO_CD, 1058, 0, kGtinOrSscc},
    {"356 357 360 361", D4, 6, 6, N, NO_CD, 1061, 0, kGtin},
    {"362 363", D4, 6, 6, N, NO_CD, 1065, 0, kGtinOrSscc},
    {"364 365 366", D4, 6, 6, N, NO_CD, 1067, 0, kGtin},
    {"367 368 369", D4, 6, 6, N, NO_CD, 1070, 0, kGtinOrSscc},
    {"37", D3, 0, 8, N, NO_CD, 1073, 0, k02},
    {"390", D4, 0, 15, N, NO_CD, 1074, 0, k8020And415},
    {"391", D4, 3, 18, N, NO_CD, 1075, 0, k8020And415},
    {"392", D4, 0, 15, N, NO_CD, 1076, 0, kGtin},
    {"393", D4, 3, 18, N, NO_CD, 1077, 0, kGtin},
    {"400", D3, 0, 30, AN, NO_CD, 1078, 1212, kNoCompanion},
    {"401", D3, 0, 30, AN, NO_CD, 1079, 1213, kNoCompanion},
    {"402", D3, 17, 17, N, CD, 1080, 0, kNoCompanion},
    {"403", D3, 0, 30, AN, NO_CD, 1081, 0, kSscc},
    {"410 411 412", D3, 13, 13, N, CD, 1082, 0, kNoCompanion},
    {"413", D3, 13, 13, N, CD, 1085, 1214, kNoCompanion},
    {"414", D3, 13, 13, N, CD, 1086, 0, kNoCompanion},
    {"415", D3, 13, 13, N, CD, 1087, 0, k8020},
    {"420", D3, 0, 20, AN, NO_CD, 1088, 1205, kNoCompanion},
    {"421", D3, 3, 12, AN, NO_CD, 1089, 1205, kNoCompanion},
    {"422", D3, 3, 3, N, NO_CD, 1090, 0, kNoCompanion},
    {"423", D3, 3, 15, N, NO_CD, 1091, 0, kNoCompanion},
    {"424 425 426", D3, 3, 3, N, NO_CD, 1092, 0, kNoCompanion},
    {"427", D3, 3, 3, N, NO_CD, 2010, 0, kNoCompanion},
    {"710 711 712", D3, 0, 20, AN, NO_CD, 2011, 0, kGtin},
    {"713", D3, 0, 20, AN, NO_CD, 2018, 0, kGtin},
    {"7001", D3, 13, 13, N, NO_CD, 1095, 0, kGtin},
    {"7002", D3, 0, 30, AN, NO_CD, 1096, 0, kGtin},
    {"7003", D3, 10, 10, N, NO_CD, 2001, 0, kNoCompanion},
    {"7004", D3, 1, 4, N, NO_CD, 2006, 0, kGtinAnd10},
    {"7005", D3, 0, 12, AN, NO_CD, 7005, 0, kNoCompanion},
    {"7006", D3, 6, 6, N, NO_CD, 7006, 0, kNoCompanion},
    {"7007", D3, 6, 12, N, NO_CD, 7007, 0, kNoCompanion},
    {"7008", D3, 0, 3, AN, NO_CD, 7008, 0, kNoCompanion},
    {"7009", D3, 0, 10, N, NO_CD, 7009, 0, kNoCompanion},
    {"7010", D3, 0, 2, AN, NO_CD, 7010, 0, kNoCompanion},
    {"703", D4, 3, 30, AN, NO_CD, 1097, 0, kGtin},
    {"8001", D3, 14, 14, N, NO_CD, 1098, 1216, kNoCompanion},
    {"8002", D3, 0, 20, AN, NO_CD, 1099, 0, kNoCompanion},
    {"8003", D3, 14, 30, AN, CD, 1100, 0, kNoCompanion},
    {"8004", D3, 0, 30, AN, NO_CD, 1101, 0, kNoCompanion},
    {"8005", D3, 6, 6, N, NO_CD, 1102, 0, kGtin},
    {"8006", D3, 18, 18, N, CD, 1103, 0, kNoCompanion},
    {"8007", D3, 0, 34, AN, NO_CD, 1104, 0, k8020And415},
    {"8008", D3, 8, 12, N, NO_CD, 1105, 0, kGtin},
    {"8017", D3, 18, 18, N, CD, 2014, 0, kNoCompanion},
    {"8018", D3, 18, 18, N, CD, 1106, 0, kNoCompanion},
    {"8019", D3, 0, 10, N, NO_CD, 2015, 0, kNoCompanion},
    {"8020", D3, 0, 25, AN, NO_CD, 1107, 0, k415},
    {"8100", D3, 6, 6, N, NO_CD, 1108, 0, kNoCompanion},
    {"8101", D3, 10, 10, N, NO_CD, 1109, 0, kNoCompanion},
    {"8102", D3, 2, 2, N, NO_CD, 1110, 0, kNoCompanion},
    {"8110", D3, 21, 70, N, NO_CD, 2003, 0, kNoCompanion},
    {"90", D3, 0, 30, AN, NO_CD, 1111, 1218, kNoCompanion},
    {"91 92 93 94 95 96 97 98 99", D3, 0, 30, AN, NO_CD, 1112, 1218, kNoCompanion, true},
};

using CodeText = std::array<char, 5>;

// Calls visit(group, code, position in group) for every code of every group in order.
template <typename Visit>
constexpr void for_each_code(Visit visit) {
  // The position restarts at 0 for each group and is what make_table adds to first_title.
  for (const auto& group : kGroups) {
    std::size_t start = 0;
    uint32_t position = 0;
    while (start < group.codes.size()) {
      // A group without blanks is one code; a trailing or doubled blank would yield a code shorter
      // than two characters, which make_codes rejects.
      std::size_t end = group.codes.find(' ', start);
      if (end == std::string_view::npos) end = group.codes.size();
      visit(group, group.codes.substr(start, end - start), position++);
      start = end + 1;
    }
  }
}

constexpr std::size_t code_count() {
  std::size_t n = 0;
  for_each_code([&](const AiGroup&, std::string_view, uint32_t) { ++n; });
  return n;
}

// Keeps the kAiCount constant in the header (142) equal to the number of codes in kGroups, so the
// fixed-size arrays below are exactly filled.
static_assert(code_count() == kAiCount);

constexpr std::array<CodeText, kAiCount> make_codes() {
  std::array<CodeText, kAiCount> codes{};
  std::size_t row = 0;
  for_each_code([&](const AiGroup&, std::string_view code, uint32_t) {
    // Reaching a throw during constant evaluation is not a constant expression, so a bad code
    // fails compilation instead of running.
    if (code.size() < 2 || code.size() > 4) throw "AI codes have two to four digits";
    // Unwritten characters stay zero from value-initialisation, so each code text is
    // zero-terminated within its five bytes.
    for (std::size_t k = 0; k < code.size(); ++k) codes[row][k] = code[k];
    ++row;
  });
  return codes;
}

// kCodes has static storage, so the code pointers stored in kAiTable stay valid for the library's
// lifetime.
constexpr auto kCodes = make_codes();

constexpr std::array<AI_ENTRY, kAiCount> make_table(const std::array<CodeText, kAiCount>& codes) {
  std::array<AI_ENTRY, kAiCount> table{};
  std::size_t row = 0;
  for_each_code([&](const AiGroup& group, std::string_view, uint32_t position) {
    // Example: the group "13 15" has first_title 1007, so row 13 gets 1007 and row 15 gets 1008;
    // for 91 to 99 every row gets 1112.
    table[row] = AI_ENTRY{
        codes[row].data(),
        static_cast<uint8_t>(group.fourth_digit),
        group.min_len,
        group.max_len,
        static_cast<uint8_t>(group.alphanumeric),
        static_cast<uint32_t>(group.check_digit),
        group.shared_title ? group.first_title : group.first_title + position,
        group.note,
        group.companion,
    };
    ++row;
  });
  return table;
}

constexpr auto kAiTable = make_table(kCodes);

// value_text_id always starts at 0; it is only filled for a value found while checking data.
constexpr AI_SUBFIELD sub(uint8_t offset, uint8_t length, bool alphanumeric, uint8_t type,
                          bool fixed, uint32_t title) {
  return AI_SUBFIELD{offset, length, static_cast<uint8_t>(alphanumeric), type,
                     static_cast<uint8_t>(fixed), title, 0};
}

constexpr bool FIXED = true;
constexpr bool VARIABLE = false;

// clang-format off
constexpr AI_SPLIT kSplitTable[] = {
    {"253", 2, {sub(0, 13, N, AI_KIND_PLAIN, FIXED, 1314), sub(13, 17, AN, AI_KIND_PLAIN, VARIABLE, 1313)}},
    {"255", 2, {sub(0, 13, N, AI_KIND_PLAIN, FIXED, 1314), sub(13, 12, N, AI_KIND_PLAIN, VARIABLE, 1313)}},
    {"391", 2, {sub(0, 3, N, AI_KIND_CURRENCY, FIXED, 1302), sub(3, 15, N, AI_KIND_AMOUNT, VARIABLE, 1303)}},
    {"393", 2, {sub(0, 3, N, AI_KIND_CURRENCY, FIXED, 1302), sub(3, 15, N, AI_KIND_AMOUNT, VARIABLE, 1303)}},
    {"421", 2, {sub(0, 3, N, AI_KIND_COUNTRY, FIXED, 1304), sub(3, 9, AN, AI_KIND_PLAIN, VARIABLE, 1305)}},
    {"703", 3, {sub(0, 3, N, AI_KIND_COUNTRY, FIXED, 1304), sub(3, 27, AN, AI_KIND_PLAIN, VARIABLE, 1306)}},
    {"7003", 3, {sub(0, 6, N, AI_KIND_DATE, FIXED, 1317), sub(6, 4, N, AI_KIND_TIME, FIXED, 1318)}},
    {"8001", 5, {sub(0, 4, N, AI_KIND_NUMERIC, FIXED, 1307), sub(4, 5, N, AI_KIND_NUMERIC, FIXED, 1308),
                 sub(9, 3, N, AI_KIND_NUMERIC, FIXED, 1309), sub(12, 1, N, AI_KIND_WINDING, FIXED, 1310),
                 sub(13, 1, N, AI_KIND_SPLICES, FIXED, 1311)}},
    {"8003", 2, {sub(0, 14, N, AI_KIND_PLAIN, FIXED, 1312), sub(14, 16, AN, AI_KIND_PLAIN, VARIABLE, 1313)}},
    {"8006", 3, {sub(0, 14, N, AI_KIND_PLAIN, FIXED, 1314), sub(14, 2, N, AI_KIND_PLAIN, FIXED, 1315),
                 sub(16, 2, N, AI_KIND_PLAIN, FIXED, 1316)}},
    {"8008", 2, {sub(0, 6, N, AI_KIND_DATE, FIXED, 1317), sub(6, 6, N, AI_KIND_TIME, VARIABLE, 1318)}},
    {"8100", 2, {sub(0, 1, N, AI_KIND_PLAIN, FIXED, 1319), sub(1, 5, N, AI_KIND_PLAIN, FIXED, 1320)}},
    {"8101", 3, {sub(0, 1, N, AI_KIND_PLAIN, FIXED, 1319), sub(1, 5, N, AI_KIND_PLAIN, FIXED, 1320),
                 sub(6, 4, N, AI_KIND_DATE, FIXED, 1321)}},
    {"8102", 2, {sub(0, 1, N, AI_KIND_PLAIN, FIXED, 1322), sub(1, 1, N, AI_KIND_PLAIN, FIXED, 1319)}},
};
// clang-format on

static_assert(std::size(kSplitTable) == 14);

// The two-character prefixes of the AIs whose data have a predefined length.
constexpr std::string_view kPredefinedLengthPrefixes =
    "00 01 02 03 04 11 12 13 14 15 16 17 18 19 20 31 32 33 34 35 36 41";

// Splits prefixes at blanks and tests each piece; an empty list yields false.
constexpr bool begins_with_any(std::string_view code, std::string_view prefixes) {
  std::size_t start = 0;
  while (start < prefixes.size()) {
    std::size_t end = prefixes.find(' ', start);
    if (end == std::string_view::npos) end = prefixes.size();
    if (is_prefix(prefixes.substr(start, end - start), code)) return true;
    start = end + 1;
  }
  return false;
}


// The field kind of a row without a split row, from its code.
constexpr uint8_t field_kind_of(const AI_ENTRY& row, std::string_view code) {
  // Rows with a split row take their kinds from the split sub-fields, so the row's single kind is
  // plain; this test comes first so that 391, 393 and 703 do not fall into the rules below.
  for (const auto& split : kSplitTable) {
    if (is_prefix(std::string_view(split.ai), code)) return AI_KIND_PLAIN;
  }
  // Checked before the fourth-digit rule because 390 and 392 also carry a fourth digit.
  if (begins_with_any(code, "390 392")) return AI_KIND_AMOUNT;
  // For example 310 and 330 rows become decimal; 23 has a fourth digit but is excluded and stays
  // plain.
  if (row.has_4th_digit && !is_prefix("23", code)) return AI_KIND_DECIMAL;
  if (begins_with_any(code, "11 12 13 15 16 17 7006 7007")) return AI_KIND_DATE;
  if (begins_with_any(code, "422 424 425 426")) return AI_KIND_COUNTRY;
  return AI_KIND_PLAIN;
}

// Stops at the first zero or at five characters, whichever comes first.
constexpr std::string_view code_view(const CodeText& code) {
  std::size_t n = 0;
  while (n < code.size() && code[n] != '\0') ++n;
  return std::string_view(code.data(), n);
}

// Returns 0..99 for two decimal digits and -1 otherwise; it is the bucket key of the index.
constexpr int two_digit_key(char a, char b) {
  return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
}

// What the lookups need of each row, computed once by the compiler: the code with its
// length, its split row and field kind, and the rows grouped by their first two digits
// (in table order within a group, so the first matching row is still the one found).
struct RowIndex {
  // Lengths of the code texts, so ai_code needs no strlen.
  std::array<uint8_t, kAiCount> code_length{};
  // Index into kSplitTable or -1; int8_t suffices for 14 rows.
  std::array<int8_t, kAiCount> split_row{};
  std::array<uint8_t, kAiCount> field_kind{};
  // Rows with key k occupy bucket_rows[bucket_start[k] .. bucket_start[k + 1]); the 101st entry
  // closes bucket 99. uint8_t holds every value because there are 142 rows.
  std::array<uint8_t, 101> bucket_start{};
  std::array<uint8_t, kAiCount> bucket_rows{};
  // True for each two-digit key listed in kPredefinedLengthPrefixes.
  std::array<bool, 100> predefined_length{};
};

constexpr RowIndex make_row_index() {
  RowIndex index{};
  std::array<uint8_t, 100> counts{};
  // First pass: per-row data plus the size of each bucket.
  for (int32_t i = 0; i < kAiCount; ++i) {
    const std::string_view code = code_view(kCodes[static_cast<std::size_t>(i)]);
    const int key = two_digit_key(code[0], code[1]);
    if (key < 0) throw "AI codes are digits";
    index.code_length[static_cast<std::size_t>(i)] = static_cast<uint8_t>(code.size());
    index.split_row[static_cast<std::size_t>(i)] = -1;
    // The first split entry whose ai is a prefix of the code wins, the same rule AI_FindSplit
    // applies at run time.
    for (std::size_t k = 0; k < std::size(kSplitTable); ++k) {
      if (is_prefix(std::string_view(kSplitTable[k].ai), code)) {
        index.split_row[static_cast<std::size_t>(i)] = static_cast<int8_t>(k);
        break;
      }
    }
    index.field_kind[static_cast<std::size_t>(i)] =
        field_kind_of(kAiTable[static_cast<std::size_t>(i)], code);
    ++counts[static_cast<std::size_t>(key)];
  }
  // Prefix sums: if bucket 0 holds 1 row and bucket 1 holds 1 row, then bucket_start is 0, 1, 2
  // for keys 0, 1, 2.
  for (std::size_t key = 0; key < 100; ++key)
    index.bucket_start[key + 1] = static_cast<uint8_t>(index.bucket_start[key] + counts[key]);
  std::array<uint8_t, 100> filled{};
  for (int32_t i = 0; i < kAiCount; ++i) {
    const std::string_view code = code_view(kCodes[static_cast<std::size_t>(i)]);
    const auto key = static_cast<std::size_t>(two_digit_key(code[0], code[1]));
    // Filling in table order keeps each bucket in table order, so AI_FindAI finds the same first
    // row a scan of the whole table would.
    index.bucket_rows[index.bucket_start[key] + filled[key]++] = static_cast<uint8_t>(i);
  }
  // Assumes the fixed layout of two digits and one blank per prefix, stepping three characters at
  // a time.
  for (std::size_t start = 0; start < kPredefinedLengthPrefixes.size(); start += 3) {
    const int key =
        two_digit_key(kPredefinedLengthPrefixes[start], kPredefinedLengthPrefixes[start + 1]);
    if (key < 0) throw "predefined-length prefixes are two digits";
    index.predefined_length[static_cast<std::size_t>(key)] = true;
  }
  return index;
}

constexpr RowIndex kRowIndex = make_row_index();

}  // namespace

std::span<const AI_ENTRY> ai_table() { return kAiTable; }
std::span<const AI_SPLIT> split_table() { return kSplitTable; }

// Returns a pointer into the static table or null for any index outside 0..141.
const AI_ENTRY* ai_row(int32_t index) {
  return index >= 0 && index < kAiCount ? &kAiTable[static_cast<std::size_t>(index)] : nullptr;
}

// Out-of-range indices give the empty view, which is a prefix of every text in is_prefix.
std::string_view ai_code(int32_t index) {
  if (index < 0 || index >= kAiCount) return {};
  const auto i = static_cast<std::size_t>(index);
  return std::string_view(kCodes[i].data(), kRowIndex.code_length[i]);
}

// Text shorter than two characters, or not starting with two digits, matches no row. For "3103..."
// the key is 31, and the first row of that bucket whose code ("310") prefixes the text is
// returned; text "31" alone matches nothing because every code is longer.
int32_t AI_FindAI(std::string_view text) {
  if (text.size() < 2) return -1;
  const int key = two_digit_key(text[0], text[1]);
  if (key < 0) return -1;
  const auto k = static_cast<std::size_t>(key);
  for (std::size_t b = kRowIndex.bucket_start[k]; b < kRowIndex.bucket_start[k + 1]; ++b) {
    const int32_t row = kRowIndex.bucket_rows[b];
    if (is_prefix(ai_code(row), text)) return row;
  }
  return -1;
}

// Linear scan over the 14 entries; the first prefix match is returned.
int32_t AI_FindSplit(std::string_view code) {
  for (std::size_t i = 0; i < std::size(kSplitTable); ++i) {
    if (is_prefix(kSplitTable[i].ai, code)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Reads the value precomputed by make_row_index instead of scanning kSplitTable.
int32_t AI_SplitRow(int32_t index) {
  return index >= 0 && index < kAiCount ? kRowIndex.split_row[static_cast<std::size_t>(index)]
                                        : -1;
}

// Only the first two characters count: "3103" gives 1, "10" gives 0.
int32_t AI_IsFixLen(std::string_view ai) {
  if (ai.size() < 2) return 0;
  const int key = two_digit_key(ai[0], ai[1]);
  return key >= 0 && kRowIndex.predefined_length[static_cast<std::size_t>(key)] ? 1 : 0;
}

uint8_t AI_FieldKind(int32_t index) {
  return index >= 0 && index < kAiCount ? kRowIndex.field_kind[static_cast<std::size_t>(index)]
                                        : uint8_t{AI_KIND_PLAIN};
}

// A null record, or an index outside the table, leaves the record untouched.
void AI_SetupFields(int32_t index, int32_t split_row, AI_FIELDS* fields) {
  const AI_ENTRY* row = ai_row(index);
  if (row == nullptr || fields == nullptr) return;
  std::memset(fields->ai, 0, sizeof fields->ai);
  // At most four characters are copied after zeroing, so ai stays zero-terminated; only the table
  // code is written, not any fourth digit.
  std::strncpy(fields->ai, row->code, sizeof fields->ai - 1);
  // Allocated once per record and then reused; if calloc fails, subfields stays null and only ai
  // and count are set below.
  if (fields->subfields == nullptr)
    fields->subfields = static_cast<AI_SUBFIELD*>(std::calloc(kMaxSubfields, sizeof(AI_SUBFIELD)));
  // A negative or too-large split_row is treated as none.
  if (split_row < 0 || split_row >= static_cast<int32_t>(std::size(kSplitTable))) {
    fields->count = 1;
    if (fields->subfields != nullptr) {
      // One sub-field spans the whole data: its length is max_len, and it is fixed only when
      // min_len equals max_len.
      fields->subfields[0] = AI_SUBFIELD{0,
                                         row->max_len,
                                         row->alphanumeric,
                                         AI_FieldKind(index),
                                         static_cast<uint8_t>(row->min_len == row->max_len),
                                         static_cast<uint32_t>(kAiTitleSubfieldId),
                                         0};
    }
    return;
  }
  const AI_SPLIT& split = kSplitTable[static_cast<std::size_t>(split_row)];
  fields->count = split.count;
  if (fields->subfields == nullptr) return;
  // All five records are copied, including the zero ones beyond count, so nothing left from the
  // record's previous AI remains.
  for (int k = 0; k < kMaxSubfields; ++k) {
    fields->subfields[k] = split.subfields[k];
    fields->subfields[k].value_text_id = 0;
  }
}

}  // namespace elemval
