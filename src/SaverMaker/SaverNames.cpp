#include "SaverMaker/SaverNames.h"

#include <cstring>

#include "QelScreensaverClass/PathHelpers.h"
#include "base/AsciiText.h"

namespace imagesaver::maker {
namespace {

// Windows keeps a name within 255 characters and a path within 259; a
// saver's pictures lie a folder or two deep under wherever it is put.
constexpr std::size_t kMaxNameBytes = 100;

bool IsDeviceName(const std::string& name) {
  const std::string stem = FoldedName(name.substr(0, name.find('.')));
  static const char* const devices[] = {"con", "prn", "aux", "nul"};
  for (const char* d : devices)
    if (stem == d) return true;
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

// Cut where no multi-byte character is split: before an ASCII byte.
std::string CutTo(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t at = bytes;
  while (at > 0 && static_cast<unsigned char>(text[at]) >= 0x80) --at;
  return text.substr(0, at);
}

}  // namespace

std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

std::string SafeName(const std::string& wanted) {
  std::string name = wanted;
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"/\\|?*=", c)) c = '_';
  // Windows drops blanks and dots at the end; the profile functions trim
  // blanks, a "[" opens a section and a ";" a comment.
  if (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.back() = '_';
  if (!name.empty() && (name[0] == ' ' || name[0] == '[' || name[0] == ';')) name[0] = '_';
  // The saver's mark of an entry that names a resource.
  if (name.compare(0, 11, "(Resource) ") == 0) name[0] = '_';
  if (name.empty() || IsDeviceName(name)) name.insert(name.begin(), '_');
  if (name.size() > kMaxNameBytes) {
    std::string ext = FileExtension(name);
    if (ext.size() > 16) ext.clear();
    name = CutTo(name.substr(0, name.size() - ext.size()), kMaxNameBytes - ext.size()) + ext;
  }
  return name;
}

std::optional<std::string> CheckSaverName(const std::string& name) {
  if (name.empty()) return "the saver's name is empty";
  if (SafeName(name) != name)
    return "the saver's name \"" + name + "\" is no file name Windows takes, or holds \"=\" (try \"" +
           SafeName(name) + "\")";
  if (name.find('~') != std::string::npos) return "the saver's name may not hold \"~\" (Windows' short names do)";
  // The saver finds NAME.002 by cutting its own name before its extension's first place.
  if (NameWithoutExt(name + ".scr") != name) return "the saver's name may not hold \".scr\"";
  return std::nullopt;
}

void TSaverNames::Reserve(const std::string& name) {
  files_.insert(FoldedName(name));
  inFolder_[""].insert(FoldedName(name));
}

bool TSaverNames::Taken(const std::string& folder, const std::string& name, bool file) const {
  const std::string folded = FoldedName(name);
  if (file && files_.count(folded)) return true;
  const auto it = inFolder_.find(FoldedName(folder));
  return it != inFolder_.end() && it->second.count(folded);
}

std::string TSaverNames::Free(const std::string& folder, const std::string& safe, bool file) const {
  if (!Taken(folder, safe, file)) return safe;
  const std::string ext = file ? FileExtension(safe) : std::string();
  const std::string stem = safe.substr(0, safe.size() - ext.size());
  for (int n = 2;; ++n) {
    const std::string name = stem + " (" + std::to_string(n) + ")" + ext;
    if (!Taken(folder, name, file)) return name;
  }
}

std::string TSaverNames::File(const std::string& folder, const std::string& wanted) {
  std::string name = SafeName(wanted);
  // The restored copy of an encrypted picture is made under this name beside the saver.
  if (FoldedName(name).compare(0, 13, "tempimagefile") == 0) name.insert(name.begin(), '_');
  name = Free(folder, name, true);
  files_.insert(FoldedName(name));
  inFolder_[FoldedName(folder)].insert(FoldedName(name));
  return name;
}

std::string TSaverNames::Folder(const std::string& parent, const std::string& wanted) {
  const std::string name = Free(parent, SafeName(wanted), false);
  inFolder_[FoldedName(parent)].insert(FoldedName(name));
  return name;
}

}  // namespace imagesaver::maker
