#pragma once
// Calendar dates as captions show them: a day of the local calendar, and
// the host's way to write one in the system's short date format.
#include <cstdio>
#include <string>

namespace imagesaver {

struct TDate {
  int Year = 0, Month = 0, Day = 0;
  friend bool operator==(const TDate&, const TDate&) = default;
};

class IDateFormat {
 public:
  virtual ~IDateFormat() = default;
  // The date in the system's short date format.
  virtual std::string ShortDate(const TDate& date) = 0;
};

// Year-month-day: the one format every reader understands, where no host
// says otherwise.
inline std::string IsoDate(const TDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text;
}

}  // namespace imagesaver
