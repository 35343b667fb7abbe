/*
 * Checks the setup script that InstallerScript builds from a TInstallerInput by reading its text
 * back, without running makensis. Input gives one sample full of characters that need escaping,
 * Lines cuts the script into lines, and Strings undoes the escapes so that tests can compare real
 * values. The tests pick lines by their exact beginning, two spaces of indent included, so a
 * change to the layout of the script has to be followed here. The bytes of SetupIcon are checked
 * at the end.
 */
#include <gtest/gtest.h>

#include <set>

#include "SaverMaker/InstallerScript.h"

namespace imagesaver::maker {
namespace {

TInstallerInput Input() {
  TInstallerInput in;
  in.name = "Sea $Views";
  in.author = "Ann \"Shutter\" Lee";
  in.website = "http://example.com/$x";
  in.folders = {"Beach\\", "Beach\\Day 1\\"};
  in.files = {"a.jpg", "Beach\\b$c.jpg", "Beach\\Day 1\\d.png", "tone.mp3"};
  in.music = true;
  // The run of x alone exceeds the 1000 bytes allowed for one string three times over, so the text
  // has to be split, and the two-byte letter after it has to survive that.
  std::string text = "[Set]\r\nScrName=Sea $Views\r\n" + std::string(3000, 'x') + "\xC3\xA4\r\n[Pictures]\r\n";
  // The mark stands where the path of the install folder belongs; the script writes $SettingsRoot
  // in its place.
  text += std::string(1, kInstallFolderMark) + "a.jpg=1\r\n" + kInstallFolderMark + "Beach\\=1\r\n";
  in.settingsText = text;
  in.bytes = 5000;
  in.maxFolderLength = 120;
  in.setupFile = "Sea $Views Setup.exe";
  in.iconFile = "setup.ico";
  return in;
}

// The quoted strings of a line of the script, as the setup program holds them.
std::vector<std::string> Strings(const std::string& line) {
  std::vector<std::string> strings;
  // After each string, at rests on its closing quote, so the search from at + 1 finds the next
  // opening one.
  for (std::size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1)) {
    std::string s;
    std::size_t i = at + 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '$') {
        s += '$';
        ++i;
      } else if (line[i] == '$' && i + 2 < line.size() && line[i + 1] == '\\') {
        // An escaped quote is taken here and so does not end the string: Ann $\"Shutter$\" Lee
        // becomes Ann "Shutter" Lee.
        const char c = line[i + 2];
        s += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
        i += 2;
      } else {
        // A single dollar sign stays, which keeps variables readable: $INSTDIR\b$$c.jpg becomes
        // $INSTDIR\b$c.jpg.
        s += line[i];
      }
    }
    strings.push_back(s);
    at = i;
  }
  return strings;
}

std::vector<std::string> Lines(const std::string& script) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < script.size();) {
    std::size_t end = script.find('\n', start);
    // A last line without a line break still counts; start then passes the end and the loop stops.
    if (end == std::string::npos) end = script.size();
    lines.push_back(script.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(InstallerScript, WritesTheSettingsFileAsGivenInPiecesTheSetupHolds) {
  const TInstallerInput in = Input();
  std::string written;
  for (const std::string& line : Lines(InstallerScript(in))) {
    // Must be tested before the shorter beginning below, which fits this line as well.
    if (line.rfind("  FileWrite $0 $SettingsRoot", 0) == 0) {
      written += kInstallFolderMark;
    } else if (line.rfind("  FileWrite $0 ", 0) == 0) {
      const auto strings = Strings(line);
      ASSERT_EQ(strings.size(), 1u) << line;
      EXPECT_LE(strings[0].size(), 1000u);
      written += strings[0];
    }
  }
  EXPECT_EQ(written, in.settingsText);
}

TEST(InstallerScript, UninstallsExactlyWhatItInstalls) {
  std::set<std::string> installed, removed, made, unmade;
  for (const std::string& line : Lines(InstallerScript(Input()))) {
    const auto strings = Strings(line);
    // Drops the 7 characters of /oname= to leave the path alone, so that it compares with the
    // Delete lines.
    if (line.rfind("  File \"/oname=$INSTDIR", 0) == 0) installed.insert(strings[0].substr(7));
    if (line.rfind("  Delete \"$INSTDIR\\", 0) == 0) removed.insert(strings[0]);
    if (line.rfind("  CreateDirectory \"$INSTDIR", 0) == 0) made.insert(strings[0]);
    // The backslash leaves out a line that removes the install folder itself.
    if (line.rfind("  RMDir \"$INSTDIR\\", 0) == 0) unmade.insert(strings[0]);
  }
  // The uninstaller removes itself too, as the installer writes it.
  EXPECT_EQ(removed.erase("$INSTDIR\\Uninstall.exe"), 1u);
  EXPECT_NE(InstallerScript(Input()).find("WriteUninstaller \"$INSTDIR\\Uninstall.exe\""), std::string::npos);
  const std::set<std::string> files{"$INSTDIR\\a.jpg", "$INSTDIR\\Beach\\b$c.jpg", "$INSTDIR\\Beach\\Day 1\\d.png",
                                    "$INSTDIR\\tone.mp3"};
  EXPECT_EQ(installed, files);
  EXPECT_EQ(removed, files);
  EXPECT_EQ(made, (std::set<std::string>{"$INSTDIR\\Beach", "$INSTDIR\\Beach\\Day 1"}));
  EXPECT_EQ(unmade, made);
}

TEST(InstallerScript, FillsEveryMarkOfTheTemplate) {
  const std::string script = InstallerScript(Input());
  for (const char* mark : {"@DEFINES@", "@INSTALL_MEDIA@", "@WRITE_SETTINGS@", "@ABOUT@", "@UNINSTALL_MEDIA@"}) {
    // A mark misspelt in this list would be missing from the script too, so it must first be found
    // in the template.
    EXPECT_NE(std::string(SetupTemplate()).find(mark), std::string::npos) << mark;
    EXPECT_EQ(script.find(mark), std::string::npos) << mark;
  }
  EXPECT_NE(script.find("!define SAVER_NAME \"Sea $$Views\""), std::string::npos);
  // Files makensis reads are named as they are.
  EXPECT_NE(script.find("!define SAVER_FILE \"Sea $Views.scr\""), std::string::npos);
  // The target path is a script string and doubles its dollar sign; the source path keeps the
  // single one.
  EXPECT_NE(script.find("File \"/oname=$INSTDIR\\Beach\\b$$c.jpg\" \"Beach\\b$c.jpg\""), std::string::npos);
  EXPECT_NE(script.find("\"Publisher\" \"Ann $\\\"Shutter$\\\" Lee\""), std::string::npos);
  EXPECT_NE(script.find("!define MAX_ROOT 120"), std::string::npos);
  // From the 5000 bytes of Input: 5000 / 1024 is about 4.9, so cutting off the fraction would give
  // 4.
  EXPECT_NE(script.find("!define SIZE_KB 5"), std::string::npos);
  EXPECT_NE(script.find("!define HAS_MUSIC 1"), std::string::npos);
}

TEST(InstallerScript, LeavesOutWhatTheAuthorDidNotGive) {
  TInstallerInput in = Input();
  in.author.clear();
  in.website.clear();
  in.music = false;
  const std::string script = InstallerScript(in);
  EXPECT_EQ(script.find("\"Publisher\""), std::string::npos);
  EXPECT_EQ(script.find("\"URLInfoAbout\""), std::string::npos);
  // Without music the define stays in the script with the value 0, unlike the two registry values,
  // which vanish.
  EXPECT_NE(script.find("!define HAS_MUSIC 0"), std::string::npos);
}

TEST(SetupIcon, IsAnIconFile) {
  const std::string icon = SetupIcon();
  ASSERT_GE(icon.size(), 6u);
  // The length is given because the literal begins with a zero byte, which would otherwise make
  // the string empty. The four bytes are the reserved word 0 and the type 1 of an icon file.
  EXPECT_EQ(icon.substr(0, 4), std::string("\0\0\1\0", 4));
}

}  // namespace
}  // namespace imagesaver::maker
