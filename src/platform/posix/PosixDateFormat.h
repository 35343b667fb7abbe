#pragma once
// Dates as the user's locale writes them (strftime's "%x" under the
// LC_TIME of the environment), without changing the process's own locale.
#include "host/Dates.h"

namespace imagesaver::posix {

class PosixDateFormat : public IDateFormat {
 public:
  std::string ShortDate(const TDate& date) override;
};

}  // namespace imagesaver::posix
