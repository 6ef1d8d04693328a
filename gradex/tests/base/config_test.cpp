// The configuration reader: key lines, sections, formats and persistence.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "base/config.h"
#include "base/settings.h"
#include "gradex.h"
#include "support/process_state.h"

namespace gradex {
namespace {

class ConfigTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path_.c_str()); }
  testing::SettingsScope settings_;  // the default configuration, restored after the test
  // Writes a file with a [Version] header (unless told not to) and reads it.
  int32_t read(const std::string& body, bool with_version = true) {
    std::ofstream f(path_, std::ios::binary);
    if (with_version) f << "[Version]\nfileformat=4\n";
    f << body;
    f.close();
    return read_config(path_.c_str());
  }
  // One file per test and process: CTest runs tests side by side.
  std::string path_ = ::testing::TempDir() + "gradex_config_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                      std::to_string(::getpid()) + ".ini";
};

TEST_F(ConfigTest, DefaultsMatchTheDocumentedValues) {
  const GeneralSettings& g = general();
  EXPECT_EQ(g.timeout, 8192);
  EXPECT_EQ(g.timerdiv, 32);
  EXPECT_EQ(g.minbars, 25);
  EXPECT_EQ(g.dflags, 114);
  EXPECT_EQ(g.genspec, 1);
  EXPECT_EQ(g.ernA, 75);
  const int32_t decorder[] = {0, 1, 3, 4, 2, 5, 7, 6};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(persistent().decorder[i], decorder[i]);
  // start 0,3,c packs to 12 + 16c.
  const int32_t start_c[] = {4, 1, 2, 2, 1, 1, 2, 2};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(symbconf(i).START, 12 + 16 * start_c[i]) << i;
    EXPECT_EQ(symbconf(i).STRUC, 9) << i;  // 1,0,0,1,0
    EXPECT_EQ(symbconf(i).LENGTH[0], i == EAN ? 0 : 3) << i;
    EXPECT_EQ(symbconf(i).LENGTH[1], 100) << i;
    EXPECT_EQ(symbconf(i).ENABLE, 1) << i;
  }
}

struct GeneralLine {
  const char* line;
  int32_t GeneralSettings::*field;
  int32_t expected;
};

TEST_F(ConfigTest, GeneralKeyLinesStoreOrSkip) {
  const GeneralLine cases[] = {
      GeneralLine{"timeout=4096", &GeneralSettings::timeout, 4096},
      GeneralLine{"timeout =4096", &GeneralSettings::timeout, 8192},  // blank before '='
      GeneralLine{"Timeout=4096", &GeneralSettings::timeout, 8192},   // key is case-sensitive
      GeneralLine{"   timeout=4096", &GeneralSettings::timeout, 4096},  // leading blanks skipped
      GeneralLine{"timeout= 010", &GeneralSettings::timeout, 8},     // octal, blank before number
      GeneralLine{"timeout=0x100", &GeneralSettings::timeout, 256},  // hexadecimal
      GeneralLine{"offset=-12", &GeneralSettings::offset, -12},      // negative
      GeneralLine{"offset=abc", &GeneralSettings::offset, 6},        // not a number
      GeneralLine{"timeout=70000", &GeneralSettings::timeout, 8192},  // out of 16-bit range
      GeneralLine{"timerdiv=0", &GeneralSettings::timerdiv, 32},     // would divide by zero
      GeneralLine{"avgedecay=0", &GeneralSettings::avgedecay, 8},
      GeneralLine{"minbars=2", &GeneralSettings::minbars, 25},
      GeneralLine{"minbars=3", &GeneralSettings::minbars, 3},
      GeneralLine{"ernA=50", &GeneralSettings::ernA, 50},
      GeneralLine{"unknown=5", &GeneralSettings::timeout, 8192},
      GeneralLine{"; timeout=1", &GeneralSettings::timeout, 8192},  // comment
  };
  for (const GeneralLine& c : cases) {
    testing::use_default_settings();
    ASSERT_EQ(read(std::string("[General]\n") + c.line + "\n"), 0);
    EXPECT_EQ(general().*c.field, c.expected) << c.line;
  }
}

TEST_F(ConfigTest, TryOrdersNeedAllEightValuesInRange) {
  ASSERT_EQ(read("[General]\ndecorder=1,0,3,4,2,5,7,6\ndorder=8,7,6,5,4,3,2,1\n"), 0);
  const int32_t dec[] = {1, 0, 3, 4, 2, 5, 7, 6};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(persistent().decorder[i], dec[i]);
  EXPECT_EQ(persistent().dorder[0], 8);
  // Seven values, an entry outside the table, or a method 0: the line is skipped.
  ASSERT_EQ(read("[General]\ndecorder=0,1,2,3,4,5,6\ndorder=1,2,3,4,5,6,7,9\n"
                 "decorder=0,1,2,3,4,5,6,8\ndorder=0,1,2,3,4,5,6,7\n"),
            0);
  EXPECT_EQ(persistent().decorder[0], 1);
  EXPECT_EQ(persistent().dorder[0], 8);
}

TEST_F(ConfigTest, SymbologySections) {
  ASSERT_EQ(read("[Code 39]\nstart=3,0,1\nlength=5\n[ITF]\nflags=0x10\nlength=6,40\n"
                 "[ean/upc]\nenable=0\n[EAN/UPC]\ncdmthd=1,1\nfmterr=3\nstruc=1,1,1,1,3\n"
                 "[RSS]\nenable=2\n"),
            0);
  EXPECT_EQ(symbconf(C39).START, 19);         // 3 + 0 + 16
  EXPECT_EQ(symbconf(C39).LENGTH[0], 3);      // one value where two are needed: skipped
  EXPECT_EQ(symbconf(ITF).FLAGS, 16);
  EXPECT_EQ(symbconf(ITF).LENGTH[0], 6);
  EXPECT_EQ(symbconf(ITF).LENGTH[1], 40);
  EXPECT_EQ(symbconf(EAN).ENABLE, 1);         // lower-case section is not EAN/UPC
  EXPECT_EQ(symbconf(EAN).CDMTHD[0], 1);
  EXPECT_EQ(symbconf(EAN).CDMTHD[1], 1);
  EXPECT_EQ(symbconf(EAN).FMTERR, 1);
  EXPECT_EQ(symbconf(EAN).STRUC, 1 + 2 + 4 + 8 + 48);
  EXPECT_EQ(symbconf(RSS).ENABLE, 0);         // bit 0 of 2
}

TEST_F(ConfigTest, FileFormat) {
  EXPECT_EQ(read("[General]\ntimeout=100\n", false), -1);  // no [Version]
  EXPECT_EQ(general().timeout, 100);                       // lines before the end applied
  testing::use_default_settings();
  EXPECT_EQ(read("[Version]\nfileformat=3\n[General]\ntimeout=100\n", false), 1);
  EXPECT_EQ(general().timeout, 8192);  // nothing after the wrong format is read
  EXPECT_EQ(read("[Version]\nfileformat=x\n", false), 1);  // no number counts as 0
  EXPECT_EQ(read("[Version]\r\nfileformat=4\r\n[General]\r\ntimeout=300\r\n", false), 0);
  EXPECT_EQ(general().timeout, 300);  // CR LF files read as well
  EXPECT_EQ(read_config((::testing::TempDir() + "does-not-exist.ini").c_str()), -1);
  EXPECT_EQ(read_config(nullptr), -1);
}

TEST_F(ConfigTest, LongLineTailIsNotAnotherLine) {
  // 100 characters: the first 79 are the line, the tail must not be read as
  // a key line of its own.
  std::string line = "pcsbars=12" + std::string(69, ' ');
  ASSERT_EQ(line.size(), 79u);
  line += "timeout=4096 xxxxxxxx";
  ASSERT_EQ(line.size(), 100u);
  ASSERT_EQ(read("[General]\n" + line + "\nminbars=30\n"), 0);
  EXPECT_EQ(general().pcsbars, 12);
  EXPECT_EQ(general().timeout, 8192);
  EXPECT_EQ(general().minbars, 30);
}

TEST_F(ConfigTest, ShippedFileHoldsTheDefaults) {
  GeneralSettings before = general();
  PersistentSettings pbefore = persistent();
  ASSERT_EQ(read_config(GRADEX_SOURCE_DIR "/gradex.ini"), 0);
  EXPECT_EQ(std::memcmp(&before, &general(), sizeof before), 0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(persistent().decorder[i], pbefore.decorder[i]);
    EXPECT_EQ(persistent().dorder[i], pbefore.dorder[i]);
    EXPECT_EQ(persistent().symb[i].START, pbefore.symb[i].START) << i;
    EXPECT_EQ(persistent().symb[i].STRUC, pbefore.symb[i].STRUC) << i;
    EXPECT_EQ(persistent().symb[i].LENGTH[0], pbefore.symb[i].LENGTH[0]) << i;
    EXPECT_EQ(persistent().symb[i].LENGTH[1], pbefore.symb[i].LENGTH[1]) << i;
  }
  // Every line fits the reader's 79 characters.
  std::ifstream shipped(GRADEX_SOURCE_DIR "/gradex.ini");
  std::string line;
  int number = 0;
  while (std::getline(shipped, line)) {
    ++number;
    EXPECT_LE(line.size(), 79u) << "line " << number;
  }
  EXPECT_GT(number, 0);
}

}  // namespace
}  // namespace gradex
