#pragma once
// Small text and path helpers shared by the settings, the media lists and
// the settings dialog.
#include <string>

namespace imagesaver {

// The file name without its folder; delimiter is the port's folder
// delimiter (on Windows a drive's ":" ends a folder too; a native port
// takes a backslash as a folder delimiter as well, so the Windows paths of
// a settings file keep working).
std::string ExtractFileName(const std::string& path, char delimiter = '\\');
// The folder part with its trailing delimiter, or empty.
std::string ExtractFilePath(const std::string& path, char delimiter = '\\');
// The name without folder, cut before the first place where its extension
// text occurs: "Sea Views.scr" gives "Sea Views", "a.b.b" gives "a".
std::string NameWithoutExt(const std::string& path, char delimiter = '\\');
// Whether c ends a folder name for a port with that delimiter.
bool IsPathDelimiter(char c, char delimiter);
// A path that starts neither with a drive ("C:") nor with a folder
// delimiter ("\Pics", "/home", "\\server"): it lies within some other folder.
bool IsRelativePath(const std::string& path);
// 1-based position of part in text, both compared in lower case; 0 when absent.
int PosText(const std::string& part, const std::string& text);
// ASCII letters in lower case; other bytes as they are.
std::string LowerCase(std::string text);

}  // namespace imagesaver
