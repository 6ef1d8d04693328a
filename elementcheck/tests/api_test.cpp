// The exported interface: the small exports, the flag-to-message table, and the shared
// library's visible symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "elemval.h"
#include "test_support.h"

// This is defined in the C test file and returns how many of its checks failed; 0 means all
// passed.
extern "C" int elemval_c_caller_failures(void);

namespace {

// Message ids do not follow bit order; for example, 0x400 gives 1715 while 0x1000 gives 1712.
// Severity 1 marks the warning bits.
TEST(ElemvalErrorMessages, EachFlagBitToItsMessage) {
  struct Case {
    uint32_t bit;
    int32_t id;
    int32_t severity;  // AI_GetErr: 1 warning, 2 error
  };
  const Case cases[] = {
      {0x1, 1702, 2},      {0x2, 1703, 1},      {0x4, 1704, 2},      {0x8, 1705, 2},
      {0x10, 1706, 2},     {0x20, 1707, 2},     {0x40, 1708, 2},     {0x80, 1709, 2},
      {0x100, 1710, 2},    {0x200, 1711, 2},    {0x400, 1715, 2},    {0x800, 1716, 1},
      {0x1000, 1712, 2},   {0x2000, 1713, 2},   {0x4000, 1714, 2},   {0x8000, 1717, 2},
      {0x10000, 1718, 2},  {0x20000, 1719, 2},  {0x40000, 1720, 1},  {0x80000, 1721, 1},
      {0x100000, 1722, 2}, {0x200000, 1723, 2}, {0x400000, 1725, 2}, {0x1000000, 1728, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AI_GetErrMsgID(c.bit), c.id) << std::hex << c.bit;
    EXPECT_EQ(AI_GetErr(c.bit), c.severity) << std::hex << c.bit;
  }
  // The bits outside the table.
  for (uint32_t bit : {0x800000u, 0x2000000u, 0x80000000u}) {
    EXPECT_EQ(AI_GetErrMsgID(bit), 1701) << std::hex << bit;
    EXPECT_EQ(AI_GetErr(bit), 2) << std::hex << bit;
  }
}

// With several bits set, the lowest set bit picks the message: 0x30 gives 0x10's 1706, and
// 0x1000400 gives 0x400's 1715. Severity is 1 only when every set bit is a warning bit, so 0x802
// is 1 and 0x801 is 2. No flags give 1509 and severity 0.
TEST(ElemvalErrorMessages, CombinedFlags) {
  EXPECT_EQ(AI_GetErrMsgID(0), 1509);
  EXPECT_EQ(AI_GetErrMsgID(0x30), 1706);
  EXPECT_EQ(AI_GetErrMsgID(0x1000400), 1715);
  EXPECT_EQ(AI_GetErrMsgID(0x2000001), 1702);
  EXPECT_EQ(AI_GetErr(0), 0);
  EXPECT_EQ(AI_GetErr(0x800), 1);
  EXPECT_EQ(AI_GetErr(0x802), 1);
  EXPECT_EQ(AI_GetErr(AI_WARNING_BITS), 1);
  EXPECT_EQ(AI_GetErr(0x801), 2);
  EXPECT_EQ(AI_GetErr(0x2000000), 2);
}

// Valid rows are 0 to 141. Out-of-range indexes give title 1113, note 0 and a null row pointer.
TEST(ElemvalTableExports, RowsTitlesAndNotes) {
  EXPECT_EQ(AI_GetAITitleID(0), 1001);
  EXPECT_EQ(AI_GetAITitleID(141), 1112);
  EXPECT_EQ(AI_GetAITitleID(142), 1113);
  EXPECT_EQ(AI_GetAITitleID(-1), 1113);
  EXPECT_EQ(AI_GetAIInfoID(2), 1206);
  EXPECT_EQ(AI_GetAIInfoID(0), 0);
  EXPECT_EQ(AI_GetAIInfoID(142), 0);
  EXPECT_EQ(AI_GetAIInfoID(-5), 0);
  ASSERT_NE(AI_GetAI(141), nullptr);
  EXPECT_STREQ(AI_GetAI(141)->code, "99");
  EXPECT_EQ(AI_GetAI(142), nullptr);
  EXPECT_EQ(AI_GetAI(-1), nullptr);
  EXPECT_EQ(AI_GetAI(5), AI_GetAI(5));  // rows live as long as the library
  EXPECT_EQ(AI_IsFixLen("4100"), 1);
  EXPECT_EQ(AI_IsFixLen("8003"), 0);
  EXPECT_EQ(AI_IsFixLen(nullptr), 0);
  AI_Init();
}

// Only '0', '1' and '9' are winding directions; any other character gives 1722. Splice counts
// accept '0' to '8', and anything else is -1.
TEST(ElemvalRollProducts, WindingDirectionAndSplices) {
  EXPECT_EQ(AI_GetWindDir('0'), 1601);
  EXPECT_EQ(AI_GetWindDir('1'), 1602);
  EXPECT_EQ(AI_GetWindDir('9'), 1603);
  EXPECT_EQ(AI_GetWindDir('2'), 1722);
  EXPECT_EQ(AI_GetWindDir(0x100 + '1'), 1602);  // only the low byte counts
  for (char c = '0'; c <= '8'; ++c) EXPECT_EQ(AI_GetNumOfSpl(c), c - '0');
  EXPECT_EQ(AI_GetNumOfSpl('9'), -1);
  EXPECT_EQ(AI_GetNumOfSpl('A'), -1);
  EXPECT_EQ(AI_GetNumOfSpl(0x200 + '3'), 3);
}

TEST(ElemvalCHeader, UsableFromC) { EXPECT_EQ(elemval_c_caller_failures(), 0); }

// nm prints "address type name" for each defined dynamic symbol. The address is skipped and names
// are collected into a set, so the comparison fails on any extra or missing export.
TEST(ElemvalSharedLibrary, ExportsExactlyTheFifteenNames) {
  const std::string command = std::string("nm -D --defined-only ").append(ELEMVAL_LIBRARY_PATH);
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char type = 0;
    char name[256];
    if (std::sscanf(line, "%*s %c %255s", &type, name) == 2) names.insert(name);
  }
  // A nonzero status from pclose, for example when nm is missing or the path is wrong, fails the
  // test.
  ASSERT_EQ(pclose(pipe), 0) << command;
  const std::set<std::string> expected = {
      "AI_CheckCD",      "AI_IsMutuallyExclusive", "AI_Init",
      "AI_IsFixLen",     "AI_GetErrMsgID",         "AI_GetErr",
      "AI_GetAITitleID", "AI_GetAIInfoID",         "AI_GetAI",
      "AI_GetWindDir",   "AI_GetNumOfSpl",         "AI_Analyse",
      "AI_AnalyseStart", "AI_GetString",           "AI_SetLang"};
  EXPECT_EQ(names, expected);
}

}  // namespace
