#pragma once
// The caption template of a saver (CaptionFormat): text with tokens in
// braces that stand for what is known of the picture. A token the saver
// does not know stays as it is written, so a typing error shows.
#include <cstddef>
#include <functional>
#include <string>

#include "QelScreensaverClass/IniFile.h"

namespace imagesaver {

// What the tokens stand for. The date is asked for only when the template
// holds {date}, and once.
struct TCaptionFields {
  std::string caption;  // {caption}: the captions entry, else the file name without extension
  std::string name;     // {name}: the file name without folder and extension
  std::string folder;   // {folder}: the name of the picture's folder
  std::function<std::string()> date;  // {date}
};

// The longest caption drawn: what a captions entry can hold, as the
// profile functions read it.
constexpr std::size_t kMaxCaptionLength = TIniFile::kValueBufferSize - 1;

// The template with its tokens replaced, cut to kMaxCaptionLength.
std::string FormatCaption(const std::string& format, const TCaptionFields& fields);

// The name of the folder a file is in: "Holidays" for C:\Pics\Holidays\a.jpg,
// empty for a file at the top of a drive or of the file system.
std::string FolderName(const std::string& path, char delimiter);

}  // namespace imagesaver
