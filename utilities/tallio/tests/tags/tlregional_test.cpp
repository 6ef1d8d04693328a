/*
 * Checks the regional settings built from a locale name (REGIONALSETTINGSFOR) or from the
 * environment (USERREGIONALSETTINGS): decimal separator, date and time separators, short date and
 * long time forms. The C, POSIX and uninstalled locales must all give the point and ISO forms. A
 * locale of the test's own is compiled once for the suite into a temporary folder, and its comma
 * and dotted forms must come back. The process locale must stay "C" throughout.
 */
#include "tlregional.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "testsupport/test_locale.h"

// glibc's newlocale keeps the search path it builds from LOCPATH, which
// only these tests set; the leak checker is told it is not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  // Entries are separated by newlines, and each names a function whose allocations the leak
  // checker ignores.
  return "leak:__argz_add_sep\nleak:__argz_create_sep\n";
}

namespace tallio {
namespace {

// A fixed local time, 2024-03-07 15:04:05. tm_year counts from 1900 and tm_mon from zero, so 2 is
// March. Every field differs, so a field put in the wrong place shows in the expected strings.
std::tm afternoon() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 15;
  t.tm_min = 4;
  t.tm_sec = 5;
  return t;
}

// The same name is passed for both categories. C.UTF-8 must behave like plain C here.
TEST(RegionalSettings, CAndPosixLocalesGiveThePointAndIsoForms) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    const TRegionalSettings settings = REGIONALSETTINGSFOR(name, name);
    EXPECT_EQ(settings.DECIMALSEPARATOR(), '.') << name;
    EXPECT_EQ(FORMATSHORTDATE(afternoon(), settings), "2024-03-07") << name;
    EXPECT_EQ(FORMATLONGTIME(afternoon(), settings), "15:04:05") << name;
    EXPECT_EQ(settings.COMMON.date_separator, '-');
    EXPECT_EQ(settings.COMMON.time_separator, ':');
  }
}

// A name that cannot be loaded falls back to the same defaults as C rather than failing.
TEST(RegionalSettings, LocaleThatIsNotInstalledGivesTheDefaults) {
  const TRegionalSettings settings = REGIONALSETTINGSFOR("xx_NOWHERE.UTF-8", "xx_NOWHERE.UTF-8");
  EXPECT_EQ(settings.DECIMALSEPARATOR(), '.');
  EXPECT_EQ(FORMATSHORTDATE(afternoon(), settings), "2024-03-07");
}

// A locale of the test's own, compiled with localedef into a folder that
// LOCPATH names: comma decimal, "07.03.2024" dates, "03.04.05 nm" times.
// Only its LC_NUMERIC and LC_TIME are defined; the process locale stays "C"
// throughout.
constexpr const char* TEST_LOCALE =
    "escape_char /\n"
    "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
    "END LC_NUMERIC\n"
    "LC_TIME\n"
    "abday \"Su\";\"Mo\";\"Di\";\"Mi\";\"Do\";\"Fr\";\"Sa\"\n"
    "day \"Su\";\"Mo\";\"Di\";\"Mi\";\"Do\";\"Fr\";\"Sa\"\n"
    "abmon \"a\";\"b\";\"c\";\"d\";\"e\";\"f\";\"g\";\"h\";\"i\";\"j\";\"k\";\"l\"\n"
    "mon \"a\";\"b\";\"c\";\"d\";\"e\";\"f\";\"g\";\"h\";\"i\";\"j\";\"k\";\"l\"\n"
    "d_t_fmt \"%d.%m.%Y %H.%M.%S\"\nd_fmt \"%d.%m.%Y\"\nt_fmt \"%I.%M.%S %p\"\n"
    "am_pm \"vm\";\"nm\"\nt_fmt_ampm \"%I.%M.%S %p\"\n"
    "END LC_TIME\n";

class UserLocaleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once before the suite's first test. The locale is compiled under TempDir with the name
    // tt_TT, which the tests then pass as an ordinary locale name.
    locale_ = std::make_unique<testsupport::TestLocale>(::testing::TempDir(), "tt_TT", TEST_LOCALE);
  }
  static void TearDownTestSuite() { locale_.reset(); }
  void SetUp() override {
    // Skips rather than fails on machines where localedef is unavailable.
    if (!locale_->available()) GTEST_SKIP() << "localedef could not build the test locale";
  }
  // Static, so the one compiled locale serves every test; the teardown releases it.
  static inline std::unique_ptr<testsupport::TestLocale> locale_;
};

TEST_F(UserLocaleTest, LocaleGivesItsSeparatorAndForms) {
  const TRegionalSettings settings = REGIONALSETTINGSFOR("tt_TT", "tt_TT");
  EXPECT_EQ(settings.DECIMALSEPARATOR(), ',');
  EXPECT_EQ(settings.COMMON.date_separator, '.');
  EXPECT_EQ(settings.COMMON.time_separator, '.');
  EXPECT_EQ(FORMATSHORTDATE(afternoon(), settings), "07.03.2024");
  // t_fmt is "%I.%M.%S %p", so hour 15 becomes 03 on the 12-hour clock with "nm" as the afternoon
  // marker.
  EXPECT_EQ(FORMATLONGTIME(afternoon(), settings), "03.04.05 nm");
  // Only the settings changed, not the process.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
}

TEST_F(UserLocaleTest, EachCategoryComesFromItsOwnVariable) {
  struct Case {
    const char* lc_all;
    const char* lc_numeric;
    const char* lc_time;
    const char* lang;
    char separator;
    const char* date;
  };
  // LC_ALL beats LC_NUMERIC and LC_TIME, which beat LANG, each category separately. Row 2:
  // LC_TIME=C gives ISO dates but keeps LANG's comma. Row 3: LC_NUMERIC=POSIX gives '.' but keeps
  // LANG's dotted date. Row 4: LC_ALL=C overrides all three tt_TT values. The last row sets
  // nothing and gets the defaults.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "tt_TT", ',', "07.03.2024"},
      {nullptr, nullptr, "C", "tt_TT", ',', "2024-03-07"},
      {nullptr, "POSIX", nullptr, "tt_TT", '.', "07.03.2024"},
      {"C", "tt_TT", "tt_TT", "tt_TT", '.', "2024-03-07"},
      {"tt_TT", nullptr, nullptr, nullptr, ',', "07.03.2024"},
      {nullptr, nullptr, nullptr, nullptr, '.', "2024-03-07"},
  };
  for (const Case& c : cases) {
    const std::pair<const char*, const char*> variables[] = {
        {"LC_ALL", c.lc_all}, {"LC_NUMERIC", c.lc_numeric}, {"LC_TIME", c.lc_time},
        {"LANG", c.lang}};
    // Every variable is set or unset in each case, so nothing carries over from the previous case
    // or the outer environment.
    for (const auto& [name, value] : variables)
      value ? setenv(name, value, 1) : unsetenv(name);
    const TRegionalSettings settings = USERREGIONALSETTINGS();
    // Cleared straight after reading, before any expectation can end the iteration, so later cases
    // and tests start without them.
    for (const auto& variable : variables) unsetenv(variable.first);
    EXPECT_EQ(settings.DECIMALSEPARATOR(), c.separator) << c.lang;
    EXPECT_EQ(FORMATSHORTDATE(afternoon(), settings), c.date) << c.lang;
  }
}

}  // namespace
}  // namespace tallio
