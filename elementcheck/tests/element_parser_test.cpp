// Element-string parsing through AI_AnalyseStart and AI_Analyse: items, flags, lengths,
// positions, field records and the normalised output text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ai_table.h"
#include "test_support.h"

namespace elemval {
namespace {

using testing::analyse;
using testing::FixedDate;

// Both separator bytes are held as std::string so they can be concatenated with literal text
// without the hex escape swallowing the digits that follow.
const std::string FNC1 = "\x80";
const std::string GS = "\x1D";

// What one item should hold; check digits only where the AI has one.
struct ItemExpect {
  // This is compared with testing::ai_code(item). A 23n item still reports "23", and a 3103 item
  // reports "310".
  std::string ai;  // table code, "" for unrecognised text or a stray FNC1
  uint32_t flags;
  // Input offsets are half-open byte positions: input_end is one past the item's last byte,
  // including a separator the item absorbs.
  int32_t input_start;
  int32_t input_end;
  // ai_len counts the AI characters as read, brackets included; for example "(01)" gives 4.
  int ai_len;
  int data_len;
  // Output offsets count from the first text byte, not from the length byte at out[0].
  int32_t output_start;
  int32_t output_end;
};

// An ASSERT_EQ failure here returns only from this helper, so the calling test goes on to its
// remaining checks.
void expect_items(const testing::Analysis& result, const std::vector<ItemExpect>& expected) {
  ASSERT_EQ(result.count, static_cast<int32_t>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const AI_ITEM& item = result[i];
    const ItemExpect& want = expected[i];
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(testing::ai_code(item), want.ai);
    EXPECT_EQ(item.flags, want.flags) << std::hex << item.flags;
    EXPECT_EQ(item.input_start, want.input_start);
    EXPECT_EQ(item.input_end, want.input_end);
    EXPECT_EQ(item.ai_len, want.ai_len);
    EXPECT_EQ(item.data_len, want.data_len);
    EXPECT_EQ(item.output_start, want.output_start);
    EXPECT_EQ(item.output_end, want.output_end);
    // Unrecognised text and stray FNC1 items must carry no table row, no split row and an empty
    // field record.
    if (want.ai.empty()) {
      EXPECT_EQ(item.ai_index, -1);
      EXPECT_EQ(item.split_row, -1);
      EXPECT_EQ(result.fields[i].count, 0);
    }
  }
}

class ElemvalParsing : public ::testing::Test {
 protected:
  // FixedDate holds the date seen by the date checks at 8 May 2019 for each test, so results such
  // as 17190508 being not yet passed stay stable.
  FixedDate date_{{2019, 5, 8}};
};

// After 01, whose length is predefined, the FNC1 is unwanted. It becomes a one-byte item with
// ai_len 1 and data_len 0, and its byte is copied into the output at [18, 19). AI 17 has no check
// digit, so both digit fields hold '0'.
TEST_F(ElemvalParsing, Fnc1AfterAPredefinedLengthAiIsAnItemOfItsOwn) {
  const auto r = analyse("0109501101020917" + FNC1 + "17190508");
  expect_items(*r, {
                       {"01", 0, 0, 16, 2, 14, 0, 18},
                       {"", AI_ERR_UNWANTED_FNC1, 16, 17, 1, 0, 18, 19},
                       {"17", 0, 17, 25, 2, 6, 19, 29},
                   });
  EXPECT_EQ(r->text(), "(01)09501101020917" + FNC1 + "(17)190508");
  EXPECT_EQ((*r)[0].has_check_digit, 1);
  EXPECT_EQ((*r)[0].check_digit_found, '7');
  EXPECT_EQ((*r)[0].check_digit_computed, '7');
  EXPECT_EQ((*r)[2].has_check_digit, 0);
  EXPECT_EQ((*r)[2].check_digit_found, '0');
  EXPECT_EQ((*r)[2].check_digit_computed, '0');
}

// The FNC1 belongs to item 10's input, [0, 6), but produces no output byte, so item 21's output
// starts at 7.
TEST_F(ElemvalParsing, Fnc1EndsAVariableLengthField) {
  const auto r = analyse("10ABC" + FNC1 + "21XYZ");
  expect_items(*r, {{"10", 0, 0, 6, 2, 3, 0, 7}, {"21", 0, 6, 11, 2, 3, 7, 14}});
  EXPECT_EQ(r->out[0], 14);
  EXPECT_EQ(r->text(), "(10)ABC(21)XYZ");
}

// A GS closes the field like an FNC1 but also sets AI_ERR_GS_SEPARATOR. As the last byte with
// nothing after it, it is unwanted as well, while staying inside item 10's input.
TEST_F(ElemvalParsing, GsAsTheLastCharacter) {
  const auto r = analyse("10ABC" + GS);
  expect_items(*r, {{"10", AI_ERR_GS_SEPARATOR | AI_ERR_UNWANTED_FNC1, 0, 6, 2, 3, 0, 7}});
  EXPECT_EQ(r->text(), "(10)ABC");
  const auto fnc1 = analyse("10ABC" + FNC1);
  EXPECT_EQ((*fnc1)[0].flags, AI_ERR_UNWANTED_FNC1);
}

// Unrecognised text is copied to the output without brackets, so "8" keeps output width 1 and
// "(91)2" follows at 1..6.
TEST_F(ElemvalParsing, UnknownTextBeforeAnAi) {
  const auto r = analyse("8912");
  expect_items(*r, {{"", AI_ERR_UNKNOWN_AI, 0, 1, 1, 0, 0, 1}, {"91", 0, 1, 4, 2, 1, 1, 6}});
  EXPECT_EQ(r->text(), "8(91)2");
}

TEST_F(ElemvalParsing, UnknownTextLengths) {
  // ai_len takes up to four characters of unrecognised text, data_len the rest.
  const auto r = analyse("ABCDEFG");
  expect_items(*r, {{"", AI_ERR_UNKNOWN_AI, 0, 7, 4, 3, 0, 7}});
  EXPECT_EQ(r->text(), "ABCDEFG");
  const auto four = analyse("ABCD");
  expect_items(*four, {{"", AI_ERR_UNKNOWN_AI, 0, 4, 4, 0, 0, 4}});
}

// The digit after 23 becomes part of the AI: ai_len is 3, the field code is "235" and the output
// brackets all three digits. Four of the required digits are present, hence AI_ERR_LENGTH.
TEST_F(ElemvalParsing, TransitionalLotNumber23n) {
  const auto r = analyse("2351234");  // n = 5 needs 11 digits
  expect_items(*r, {{"23", AI_ERR_OBSOLETE_AI | AI_ERR_LENGTH, 0, 7, 3, 4, 0, 9}});
  EXPECT_EQ(r->text(), "(235)1234");
  EXPECT_STREQ(r->fields[0].ai, "235");
  EXPECT_EQ(r->fields[0].subfields[0].length, 11);

  // A letter in place of the digit still counts toward ai_len 3 and appears inside the brackets,
  // "(23A)". The required length becomes 0 and AI_ERR_NON_NUMERIC is set.
  const auto letter = analyse("23A");
  expect_items(*letter, {{"23", AI_ERR_OBSOLETE_AI | AI_ERR_NON_NUMERIC, 0, 3, 3, 0, 0, 5}});
  EXPECT_EQ(letter->text(), "(23A)");
  EXPECT_EQ(letter->fields[0].subfields[0].length, 0);

  const auto bare = analyse("23");
  expect_items(*bare, {{"23", AI_ERR_OBSOLETE_AI | AI_ERR_LENGTH, 0, 2, 2, 0, 0, 4}});
  EXPECT_EQ(bare->text(), "(23)");

  // The brackets count toward ai_len, giving 5 for "(231)", and the output keeps the text as it
  // is.
  const auto bracketed = analyse("(231)123");
  expect_items(*bracketed, {{"23", AI_ERR_OBSOLETE_AI | AI_ERR_BRACKETS, 0, 8, 5, 3, 0, 8}});
  EXPECT_EQ(bracketed->text(), "(231)123");
}

TEST_F(ElemvalParsing, CompleteLotNumberEndsAtAnFnc1) {
  // The 11 digits complete the field. The following FNC1 is taken into the item's input (0..15)
  // without being flagged unwanted.
  const auto r = analyse("23512345678901" + FNC1 + "10A");
  expect_items(*r,
               {{"23", AI_ERR_OBSOLETE_AI, 0, 15, 3, 11, 0, 16}, {"10", 0, 15, 18, 2, 1, 16, 21}});
  EXPECT_EQ(r->text(), "(235)12345678901(10)A");
  const auto gs = analyse("2301" + GS + "10A");
  ASSERT_EQ(gs->count, 2);
  EXPECT_EQ((*gs)[0].flags, AI_ERR_OBSOLETE_AI);
}

// The fourth AI digit, 3, places the decimal point three digits from the right: 150 / 10^3 = 0.15.
// The item code stays "310" while the field record holds the full "3103".
TEST_F(ElemvalParsing, DecimalValues) {
  const auto r = analyse("3103000150");
  expect_items(*r, {{"310", 0, 0, 10, 4, 6, 0, 12}});
  EXPECT_EQ((*r)[0].has_value, 1);
  EXPECT_DOUBLE_EQ((*r)[0].value, 0.15);
  EXPECT_STREQ(r->fields[0].ai, "3103");
  EXPECT_EQ(r->text(), "(3103)000150");

  // A letter as the fourth digit still reports has_value, but the value is 0.0.
  const auto letter = analyse("310A000150");
  expect_items(*letter, {{"310", AI_ERR_NON_NUMERIC, 0, 10, 4, 6, 0, 12}});
  EXPECT_EQ((*letter)[0].has_value, 1);
  EXPECT_EQ((*letter)[0].value, 0.0);

  // For 3912 the first three data digits, 978, are a currency code. The remaining "123" with 2
  // decimals gives 1.23.
  const auto amount = analyse("3912978123");
  ASSERT_EQ(amount->count, 1);
  EXPECT_EQ((*amount)[0].flags, 0u);
  EXPECT_DOUBLE_EQ((*amount)[0].value, 1.23);
  EXPECT_EQ(amount->fields[0].subfields[0].value_text_id, 410u);
}

TEST_F(ElemvalParsing, FullVariableFieldWithoutSeparator) {
  // Field 10 reaches its 20-character maximum with no separator, so parsing continues with the
  // next AI and flags the missing FNC1 on item 10. Its output is 4 + 20 = 24 bytes.
  const auto r = analyse("10ABCDEFGHIJKLMNOPQRST21XYZ");
  expect_items(*r,
               {{"10", AI_ERR_MISSING_FNC1, 0, 22, 2, 20, 0, 24}, {"21", 0, 22, 27, 2, 3, 24, 31}});
  // With the separator the field is complete.
  const auto ended = analyse("10ABCDEFGHIJKLMNOPQRST" + FNC1 + "21XYZ");
  expect_items(*ended, {{"10", 0, 0, 23, 2, 20, 0, 24}, {"21", 0, 23, 28, 2, 3, 24, 31}});
}

TEST_F(ElemvalParsing, FixedLengthAiOutsideThePredefinedPrefixesNeedsASeparator) {
  // 422 with its three digits is complete, but since it is not among the predefined prefixes it
  // still needs a separator. Its country sub-field is checked anyway.
  const auto r = analyse(
      "422056"
      "10A");
  ASSERT_EQ(r->count, 2);
  EXPECT_EQ((*r)[0].flags, AI_ERR_MISSING_FNC1);
  EXPECT_EQ(r->fields[0].subfields[0].value_text_id, 18u);
  EXPECT_EQ(testing::ai_code((*r)[1]), "10");
  EXPECT_EQ(r->text(), "(422)056(10)A");
}

// Bracketed and plain input normalise to the same output text. Only the bracketed one is flagged,
// and its ai_len includes the brackets.
TEST_F(ElemvalParsing, BracketedAisAreFlagged) {
  const auto plain = analyse(
      "0109501101020917"
      "17190508");
  const auto r = analyse("(01)09501101020917(17)190508");
  expect_items(*r, {
                       {"01", AI_ERR_BRACKETS, 0, 18, 4, 14, 0, 18},
                       {"17", AI_ERR_BRACKETS, 18, 28, 4, 6, 18, 28},
                   });
  EXPECT_EQ(r->text(), "(01)09501101020917(17)190508");
  ASSERT_EQ(plain->count, 2);
  EXPECT_EQ((*plain)[0].flags, 0u);
  EXPECT_EQ((*plain)[1].flags, 0u);
  EXPECT_EQ(plain->text(), r->text());
}

TEST_F(ElemvalParsing, BracketsInsideAVariableFieldAreData) {
  // Inside a variable-length field, "(21)XYZ" is ordinary data: it makes up 7 of item 10's 10 data
  // bytes and starts no new item.
  const auto r = analyse("(10)ABC(21)XYZ");
  expect_items(*r, {{"10", AI_ERR_BRACKETS, 0, 14, 4, 10, 0, 14}});
  EXPECT_EQ(r->text(), "(10)ABC(21)XYZ");
}

TEST_F(ElemvalParsing, BracketsNextToUnknownText) {
  const auto r = analyse("X(01)09501101020917");
  expect_items(*r, {{"", AI_ERR_UNKNOWN_AI, 0, 1, 1, 0, 0, 1},
                    {"01", AI_ERR_BRACKETS, 1, 19, 4, 14, 1, 19}});
  EXPECT_EQ(r->text(), "X(01)09501101020917");
  // With "((01)", the first '(' alone is unrecognised text and the second opens the bracketed AI.
  const auto twice = analyse("((01)09501101020917");
  expect_items(*twice, {{"", AI_ERR_UNKNOWN_AI, 0, 1, 1, 0, 0, 1},
                        {"01", AI_ERR_BRACKETS, 1, 19, 4, 14, 1, 19}});
}

TEST_F(ElemvalParsing, LeadingFnc1) {
  // Each leading FNC1 is a separate unwanted item, copied one byte to the output.
  const auto r = analyse(FNC1 + FNC1 + "10A");
  expect_items(*r, {
                       {"", AI_ERR_UNWANTED_FNC1, 0, 1, 1, 0, 0, 1},
                       {"", AI_ERR_UNWANTED_FNC1, 1, 2, 1, 0, 1, 2},
                       {"10", 0, 2, 5, 2, 1, 2, 7},
                   });
  // An FNC1 inside unrecognised text stays part of it.
  const auto inside = analyse("X" + FNC1 + "10A");
  expect_items(*inside, {{"", AI_ERR_UNKNOWN_AI, 0, 2, 2, 0, 0, 2}, {"10", 0, 2, 5, 2, 1, 2, 7}});
}

TEST_F(ElemvalParsing, InputEndingEarly) {
  // An AI with no data still produces its bracketed output, "(01)" (4 bytes), and AI_ERR_LENGTH.
  expect_items(*analyse("01"), {{"01", AI_ERR_LENGTH, 0, 2, 2, 0, 0, 4}});
  EXPECT_EQ(analyse("01")->text(), "(01)");
  expect_items(*analyse("310"), {{"310", AI_ERR_LENGTH, 0, 3, 3, 0, 0, 5}});
  // For "3103" the fourth digit is read as part of the AI (ai_len 4), but the data is missing.
  expect_items(*analyse("3103"), {{"310", AI_ERR_LENGTH, 0, 4, 4, 0, 0, 6}});
  expect_items(*analyse("010950"), {{"01", AI_ERR_LENGTH, 0, 6, 2, 4, 0, 8}});
  // A single "0" after a complete 01 cannot start an AI and becomes one unrecognised byte.
  expect_items(*analyse("0109501101020917"
                        "0"),
               {{"01", 0, 0, 16, 2, 14, 0, 18}, {"", AI_ERR_UNKNOWN_AI, 16, 17, 1, 0, 18, 19}});
  EXPECT_EQ(analyse("")->count, 0);
  EXPECT_EQ(analyse("")->out[0], 0);
}

// Only the first item's flags are compared. Any later items a case produces, such as 8ABC or 25,
// are not checked.
TEST_F(ElemvalParsing, FieldProblems) {
  struct Case {
    std::string data;
    uint32_t flags;
  };
  const Case cases[] = {
      {"0109501101020916", AI_ERR_CHECK_DIGIT},
      {"00106141410000000019", 0},
      {"00106141410000000012", AI_ERR_CHECK_DIGIT},
      {"01095011010209A7", AI_ERR_NON_NUMERIC | AI_ERR_CHECK_DIGIT},
      {"10A#B", AI_ERR_DISALLOWED_CHAR},
      {"10A B", AI_ERR_DISALLOWED_CHAR},
      {"10A\x7F", AI_ERR_DISALLOWED_CHAR},
      {"10a(b)!\"%&'*+,-./:;<", 0},
      {"10=>?_", 0},
      {"17190507", AI_ERR_PASSED_DATE},  // a passed expiry date is an error
      {"17190500", 0},                   // the month's last day
      {"11190509", AI_ERR_FUTURE_DATE},
      {"12190500", AI_ERR_DAY},
      {"17191301", AI_ERR_MONTH},
      {"22ABC", AI_ERR_OBSOLETE_AI},
      {"422999", AI_ERR_COUNTRY},
      {"3912999123", AI_ERR_CURRENCY},
      {"4230560760", AI_ERR_LENGTH | AI_ERR_COUNTRY},
      {"80030123456789012"
       "8ABC",
       0},
      {"8003112345678901"
       "25",
       AI_ERR_BAD_FORMAT},
      {"800301234567890127", AI_ERR_CHECK_DIGIT},
      {"8008190508123", AI_ERR_LENGTH},
      {"800819050812", 0},
      {"700319050812"
       "99",
       AI_ERR_MINUTE},
      {"8101012345"
       "1220",
       0},
      {"810210", AI_ERR_BAD_FORMAT},
  };
  for (const auto& c : cases) {
    const auto r = analyse(c.data);
    ASSERT_GE(r->count, 1) << c.data;
    EXPECT_EQ((*r)[0].flags, c.flags) << c.data << " flags " << std::hex << (*r)[0].flags;
  }
}

// The 8001 data "12345678901201" splits into five sub-fields. The fourth starts at data offset 12,
// where the digit is '0'.
TEST_F(ElemvalParsing, SubfieldRecordsOfSplitAis) {
  const auto r = analyse(
      "800112345678901201"
      "8101012345"
      "1220");
  ASSERT_GE(r->count, 1);
  EXPECT_EQ((*r)[0].split_row, AI_FindSplit("8001"));
  EXPECT_EQ(r->fields[0].count, 5);
  EXPECT_EQ(r->fields[0].subfields[3].type, AI_KIND_WINDING);
  EXPECT_EQ(r->fields[0].subfields[3].offset, 12);
  EXPECT_EQ(AI_GetWindDir('0'), 1601);  // the direction digit of this element
}

// The records hold 32 entries but only the first two are used; record 2 keeps its null pointer.
// The second parse reuses record 0's storage and overwrites its AI code.
TEST_F(ElemvalParsing, FieldRecordsAreAllocatedOnceAndReused) {
  testing::Analysis records(32);
  const std::string first = "10ABC" + FNC1 + "21XYZ";
  AI_AnalyseStart(first.c_str(), records.items.data(), records.fields.data(), records.out.data(),
                  0);
  AI_SUBFIELD* storage = records.fields[0].subfields;
  ASSERT_NE(storage, nullptr);
  ASSERT_NE(records.fields[1].subfields, nullptr);
  EXPECT_EQ(records.fields[2].subfields, nullptr);  // untouched
  AI_AnalyseStart("17190508", records.items.data(), records.fields.data(), records.out.data(), 0);
  EXPECT_EQ(records.fields[0].subfields, storage);
  EXPECT_STREQ(records.fields[0].ai, "17");
}

TEST_F(ElemvalParsing, ContinuationExtendsOneText) {
  const std::string data = "10ABC" + FNC1 + "21XYZ" + FNC1 + "17190508";
  testing::Analysis r(data.size());
  // The first call covers only [0, 6) and writes at position 1, which is the empty text. The
  // second call starts at input 6 with count 1 and writes at 1 + 7 = 8, so the total is 7 + 7 + 10
  // = 24.
  int32_t count =
      AI_Analyse(data.data(), 0, 6, r.items.data(), r.fields.data(), 0, r.out.data(), 1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(r.out[0], 7);
  count = AI_Analyse(data.data(), 6, static_cast<int32_t>(data.size()), r.items.data(),
                     r.fields.data(), count, r.out.data(), 1 + r.out[0]);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(r.out[0], 24);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.out.data()) + 1, r.out[0]),
            "(10)ABC(21)XYZ(17)190508");
  EXPECT_EQ(r.items[1].input_start, 6);
  EXPECT_EQ(r.items[1].output_start, 7);
  EXPECT_EQ(r.items[2].output_end, 24);
  // The order rule runs over all items, the earlier call's too.  The first call's input
  // ended with its separator, which is therefore unwanted.
  EXPECT_EQ(r.items[0].flags, AI_ERR_SHOULD_FOLLOW | AI_ERR_UNWANTED_FNC1);
  EXPECT_EQ(r.items[2].flags, AI_ERR_SHOULD_PRECEDE);
}

TEST_F(ElemvalParsing, NeverReadsPastTheGivenLength) {
  // The input has no terminating zero: a sanitizer reports any read beyond it.
  const std::string text = "0109501101020917";
  for (int32_t len = 0; len <= static_cast<int32_t>(text.size()); ++len) {
    // Each buffer holds exactly len bytes of the GTIN element, at least one, with no terminating
    // zero after them.
    auto data = std::make_unique<char[]>(static_cast<std::size_t>(std::max(len, 1)));
    std::memcpy(data.get(), text.data(), static_cast<std::size_t>(len));
    testing::Analysis r(static_cast<std::size_t>(len));
    const int32_t count =
        AI_Analyse(data.get(), 0, len, r.items.data(), r.fields.data(), 0, r.out.data(), 1);
    if (len == 0) {
      EXPECT_EQ(count, 0);
      continue;
    }
    // Every non-empty prefix gives exactly one item reaching to len. For example, length 5,
    // "01095", is one short 01 item.
    ASSERT_EQ(count, 1) << len;
    EXPECT_EQ(r.items[0].input_end, len);
  }
  // "8001..." cut after "80" must not be taken for AI 8001.
  testing::Analysis cut(2);
  AI_Analyse("8001", 0, 2, cut.items.data(), cut.fields.data(), 0, cut.out.data(), 1);
  EXPECT_EQ(cut.items[0].ai_index, -1);
  EXPECT_EQ(cut.items[0].flags, AI_ERR_UNKNOWN_AI);
}

TEST_F(ElemvalParsing, UnusableArgumentsParseNothing) {
  testing::Analysis r(8);
  // A null input returns the count it was given (2) unchanged. Every other unusable argument
  // returns 0.
  EXPECT_EQ(AI_Analyse(nullptr, 0, 4, r.items.data(), r.fields.data(), 2, r.out.data(), 1), 2);
  EXPECT_EQ(AI_Analyse("10AB", -1, 4, r.items.data(), r.fields.data(), 0, r.out.data(), 1), 0);
  EXPECT_EQ(AI_Analyse("10AB", 0, 4, nullptr, r.fields.data(), 0, r.out.data(), 1), 0);
  EXPECT_EQ(AI_Analyse("10AB", 0, 4, r.items.data(), nullptr, 0, r.out.data(), 1), 0);
  EXPECT_EQ(AI_Analyse("10AB", 0, 4, r.items.data(), r.fields.data(), 0, nullptr, 1), 0);
  EXPECT_EQ(AI_Analyse("10AB", 0, 4, r.items.data(), r.fields.data(), 0, r.out.data(), 0), 0);
  EXPECT_EQ(AI_Analyse("10AB", 0, 4, r.items.data(), r.fields.data(), -3, r.out.data(), 1), 0);
  EXPECT_EQ(AI_AnalyseStart(nullptr, r.items.data(), r.fields.data(), r.out.data(), 0), 0);
  // A start equal to the length parses nothing. None of these calls writes a length into out[0].
  EXPECT_EQ(AI_Analyse("10AB", 4, 4, r.items.data(), r.fields.data(), 0, r.out.data(), 1), 0);
  EXPECT_EQ(r.out[0], 0);
}

TEST_F(ElemvalParsing, LongUnknownRunSaturates) {
  // The 300 bytes split into 4 characters of ai_len and 296 of data. data_len, the length byte and
  // output_end all stop at 255 rather than wrapping.
  const auto r = analyse(std::string(300, 'A'));
  ASSERT_EQ(r->count, 1);
  EXPECT_EQ((*r)[0].ai_len, 4);
  EXPECT_EQ((*r)[0].data_len, 255);  // not 296 modulo 256
  EXPECT_EQ((*r)[0].input_end, 300);
  EXPECT_EQ(r->out[0], 255);
  EXPECT_EQ((*r)[0].output_end, 255);
}

TEST_F(ElemvalParsing, OutputStopsAt255TextBytes) {
  std::string data;
  // Each element is "(21)" plus 18 letters, 22 output bytes, because the FNC1 produces none.
  // Eleven elements fill 242 bytes, so the twelfth gets only 13.
  for (int i = 0; i < 12; ++i) data += "21ABCDEFGHIJKLMNOPQR" + FNC1;  // 22 output bytes each
  // pop_back drops the final FNC1 so the last element ends at the end of the input.
  data.pop_back();
  testing::Analysis r(data.size());
  std::fill(r.out.begin(), r.out.end(), 0xEE);
  r.count = AI_AnalyseStart(data.c_str(), r.items.data(), r.fields.data(), r.out.data(), 0);
  ASSERT_EQ(r.count, 12);
  EXPECT_EQ(r.out[0], 255);
  EXPECT_EQ(r.out[255], 'I');  // the 12th element's text is cut after "(21)ABCDEFGHI"
  // Every byte after out[255] must still hold the 0xEE fill, which shows nothing was written past
  // 255 text bytes. Cutting the text raises no flag.
  for (std::size_t k = 256; k < r.out.size(); ++k) ASSERT_EQ(r.out[k], 0xEE) << k;
  EXPECT_EQ(r.items[10].output_start, 220);
  EXPECT_EQ(r.items[10].output_end, 242);
  EXPECT_EQ(r.items[11].output_start, 242);
  EXPECT_EQ(r.items[11].output_end, 255);
  EXPECT_EQ(r.items[11].input_end, static_cast<int32_t>(data.size()));
  for (int32_t i = 0; i < r.count; ++i) EXPECT_EQ(r.items[i].flags, 0u) << i;
}

// Random input over the characters that matter: the items always tile the input and the
// output, and nothing is written beyond what the buffers hold.
TEST_F(ElemvalParsing, RandomInputKeepsTheInvariants) {
  // The digits are repeated to make AI-like digit runs frequent among the characters drawn. The
  // fixed seed makes each round reproducible.
  const std::string alphabet =
      std::string("0123456789012345678901234567890123456789()AZ#") + '\x80' + '\x1D';
  std::mt19937 random(20190508);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t length = random() % 120;
    std::string data;
    for (std::size_t k = 0; k < length; ++k) data += alphabet[random() % alphabet.size()];
    const auto r = analyse(data);
    SCOPED_TRACE(data);
    ASSERT_LE(static_cast<std::size_t>(r->count), data.size());
    int32_t input = 0;
    int32_t output = 0;
    for (int32_t i = 0; i < r->count; ++i) {
      const AI_ITEM& item = (*r)[i];
      ASSERT_EQ(item.input_start, input);
      ASSERT_GT(item.input_end, item.input_start);
      ASSERT_EQ(item.output_start, output);
      ASSERT_GE(item.output_end, item.output_start);
      input = item.input_end;
      output = item.output_end;
    }
    ASSERT_EQ(input, static_cast<int32_t>(data.size()));
    ASSERT_EQ(output, r->out[0]);
    // Each item adds at most two bracket characters to the output, so the text never exceeds the
    // input length plus twice the item count.
    ASSERT_LE(static_cast<std::size_t>(r->out[0]),
              data.size() + 2 * static_cast<std::size_t>(r->count));
  }
}

}  // namespace
}  // namespace elemval
