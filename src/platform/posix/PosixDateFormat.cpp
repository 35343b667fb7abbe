#include "platform/posix/PosixDateFormat.h"

#include <locale.h>

#include <ctime>

namespace imagesaver::posix {

std::string PosixDateFormat::ShortDate(const TDate& date) {
  std::tm tm{};
  tm.tm_year = date.Year - 1900;
  tm.tm_mon = date.Month - 1;
  tm.tm_mday = date.Day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  // The weekday, for a format that names it.
  std::tm filled = tm;
  if (std::mktime(&filled) != static_cast<std::time_t>(-1)) tm.tm_wday = filled.tm_wday;
  char text[128];
  std::size_t n = 0;
  // An environment naming a locale the system lacks writes it as C does.
  if (locale_t user = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
    n = ::strftime_l(text, sizeof text, "%x", &tm, user);
    ::freelocale(user);
  } else {
    n = std::strftime(text, sizeof text, "%x", &tm);
  }
  return n > 0 ? std::string(text, n) : IsoDate(date);
}

}  // namespace imagesaver::posix
