/*
 * Checks the naming rules of the kit at three levels: SafeName makes one name fit for a file and a
 * settings key, CheckSaverName judges the name of a whole saver, and TSaverNames hands out names
 * that do not clash. The first two are tested name by name. The last keeps what it has given, so
 * its results depend on the calls before.
 */
#include <gtest/gtest.h>

#include "SaverMaker/SaverNames.h"

namespace imagesaver::maker {
namespace {

// Each pair holds a name as given and the safe name expected for it.
class SafeNames : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(SafeNames, AreWindowsFileNamesAndSettingsKeys) { EXPECT_EQ(SafeName(GetParam().first), GetParam().second); }

// Each forbidden character becomes one underscore, so a**b gets two. Device names such as CON are
// prefixed in either case and with an ending too, while console is left alone. The long name of
// 154 characters is cut to 100, 96 of the stem and the 4 of .jpg, so the ending survives.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeNames,
    ::testing::Values(std::pair<std::string, std::string>{"harbour.jpg", "harbour.jpg"},
                      std::pair<std::string, std::string>{"a=b.jpg", "a_b.jpg"},
                      std::pair<std::string, std::string>{"a**b.jpg", "a__b.jpg"},
                      std::pair<std::string, std::string>{"what?<now>|\"x\":y\\z/w.png", "what__now___x__y_z_w.png"},
                      std::pair<std::string, std::string>{"[1] sea.jpg", "_1] sea.jpg"},
                      std::pair<std::string, std::string>{";x.jpg", "_x.jpg"},
                      std::pair<std::string, std::string>{" x.jpg", "_x.jpg"},
                      std::pair<std::string, std::string>{"folder.", "folder_"},
                      std::pair<std::string, std::string>{"(Resource) x.jpg", "_Resource) x.jpg"},
                      std::pair<std::string, std::string>{"CON", "_CON"},
                      std::pair<std::string, std::string>{"com1.jpg", "_com1.jpg"},
                      std::pair<std::string, std::string>{"console.jpg", "console.jpg"},
                      std::pair<std::string, std::string>{"tab\there.jpg", "tab_here.jpg"},
                      std::pair<std::string, std::string>{"\xC3\x84rger.jpg", "\xC3\x84rger.jpg"},
                      std::pair<std::string, std::string>{"", "_"},
                      std::pair<std::string, std::string>{std::string(150, 'x') + ".jpg",
                                                          std::string(96, 'x') + ".jpg"}));

TEST(SaverName, MustNameBothFilesOfTheSaver) {
  // A result that tests false means the name is accepted; a dot inside is allowed.
  EXPECT_FALSE(CheckSaverName("Sea Views"));
  EXPECT_FALSE(CheckSaverName("Sea.Views"));
  for (const char* bad : {"", "a/b", "a=b", "CON", "SEAVIE~1", "My.scr Saver", "trailing "})
    EXPECT_TRUE(CheckSaverName(bad)) << bad;
}

TEST(SaverNamesInAFolder, AreUniqueAcrossFoldersWhateverTheCase) {
  TSaverNames names;
  // Takes the name without handing it out, so the next call already meets a clash, though its case
  // differs.
  names.Reserve("Sea Views.scr");
  EXPECT_EQ(names.File("", "sea views.SCR"), "sea views (2).SCR");
  EXPECT_EQ(names.File("", "a.jpg"), "a.jpg");
  // The folder does not matter for files: A.JPG in Beach clashes with a.jpg at the top.
  EXPECT_EQ(names.File("Beach\\", "A.JPG"), "A (2).JPG");
  // This name was itself just given out as A (2).JPG, so it gets a number of its own behind the
  // one it has.
  EXPECT_EQ(names.File("Beach\\", "a (2).jpg"), "a (2) (2).jpg");
  EXPECT_EQ(names.File("", "tempimagefile.jpg"), "_tempimagefile.jpg");
  // A folder may share a name with a file elsewhere, not beside it.
  EXPECT_EQ(names.Folder("", "a.jpg"), "a.jpg (2)");
  // Folders need to differ only from what lies beside them: BEACH clashes with Beach at the top,
  // while a Beach inside Beach is free.
  EXPECT_EQ(names.Folder("", "Beach"), "Beach");
  EXPECT_EQ(names.Folder("", "BEACH"), "BEACH (2)");
  EXPECT_EQ(names.Folder("Beach\\", "Beach"), "Beach");
}

}  // namespace
}  // namespace imagesaver::maker
