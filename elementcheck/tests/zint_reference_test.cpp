// The library's AI checks compared with zint's GS1 checks, an independent implementation.
// Both follow different editions of the GS1 rules; every place where they are known to
// disagree is listed below with its reason, and each listed difference must still occur.
#include <gtest/gtest.h>
#include <zint.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ai_table.h"
#include "exclusion_rules.h"
#include "field_checks.h"
#include "test_support.h"

namespace elemval {
namespace {

using testing::FixedDate;

struct ZintVerdict {
  bool known_ai;
  bool accepted;
  std::string message;
};

// zint's verdict on a bracketed element string ("[01]0950...").
ZintVerdict zint_check(const std::string& bracketed) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_DATAMATRIX;
  symbol->input_mode = GS1_MODE;
  const int result =
      ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(bracketed.data()),
                      static_cast<int>(bracketed.size()));
  ZintVerdict verdict{std::strstr(symbol->errtxt, "Invalid AI") == nullptr, result == 0,
                      symbol->errtxt};
  ZBarcode_Delete(symbol);
  return verdict;
}

// The library's verdict on a raw element string: accepted unless an error bit is set
// (warnings such as a future production date do not reject).
bool library_accepts(const std::string& raw, std::string* flags_text = nullptr) {
  const auto analysis = testing::analyse(raw);
  uint32_t flags = 0;
  for (int32_t i = 0; i < analysis->count; ++i) flags |= (*analysis)[i].flags;
  if (flags_text) *flags_text = std::to_string(flags);
  return AI_GetErr(flags) != 2;
}

// The AI as written in a string: the code plus a fourth digit where the AI takes one.
std::string written_ai(const AI_ENTRY& row) {
  std::string ai = row.code;
  if (row.has_4th_digit) ai += std::string_view(row.code) == "703" ? '0' : '3';
  return ai;
}

std::size_t check_digit_at(std::string_view code, std::size_t length) {
  if (code == "8003" || code == "8006") return 13;
  if (code == "253" || code == "255") return 12;
  return length - 1;
}

// Data of the given length that passes every field check of the AI: dates, countries,
// currencies and fixed parts first, then digits, then the check digit put right.
std::string valid_data(const AI_ENTRY& row, std::size_t length) {
  const std::string code = row.code;
  static const std::map<std::string, std::string> kLeading = {
      {"11", "200101"},
      {"12", "200101"},
      {"13", "200101"},
      {"15", "200101"},
      {"16", "200101"},
      {"17", "200101"},
      {"7006", "200101"},
      {"7007", "200101200102"},
      {"7003", "2001011200"},
      {"8008", "200101120000"},
      {"8001", "12345678901201"},
      {"8003", "0"},
      {"8101", "0123451220"},
      {"8102", "00"},
      {"8006", "095011010209170102"},
      {"391", "978"},
      {"393", "978"},
      {"421", "056"},
      {"422", "056"},
      {"423", "056076"},
      {"424", "056"},
      {"425", "056"},
      {"426", "056"},
      {"427", "056"},
      {"703", "056"},
      {"8007", "GB82WEST12345698765432"},
  };
  std::string data;
  if (auto it = kLeading.find(code); it != kLeading.end()) data = it->second.substr(0, length);
  const std::string digits = "95011010209";
  while (data.size() < length) data += digits[data.size() % digits.size()];
  if (row.check_digit && length > 0) {
    const std::size_t at = check_digit_at(code, length);
    if (at < length) data[at] = AI_CheckCD(data.data() + at, static_cast<int32_t>(at), nullptr);
  }
  return data;
}

struct Probe {
  std::string what;
  std::string ai;
  std::string data;
};

// Lengths at the edges, one foreign character of each kind, and a wrong check digit.
std::vector<Probe> probes_for(const AI_ENTRY& row) {
  const std::string ai = written_ai(row);
  std::vector<Probe> probes;
  const std::size_t max = row.max_len;
  const std::size_t min = std::max<std::size_t>(row.min_len, 1);
  probes.push_back({"max length", ai, valid_data(row, max)});
  probes.push_back({"max length + 1", ai, valid_data(row, max) + "1"});
  if (min != max) probes.push_back({"min length", ai, valid_data(row, min)});
  if (min >= 2) probes.push_back({"min length - 1", ai, valid_data(row, min - 1)});
  // Foreign characters go last, or second where the check digit stands last.
  const std::string data = valid_data(row, max);
  const std::size_t cd = check_digit_at(row.code, max);
  const std::size_t at = row.check_digit && cd == max - 1 ? 1 : max - 1;
  for (char foreign : {'A', '#', ' '}) {
    std::string changed = data;
    changed[at] = foreign;
    probes.push_back({std::string("character '") + foreign + "'", ai, changed});
  }
  if (row.check_digit) {
    std::string changed = data;
    changed[cd] = changed[cd] == '9' ? '0' : static_cast<char>(changed[cd] + 1);
    probes.push_back({"wrong check digit", ai, changed});
  }
  return probes;
}

struct Difference {
  std::string data;  // an example on which the two disagree
  const char* why;
};

// Where the library's edition and zint's disagree, by AI as written.
const std::map<std::string, Difference> kKnownDifferences = {
    {"22", {"ABCDEFGHIJKLMNOPQRSTU", "up to 29 characters here; up to 20 in zint"}},
    {"253", {"9501101020917ABC", "the serial part is digits only here, alphanumeric in zint"}},
    {"3913", {"978", "three digits (the currency alone) suffice here; zint wants an amount digit"}},
    {"3933", {"978", "three digits (the currency alone) suffice here; zint wants an amount digit"}},
    {"401", {"1", "no least length here; zint asks for a company prefix"}},
    {"8004", {"1", "no least length here; zint asks for a company prefix"}},
    {"421", {"056", "three digits (the country alone) suffice here; zint wants a postal code too"}},
    {"7030",
     {"056", "three digits (the country alone) suffice here; zint wants a processor number"}},
    {"425", {"056076", "one country code here; a list of up to five in zint"}},
    {"427", {"05A", "three digits here; a subdivision of up to three characters in zint"}},
    {"7007",
     {"20010120", "a date and up to six more digits here; one date or a date range in zint"}},
    {"7009", {"A1", "digits only here; alphanumeric in zint"}},
    {"8007", {"ABC", "any characters here; zint checks the IBAN's structure and check digits"}},
    {"8110",
     {"1234567890123456789012", "digits only, no structure here; the coupon structure in zint"}},
    {"91", {std::string(31, 'A'), "up to 30 characters here; up to 90 in zint"}},
    {"92", {std::string(31, 'A'), "up to 30 characters here; up to 90 in zint"}},
    {"93", {std::string(31, 'A'), "up to 30 characters here; up to 90 in zint"}},
    {"94", {std::string(31, 'A'), "up to 30 characters here; up to 90 in zint"}},
    {"95", {std::string(31, 'A'), "up to 30 characters here; up to 90 in zint"}},
    {"96", {std::string(31, 'A'), "up to 30 characters here; up to 90 in zint"}},
    {"97", {std::string(31, 'A'), "up to 30 characters here; up to 90 in zint"}},
    {"98", {std::string(31, 'A'), "up to 30 characters here; up to 90 in zint"}},
    {"99", {std::string(31, 'A'), "up to 30 characters here; up to 90 in zint"}},
};

// AIs zint does not know (withdrawn or never in its edition) and AI 23n, which zint only
// partly knows; they are compared nowhere.
const std::set<std::string> kNotShared = {"23", "252", "8100", "8101", "8102"};

TEST(ElemvalZintReference, KnownDifferencesStillDiffer) {
  FixedDate date({2019, 1, 1});
  for (const auto& [ai, difference] : kKnownDifferences) {
    const ZintVerdict zint = zint_check("[" + ai + "]" + difference.data);
    EXPECT_TRUE(zint.known_ai) << ai;
    EXPECT_NE(library_accepts(ai + difference.data), zint.accepted)
        << "AI " << ai << " data '" << difference.data << "' no longer shows: " << difference.why;
  }
}

TEST(ElemvalZintReference, AiTableLengthsCharactersAndCheckDigits) {
  FixedDate date({2019, 1, 1});
  std::set<std::string> unknown_to_zint;
  std::size_t rows_compared = 0;
  for (const auto& row : ai_table()) {
    if (kNotShared.count(row.code)) continue;
    const std::string ai = written_ai(row);
    const ZintVerdict valid = zint_check("[" + ai + "]" + valid_data(row, row.max_len));
    if (!valid.known_ai) {
      unknown_to_zint.insert(ai);
      continue;
    }
    ++rows_compared;
    for (const auto& probe : probes_for(row)) {
      const ZintVerdict zint = zint_check("[" + probe.ai + "]" + probe.data);
      std::string flags;
      const bool ours = library_accepts(probe.ai + probe.data, &flags);
      if (ours == zint.accepted) continue;
      EXPECT_TRUE(kKnownDifferences.count(probe.ai))
          << "AI " << probe.ai << " " << probe.what << " data '" << probe.data << "': library "
          << (ours ? "accepts" : "rejects") << " (flags " << flags << "), zint "
          << (zint.accepted ? "accepts" : "rejects: " + zint.message);
    }
  }
  EXPECT_TRUE(unknown_to_zint.empty()) << "zint does not know AI " << *unknown_to_zint.begin();
  EXPECT_EQ(rows_compared, ai_table().size() - kNotShared.size());  // every shared AI
}

// Rules over the whole string that zint's edition does not check: AIs that must not appear
// together are errors here and pass in zint.  (An FNC1 after a predefined-length AI, an
// error here, cannot be written in zint's bracketed input and is left out.)
TEST(ElemvalZintReference, PairRulesAreTheLibrarysAlone) {
  FixedDate date({2019, 1, 1});
  const std::pair<std::string, std::string> pairs[] = {
      {"0109501101020917"
       "0209501101020917",
       "[01]09501101020917[02]09501101020917"},
      {"2421\x80"
       "0109501101020917",
       "[242]1[01]09501101020917"},
      {"8018106141411234567897"
       "8017106141411234567897",
       "[8018]106141411234567897[8017]106141411234567897"},
  };
  for (const auto& [raw, bracketed] : pairs) {
    EXPECT_FALSE(library_accepts(raw)) << bracketed;
    EXPECT_TRUE(zint_check(bracketed).accepted) << bracketed;
  }
}

// A few hundred generated element strings of one to four elements, valid or with one
// fault, over the AIs both editions treat alike: both must give the same verdict.
TEST(ElemvalZintReference, GeneratedElementStrings) {
  FixedDate date({2019, 1, 1});
  std::vector<const AI_ENTRY*> pool;
  for (const auto& row : ai_table()) {
    if (!kNotShared.count(row.code) && !kKnownDifferences.count(written_ai(row)))
      pool.push_back(&row);
  }
  std::mt19937 random(15);
  int rejected_by_both = 0;
  int accepted_by_both = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<const AI_ENTRY*> chosen;
    const std::size_t elements = 1 + random() % 4;
    while (chosen.size() < elements) {
      const AI_ENTRY* row = pool[random() % pool.size()];
      bool clash = false;
      for (const AI_ENTRY* earlier : chosen) {
        clash |= AI_IsMutuallyExclusive(earlier->code, row->code) != 0 ||
                 AI_IsMutuallyExclusive(row->code, earlier->code) != 0;
      }
      if (!clash) chosen.push_back(row);
    }
    const int faulty = random() % 3 == 0 ? static_cast<int>(random() % elements) : -1;
    std::string raw;
    std::string bracketed;
    std::string described;
    for (std::size_t e = 0; e < chosen.size(); ++e) {
      const AI_ENTRY& row = *chosen[e];
      const std::size_t min = std::max<std::size_t>(row.min_len, 1);
      std::string data = valid_data(row, min + random() % (row.max_len - min + 1));
      if (static_cast<int>(e) == faulty) {
        const std::size_t cd = check_digit_at(row.code, data.size());
        // A predefined-length element is followed by no separator, so one character
        // more or less only shifts where the next element begins: the raw string is then
        // a different, possibly valid one.  Such elements get another fault.
        unsigned kind = random() % 4;
        if (kind == 2 && AI_IsFixLen(row.code) && e + 1 < chosen.size()) kind = 0;
        switch (kind) {
          case 0:  // a wrong check digit, or else a letter in place of the last character
            if (row.check_digit) {
              data[cd] = data[cd] == '9' ? '0' : static_cast<char>(data[cd] + 1);
            } else {
              data.back() = 'Z';
            }
            break;
          case 1:
            data[row.check_digit && cd == data.size() - 1 ? 1 : data.size() - 1] = '#';
            break;
          case 2:  // one character short of a fixed length, one too many otherwise
            if (row.min_len == row.max_len) {
              data.pop_back();
            } else {
              data = valid_data(row, row.max_len) + "9";
            }
            break;
          default:
            data[data.size() / 2] = 'a';
            break;
        }
      }
      const std::string ai = written_ai(row);
      raw += ai + data;
      if (e + 1 < chosen.size() && !AI_IsFixLen(row.code)) raw += '\x80';
      bracketed += "[" + ai + "]" + data;
    }
    std::string flags;
    const bool ours = library_accepts(raw, &flags);
    const ZintVerdict zint = zint_check(bracketed);
    EXPECT_EQ(ours, zint.accepted)
        << bracketed << ": library flags " << flags << ", zint " << zint.message;
    if (ours == zint.accepted) ++(ours ? accepted_by_both : rejected_by_both);
  }
  // Both kinds of verdict were compared, not only one.
  EXPECT_GT(accepted_by_both, 100);
  EXPECT_GT(rejected_by_both, 50);
}

}  // namespace
}  // namespace elemval
