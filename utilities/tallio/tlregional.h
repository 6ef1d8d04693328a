// tlregional - the regional settings of the reports: decimal separator and
// the short date and long time forms, taken from the user's locale
// (LC_NUMERIC and LC_TIME as the environment names them).  The locale is
// read through a locale object of its own; the process locale is never
// changed, since the core reads scan files with C-locale conversions.
#ifndef TALLIO_TLREGIONAL_H
#define TALLIO_TLREGIONAL_H

#include <ctime>
#include <memory>
#include <string>

#include "scanutils.h"

namespace tallio {

struct TRegionalSettings {
  // What the shared display and measurement modules take.
  scanutils::RegionalSettings COMMON;
  // strftime forms of the Date and Time tags; the C/POSIX locale gives the
  // ISO forms.
  std::string SHORTDATEFORMAT = "%Y-%m-%d";
  std::string LONGTIMEFORMAT = "%H:%M:%S";
  // The LC_TIME locale the forms are written in (names of AM/PM and the
  // like); null for the C locale.
  std::shared_ptr<void> TIMELOCALE;

  char DECIMALSEPARATOR() const { return COMMON.decimal_separator; }
};

// The settings of the locales named (as for newlocale: "" takes them from
// the environment, "C" or "POSIX" gives the defaults).  A locale that is not
// installed gives the C/POSIX settings for its category.
TRegionalSettings REGIONALSETTINGSFOR(const char* numeric_locale, const char* time_locale);
// The settings of the user's locale: LC_ALL, LC_NUMERIC / LC_TIME, LANG.
TRegionalSettings USERREGIONALSETTINGS();

// A broken-down local time in the short date and long time forms.
std::string FORMATSHORTDATE(const std::tm& when, const TRegionalSettings& settings);
std::string FORMATLONGTIME(const std::tm& when, const TRegionalSettings& settings);

}  // namespace tallio

#endif
