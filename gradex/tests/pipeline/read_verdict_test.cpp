// The verdict the pipeline tests and the sweep survey give a standing read:
// a misread is another text with no decoder, validation or mandatory check
// error, whatever the grade; a failed mandatory check is a fault even when
// the text is right.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "gradex.h"
#include "support/read_verdict.h"
#include "symbologies/symbology.h"

namespace gradex {
namespace {

using testing::Verdict;

struct VerdictCase {
  const char* label;
  int32_t symb;
  const char* text;    // the text read
  const char* symbol;  // the symbol's text
  int32_t llverr = 0;
  int32_t formerr = 0;
  CHKDIGIT_T checks[MAX_CDFUNC] = {{CDNOCHK, CDNOCHK, 0}, {CDNOCHK, CDNOCHK, 0}};
  float decode = 0;  // the decode grade
  Verdict want;
};

constexpr const char* kEan = "5012345678900 86104";
constexpr const char* kCodabar = "A40156B";
constexpr CHKDIGIT_T kCheckRight{48, 48, 1};
constexpr CHKDIGIT_T kParityRight{3, 3, 0};
constexpr CHKDIGIT_T kParityWrong{0, 2, 0};  // the add-on parity, mandatory

const VerdictCase kCases[] = {
    {"whole", EAN, kEan, kEan, 0, 0, {kCheckRight, kParityRight}, 4, Verdict::kWhole},
    {"whole, failing its quiet zone", EAN, kEan, kEan, 0, 0, {kCheckRight, kParityRight}, 0,
     Verdict::kWhole},
    {"part of the add-on, failing its quiet zone", EAN, "5012345678900 86", kEan, 0, 0,
     {kCheckRight, kParityRight}, 0, Verdict::kMisread},
    {"a fragment as another family", CBAR, "B.A", kCodabar, 0, 0, {}, 0, Verdict::kMisread},
    {"right text, add-on parity failed", EAN, kEan, kEan, 0, 0, {kCheckRight, kParityWrong}, 0,
     Verdict::kFaulted},
    {"other text, add-on parity failed", EAN, "5012345678900 86455", kEan, 0, 0,
     {kCheckRight, kParityWrong}, 0, Verdict::kFaulted},
    {"other text, validation error", EAN, "5012345978900 86104", kEan, EPARITY, 0,
     {kCheckRight, kParityRight}, 0, Verdict::kFaulted},
    {"other text, text error", CBAR, "A401", kCodabar, 0, EBADCHAR, {}, 0, Verdict::kFaulted},
    {"other text with a tolerated note", C128, " 128", "Code 128", 0, ESUBOPTIMALPACK, {}, 0,
     Verdict::kMisread},
    {"other text with an error, graded as passing", EAN, "5012345678900 86455", kEan, 0, 0,
     {kCheckRight, kParityWrong}, 4, Verdict::kMisread},
    {"a DataBar row that needs others", RSS, "(01)09501101530003|", "0950110153000", 0, 0, {}, 4,
     Verdict::kIncomplete},
    {"nothing", NOSYMB, "", kEan, 0, 0, {}, 0, Verdict::kNoDecode},
};

TEST(ReadVerdict, MisreadIsAnotherTextWithNoFaultWhateverTheGrade) {
  for (const VerdictCase& c : kCases) {
    SCOPED_TRACE(c.label);
    CODESTR text{};
    text.LEN = static_cast<uint8_t>(std::strlen(c.text));
    std::memcpy(text.TEXT, c.text, text.LEN);
    BARCODE_T bc{};
    bc.SYMB = c.symb;
    bc.COOKED = &text;
    bc.LLVERR = c.llverr;
    bc.FORMERR = c.formerr;
    for (int j = 0; j < MAX_CDFUNC; ++j) bc.CHKDIGIT[j] = c.checks[j];
    ANSIPARM_T grades{};
    grades.DECODE = c.decode;
    CODEINFO_T code{};
    code.APP = &grades;
    SCANINFO_T scan{};
    scan.BCP = &bc;
    scan.COP = &code;
    EXPECT_EQ(testing::verdict(scan, c.symbol), c.want);
  }
}

}  // namespace
}  // namespace gradex
