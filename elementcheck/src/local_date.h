// Today's date as the date checks see it: the computer's local calendar date, or a date
// set for testing.
#pragma once

#include <optional>

namespace elemval {

struct CalendarDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31

  friend constexpr auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

CalendarDate local_date();

// While set, local_date() answers this date instead of the computer's.
void set_local_date_for_testing(std::optional<CalendarDate> date);

}  // namespace elemval
