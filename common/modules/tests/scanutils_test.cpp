/*
 * Exercises the scanutils helpers through their results: structure verdicts from error codes and
 * fault bits, Code 128 text display, raw codewords rendered per symbology into a string list,
 * symbology names and error texts, time counts turned into day numbers and formatted under chosen
 * time zones, and AD readings as fractions of the reader's range. The codeword tests fill a
 * RAWARRAY by appending to CW while counting COUNT up. They also seed the output list with a stale
 * entry, so the result shows whether a renderer clears the list or appends to it.
 */
#include "scanutils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

using namespace scanutils;

namespace {

RAWARRAY raw_of(std::initializer_list<uint32_t> values) {
  RAWARRAY raw{};
  for (const uint32_t v : values) raw.CW[raw.COUNT++] = v;
  return raw;
}

// The list starts with one entry, so an empty result proves DISPLAYRAWDIM clears its output before
// rendering.
StringList render(SYMB_E symb, std::initializer_list<uint32_t> values) {
  const RAWARRAY raw = raw_of(values);
  StringList out{"left over"};
  DISPLAYRAWDIM(out, symb, &raw);
  return out;
}

using L = StringList;

}  // namespace

// Check-digit, margin and TLM bits alone leave the structure sound; a bad character in the error
// code or in the mask, the delimiter bit, the global threshold bit or a second argument of -1 each
// make it unsound.
TEST(ScanUtilsStructure, FaultBitsMakeTheStructureUnsound) {
  EXPECT_TRUE(ISSTRUCTUREOK(0, 0, 0));
  EXPECT_TRUE(ISSTRUCTUREOK(0, 0, ERRMASK_CD | ERRMASK_MARGIN | ERRMASK_TLM));
  EXPECT_FALSE(ISSTRUCTUREOK(0, 0, ERRMASK_BADCHAR));
  EXPECT_FALSE(ISSTRUCTUREOK(0, 0, ERRMASK_EADDELIM));
  EXPECT_FALSE(ISSTRUCTUREOK(0, 0, static_cast<int32_t>(ERRMASK_GLOBTHRESH)));
  EXPECT_FALSE(ISSTRUCTUREOK(EBADCHAR, 0, 0));
  EXPECT_FALSE(ISSTRUCTUREOK(0, -1, 0));
}

// The input is built with an explicit length so that its bytes, a NUL included, are taken as given
// rather than cut at the first zero; passing true doubles each ampersand.
TEST(ScanUtilsText, ControlCharactersFunctionsAndAmpersands) {
  const std::string in("\x80\x41\x1D\x26\x0D\x81\x82\x83\xFF\x7F", 10);
  EXPECT_EQ(DISPLAYC128STRING(in, false), "\xB9" "A\xABGS\xBB&\xAB" "CR\xBB\xB2\xB3\x83\x81\x7F");
  EXPECT_EQ(DISPLAYC128STRING("a&b", true), "a&&b");
  EXPECT_EQ(DISPLAYC128STRING(std::string("\0", 1), false), "\xABNUL\xBB");
}

TEST(ScanUtilsCodewords, HexCharacter) {
  EXPECT_EQ(SHOWRAWHEXCHAR(10), "0A");
  EXPECT_EQ(SHOWRAWHEXCHAR(0x42), "42");
  EXPECT_EQ(SHOWRAWHEXCHAR(0x1ABC), "1ABC");
  EXPECT_EQ(SHOWRAWHEXCHAR(BADCHAR), "BadChar");
}

// The loop runs through MAXSYMB inclusive, a value SYMBNAME names Unknown, so an empty record must
// give an empty list for unnamed symbologies too.
TEST(ScanUtilsCodewords, EmptyListForEverySymbology) {
  for (SYMB_E s = NOSYMB; s <= MAXSYMB; ++s) EXPECT_TRUE(render(s, {}).empty()) << s;
}

TEST(ScanUtilsCodewords, RenderingPerSymbology) {
  struct Case {
    SYMB_E symb;
    std::vector<uint32_t> raw;
    StringList expected;
  };
  // In Code 128 a shift changes the set for one codeword only: after StartB, 98 then 65 reads 65
  // in set A as SOH, and the following 33 is back in set B as A.
  const std::vector<Case> cases = {
      // EAN/UPC: digits with their set letter, guards, add-on marks, filler dropped.
      {EAN, {0x2A, 0x05, 0x15, 0x27, 0x33, 0x49, 0x2B, 0x2C, 0x2D}, L{"<||", "5b", "5a", "7d", "3c", "9?", "||", "||>", "|||>"}},
      {EAN, {0x3A, 0x2E, 0x01, 0x2F, 0x3B, BADCHAR}, L{" +", "1b", ".", "3B", "FF"}},
      // Code 39: blank shown as underscore, failed characters named.
      {C39, {'*', 'A', 32, BADCHAR, '*'}, L{"*", "A", "_", "BadChar", "*"}},
      // ITF: start/stop, digit pairs as their two digits.
      {ITF, {10, 0x12, 0x99, 0x05, BADCHAR, 11}, L{"Start", "12", "99", "05", "BadChar", "Stop"}},
      // Codabar: the character itself, a failed one as byte 0xFF.
      {CBAR, {'A', '1', 'B', BADCHAR}, L{"A", "1", "B", "\xFF"}},
      // MSI, Code 93 and unknown symbologies: plain hexadecimal.
      {MSI, {0, 10, 255, BADCHAR}, L{"0", "A", "FF", "FFFFFFFF"}},
      {C93, {47, BADCHAR}, L{"2F", "FFFFFFFF"}},
      {NOSYMB, {0x1F}, L{"1F"}},
      // Code 128.
      {C128, {104}, L{"StartB"}},
      {C128, {105, 12, 34, 100, 33, 101, 65, 106}, L{"StartC", "12", "34", "SubsetB", "A", "SubsetA", "SOH", "Stop"}},
      {C128, {104, 98, 65, 33}, L{"StartB", "Shift", "SOH", "A"}},
      {C128, {103, 98, 65, 65}, L{"StartA", "Shift", "a", "SOH"}},
      // A shifted codeword that changes the set keeps that set.
      {C128, {104, 98, 99, 5}, L{"StartB", "Shift", "SubsetC", "05"}},
      {C128, {103, 0, 95, 96, 97, 100, 95, 100, 101, 102, 103, 107}, L{"StartA", "SP", "US", "F3", "F2", "SubsetB", "DEL", "F4", "SubsetA", "F1", "BadStart", "Stop"}},
      {C128, {208, 1, 209}, L{"\xABK", "01", "K\xBB"}},
      {C128, {103, 209, 300, BADCHAR}, L{"StartA", "A{209}", "A{300}", "BadChar"}},
      {C128, {104, 209, 105, 99, 300, 0}, L{"StartB", "B{209}", "BadStart", "SubsetC", "C{300}", "00"}},
      {C128, {7, 33}, L{"BadStart(7)", "A"}},
      // GS1 DataBar: guards, flags and pattern words.
      {RSS, {BADCHAR, 0x40FFFFFF, 0x00FFFFFF, 0x00FFFFFD, 0x00FFFFFE, 0x40FFFFFE}, L{"???", ".|", "|", "!", "|+", ".|+"}},
      {RSS, {0x90000000, 0xB0000001, 0x10000017, 0x30000017, 0x50000003}, L{"A1>", "<B2", "23>", "<23", ".3>"}},
      {RSS, {0x00000123, 0x20000123, 0x80000004, 0x88000004, 0x28000004, 0xE8000002}, L{"291>", "<291", "F4>", "FL4>", "<L4", ".<FL2"}},
  };
  // Each case needs at least one codeword, since the failure message reads c.raw.front().
  for (const Case& c : cases) {
    RAWARRAY raw{};
    for (const uint32_t v : c.raw) raw.CW[raw.COUNT++] = v;
    StringList out{"left over"};
    DISPLAYRAWDIM(out, c.symb, &raw);
    EXPECT_EQ(out, c.expected) << "symbology " << c.symb << ", first codeword " << c.raw.front();
  }
}

// The Code 39 renderer keeps the list and appends to it, while the DataBar renderer replaces it,
// so only 65> is left.
TEST(ScanUtilsCodewords, RenderersAppendExceptDataBar) {
  const RAWARRAY raw = raw_of({'A'});
  StringList out{"x"};
  DISPLAYRAWC39DIM(out, &raw);
  EXPECT_EQ(out, (L{"x", "A"}));
  DISPLAYRAWRSSDIM(out, &raw);
  EXPECT_EQ(out, (L{"65>"}));
}

// A COUNT far past the CW array stops rendering at the array's end, here after CODESIZE - 1
// entries; a null record clears the list and adds nothing.
TEST(ScanUtilsCodewords, CountBeyondTheRecordReadsOnlyItsEntries) {
  RAWARRAY raw{};
  raw.COUNT = 100000;
  for (uint32_t& w : raw.CW) w = 0x31;
  StringList out;
  DISPLAYRAWDIM(out, C39, &raw);
  EXPECT_EQ(out.size(), static_cast<size_t>(CODESIZE - 1));
  DISPLAYRAWDIM(out, C39, nullptr);
  EXPECT_TRUE(out.empty());
}

TEST(ScanUtilsNames, SymbologyNamesAndErrorTexts) {
  EXPECT_EQ(SYMBNAME(NOSYMB), "Unknown");
  EXPECT_EQ(SYMBNAME(RSS), "GS1 Databar");
  EXPECT_EQ(SYMBNAME(MAXSYMB), "Unknown");
  EXPECT_EQ(SYMBNAME(42), "Unknown");
  EXPECT_EQ(ERRORDESCRIPTIONS.front().ERRORCODE, EPARITY);
  EXPECT_EQ(ERRORDESCRIPTIONS.back().ERRORCODE, ESUBOPTIMALPACK);
  EXPECT_EQ(ERRORDESCRIPTIONS.back().DESCRIPTION, "Sub-optimal packing");
}

// Saves TZ before each test, then afterwards restores it or unsets it if it was absent, and calls
// tzset so the library rereads the zone; otherwise a zone set by one test would carry into later
// tests.
class ScanDateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) saved_tz_ = tz;
  }
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", saved_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void use_zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  bool had_tz_ = false;
  std::string saved_tz_;
};

// The day count puts 1970-01-01 00:00 at 25569.0 and keeps seconds as a fraction, so 90 s adds
// 1.5/1440. Under EST5 the same instant formats five hours earlier, so the count is local time.
// The settings given here change the date and time separators.
TEST_F(ScanDateTimeTest, UtcAndFixedOffsets) {
  use_zone("UTC0");
  EXPECT_DOUBLE_EQ(SCANDATETIME(0), 25569.0);
  EXPECT_EQ(FORMATDATETIME(SCANDATETIME(0)), "1970-01-01 00:00:00");
  EXPECT_DOUBLE_EQ(SCANDATETIME(90), 25569.0 + 1.5 / 1440.0);  // fraction of a minute kept
  EXPECT_EQ(FORMATDATETIME(SCANDATETIME(1700000000)), "2023-11-14 22:13:20");
  use_zone("EST5");  // local = UTC - 5 h
  EXPECT_EQ(FORMATDATETIME(SCANDATETIME(0)), "1969-12-31 19:00:00");
  use_zone("IST-5:30");
  EXPECT_EQ(FORMATDATETIME(SCANDATETIME(0), RegionalSettings{',', '/', '.'}), "1970/01/01 05.30.00");
}

// The cases fit (value - ADMIN) / (ADMAX - ADMIN) without clamping: 500 in 1000..3000 gives -0.25,
// the reversed range 3000..1000 gives (2500 - 3000) / (1000 - 3000) = 0.25, and an empty range
// gives 0 instead of dividing by zero.
TEST(ScanUtilsReflectance, FractionOfTheAdRange) {
  TNEWREADERINFO reader{};
  struct Case {
    uint16_t admin, admax, value;
    double fraction;
  };
  const Case cases[] = {
      {0, 65280, 0, 0.0},        {0, 65280, 65280, 1.0},   {0, 65280, 32640, 0.5},
      {1000, 3000, 2000, 0.5},   {1000, 3000, 500, -0.25}, {3000, 1000, 2500, 0.25},
      {1000, 1000, 5000, 0.0},
  };
  for (const Case& c : cases) {
    reader.ADMIN = c.admin;
    reader.ADMAX = c.admax;
    EXPECT_DOUBLE_EQ(ADVALTOREAL(c.value, &reader), c.fraction) << c.admin << ".." << c.admax;
    EXPECT_DOUBLE_EQ(ADVALTOPERCENT(c.value, &reader), 100.0 * c.fraction);
  }
}
