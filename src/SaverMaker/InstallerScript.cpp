/*
 * Builds the NSIS script of one saver's setup program by filling the marks of the template with
 * lines made from the input. Text that the setup program itself will hold goes through Escaped,
 * while paths that makensis opens as it compiles go through Source unchanged. The settings text
 * becomes a run of FileWrite lines, cut at each install folder mark. Replace puts every block in
 * its place and throws when the template has no such mark.
 */
#include "SaverMaker/InstallerScript.h"

#include <stdexcept>

namespace imagesaver::maker {
namespace {

// Text the setup program holds at run time: "$", quotes and line breaks escaped.
std::string Escaped(const std::string& text) {
  // An NSIS escape begins with "$", so the backslashes of a path stay as they are and only a
  // dollar sign is doubled: "5$" becomes "5$$".
  std::string out;
  for (char c : text) {
    switch (c) {
      case '$': out += "$$"; break;
      case '"': out += "$\\\""; break;
      case '\r': out += "$\\r"; break;
      case '\n': out += "$\\n"; break;
      case '\t': out += "$\\t"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Quoted(const std::string& text) { return "\"" + Escaped(text) + "\""; }

// A file makensis reads: taken as written (names hold no quote).
std::string Source(const std::string& path) { return "\"" + path + "\""; }

// An entry of the saver's folder in the install folder, quoted.
std::string InstallPath(const std::string& entry, const char* before = "") {
  std::string path = Escaped(entry);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return std::string("\"") + before + "$INSTDIR\\" + path + "\"";
}

// A string of the setup program holds at most 1024 characters; the settings
// file's lines are written in pieces well within that, each cut where no
// multi-byte character is split.
constexpr std::size_t kPieceBytes = 400;

void WritePieces(std::string& script, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.size(), start + kPieceBytes);
    if (end < text.size()) {
      // Steps back until the bytes on both sides of the cut are ASCII. In plain ASCII text nothing
      // moves, so 1000 bytes are written as 400, 400 and 200.
      std::size_t cut = end;
      while (cut > start + 1 &&
             (static_cast<unsigned char>(text[cut]) >= 0x80 || static_cast<unsigned char>(text[cut - 1]) >= 0x80))
        --cut;
      if (cut > start + 1) end = cut;
    }
    script += "  FileWrite $0 " + Quoted(text.substr(start, end - start)) + "\n";
    start = end;
  }
}

// Writes the text between marks quoted and each mark as the bare variable $SettingsRoot, which
// Quoted would turn into plain text by doubling its "$". "a=", a mark and "b.jpg" give three
// FileWrite lines; two marks side by side give no empty line between them.
std::string WriteSettings(const std::string& text) {
  std::string script;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t mark = text.find(kInstallFolderMark, start);
    WritePieces(script, text.substr(start, (mark == std::string::npos ? text.size() : mark) - start));
    if (mark == std::string::npos) break;
    script += "  FileWrite $0 $SettingsRoot\n";
    start = mark + 1;
  }
  return script;
}

// The marks passed in end with their line break, so an empty block takes its whole line out of the
// script.
void Replace(std::string& text, const std::string& mark, const std::string& with) {
  const std::size_t at = text.find(mark);
  if (at == std::string::npos) throw std::logic_error("the setup template lacks " + mark);
  text.replace(at, mark.size(), with);
}

}  // namespace

std::string InstallerScript(const TInstallerInput& in) {
  std::string defines;
  defines += "!define SAVER_NAME " + Quoted(in.name) + "\n";
  defines += "!define SAVER_KEY " + Quoted("ImageSaver " + in.name) + "\n";
  defines += "!define SAVER_FILE " + Source(in.name + ".scr") + "\n";
  defines += "!define SETUP_FILE " + Source(in.setupFile) + "\n";
  defines += "!define SETUP_ICON " + Source(in.iconFile) + "\n";
  defines += "!define MAX_ROOT " + std::to_string(in.maxFolderLength) + "\n";
  // Rounds up to whole kilobytes: 1024 bytes give 1, 1025 give 2.
  defines += "!define SIZE_KB " + std::to_string((in.bytes + 1023) / 1024) + "\n";
  defines += std::string("!define HAS_MUSIC ") + (in.music ? "1" : "0") + "\n";

  std::string install, uninstall;
  for (const std::string& folder : in.folders) install += "  CreateDirectory " + InstallPath(folder) + "\n";
  for (const std::string& file : in.files) {
    install += "  File " + InstallPath(file, "/oname=") + " " + Source(file) + "\n";
    uninstall += "  Delete " + InstallPath(file) + "\n";
  }
  // Runs backwards so that "Beach\Dune" goes before "Beach": RMDir without /r removes only an
  // empty folder.
  for (auto it = in.folders.rbegin(); it != in.folders.rend(); ++it)
    uninstall += "  RMDir " + InstallPath(*it) + "\n";

  std::string about;
  // ${UNINSTALL_KEY} is left unescaped because makensis has to expand it.
  const std::string key = "HKLM \"${UNINSTALL_KEY}\" ";
  if (!in.author.empty()) about += "  WriteRegStr " + key + "\"Publisher\" " + Quoted(in.author) + "\n";
  if (!in.website.empty()) about += "  WriteRegStr " + key + "\"URLInfoAbout\" " + Quoted(in.website) + "\n";

  std::string script = SetupTemplate();
  Replace(script, "@DEFINES@\n", defines);
  Replace(script, "@INSTALL_MEDIA@\n", install);
  Replace(script, "@WRITE_SETTINGS@\n", WriteSettings(in.settingsText));
  Replace(script, "@ABOUT@\n", about);
  Replace(script, "@UNINSTALL_MEDIA@\n", uninstall);
  return script;
}

}  // namespace imagesaver::maker
