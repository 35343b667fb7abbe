/*
 * Builds a picture's caption by replacing the tokens {caption}, {name}, {folder} and {date} in a
 * format string, and derives a folder's name from a path.
 */
#include "FullscreenFormP/CaptionFormat.h"

#include <optional>

#include "QelScreensaverClass/PathHelpers.h"

namespace imagesaver {

// Inserted values are not scanned again, so braces in a file name stay text. An unknown token is
// copied with its braces, and in "{a{name}" the first brace is text while {name} is replaced. The
// date callback runs only if {date} occurs, and once at most.
std::string FormatCaption(const std::string& format, const TCaptionFields& fields) {
  std::string out;
  std::optional<std::string> date;
  std::size_t i = 0;
  while (i < format.size() && out.size() < kMaxCaptionLength) {
    const std::size_t open = format.find('{', i);
    if (open == std::string::npos) {
      out.append(format, i, std::string::npos);
      break;
    }
    out.append(format, i, open - i);
    // A brace that another opens before it closes is text.
    const std::size_t close = format.find_first_of("{}", open + 1);
    if (close == std::string::npos || format[close] == '{') {
      out += '{';
      i = open + 1;
      continue;
    }
    const std::string token = format.substr(open + 1, close - open - 1);
    if (token == "caption") {
      out += fields.caption;
    } else if (token == "name") {
      out += fields.name;
    } else if (token == "folder") {
      out += fields.folder;
    } else if (token == "date") {
      if (!date) date = fields.date ? fields.date() : std::string();
      out += *date;
    } else {
      out.append(format, open, close - open + 1);
    }
    i = close + 1;
  }
  // The loop tests the length only between tokens, so the last append can overshoot.
  if (out.size() > kMaxCaptionLength) out.resize(kMaxCaptionLength);
  return out;
}

std::string FolderName(const std::string& path, char delimiter) {
  std::string folder = ExtractFilePath(path, delimiter);
  while (!folder.empty() && IsPathDelimiter(folder.back(), delimiter)) folder.pop_back();
  // A picture at the top of a drive is in no named folder.
  if (folder.size() == 2 && folder[1] == ':') return {};
  return ExtractFileName(folder, delimiter);
}

}  // namespace imagesaver
