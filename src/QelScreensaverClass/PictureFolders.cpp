/*
 * Turns the text of two desktop settings files into one folder to take pictures from.
 * DefaultPictureFolder does all the file reading and hands each text to a parser that works on the
 * text alone and answers with an empty string when it finds nothing usable. A folder taken from a
 * settings file is returned only if it exists; otherwise the search moves on to the next source.
 * The last fallback is returned without that check.
 */
#include "QelScreensaverClass/PictureFolders.h"

#include <string_view>

#include "QelScreensaverClass/PathHelpers.h"

namespace imagesaver {
namespace {

constexpr std::uint64_t kMaxSettingsBytes = 1u << 20;

// A carriage return counts as blank because EachLine cuts only at '\n', so a CRLF line still ends
// in one.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Calls line(text) for each line until it returns true.
template <typename F>
void EachLine(const std::string& text, F line) {
  // "a\nb" gives "a" and then "b": the missing last newline is replaced by the text's end. A text
  // that ends in a newline gives no extra empty line.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (line(std::string_view(text).substr(start, end - start))) return;
    start = end + 1;
  }
}

std::string Joined(const std::string& folder, const std::string& name, char delimiter) {
  if (!folder.empty() && IsPathDelimiter(folder.back(), delimiter)) return folder + name;
  return folder + delimiter + name;
}

}  // namespace

std::string ExpandHome(const std::string& path, const std::string& home, char delimiter) {
  if (path.empty() || path[0] != '~' || home.empty()) return path;
  if (path.size() == 1) return home;
  // "~name/x" is left as it stands, since only the user's own home is known here. A slash is
  // accepted even where the system's delimiter is another character.
  if (!IsPathDelimiter(path[1], delimiter) && path[1] != '/') return path;
  return Joined(home, path.substr(2), delimiter);
}

std::string XScreensaverImageDirectory(const std::string& text) {
  std::string found;
  EachLine(text, [&found](std::string_view line) {
    line = Trimmed(line);
    if (!line.empty() && line.front() == '*') line.remove_prefix(1);
    constexpr std::string_view kKey = "imageDirectory:";
    // substr stops at the line's end, so a line shorter than the key simply differs and needs no
    // length check.
    if (line.substr(0, kKey.size()) != kKey) return false;
    found = std::string(Trimmed(line.substr(kKey.size())));
    return true;
  });
  return found;
}

std::string XdgPicturesDirectory(const std::string& text, const std::string& home) {
  std::string found;
  EachLine(text, [&](std::string_view line) {
    line = Trimmed(line);
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    if (line.substr(0, kKey.size()) != kKey) return false;
    line.remove_prefix(kKey.size());
    // The value is written as the shell reads it: in double quotes, with
    // a backslash before a quote, a backslash or a dollar sign.
    std::string value;
    if (!line.empty() && line.front() == '"') {
      for (std::size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
        // The backslash is dropped and the next character taken literally, so an escaped quote
        // does not end the value. A backslash at the very end of the line has nothing to escape
        // and is kept.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
      }
    } else {
      value = std::string(line);
    }
    constexpr std::string_view kHome = "$HOME";
    if (value.compare(0, kHome.size(), kHome) == 0) {
      // "$HOME/Pictures" leaves "/Pictures", then "Pictures", which is joined to home.
      std::string rest = value.substr(kHome.size());
      while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      // The home folder itself is what the desktop writes for a folder it does not use.
      found = rest.empty() || home.empty() ? std::string() : Joined(home, rest, '/');
    } else if (!value.empty() && value.front() == '/') {
      found = value;
    }
    // The first line with the key ends the search, even when its value had neither accepted form
    // and found is still empty.
    return true;
  });
  return found;
}

std::string DefaultPictureFolder(IFileSystem& files, const TUserFolders& user) {
  const char delimiter = files.PathDelimiter();
  const auto usable = [&files](const std::string& folder) { return !folder.empty() && files.DirectoryExists(folder); };
  if (!user.home.empty()) {
    const std::string settings = Joined(user.home, ".xscreensaver", delimiter);
    if (auto text = files.ReadFileUpTo(settings, kMaxSettingsBytes)) {
      const std::string folder = ExpandHome(XScreensaverImageDirectory(*text), user.home, delimiter);
      if (usable(folder)) return folder;
    }
  }
  const std::string config = !user.configHome.empty() ? user.configHome
                             : !user.home.empty()     ? Joined(user.home, ".config", delimiter)
                                                      : std::string();
  if (!config.empty()) {
    if (auto text = files.ReadFileUpTo(Joined(config, "user-dirs.dirs", delimiter), kMaxSettingsBytes)) {
      const std::string folder = XdgPicturesDirectory(*text, user.home);
      if (usable(folder)) return folder;
    }
  }
  return Joined(user.home, "Pictures", delimiter);
}

}  // namespace imagesaver
