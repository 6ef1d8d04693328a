#include "tlregional.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tallio {
namespace {

struct LocaleDeleter {
  void operator()(void* locale) const { freelocale(static_cast<locale_t>(locale)); }
};

// The locale of one category, or null when it is the C/POSIX locale or is
// not installed.
std::shared_ptr<void> open_locale(int category_mask, const char* name) {
  locale_t locale = newlocale(category_mask, name ? name : "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return nullptr;
  return std::shared_ptr<void>(locale, LocaleDeleter{});
}

bool is_c_locale(std::string_view name) {
  return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

// Name of the locale newlocale picked for a category (a glibc extension).
std::string_view locale_name(int category, locale_t locale) {
  const char* name = nl_langinfo_l(_NL_LOCALE_NAME(category), locale);
  return name ? std::string_view(name) : std::string_view();
}

// The first character of a strftime form that is not part of a conversion:
// the separator of its fields, when it is a printable ASCII character.
char separator_of(std::string_view format, char fallback) {
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%') {
      ++i;
      while (i < format.size() && (format[i] == 'E' || format[i] == 'O' || format[i] == '-' ||
                                   format[i] == '_' || format[i] == '0' || format[i] == '^' ||
                                   format[i] == '#'))
        ++i;
      continue;
    }
    // One 8-bit character of the report texts; the bytes of a multi-byte
    // character are not one.
    const unsigned char c = static_cast<unsigned char>(format[i]);
    if (c > ' ' && c < 0x7F) return format[i];
    if (c >= 0x80) return fallback;
  }
  return fallback;
}

void apply_numeric(TRegionalSettings& settings, const char* name) {
  std::shared_ptr<void> locale = open_locale(LC_NUMERIC_MASK, name);
  if (!locale) return;
  const locale_t l = static_cast<locale_t>(locale.get());
  if (is_c_locale(locale_name(LC_NUMERIC, l))) return;
  // A separator of more than one byte (outside the 8-bit report texts)
  // keeps the point.
  const char* radix = nl_langinfo_l(RADIXCHAR, l);
  if (radix != nullptr && std::strlen(radix) == 1) settings.COMMON.decimal_separator = radix[0];
}

void apply_time(TRegionalSettings& settings, const char* name) {
  std::shared_ptr<void> locale = open_locale(LC_TIME_MASK, name);
  if (!locale) return;
  const locale_t l = static_cast<locale_t>(locale.get());
  if (is_c_locale(locale_name(LC_TIME, l))) return;
  const char* date = nl_langinfo_l(D_FMT, l);
  const char* time = nl_langinfo_l(T_FMT, l);
  if (date != nullptr && *date != '\0') settings.SHORTDATEFORMAT = date;
  if (time != nullptr && *time != '\0') settings.LONGTIMEFORMAT = time;
  settings.COMMON.date_separator = separator_of(settings.SHORTDATEFORMAT, '-');
  settings.COMMON.time_separator = separator_of(settings.LONGTIMEFORMAT, ':');
  settings.TIMELOCALE = std::move(locale);
}

std::string format_time(const std::string& format, const std::tm& when,
                        const TRegionalSettings& settings) {
  if (format.empty()) return {};
  const locale_t locale = settings.TIMELOCALE ? static_cast<locale_t>(settings.TIMELOCALE.get())
                                              : static_cast<locale_t>(0);
  // strftime answers 0 both for "too small" and for an empty result; a
  // generous last size ends the growing.
  for (size_t size = 64; size <= 4096; size *= 4) {
    std::string text(size, '\0');
    const size_t n = locale ? strftime_l(text.data(), size, format.c_str(), &when, locale)
                            : std::strftime(text.data(), size, format.c_str(), &when);
    if (n > 0) {
      text.resize(n);
      return text;
    }
  }
  return {};
}

}  // namespace

TRegionalSettings REGIONALSETTINGSFOR(const char* numeric_locale, const char* time_locale) {
  TRegionalSettings settings;
  apply_numeric(settings, numeric_locale);
  apply_time(settings, time_locale);
  return settings;
}

TRegionalSettings USERREGIONALSETTINGS() { return REGIONALSETTINGSFOR("", ""); }

std::string FORMATSHORTDATE(const std::tm& when, const TRegionalSettings& settings) {
  return format_time(settings.SHORTDATEFORMAT, when, settings);
}

std::string FORMATLONGTIME(const std::tm& when, const TRegionalSettings& settings) {
  return format_time(settings.LONGTIMEFORMAT, when, settings);
}

}  // namespace tallio
