/*
 * Cuts paths by text alone, without asking the file system; the folder part and the file name
 * share one cut point, so joined they give the path back.
 */
#include "QelScreensaverClass/PathHelpers.h"

namespace imagesaver {
namespace {
std::size_t NameStart(const std::string& path, char delimiter) {
  std::size_t at = path.find_last_of(delimiter == '\\' ? std::string("\\:") : std::string(1, delimiter) + '\\');
  // Without a delimiter the whole path is the name and the folder part is empty.
  return at == std::string::npos ? 0 : at + 1;
}
}  // namespace

bool IsPathDelimiter(char c, char delimiter) { return c == delimiter || c == '\\'; }

bool IsRelativePath(const std::string& path) {
  // An empty path does not count as relative, nor does "C:pics", as the colon alone decides.
  return !path.empty() && path[0] != '\\' && path[0] != '/' && !(path.size() >= 2 && path[1] == ':');
}

std::string ExtractFileName(const std::string& path, char delimiter) {
  return path.substr(NameStart(path, delimiter));
}

std::string ExtractFilePath(const std::string& path, char delimiter) {
  return path.substr(0, NameStart(path, delimiter));
}

std::string NameWithoutExt(const std::string& path, char delimiter) {
  std::string name = ExtractFileName(path, delimiter);
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return name;
  // The search cannot fail, as the text comes from name itself; "a.b." gives "a".
  return name.substr(0, name.find(name.substr(dot)));
}

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

int PosText(const std::string& part, const std::string& text) {
  std::size_t at = LowerCase(text).find(LowerCase(part));
  // Lowering keeps each byte's place, so the position fits the original text too; an empty part
  // gives 1.
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace imagesaver
