/*
 * Checks which folder a show takes its pictures from when none is named, and what such a show then
 * lists. A parameterized suite builds a small file system for each case and compares the choice of
 * DefaultPictureFolder, while plain tables feed the text helpers XdgPicturesDirectory and
 * ExpandHome directly. The FolderShow tests go the whole way through PrepareFolderShow, ending in
 * a picture list or in a message for an empty show. Paths use backslashes under C:\Home, but text
 * read from the desktop's file keeps its slashes, so some expected results mix the two.
 */
#include <gtest/gtest.h>

#include "QelScreensaverClass/PictureFolders.h"
#include "QelScreensaverClass/Screensaver.h"
#include "platform/headless/FakeRegistry.h"
#include "platform/headless/FakeSaverSystem.h"
#include "platform/headless/MemoryFileSystem.h"
#include "platform/posix/NativeCollation.h"

namespace imagesaver::testing {
namespace {

constexpr const char* kHome = "C:\\Home";

struct FolderCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores only.
  const char* name;
  // Files to make: path, then text (a folder when the path ends in "\").
  std::vector<std::pair<const char*, const char*>> files;
  // The folder that holds user-dirs.dirs; when empty, the .config folder of the home is used.
  const char* configHome;
  const char* expected;
};

class DefaultFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DefaultFolder, IsXScreensaversThenTheDesktopsThenPictures) {
  headless::MemoryFileSystem fs;
  fs.AddDirectory(kHome);
  for (const auto& [path, text] : GetParam().files) {
    // back() needs a path that is not empty, so every entry in files must name something.
    if (std::string(path).back() == '\\')
      fs.AddDirectory(path);
    else
      fs.AddFile(path, text);
  }
  EXPECT_EQ(DefaultPictureFolder(fs, TUserFolders{kHome, GetParam().configHome}), GetParam().expected);
}

const char* const kXsSettings = "C:\\Home\\.xscreensaver";
const char* const kUserDirs = "C:\\Home\\.config\\user-dirs.dirs";

// The sources are tried in turn, and one that names a missing folder is passed over. In
// xscreensaver_image_folder both sources name existing folders and the first wins, with the blanks
// after its path dropped. A desktop entry that means the home itself counts as none. The last
// resort, Pictures, is returned even when it does not exist, as in nothing_at_all. In
// configuration_elsewhere both user-dirs.dirs files are there, and only the one in C:\Conf counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultFolder,
    ::testing::Values(
        FolderCase{"only_pictures", {{"C:\\Home\\Pictures\\", ""}}, "", "C:\\Home\\Pictures"},
        FolderCase{"nothing_at_all", {}, "", "C:\\Home\\Pictures"},
        FolderCase{"xscreensaver_image_folder",
                   {{"C:\\Photos\\", ""},
                    {kXsSettings, "# comment\nmode:\t\trandom\nimageDirectory:\tC:\\Photos  \ntimeout: 0:10:00\n"},
                    {kUserDirs, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"},
                    {"C:\\Home\\Bilder\\", ""}},
                   "",
                   "C:\\Photos"},
        FolderCase{"xscreensaver_home_relative",
                   {{"C:\\Home\\Fotos\\", ""}, {kXsSettings, "imageDirectory: ~/Fotos\n"}},
                   "",
                   "C:\\Home\\Fotos"},
        FolderCase{"xscreensaver_folder_gone_then_desktop",
                   {{kXsSettings, "imageDirectory:\tC:\\Gone\n"},
                    {kUserDirs, "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"},
                    {"C:\\Home\\Bilder\\", ""}},
                   "",
                   "C:\\Home/Bilder"},
        FolderCase{"xscreensaver_empty",
                   {{kXsSettings, "imageDirectory:\t\n"},
                    {kUserDirs, "XDG_PICTURES_DIR=\"/Shared\"\n"},
                    {"C:\\Shared\\", ""}},
                   "",
                   "/Shared"},
        FolderCase{"desktop_says_home_itself",
                   {{kUserDirs, "XDG_PICTURES_DIR=\"$HOME/\"\n"}, {"C:\\Home\\Pictures\\", ""}},
                   "",
                   "C:\\Home\\Pictures"},
        FolderCase{"desktop_folder_missing",
                   {{kUserDirs, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"}},
                   "",
                   "C:\\Home\\Pictures"},
        FolderCase{"configuration_elsewhere",
                   {{"C:\\Conf\\user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Images\"\n"},
                    {kUserDirs, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"},
                    {"C:\\Home\\Images\\", ""},
                    {"C:\\Home\\Bilder\\", ""}},
                   "C:\\Conf",
                   "C:\\Home/Images"}),
    [](const auto& info) { return std::string(info.param.name); });

// The desktop writes its folders as the shell reads them.
TEST(DesktopFolders, ValueIsReadAsTheShellReadsIt) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Escaped quotes and dollar signs lose their backslash, quotes around the value are optional,
  // and leading blanks and a CR before the line end do no harm. An empty result means no usable
  // folder: the line is commented out, the path is relative, it is the bare home, or the key is
  // absent.
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" \\$Photos\"\n", "/home/me/My \"Best\" $Photos"},
      {"  XDG_PICTURES_DIR=\"/srv/photos\"\r\n", "/srv/photos"},
      {"XDG_PICTURES_DIR=$HOME/Plain\n", "/home/me/Plain"},
      {"#XDG_PICTURES_DIR=\"$HOME/Commented\"\n", ""},
      {"XDG_PICTURES_DIR=\"relative/path\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(XdgPicturesDirectory(c.text, "/home/me"), c.expected) << c.text;
}

TEST(HomeFolder, TildeStandsForIt) {
  // A tilde counts only at the start, alone or before a separator, so ~other and /abs/~ stay as
  // written. A home that ends in a slash must not give two, and with an empty home the text is
  // left alone.
  EXPECT_EQ(ExpandHome("~", "/home/me", '/'), "/home/me");
  EXPECT_EQ(ExpandHome("~/Photos", "/home/me", '/'), "/home/me/Photos");
  EXPECT_EQ(ExpandHome("~/Photos", "/home/me/", '/'), "/home/me/Photos");
  EXPECT_EQ(ExpandHome("~other/Photos", "/home/me", '/'), "~other/Photos");
  EXPECT_EQ(ExpandHome("/abs/~", "/home/me", '/'), "/abs/~");
  EXPECT_EQ(ExpandHome("~/x", "", '/'), "~/x");
}

// A show started with no argument, by a user whose home holds only a
// Pictures folder: those pictures, every option at its default.
class FolderShow : public ::testing::Test {
 protected:
  std::unique_ptr<TScreensaver> Saver() {
    // Each call makes a new saver with no settings file and no arguments, so one test can prepare
    // two shows over the same files.
    return std::make_unique<TScreensaver>(TSaverHost{fs, registry, collation, system}, "", std::vector<std::string>{});
  }
  headless::MemoryFileSystem fs;
  headless::FakeRegistry registry;
  posix::NativeCollation collation;
  headless::FakeSaverSystem system;
};

TEST_F(FolderShow, NoArgumentShowsThePicturesFolderOfTheHome) {
  fs.AddFile("C:\\Home\\Pictures\\b.jpg", "x");
  fs.AddFile("C:\\Home\\Pictures\\Holiday\\a.png", "x");
  // Lies in the home but outside Pictures, so it would appear in the list if the whole home were
  // read.
  fs.AddFile("C:\\Home\\Desktop\\c.jpg", "x");
  auto saver = Saver();
  saver->PrepareFolderShow({}, TUserFolders{kHome, ""});
  EXPECT_EQ(saver->Settings.PictureList,
            (TStringList{"C:\\Home\\Pictures\\b.jpg", "C:\\Home\\Pictures\\Holiday\\a.png"}));
  EXPECT_TRUE(saver->EmptyShowMessage.empty());
  // Comparing with a fresh TSaverSetting, not with written numbers, keeps the test valid when a
  // default changes.
  const TSaverSetting defaults;
  EXPECT_EQ(saver->Settings.ImageInterval, defaults.ImageInterval);
  EXPECT_EQ(saver->Settings.RandomImage, defaults.RandomImage);
  EXPECT_EQ(saver->Settings.AllowedStyles, defaults.AllowedStyles);
  EXPECT_EQ(saver->SettingsFile, nullptr);
}

TEST_F(FolderShow, NoPictureFoundSaysWhereItLooked) {
  fs.AddFile("C:\\Empty\\readme.txt", "x");
  auto saver = Saver();
  // One folder exists but holds no picture, the other does not exist. Both must be named in the
  // message, the second with its tilde expanded.
  saver->PrepareFolderShow({"C:\\Empty", "~\\Gone"}, TUserFolders{kHome, ""});
  EXPECT_TRUE(saver->Settings.PictureList.empty());
  EXPECT_EQ(saver->EmptyShowMessage, "No pictures found in C:\\Empty, C:\\Home\\Gone");

  auto withoutArguments = Saver();
  withoutArguments->PrepareFolderShow({}, TUserFolders{kHome, ""});
  // With no arguments the message names the default folder, though this home has none.
  EXPECT_EQ(withoutArguments->EmptyShowMessage, "No pictures found in C:\\Home\\Pictures");
}

}  // namespace
}  // namespace imagesaver::testing
