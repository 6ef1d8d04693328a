/*
 * Answers today's date from the local clock, broken down by localtime_r, unless a fixed date has
 * been set for tests.
 */
#include "local_date.h"

#include <ctime>

namespace elemval {
namespace {

std::optional<CalendarDate> g_fixed_date;

}  // namespace

CalendarDate local_date() {
  if (g_fixed_date) return *g_fixed_date;
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  return CalendarDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

void set_local_date_for_testing(std::optional<CalendarDate> date) { g_fixed_date = date; }

}  // namespace elemval
