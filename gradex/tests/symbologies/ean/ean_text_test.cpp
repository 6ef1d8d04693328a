// EAN/UPC validation, text building and character patterns on hand-built
// codeword lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbologies/ean/ean.h"

namespace gradex {
namespace {

// Tests place this value with replaced, ean13 or with_addon to mark an unreadable entry; ean13
// keeps it as it is in the right half.
constexpr uint32_t B = 0xFFFFFFFFu;  // a codeword that failed its test

using List = std::vector<uint32_t>;

// Left digits as given (parity bit included), right digits as set C.
List ean13(const List& left, const List& right, uint32_t centre = 43, uint32_t stop = 44) {
  // The list opens with 42, which the validation cases treat as the start guard (44 there gives
  // ESTART), so an EAN-13 list has 15 entries and an EAN-8 list has 11.
  List l{42};
  l.insert(l.end(), left.begin(), left.end());
  l.push_back(centre);
  // Digits below 0x10 get 0x30 ORed in, so 7 becomes 0x37; larger values are kept, which lets a
  // caller pass a right digit that is already coded.
  for (uint32_t d : right) l.push_back(d == B ? B : (d < 0x10 ? d | 0x30 : d));
  l.push_back(stop);
  return l;
}

// 5901234123457: left parity O E E O O E.
const List kLeft5 = {0x19, 0x00, 0x01, 0x12, 0x13, 0x04};
const List kRight5 = {1, 2, 3, 4, 5, 7};
const List kEan13 = ean13(kLeft5, kRight5);
// 1234567-0: all left digits odd.
const List kEan8 = ean13({0x11, 0x12, 0x13, 0x14}, {5, 6, 7, 0});
// UPC-E 0 123456 check 5: parity E O O E E O.
const List kUpcE = {42, 0x01, 0x12, 0x13, 0x04, 0x05, 0x16, 45};

// Pads with 58 up to 15 entries so the add-on guard 46 always sits at entry 16: EAN-13 needs no
// fillers, EAN-8 (11 entries) gets 4 and UPC-E (8 entries) gets 7.
List with_addon(List l, const List& digits) {
  while (l.size() < 15) l.push_back(58);
  l.push_back(46);
  for (size_t i = 0; i < digits.size(); ++i) {
    // Digits are joined by 47 delimiters, with none before the first digit or after the last;
    // {0x11, 0x02} yields entry 17 = 0x11, entry 18 = 47 and entry 19 = 0x02.
    if (i > 0) l.push_back(47);
    l.push_back(digits[i]);
  }
  return l;
}

// entry counts from 1, so replaced(kEan13, 1, B) overwrites the start guard; entry must lie within
// the list.
List replaced(List l, size_t entry, uint32_t v) {
  l[entry - 1] = v;
  return l;
}

Codewords cw(const List& l) { return {l.data(), static_cast<uint32_t>(l.size())}; }

TEST(EanValidate, FirstFailingRuleGivesTheCode) {
  struct Case {
    const char* label;
    List codes;
    int32_t code;
  };
  // Both add-on lists reuse kEan13, so from entry 16 on they hold the guard, digits and delimiters
  // laid out by with_addon.
  const List addon2 = with_addon(kEan13, {0x11, 0x02});
  const List addon5 = with_addon(kEan13, {0x01, 0x12, 0x03, 0x14, 0x15});
  const Case cases[] = {
      {"EAN-13", kEan13, 0},
      {"EAN-8", kEan8, 0},
      {"UPC-E, any left parity", kUpcE, 0},
      {"EAN-13 + 2", addon2, 0},
      {"EAN-13 + 5", addon5, 0},
      {"UPC-E + 2", with_addon(kUpcE, {0x11, 0x12}), 0},
      {"empty", {}, ENOCODE},
      {"start -1", replaced(kEan13, 1, B), EBADSTART},
      {"start wrong", replaced(kEan13, 1, 44), ESTART},
      {"left digit -1", replaced(kEan13, 4, B), EBADCHAR},
      {"left digit not a digit", replaced(kEan13, 3, 0x0C), ENDIGIT},
      {"EAN-8 left digit even", replaced(kEan8, 3, 0x02), EPARITY},
      {"EAN-8 centre wrong", replaced(kEan8, 6, 44), EBADCENTRE},
      {"EAN-13 centre -1", replaced(kEan13, 8, B), EPARITY},  // read as EAN-8: entry 3 is even
      {"right digit -1", replaced(kEan13, 10, B), EBADCHAR},
      {"right digit wrong parity", replaced(kEan13, 12, 0x24), EPARITY},
      {"right digit read as left", replaced(kEan13, 12, 0x04), EPARITY},
      {"right digit not a digit", replaced(kEan13, 14, 0x3B), ENDIGIT},
      {"stop -1", replaced(kEan13, 15, B), EBADSTOP},
      {"stop wrong", replaced(kEan13, 15, 42), ESTOP},
      {"EAN-8 stop wrong", replaced(kEan8, 11, 45), ESTOP},
      {"short list", List(kEan13.begin(), kEan13.begin() + 14), EBADSTOP},
      {"add-on of 3 digits kept", with_addon(kEan13, {0x11, 0x02, 0x13}), EADDLEN},
      {"add-on of 1 digit", with_addon(kEan13, {0x11}), EADDLEN},
      {"add-on guard -1", replaced(addon2, 16, B), EBADSTART},
      {"add-on guard wrong", replaced(addon2, 16, 44), EADDELIM},
      {"add-on digit -1", replaced(addon2, 17, B), EPARITY},
      {"add-on digit right-half", replaced(addon2, 19, 0x32), EPARITY},
      {"add-on digit not a digit", replaced(addon5, 21, 0x1A), ENDIGIT},
      {"add-on delimiter wrong", replaced(addon5, 22, 58), EADDELIM},
      {"main error first", replaced(replaced(addon2, 16, B), 3, B), EBADCHAR},
  };
  // A good list yields 0; otherwise the code of the first broken rule comes back, and the "main
  // error first" case shows main-symbol errors winning over add-on ones.
  for (const Case& c : cases) EXPECT_EQ(ean_validate(cw(c.codes)), c.code) << c.label;
}

struct TextResult {
  std::string text;
  int32_t code;
};

// capacity must not exceed 64, the size of chars; smaller values exercise a full buffer.
TextResult text_of(const List& l, uint32_t capacity = 64) {
  uint8_t chars[64] = {};
  TextBuffer t{0, capacity, chars};
  const int32_t code = ean_build_text(t, cw(l));
  // Only the first t.count bytes are kept, so the zero fill of chars never shows in the text.
  return {std::string(reinterpret_cast<const char*>(chars), t.count), code};
}

// UPC-E digits with the given values and parity letters (O odd, E even).
List upce(const char* digits, const char* parity) {
  // Each digit keeps its value in the low bits, with 0x10 set for O (odd) parity, and the list
  // ends with 45, the UPC-E stop, in place of a centre and a right half.
  List l{42};
  for (int i = 0; i < 6; ++i)
    l.push_back(static_cast<uint32_t>(digits[i] - '0') | (parity[i] == 'O' ? 0x10u : 0u));
  l.push_back(45);
  return l;
}

TEST(EanBuildText, TextsAndTheirCodes) {
  struct Case {
    const char* label;
    List codes;
    std::string text;
    int32_t code;
  };
  // In expected texts, 0xFF marks a character that could not be read and '?' marks a UPC-E digit
  // that breaks the expansion rule for its sixth digit. An unreadable EAN-13 digit still returns
  // 0, but an unreadable UPC-E digit returns EBADCHAR even when a '?' is also present. For
  // example, upce("120342", "EOOEOE") has sixth digit 2, so it expands to 0, 0, then 1 2 2 0 0 and
  // 0 0 0 3 4, and EOOEOE supplies check digit 9.
  const Case cases[] = {
      {"EAN-13: first digit from the parity", kEan13, "5901234123457", 0},
      {"UPC-A: all left digits odd", ean13({0x10, 0x11, 0x12, 0x13, 0x14, 0x15}, {6, 7, 8, 9, 0, 5}),
       "0012345678905", 0},
      {"OOOEEE is no first digit", ean13({0x11, 0x12, 0x13, 0x04, 0x05, 0x06}, {1, 2, 3, 4, 5, 6}),
       "\xFF" "123456123456", EPARITY},
      {"first digit even", ean13({0x01, 0x12, 0x13, 0x14, 0x15, 0x16}, {1, 2, 3, 4, 5, 6}),
       "\xFF" "123456123456", EPARITY},
      {"bad digit", replaced(kEan13, 10, B), "59012341\xFF" "3457", 0},
      {"EAN-13 + 5", with_addon(kEan13, {0x01, 0x12, 0x03, 0x14, 0x15}), "5901234123457 12345", 0},
      {"EAN-8", kEan8, "12345670", 0},
      {"EAN-8 + 2: unexpected add-on", with_addon(kEan8, {0x11, 0x02}), "12345670 12", EUADDON},
      {"UPC-E ns 0, 123456", kUpcE, "0012345000065", 0},
      {"UPC-E ns 1, 234567", upce("234567", "OOOEEE"), "0123456000070", 0},
      {"UPC-E d6 0-2", upce("120342", "EOOEOE"), "0012200000349", 0},
      {"UPC-E d6 3, d3 >= 3", upce("123453", "EEOOOE"), "0012300000453", 0},
      {"UPC-E d6 3, d3 < 3", upce("121453", "EEOOOE"), "001210000?453", ESTRUCT},
      {"UPC-E d6 4, d4 0", upce("123054", "EOEEOO"), "00123?0000054", ESTRUCT},
      {"UPC-E d6 4", upce("123454", "EOEEOO"), "0012340000054", 0},
      {"UPC-E d6 7, d5 0", upce("123407", "EOEOEO"), "001234?000077", ESTRUCT},
      {"UPC-E no check digit", upce("123456", "EEEEEE"), "001234500006\xFF", EPARITY},
      {"UPC-E bad digit beats '?'", replaced(upce("121453", "EEOOOE"), 3, B), "001\xFF" "10000?45\xFF", EBADCHAR},
      {"UPC-E + 2", with_addon(kUpcE, {0x11, 0x12}), "0012345000065 12", 0},
      {"add-on digit -1", with_addon(kEan13, {B, 0x02}), "5901234123457 \xFF" "2", 0},
  };
  // Text and code are compared separately, so a case can expect a complete text together with a
  // nonzero code, as the EAN-8 add-on case does with EUADDON.
  for (const Case& c : cases) {
    const TextResult r = text_of(c.codes);
    EXPECT_EQ(r.text, c.text) << c.label;
    EXPECT_EQ(r.code, c.code) << c.label;
  }
}

TEST(EanBuildText, FullBufferIsReportedAsBad) {
  // Ten characters cannot hold the 13 digits of kEan13, and the overflow comes back as EBADCHAR; a
  // capacity of exactly 13 is enough.
  EXPECT_EQ(text_of(kEan13, 10).code, EBADCHAR);
  EXPECT_EQ(text_of(kEan13, 13).code, 0);
}

TEST(EanUpceCheckDigit, FromTheParityOfFiveDigits) {
  // ns 0: the published patterns of check digits 0 and 9; ns 1 complements them.
  EXPECT_EQ(upce_check_digit(cw(upce("000000", "EEEOOO"))), 0);
  EXPECT_EQ(upce_check_digit(cw(upce("000000", "EOOEOE"))), 9);
  EXPECT_EQ(upce_check_digit(cw(upce("000000", "OOOEEE"))), 0);
  EXPECT_EQ(upce_check_digit(cw(upce("000000", "OEEOEO"))), 9);
  // A parity pattern that maps to no check digit gives -1.
  EXPECT_EQ(upce_check_digit(cw(upce("000000", "EOOOOO"))), -1);
}

TEST(EanCharModules, PatternsOfGuardsDigitsAndFillers) {
  struct Case {
    uint32_t codeword;
    uint16_t count, selem, cmods;
    uint32_t patt;
    float dktot;
  };
  // For digits 1, 2, 7 and 8, DKTOT is shifted by 2e from the dark count in whole modules, as the
  // last four cases show.
  const float e = 1.0f / 13;
  const Case cases[] = {
      {42, 3, 3, 3, 2, 2},   {44, 3, 3, 3, 2, 2},   {43, 5, 5, 5, 21, 2},
      {45, 6, 6, 6, 42, 3},  {46, 4, 3, 4, 4, 3},   {47, 2, 2, 2, 2, 1},
      {58, 0, 0, 0, 0, 0},
      // Digit 0, set A 0001101: set A light modules 1110010, set B 1011000
      // (reversed), right half 0001101, right half with wrong parity 0100111.
      {0x10, 4, 4, 7, 0x72, 3}, {0x00, 4, 4, 7, 0x58, 4},
      {0x30, 4, 4, 7, 0x0D, 4}, {0x20, 4, 4, 7, 0x27, 3},
      // Digits 1 and 2 gain 2e dark modules, 7 and 8 lose them.
      {0x11, 4, 4, 7, 0x66, 3 - 2 * e}, {0x31, 4, 4, 7, 0x19, 4 + 2 * e},
      {0x37, 4, 4, 7, 0x3B, 2 - 2 * e}, {0x18, 4, 4, 7, 0x48, 5 + 2 * e},
  };
  // PATT is both stored and returned, and both are checked. Zero bits of PATT are the dark modules
  // counted in DKTOT: for 0x10, 0x72 is 1110010, with three zeros and DKTOT 3. Guards and
  // delimiters agree on COUNT, SELEM and CMODS, except that 46 has 3 SELEM among 4 elements and
  // the filler 58 is all zero.
  for (const Case& c : cases) {
    CHARGAIN_T cg{};
    const uint32_t patt = ean_char_modules(cg, c.codeword);
    EXPECT_EQ(cg.COUNT, c.count) << c.codeword;
    EXPECT_EQ(cg.SELEM, c.selem) << c.codeword;
    EXPECT_EQ(cg.CMODS, c.cmods) << c.codeword;
    EXPECT_EQ(cg.PATT, c.patt) << c.codeword;
    EXPECT_EQ(patt, c.patt) << c.codeword;
    EXPECT_FLOAT_EQ(cg.DKTOT, c.dktot) << c.codeword;
  }
  // An undecodable character takes four elements and leaves the rest alone.
  for (uint32_t c : {B, 100u, 0x1Au}) {
    CHARGAIN_T cg{};
    // Presetting CMODS, PATT and DKTOT shows that the call leaves them untouched for such input.
    cg.CMODS = 9;
    cg.PATT = 77;
    cg.DKTOT = 1.5f;
    ean_char_modules(cg, c);
    EXPECT_EQ(cg.COUNT, 4);
    EXPECT_EQ(cg.SELEM, 0);
    EXPECT_EQ(cg.CMODS, 9);
    EXPECT_EQ(cg.PATT, 77u);
    EXPECT_FLOAT_EQ(cg.DKTOT, 1.5f);
  }
}

}  // namespace
}  // namespace gradex
