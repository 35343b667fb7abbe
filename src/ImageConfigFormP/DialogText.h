#pragma once
// Text rules of the settings dialog's controls: the spin edits, the links and
// the read-me, kept apart from any window so they can be checked directly.
#include <optional>
#include <string>

#include "base/AsciiText.h"

namespace imagesaver {

// An integer spin edit's range.
struct TSpinRange {
  int MinValue;
  int MaxValue;
};
inline constexpr TSpinRange IntervalRange{1, 1000};
inline constexpr TSpinRange SpeedRange{1, 5};

int ClampToRange(long long value, TSpinRange range);
// The value a spin edit's text stands for: an integer (an optional sign, then
// decimal digits) pulled into the range; any other text reads as the minimum.
int SpinEditValue(const std::string& text, TSpinRange range);
// What the edit may hold while the user types: its digits only.
std::string SpinEditDigits(const std::string& text);


// The address the shell may be asked to open for a link's hint, or nothing.
// Only web ("http://", "https://") and "mailto:" addresses qualify: a
// settings file can put anything into a link (a path, a program), and the
// shell would run it. Control characters disqualify an address; blanks and
// quotes are percent-encoded so the address stays one argument.
std::optional<std::string> OpenableLink(const std::string& hint);

// A text file as a memo holds it: every line ends in CR LF, whether the file
// separated its lines with CR LF, LF or CR.
std::string MemoTextOf(const std::string& fileContents);

}  // namespace imagesaver
