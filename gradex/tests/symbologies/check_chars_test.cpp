#include "symbologies/check_chars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/zint_dump.h"
#include "symbologies/check_methods.h"

namespace gradex {
namespace {

// A decode as the check methods see it: codewords in symbol order and text.
struct Decode {
  std::vector<uint32_t> cw;
  CODESTR text{};
  Codewords codewords() const { return {cw.data(), static_cast<uint32_t>(cw.size())}; }
};

CODESTR text_of(std::string_view s) {
  CODESTR t{};
  t.LEN = static_cast<uint8_t>(s.size());
  std::memcpy(t.TEXT, s.data(), s.size());
  return t;
}

Decode on_text(std::string_view s) { return {{}, text_of(s)}; }

// Codewords that are the characters' codes (Code 39, Codabar).
Decode char_codes(std::string_view s) { return {std::vector<uint32_t>(s.begin(), s.end()), {}}; }

// Code 93 character values (AIM USS Code 93) between start 47 and stop 48.
Decode code93(std::string_view data_and_checks) {
  constexpr std::string_view kSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
  Decode d{{47}, {}};
  for (char c : data_and_checks) d.cw.push_back(static_cast<uint32_t>(kSet.find(c)));
  d.cw.push_back(48);
  return d;
}

// MSI digit values between start 123 and stop 125.
Decode msi(std::string_view digits) {
  Decode d{{123}, {}};
  for (char c : digits) d.cw.push_back(static_cast<uint32_t>(c - '0'));
  d.cw.push_back(125);
  return d;
}

Decode codewords(std::vector<uint32_t> cw) { return {std::move(cw), {}}; }

// An EAN-13 decode of 15 codewords with an add-on: filler, add-on guard, then
// the digits (odd parity: bit 0x10) with delimiters between them.
Decode ean13_with_addon(std::string_view digits, std::string_view parities) {
  Decode d{{42, 0x14, 0x10, 0, 0x16, 0x13, 0x18, 43, 0x31, 0x33, 0x33, 0x39, 0x33, 0x31, 44}, {}};
  d.cw.push_back(46);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i) d.cw.push_back(47);
    d.cw.push_back(static_cast<uint32_t>(digits[i] - '0') | (parities[i] == 'O' ? 0x10 : 0));
  }
  return d;
}

// Parities (O odd, E even) of the add-on digits in a zint EAN dump: after the
// main symbol's 59 elements, the gap and the add-on guard (bar, space, bar),
// every digit is space, bar, space, bar, with two delimiter elements between.
std::string addon_parities(std::string_view dump, size_t digits) {
  const std::vector<float> w = zint_dump::runs(dump);
  std::string p;
  for (size_t i = 0; i < digits; ++i) {
    const size_t first = 63 + 6 * i;
    if (first + 4 > w.size()) return "";
    const int dark = static_cast<int>(w[first + 1] + w[first + 3]);
    p += dark % 2 ? 'O' : 'E';
  }
  return p;
}

// zint -b 13 -d 400638133393+52495 --dump and -d 400638133393+12 --dump.
constexpr const char* kEanAddon5 = "A3 53 AF 7A 25 9A A1 42 85 D2 16 6A 02 DC A4 D3 A8 B5 88";
constexpr const char* kEanAddon2 = "A3 53 AF 7A 25 9A A1 42 85 D2 16 6A 02 CC A4 C";

TEST(AddonParityFromZint, DumpsCarryThePublishedPatterns) {
  // 52495 has check value 1 (GLGLL), the 2-digit 12 has 12 mod 4 = 0 (odd, odd).
  EXPECT_EQ(addon_parities(kEanAddon5, 5), "EOEOO");
  EXPECT_EQ(addon_parities(kEanAddon2, 2), "OO");
}

// zint -b 20 -d AB --dump: start B, 'A', 'B', check, stop; the check character's
// widths 411131 are the published pattern of value 102.
TEST(Code128FromZint, CheckCharacterOfAB) {
  const std::vector<float> w = zint_dump::runs("D2 14 62 2C 7A EC 75 8");
  ASSERT_EQ(w.size(), 31u);
  EXPECT_EQ(std::vector<float>(w.begin() + 18, w.begin() + 24),
            (std::vector<float>{4, 1, 1, 1, 3, 1}));
}

// --- Check-character vectors -------------------------------------------------------

struct Vector {
  const char* source;  // where the expected values come from
  int symb;
  int method;
  Decode input;
  int32_t calc;
  int32_t read;
};

std::vector<Vector> vectors() {
  return {
      {"EAN-13, zint -b 13 400638133393", EAN, 0, on_text("4006381333931"), '1', '1'},
      {"UPC-A, zint -b 34 03600029145", EAN, 0, on_text("0036000291452"), '2', '2'},
      {"EAN-8, zint -b 10 9638507", EAN, 0, on_text("96385074"), '4', '4'},
      {"UPC-E 01234565 (zint -b 37 0123456) as UPC-A 012345000065", EAN, 0,
       on_text("0012345000065"), '5', '5'},
      {"EAN-13 + 5-digit add-on", EAN, 0, on_text("4006381333931 52495"), '1', '1'},
      {"EAN-13 + 2-digit add-on", EAN, 0, on_text("4006381333931 12"), '1', '1'},
      {"EAN-8 + 2-digit add-on", EAN, 0, on_text("96385074 12"), '4', '4'},
      {"EAN-13 1234567890128 + add-on", EAN, 0, on_text("1234567890128 12"), '8', '8'},
      {"EAN-13 1234567890125, wrong check digit", EAN, 0, on_text("1234567890125"), '8', '5'},
      {"5-digit add-on 52495, zint parities", EAN, 1,
       ean13_with_addon("52495", addon_parities(kEanAddon5, 5)), 1, 1},
      {"2-digit add-on 12, zint parities", EAN, 1,
       ean13_with_addon("12", addon_parities(kEanAddon2, 2)), 0, 0},
      {"Code 39, zint -b 8 CODE39 --vers=1", C39, 0, char_codes("*CODE39W*"), 'W', 'W'},
      {"Code 39, zint -b 8 'CODE 39' --vers=1", C39, 0, char_codes("*CODE 39R*"), 'R', 'R'},
      {"Code 39, zint -b 8 'A-1.B$' --vers=1", C39, 0, char_codes("*A-1.B$5*"), '5', '5'},
      {"ITF-14, zint -b 89 1540014128876", ITF, 0, on_text("15400141288763"), '3', '3'},
      {"Codabar, zint -b 18 A37859B --vers=2", CBAR, 0, char_codes("A37859+B"), '+', '+'},
      {"Codabar, zint -b 18 C1234.5-6/7D --vers=2", CBAR, 0, char_codes("C1234.5-6/7-D"), '-',
       '-'},
      {"Code 128 AB, check pattern of zint -b 20 AB", C128, 0,
       codewords({104, 33, 34, 102, 106}), 102, 102},
      {"Code 128 start B, 17, 18", C128, 0, codewords({104, 17, 18, 54, 106}), 54, 54},
      {"GS1 DataBar, zint -b 29 0001234567890", RSS, 1, on_text("00012345678905"), 5, 5},
      {"MSI 1234 mod 10, zint --vers=1", MSI, 0, msi("12344"), 4, 4},
      {"MSI 1234 mod 10 twice, zint --vers=2", MSI, 0, msi("123448"), 8, 8},
      {"MSI 1234 mod 11 + mod 10, zint --vers=4", MSI, 0, msi("123430"), 0, 0},
      {"MSI 1234 mod 11 + mod 10, zint --vers=4", MSI, 1, msi("123430"), 3, 3},
      {"MSI 40 digits, zint --vers=1", MSI, 0,
       msi("98765432101234567890987654321012345678902"), 2, 2},
      {"Code 93 C, zint -b 25 TEST93 --vers=1", C93, 0, code93("TEST93+6"), 41, 41},
      {"Code 93 K, zint -b 25 TEST93 --vers=1", C93, 1, code93("TEST93+6"), 6, 6},
      {"Code 93 C, zint -b 25 'CODE 93' --vers=1", C93, 0, code93("CODE 93E0"), 14, 14},
      {"Code 93 K, zint -b 25 'CODE 93' --vers=1", C93, 1, code93("CODE 93E0"), 0, 0},
  };
}

TEST(CheckCharacters, Vectors) {
  for (const Vector& v : vectors()) {
    const CDFUNC_T m = check_method(v.symb, v.method);
    EXPECT_EQ(m.CALC(v.input.codewords(), v.input.text), v.calc) << v.source;
    EXPECT_EQ(m.READ(v.input.codewords(), v.input.text), v.read) << v.source;
  }
}

TEST(CheckCharacters, WeightedMod43) {
  // No published vector: worked from the weighting (rightmost data character 1).
  // "ABC": 12 x 1 + 11 x 2 + 10 x 3 = 64, 64 mod 43 = 21, 'L'.
  const Decode d = char_codes("*ABCL*");
  EXPECT_EQ(weighted_mod43_check(d.codewords(), d.text), 'L');
  // 44 characters '1': weights 1..42, 0, 1 give 903 + 1 = 904, mod 43 = 1.
  const Decode many = char_codes("*" + std::string(44, '1') + "1*");
  EXPECT_EQ(weighted_mod43_check(many.codewords(), many.text), '1');
}

// The check digits zint prints for MSI with --vers 1 to 4 (data, then the digits
// zint appended).  --vers 5 and 6 weight differently; they are not methods here.
TEST(MsiCheckDigits, ZintVariants) {
  struct Case {
    int vers;
    std::string data;
    std::string appended;
  };
  const Case cases[] = {
      {1, "1234", "4"},   {2, "1234", "48"}, {3, "1234", "3"}, {4, "1234", "30"},
      {3, "7", "8"},      {4, "7", "86"},    {3, "17", "5"},   {4, "17", "50"},
      {3, "1", "9"},      {3, "9", "4"},     {3, "2", "7"},    {3, "6", "10"},
      {3, "9876543210123456789098765432101234567890", "5"},
  };
  auto digits = [](const std::string& s) {
    std::vector<uint32_t> d;
    for (char c : s) d.push_back(static_cast<uint32_t>(c - '0'));
    return d;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data + " --vers=" + std::to_string(c.vers));
    std::vector<uint32_t> d = digits(c.data);
    std::string got;
    const bool mod11_first = c.vers >= 3;
    const int32_t first = mod11_first ? msi_mod11_digit(d.data(), static_cast<uint32_t>(d.size()))
                                      : msi_mod10_digit(d.data(), static_cast<uint32_t>(d.size()));
    got += std::to_string(first);
    if (c.vers == 2 || c.vers == 4) {
      for (char ch : std::to_string(first)) d.push_back(static_cast<uint32_t>(ch - '0'));
      got += std::to_string(msi_mod10_digit(d.data(), static_cast<uint32_t>(d.size())));
    }
    EXPECT_EQ(got, c.appended);
  }
}

TEST(MsiCheckDigits, RemainderTenSymbolIsRecordedNotMisread) {
  // zint -b 47 -d 6 --vers=3 prints "610": the modulo-11 digit 10 as two digits.
  const Decode d = msi("610");
  CHKDIGIT_T r{};
  // Method 0 takes the last digit as a modulo-10 check of "61" (which is 2).
  ASSERT_TRUE(evaluate_check(check_method(MSI, 0), 0, d.codewords(), d.text, r));
  EXPECT_EQ(r.CDC, 2);
  EXPECT_EQ(r.CDR, 0);
  EXPECT_FALSE(evaluate_check(check_method(MSI, 0), 1, d.codewords(), d.text, r));
  // Method 1, when configured, calculates 10 over "6" and reads the '1'.
  ASSERT_TRUE(evaluate_check(check_method(MSI, 1), 1, d.codewords(), d.text, r));
  EXPECT_EQ(r.CDC, 10);
  EXPECT_EQ(r.CDR, 1);
  ASSERT_TRUE(evaluate_check(check_method(MSI, 1), 0, d.codewords(), d.text, r));
  EXPECT_EQ(r.CDC, CDNOCHK);
  EXPECT_EQ(r.CDR, CDNOCHK);
}

// --- Labels, flags and the evaluation rules -------------------------------------------

TEST(CheckMethods, LabelsAndFlags) {
  struct Row {
    int symb;
    const char* label[2];
    int32_t flags[2];
  };
  const Row rows[] = {
      {EAN, {"Check digit", "Addon parity"}, {3, 1}},
      {C39, {"MOD 43 check character", "Weighted MOD 43 check character"}, {0, 0}},
      {ITF, {"Check digit", "Not implemented"}, {2, 0}},
      {CBAR, {"Check character", "Not implemented"}, {0, 0}},
      {C128, {"Check character", "Not implemented"}, {1, 0}},
      {RSS, {"GS-1 Databar Parity", "EAN/UCC Check Digit"}, {1, 3}},
      {MSI, {"MOD 10 check digit", "MOD 11 check digit"}, {1, 0}},
      {C93, {"Check character C", "Check character K"}, {1, 1}},
  };
  for (const Row& r : rows) {
    for (int j = 0; j < 2; ++j) {
      const CDFUNC_T m = check_method(r.symb, j);
      EXPECT_STREQ(m.LABEL, r.label[j]) << r.symb << "/" << j;
      EXPECT_EQ(m.FLAGS, r.flags[j]) << r.symb << "/" << j;
      ASSERT_NE(m.CALC, nullptr);
      ASSERT_NE(m.READ, nullptr);
    }
  }
  for (auto [symb, j] : {std::pair{-1, 0}, {8, 0}, {0, 2}, {0, -1}}) {
    const CDFUNC_T m = check_method(symb, j);
    EXPECT_STREQ(m.LABEL, "Not implemented");
    EXPECT_EQ(m.CALC(Codewords{}, CODESTR{}), CDNOCHK);
  }
}

TEST(CheckMethods, Evaluation) {
  constexpr int16_t kUntouched = 111;
  constexpr int32_t kUntouchedAscii = 7;
  struct Case {
    const char* what;
    int symb;
    int j;
    int32_t m;
    Decode input;
    bool accepted;
    int16_t cdr, cdc;
    int32_t isascii;
  };
  const int16_t N = CDNOCHK;
  const Case cases[] = {
      // The default configuration (cdmthd 0,0): inherent methods record, the others -2/-2.
      {"EAN check digit", EAN, 0, 0, on_text("4006381333931"), true, '1', '1', 1},
      {"EAN mismatch recorded", EAN, 0, 0, on_text("4006381333932"), true, '2', '1', 1},
      {"EAN without add-on", EAN, 1, 0, ean13_with_addon("", ""), true, N, N, 0},
      {"2-digit add-on 12 printed odd-even", EAN, 1, 0, ean13_with_addon("12", "OE"), true, 0, 1,
       0},
      {"Code 39 mod 43", C39, 0, 0, char_codes("*CODE39W*"), true, N, N, 0},
      {"Code 39 weighted", C39, 1, 0, char_codes("*CODE39W*"), true, N, N, 0},
      {"ITF check digit (text, not inherent)", ITF, 0, 0, on_text("15400141288763"), true, N, N,
       kUntouchedAscii},
      {"ITF method 1", ITF, 1, 0, on_text("15400141288763"), true, N, N, 0},
      {"Codabar", CBAR, 0, 0, char_codes("A37859+B"), true, N, N, 0},
      {"Codabar method 1", CBAR, 1, 0, char_codes("A37859+B"), true, N, N, 0},
      {"Code 128", C128, 0, 0, codewords({104, 17, 18, 54, 106}), true, 54, 54, 0},
      {"Code 128 mismatch recorded", C128, 0, 0, codewords({104, 17, 18, 55, 106}), true, 55, 54,
       0},
      {"Code 128 method 1", C128, 1, 0, codewords({104, 17, 18, 54, 106}), true, N, N, 0},
      {"DataBar GTIN", RSS, 1, 0, on_text("00012345678905"), true, 5, 5, 1},
      {"DataBar text of 13", RSS, 1, 0, on_text("0001234567890"), true, N, N, 1},
      {"DataBar text of 16", RSS, 1, 0, on_text("0100012345678905"), true, N, N, 1},
      // Fourteen characters that are no GTIN: an Expanded element string (AI 10
      // and its data, all digits) and a text with letters.
      {"DataBar Expanded element string of 14", RSS, 1, 0,
       {{0xFFFFFF, 0x10000123, 0x90000000, 0x10000456, 0xFFFFFF}, text_of("10123456789012")},
       true, N, N, 1},
      {"DataBar text of 14 with letters", RSS, 1, 0, on_text("10ABC123\x80" "21XYZ"), true, N, N, 1},
      {"MSI mod 10", MSI, 0, 0, msi("12344"), true, 4, 4, 0},
      {"MSI mod 11", MSI, 1, 0, msi("123430"), true, N, N, 0},
      {"Code 93 C", C93, 0, 0, code93("TEST93+6"), true, 41, 41, 0},
      {"Code 93 K", C93, 1, 0, code93("TEST93+6"), true, 6, 6, 0},
      // Configured: inherent methods reject on a mismatch, the others only record.
      {"EAN mismatch rejects", EAN, 0, 1, on_text("4006381333932"), false, kUntouched,
       kUntouched, kUntouchedAscii},
      {"add-on mismatch rejects", EAN, 1, 1, ean13_with_addon("12", "OE"), false, kUntouched,
       kUntouched, kUntouchedAscii},
      {"Code 128 mismatch rejects", C128, 0, 5, codewords({104, 17, 18, 55, 106}), false,
       kUntouched, kUntouched, kUntouchedAscii},
      {"Code 93 K mismatch rejects", C93, 1, 1, code93("TEST93+7"), false, kUntouched, kUntouched,
       kUntouchedAscii},
      {"Code 39 configured", C39, 0, 1, char_codes("*CODE39W*"), true, 'W', 'W', 0},
      {"Code 39 mismatch only recorded", C39, 0, 1, char_codes("*CODE39X*"), true, 'X', 'W', 0},
      {"ITF configured", ITF, 0, 1, on_text("15400141288764"), true, '4', '3', 1},
      {"ITF method 1 configured", ITF, 1, 1, on_text("15400141288763"), true, N, N, 0},
      {"MSI mod 11 configured", MSI, 1, 1, msi("123430"), true, 3, 3, 0},
      {"DataBar text of 13 configured", RSS, 1, 1, on_text("0001234567890"), true, N, N, 1},
      {"not applicable never rejects", EAN, 1, 1, ean13_with_addon("", ""), true, N, N, 0},
  };
  for (const Case& c : cases) {
    CHKDIGIT_T d{kUntouched, kUntouched, kUntouchedAscii};
    const bool accepted =
        evaluate_check(check_method(c.symb, c.j), c.m, c.input.codewords(), c.input.text, d);
    EXPECT_EQ(accepted, c.accepted) << c.what;
    EXPECT_EQ(d.CDR, c.cdr) << c.what;
    EXPECT_EQ(d.CDC, c.cdc) << c.what;
    EXPECT_EQ(d.ISASCII, c.isascii) << c.what;
  }
}

int32_t answer_0x1ff(Codewords, const CODESTR&) { return 0x1FF; }
int32_t answer_minus_1(Codewords, const CODESTR&) { return -1; }
int32_t answer_0x10036(Codewords, const CODESTR&) { return 0x10036; }
int32_t answer_0x36(Codewords, const CODESTR&) { return 0x36; }

TEST(CheckMethods, ValuesCompareAtTheirRecordedWidths) {
  // Text methods compare signed 8-bit characters, codeword methods 16-bit values.
  CHKDIGIT_T d{};
  const CDFUNC_T text{answer_0x1ff, answer_minus_1, CDF_ALWAYS | CDF_TEXT, "text"};
  ASSERT_TRUE(evaluate_check(text, 1, {}, CODESTR{}, d));
  EXPECT_EQ(d.CDC, -1);
  EXPECT_EQ(d.CDR, -1);
  const CDFUNC_T words{answer_0x10036, answer_0x36, CDF_ALWAYS, "words"};
  ASSERT_TRUE(evaluate_check(words, 1, {}, CODESTR{}, d));
  EXPECT_EQ(d.CDC, 0x36);
  EXPECT_EQ(d.CDR, 0x36);

  // A bad last character 0xFF is read as -1 (widened with its sign).
  const Decode bad = on_text("400638133393\xFF");
  ASSERT_TRUE(evaluate_check(check_method(EAN, 0), 0, bad.codewords(), bad.text, d));
  EXPECT_EQ(d.CDR, -1);
  EXPECT_EQ(d.CDC, '1');
  EXPECT_FALSE(evaluate_check(check_method(EAN, 0), 1, bad.codewords(), bad.text, d));
  // A bad character inside the digits makes the calculation -1.
  const Decode bad_inside = on_text("40063813\xFF" "3931");
  EXPECT_EQ(ean_check_digit(bad_inside.codewords(), bad_inside.text), -1);
}

TEST(CheckMethods, ParityTable) {
  EXPECT_EQ(parity_table_index(0x07), 0);
  EXPECT_EQ(parity_table_index(0x0B), 1);
  EXPECT_EQ(parity_table_index(0x1A), 9);
  EXPECT_EQ(parity_table_index(0x1F), -1);
  EXPECT_EQ(parity_table_index(0), -1);
}

// Every method on every short input answers without reading outside it (the
// inputs are exactly sized, so the address sanitizer catches a stray read), and
// the text-walking calculations answer -1 on texts of fewer than 2 characters.
TEST(CheckMethods, ShortInputsStayInside) {
  for (int symb = 0; symb < MAXSYMB; ++symb) {
    for (int j = 0; j < MAX_CDFUNC; ++j) {
      const CDFUNC_T m = check_method(symb, j);
      for (uint32_t n = 0; n <= 4; ++n) {
        const std::vector<uint32_t> cw(n, 0xFFFFFFFFu);
        CODESTR* text = new CODESTR{};  // heap record of its own exact size
        for (uint8_t len : {0, 1}) {
          text->LEN = len;
          text->TEXT[0] = '7';
          const Codewords v{cw.data(), n};
          m.CALC(v, *text);
          m.READ(v, *text);
          CHKDIGIT_T d{};
          evaluate_check(m, 1, v, *text, d);
        }
        delete text;
      }
    }
  }
  for (std::string_view s : {std::string_view(""), std::string_view("7")}) {
    const CODESTR t = text_of(s);
    EXPECT_EQ(ean_check_digit({}, t), -1) << s.size();
    EXPECT_EQ(mod10_text_check({}, t), -1) << s.size();
  }
  EXPECT_EQ(ean_read_check_digit({}, text_of("")), -1);
  EXPECT_EQ(read_last_char({}, text_of("")), -1);
  EXPECT_EQ(read_codeword_from_end({}, 1), -1);
  const std::vector<uint32_t> one = {42};
  EXPECT_EQ(read_codeword_from_end({one.data(), 1}, 1), -1);
  EXPECT_EQ(read_codeword_from_end({one.data(), 1}, 0), 42);
}

TEST(CheckMethods, DamagedTextLengthStaysInsideTheBuffer) {
  struct {
    CODESTR text;
    uint8_t after[8];
  } r{};
  std::memset(r.text.TEXT, '5', sizeof r.text.TEXT);
  r.text.LEN = 255;
  std::memset(r.after, ' ', sizeof r.after);
  for (int symb = 0; symb < MAXSYMB; ++symb)
    for (int j = 0; j < MAX_CDFUNC; ++j) {
      const CDFUNC_T m = check_method(symb, j);
      if (m.FLAGS & CDF_TEXT) m.CALC({}, r.text), m.READ({}, r.text);
    }
  EXPECT_EQ(read_last_char({}, r.text), '5');
}

}  // namespace
}  // namespace gradex
