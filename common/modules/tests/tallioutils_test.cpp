/*
 * Tests the tallioutils report helpers on hand-built core records: variant names, magnification
 * against GS1 limits, margin verdicts and worst margins over several scans, grade letters,
 * wavelength and polarity texts, and per-element width deviations. ScanFixture links one scan's
 * records through pointers into itself, so the helpers read them as they would a decoded scan.
 */
#include "tallioutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

using namespace tallioutils;

namespace {

// One decoded scan as the core hands it out, with the fields the helpers read.
struct ScanFixture {
  SYMB_E symb = NOSYMB;
  RAWARRAY raw{};
  CODESTR text{};
  CHKDIGIT_T check[MAX_CDFUNC]{};
  TRADINFO_T trad{};
  BARCODE_T barcode{};
  CODEINFO_T code{};
  SCANINFO_T scan{};

  // The pointers lead into this object, which is why copying is deleted. The decoded text is
  // copied without a terminator and its length is kept in a uint8_t, so the text must fit TEXT and
  // stay under 256 bytes.
  ScanFixture(SYMB_E s, uint16_t bc, std::initializer_list<uint32_t> codewords, std::string decoded) {
    symb = s;
    for (const uint32_t w : codewords) raw.CW[raw.COUNT++] = w;
    text.LEN = static_cast<uint8_t>(decoded.size());
    std::memcpy(text.TEXT, decoded.data(), decoded.size());
    barcode.BC = bc;
    code.SYMP = &symb;
    code.RAW = &raw;
    code.COOKED = &text;
    code.CDP = check;
    code.TIP = &trad;
    scan.BCP = &barcode;
    scan.COP = &code;
  }
  ScanFixture(const ScanFixture&) = delete;
};

// The text starts with byte 0x80; the magnification cases show that this text alone, with no
// codewords, gives a Code 128 scan its GS1 nominal.
const std::string FNC1_TEXT = "\x80" "0112345678901231";

}  // namespace

// BC picks the EAN/UPC variant; where two variants share a value (60, 74, 92), a text starting
// with 0 gives UPC-A and any other gives EAN-13. ITF-14 needs both the GS1 flag and 14 digits. For
// DataBar the third codeword's top bits name the finder (0x80 RSS-14, 0x88 Limited, 0x90
// Expanded); with fewer codewords, or without that bit, the text gives the count and the second
// codeword in hex.
TEST(TallioVariantName, NamesPerSymbology) {
  struct Case {
    SYMB_E symb;
    uint16_t bc;
    std::vector<uint32_t> raw;
    std::string text;
    bool genspec;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {NOSYMB, 0, {}, "", true, "Not decoded"},
      {EAN, 34, {}, "01234565", true, "UPC-E"},
      {EAN, 44, {}, "12345670", true, "EAN-8"},
      {EAN, 48, {}, "0123456512", true, "UPC-E+2"},
      {EAN, 58, {}, "1234567012", true, "EAN-8+2"},
      {EAN, 60, {}, "012345678905", true, "UPC-A"},
      {EAN, 60, {}, "5012345678900", true, "EAN-13"},
      {EAN, 66, {}, "", true, "UPC-E+5"},
      {EAN, 74, {}, "0123456789051", true, "UPC-A+2"},
      {EAN, 74, {}, "4", true, "EAN-13+2"},
      {EAN, 76, {}, "1", true, "EAN-8+5"},
      {EAN, 92, {}, "0", true, "UPC-A+5"},
      {EAN, 92, {}, "9", true, "EAN-13+5"},
      {EAN, 62, {}, "0", true, "EAN/UPC (61)"},
      {C39, 30, {'*', 'A', '*'}, "A", true, "Code 39"},
      {C39, 30, {'$', 'A', '$'}, "A", true, "Code 39 Trioptic"},
      {ITF, 30, {}, "00012345678905", true, "ITF-14"},
      {ITF, 30, {}, "00012345678905", false, "ITF"},
      {ITF, 30, {}, "0001234567890", true, "ITF"},
      {CBAR, 30, {}, "A1B", true, "Codabar"},
      {C128, 30, {104, 33, 106}, "A", true, "Code 128"},
      {C128, 30, {104, 102, 106}, FNC1_TEXT, false, "GS1-128"},
      {RSS, 46, {0x00FFFFFF, 5}, "", true, "GS1 Databar (RSS): no finder(2,00000005)"},
      {RSS, 46, {0x00FFFFFF}, "", true, "GS1 Databar (RSS): no finder(1,00000000)"},
      {RSS, 46, {0x00FFFFFF, 5, 6}, "", true, "GS1 Databar (RSS): no finder(3,00000005)"},
      {RSS, 46, {0x00FFFFFF, 5, 0x80000003}, "", true, "GS1 Databar (RSS-14)"},
      {RSS, 46, {0x00FFFFFF, 5, 0x88000003}, "", true, "GS1 Databar (RSS) Limited"},
      {RSS, 46, {0x00FFFFFF, 5, 0x90000003}, "", true, "GS1 Databar (RSS) Expanded"},
      {RSS, 46, {0x00FFFFFF, 5, 0x98000003}, "", true, "GS1 Databar (RSS): unknown finder type 98000003 (45 elements)"},
      {MSI, 30, {}, "1", true, "MSI Plessey"},
      {C93, 30, {}, "1", true, "Code 93"},
      {MAXSYMB, 30, {}, "", true, "Unknown symbology (8)"},
      {-5, 30, {}, "", true, "Unknown symbology (-5)"},
  };
  // Codewords go in after construction, and a new fixture is built per case because it cannot be
  // copied.
  for (const Case& c : cases) {
    ScanFixture f(c.symb, c.bc, {}, c.text);
    for (const uint32_t w : c.raw) f.raw.CW[f.raw.COUNT++] = w;
    EXPECT_EQ(SUBSYMBOLOGYNAME(f.scan, c.genspec), c.expected) << c.expected;
  }
}

// Equal read and calculated values give variant A; a read value one above the calculated one, or a
// read 0 with 102 calculated, gives B; any other pair, CDNOCHK included, gives the plain name.
TEST(TallioVariantName, KraftTassimoByCheckValues) {
  struct Case {
    int16_t read, calculated;
    const char* expected;
  };
  const Case cases[] = {
      {17, 17, "Kraft Tassimo C128 (A)"},
      {18, 17, "Kraft Tassimo C128 (B)"},
      {0, 102, "Kraft Tassimo C128 (B)"},
      {5, 17, "Kraft Tassimo C128"},
      {CDNOCHK, 17, "Kraft Tassimo C128"},
  };
  for (const Case& c : cases) {
    ScanFixture f(C128, 30, {208, 1, 209}, "x");
    f.check[0].CDR = c.read;
    f.check[0].CDC = c.calculated;
    EXPECT_EQ(SUBSYMBOLOGYNAME(f.scan, true), c.expected) << c.read << "/" << c.calculated;
  }
}

// Magnification is 100 * NBW over a nominal of 330 for EAN and 1016 for ITF-14 and GS1-128; a scan
// with no nominal gives 0 and passes. EAN takes its nominal either way, ITF only with the GS1
// flag. For EAN, 245.85 gives about 74.5 and passes while 245.8 fails; 661.6 (about 200.48) passes
// and 661.65 (200.5) fails.
TEST(TallioMagnification, PercentAndGs1Limits) {
  struct Case {
    SYMB_E symb;
    std::string text;
    bool genspec;
    float nbw;
    double magnification;
    bool ok;
  };
  const std::vector<Case> cases = {
      {EAN, "5012345678900", true, 330.0f, 100.0, true},
      {EAN, "5012345678900", false, 245.85f, 100.0 * 245.85f / 330.0, true},
      {EAN, "5012345678900", true, 661.6f, 100.0 * 661.6f / 330.0, true},
      {EAN, "5012345678900", true, 245.8f, 100.0 * 245.8f / 330.0, false},
      {EAN, "5012345678900", true, 661.65f, 100.0 * 661.65f / 330.0, false},
      {ITF, "00012345678905", true, 1016.0f, 100.0, true},
      {ITF, "00012345678905", true, 494.5f, 100.0 * 494.5 / 1016.0, true},
      {ITF, "00012345678905", true, 494.4f, 100.0 * 494.4f / 1016.0, false},
      {ITF, "00012345678905", true, 1021.08f, 100.0 * 1021.08f / 1016.0, false},
      {ITF, "00012345678905", false, 100.0f, 0.0, true},
      {ITF, "0001234567890", true, 100.0f, 0.0, true},
      {C128, FNC1_TEXT, false, 249.5f, 100.0 * 249.5 / 1016.0, true},
      {C128, FNC1_TEXT, true, 249.4f, 100.0 * 249.4f / 1016.0, false},
      {C128, FNC1_TEXT, true, 1021.0f, 100.0 * 1021.0f / 1016.0, true},
      {C128, "ABC", true, 10.0f, 0.0, true},
      {C39, "ABC", true, 10.0f, 0.0, true},
      {NOSYMB, "", true, 10.0f, 0.0, true},
  };
  for (const Case& c : cases) {
    ScanFixture f(c.symb, 30, {}, c.text);
    f.trad.NBW = c.nbw;
    EXPECT_DOUBLE_EQ(MAGNIFICATION(f.code, c.genspec), c.magnification) << c.symb << " " << c.nbw;
    EXPECT_EQ(ISMAGNIFICATIONOK(f.code, c.genspec), c.ok) << c.symb << " " << c.nbw;
  }
  // A NaN width fails the check.
  ScanFixture nan_width(EAN, 60, {}, "5");
  nan_width.trad.NBW = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(ISMAGNIFICATIONOK(nan_width.code, true));
}

TEST(TallioMargins, VerdictsAndWorstOverAllScans) {
  TRADSCAN_T trad[3]{};
  SCANINFO_T scans[3]{};
  for (int i = 0; i < 3; ++i) scans[i].TSP = &trad[i];
  POLYSCAN_T psp{};
  psp.MAXSCANS = 3;
  psp.SIP = scans;

  // NUMSCANS is still zero, so no scan is read: every verdict passes and each worst margin is 999.
  EXPECT_TRUE(ARELIGHTMARGINSOK(&psp));
  EXPECT_TRUE(ISLEFTMARGINOK(&psp));
  EXPECT_TRUE(ISRIGHTMARGINOK(&psp));
  EXPECT_FLOAT_EQ(GETWORSTLEFTMARGIN(&psp), 999.0f);
  EXPECT_FLOAT_EQ(GETWORSTRIGHTMARGIN(&psp), 999.0f);

  psp.NUMSCANS = 3;
  const float left[] = {12.5f, 9.25f, 11.0f}, right[] = {7.0f, 8.0f, 6.5f};
  // Left sides take entries 0..2 and right sides entries 2..4, so all five non-BAD validities are
  // tried and pass; the worst margin is the smallest MODULES, 9.25 on the left and 6.5 on the
  // right.
  const MVAL_E passing[] = {MARGIN_OK, MARGIN_NOCHK, MARGIN_TIMEOUT, MARGIN_DODGY, MARGIN_UNKNOWN};
  for (int i = 0; i < 3; ++i) {
    trad[i].LMAR.MODULES = left[i];
    trad[i].RMAR.MODULES = right[i];
    trad[i].LMAR.VALIDITY = passing[i];
    trad[i].RMAR.VALIDITY = passing[i + 2];
  }
  EXPECT_TRUE(ARELIGHTMARGINSOK(&psp));
  EXPECT_FLOAT_EQ(GETWORSTLEFTMARGIN(&psp), 9.25f);
  EXPECT_FLOAT_EQ(GETWORSTRIGHTMARGIN(&psp), 6.5f);

  trad[2].RMAR.VALIDITY = MARGIN_BAD;
  EXPECT_TRUE(ISLEFTMARGINOK(&psp));
  EXPECT_FALSE(ISRIGHTMARGINOK(&psp));
  EXPECT_FALSE(ARELIGHTMARGINSOK(&psp));

  trad[2].RMAR.VALIDITY = MARGIN_OK;
  trad[0].LMAR.VALIDITY = MARGIN_BAD;
  EXPECT_FALSE(ISLEFTMARGINOK(&psp));
  EXPECT_TRUE(ISRIGHTMARGINOK(&psp));
  EXPECT_FALSE(ARELIGHTMARGINSOK(&psp));

  // Only the first NUMSCANS scans count, not MAXSCANS, so the BAD mark on scan 1 is ignored and
  // scan 0's 12.5 is the worst.
  psp.NUMSCANS = 1;  // only the scans counted are read
  trad[0].LMAR.VALIDITY = MARGIN_OK;
  trad[1].LMAR.VALIDITY = MARGIN_BAD;
  EXPECT_TRUE(ISLEFTMARGINOK(&psp));
  EXPECT_FLOAT_EQ(GETWORSTLEFTMARGIN(&psp), 12.5f);
}

// The letters change at each x.45, compared in float: 0.45f lies just below 0.45 and stays F,
// while 1.45f lies just above 1.45 and gives C.
TEST(TallioTexts, AnsiLetterAtEachGradeBoundary) {
  struct Case {
    float grade;
    const char* letter;
  };
  const Case cases[] = {
      {0.0f, "F"},  {0.44f, "F"}, {0.45f, "F"}, {0.46f, "D"}, {1.44f, "D"}, {1.45f, "C"},
      {2.44f, "C"}, {2.45f, "B"}, {3.44f, "B"}, {3.45f, "A"}, {4.0f, "A"},
      {std::numeric_limits<float>::quiet_NaN(), "F"},  // only a damaged file holds one: no pass
  };
  for (const Case& c : cases) EXPECT_EQ(GETANSI(c.grade), c.letter) << c.grade;
}

// Only 0 and 65535 have names; every other value prints as its number. Among the bits tried, only
// ERRMASK_NEGATIVE makes the polarity negative.
TEST(TallioTexts, WavelengthPolarityAndUnit) {
  EXPECT_EQ(GETWAVELENGTHDESC(0), "Unknown");
  EXPECT_EQ(GETWAVELENGTHDESC(65535), "Transmitted light mode");
  EXPECT_EQ(GETWAVELENGTHDESC(660), "660");
  EXPECT_EQ(GETWAVELENGTHDESC(65534), "65534");
  EXPECT_EQ(GETIMAGEPOLARITY(0), "Positive");
  EXPECT_EQ(GETIMAGEPOLARITY(ERRMASK_NEGATIVE | ERRMASK_CD), "Negative");
  EXPECT_EQ(GETIMAGEPOLARITY(static_cast<int32_t>(ERRMASK_UNKNOWN)), "Positive");
  EXPECT_EQ(UNITSCALE(), 1.0);
}

namespace {

// Sets the fields these tests vary and leaves the rest zero.
CHARGAIN_T character(uint16_t count, uint16_t selem, uint32_t patt, uint16_t cmods, uint32_t c,
                     float n, float z) {
  CHARGAIN_T cg{};
  cg.COUNT = count;
  cg.SELEM = selem;
  cg.PATT = patt;
  cg.CMODS = cmods;
  cg.C = c;
  cg.N = n;
  cg.Z = z;
  return cg;
}

}  // namespace

// SIZEOFSAMPLE 32 makes one timer unit one unit of length, so widths read
// directly as lengths.
TEST(TallioDeviations, TwoWidthCharacters) {
  // Code 39 "A" style: 9 elements, pattern 100001001 (wide, ..., wide), gap after it.
  const CHARGAIN_T cg = character(10, 9, 0b100001001, 0, 0, 3.0f, 10.0f);
  // Pattern bits are read from the highest of the SELEM bits down, with 1 marking a wide element.
  // The nominal widths are 30,10,10,10,10,30,10,10,30, so 31 gives +001 and 12 gives +002. The
  // tenth width lies beyond SELEM; it is the gap and is printed as a length in brackets.
  const std::vector<uint16_t> bars = {31, 10, 9, 12, 10, 29, 11, 10, 30, 25};
  EXPECT_EQ(CALCULATEDEVIATIONS(cg, C39, bars, 32.0f),
            " +001  000 -001 +002  000 -001 +001  000  000 [25.0]");
  // The last character has no gap.
  const CHARGAIN_T last = character(9, 9, 0b100001001, 0, 0, 3.0f, 10.0f);
  // COUNT equal to SELEM leaves no gap, and the span is cut to nine widths to match.
  EXPECT_EQ(CALCULATEDEVIATIONS(last, C39, std::span(bars).first(9), 32.0f),
            " +001  000 -001 +002  000 -001 +001  000  000");
  // Rounding keeps the sign of the unrounded value; decimal separator as set.
  const CHARGAIN_T itf = character(3, 2, 0b10, 0, 0, 2.5f, 4.0f);
  // At SIZEOFSAMPLE 3.2 one timer unit is 3.2 / 32 = 0.1 of a unit. The widths 10 and 4 match
  // their nominals, and the gap of 7 prints as 0.7 with the comma from the settings.
  const std::vector<uint16_t> itf_bars = {10, 4, 7};
  EXPECT_EQ(CALCULATEDEVIATIONS(itf, ITF, itf_bars, 3.2f, {','}), "  000  000 [0,7]");
  const std::vector<uint16_t> near = {11, 3, 7};  // +0.1 and -0.1 in the unit
  EXPECT_EQ(CALCULATEDEVIATIONS(itf, ITF, near, 3.2f), " +000 -000 [0.7]");
  // A gap of exactly 8.25 (8 timer units of 33/32) rounds away from zero.
  const std::vector<uint16_t> tie = {10, 4, 8};
  // substr(10) skips the two five-character items, so only the gap is compared.
  EXPECT_EQ(CALCULATEDEVIATIONS(itf, ITF, tie, 33.0f).substr(10), " [8.3]");
}

TEST(TallioDeviations, ModuleCharacters) {
  // Code 128 character 11011001100 followed by nothing else: runs 2,1,2,2,2,2 from the left.
  const CHARGAIN_T cg = character(6, 6, 0b11011001100, 11, 0, 0.0f, 10.0f);
  // At 10 per module the runs give nominals 20,10,20,20,20,20, so 18 gives -002 and 25 gives +005.
  const std::vector<uint16_t> bars = {21, 10, 18, 20, 25, 20};
  EXPECT_EQ(CALCULATEDEVIATIONS(cg, C128, bars, 32.0f), " +001  000 -002  000 +005  000");
  // Elements before the described ones are bracketed.
  const CHARGAIN_T guarded = character(8, 6, 0b11011001100, 11, 0, 0.0f, 10.0f);
  // The two widths beyond SELEM come first and are printed as lengths; under RSS the nominals
  // match the Code 128 case.
  const std::vector<uint16_t> with_guard = {10, 10, 21, 10, 18, 20, 25, 20};
  EXPECT_EQ(CALCULATEDEVIATIONS(guarded, RSS, with_guard, 32.0f),
            "[10.0][10.0] +001  000 -002  000 +005  000");
}

TEST(TallioDeviations, EanCorrectionAndAlignment) {
  // Left-hand odd-parity 1 (0011001, value 0x01): space 2, bar 2, space 2, bar 1.
  // For digit 1 of set B the bars are a thirteenth of a module narrower and
  // the spaces wider.
  const CHARGAIN_T one = character(4, 4, 0b0011001, 7, 0x01, 0.0f, 13.0f);
  // Nominal widths 27, 25, 27, 12; the last pattern bit (1) differs from the
  // count's lowest bit (0), so five blanks come first.
  const std::vector<uint16_t> measured = {29, 24, 30, 14};
  // The five blanks fill one item's width, shifting the deviations one column to the right.
  EXPECT_EQ(CALCULATEDEVIATIONS(one, EAN, measured, 32.0f), "      +002 -001 +003 +002");
  // Right-hand 1 (1100110, value 0x21): the signs are swapped, so the bars
  // are wider (nominal 27, 25, 27, 12) and no blanks lead.
  const CHARGAIN_T right_one = character(4, 4, 0b1100110, 7, 0x21, 0.0f, 13.0f);
  EXPECT_EQ(CALCULATEDEVIATIONS(right_one, EAN, measured, 32.0f), " +002 -001 +003 +002");
  // Value 0x41 (h outside 0x00..0x30) has no correction: nominal 26, 26, 26, 13.
  const CHARGAIN_T uncorrected = character(4, 4, 0b1100110, 7, 0x41, 0.0f, 13.0f);
  EXPECT_EQ(CALCULATEDEVIATIONS(uncorrected, EAN, measured, 32.0f), " +003 -002 +004 +001");
  // A digit without correction, last pattern bit (1) differing from the
  // count's lowest bit (0): five blanks first.
  const CHARGAIN_T zero = character(4, 4, 0b0001101, 7, 0x00, 0.0f, 13.0f);
  const std::vector<uint16_t> plain = {39, 26, 13, 13};
  EXPECT_EQ(CALCULATEDEVIATIONS(zero, EAN, plain, 32.0f), "       000  000  000  000");
  // Same parity of bit and count: no blanks.
  const CHARGAIN_T odd = character(5, 4, 0b0001101, 7, 0x00, 0.0f, 13.0f);
  const std::vector<uint16_t> odd_bars = {5, 39, 26, 13, 13};
  // The extra fifth width comes first and is printed in brackets as a length.
  EXPECT_EQ(CALCULATEDEVIATIONS(odd, EAN, odd_bars, 32.0f), "[5.0]  000  000  000  000");
}

// In the 40-module case the pattern gives 8 zeros then 32 ones, nominal 80 and 320 at 10 per
// module, so the last two widths of 10 give -070 and -310.
TEST(TallioDeviations, UnknownSymbologyAndInconsistentCharacters) {
  const std::vector<uint16_t> bars = {10, 10, 10};
  EXPECT_EQ(CALCULATEDEVIATIONS(character(3, 3, 0b101, 3, 0, 2.0f, 10.0f), NOSYMB, bars, 32.0f), "");
  EXPECT_EQ(CALCULATEDEVIATIONS(character(3, 3, 0b101, 3, 0, 2.0f, 10.0f), MAXSYMB, bars, 32.0f), "");
  // More elements described than the character holds, or than the widths
  // given: only the widths at hand are read.
  EXPECT_EQ(CALCULATEDEVIATIONS(character(3, 9, 0b101010101, 0, 0, 2.0f, 10.0f), C39, bars, 32.0f),
            " -010  000 -010");
  // A 40-module pattern of 32 ones and 8 zeros ends two elements; the
  // first of the three widths has no nominal width.
  EXPECT_EQ(CALCULATEDEVIATIONS(character(40, 40, 0xFFFFFFFF, 40, 0, 2.0f, 10.0f), C128, bars, 32.0f),
            "[10.0] -070 -310");
  const std::vector<uint16_t> many(64, 10);
  // Each of the 64 widths gives one five-character item, so the text is 64 * 5 = 320 characters.
  EXPECT_EQ(CALCULATEDEVIATIONS(character(64, 64, 0, 0, 0, 2.0f, 10.0f), MSI, many, 32.0f).size(), 64u * 5u);
}
