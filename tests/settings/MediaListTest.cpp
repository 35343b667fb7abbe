/*
 * Checks how the entries of the media sections in a settings file become the saver's lists of
 * pictures, music, flash, video and web addresses. A test puts media files into the in-memory file
 * system and then gives the section text to Load, which writes it as the settings file and
 * prepares a saver whose lists are compared. Entries are checked against the file system during
 * that preparation, so files and the current folder must be set up before Load. The ResolveEntry
 * cases leave out the settings file and pass single entries straight to ResolveMediaEntry.
 */
#include <gtest/gtest.h>

#include "SaverFixture.h"

namespace imagesaver::testing {
namespace {

class MediaLists : public SaverTest {
 protected:
  // The builder's folder is looked up in the registry while a saver is prepared, so it is set
  // here, before a test can call Load. The sample folder then lies at D:\Builder\sample\.
  void SetUp() override { registry.SetDefault("Software\\Bramwick\\DaskelPro", std::string("D:\\Builder")); }
  std::unique_ptr<TScreensaver> Load(const std::string& sections) { return Prepared(sections); }
};

// The first equals sign of a line ends its key, so a file name that holds one is written with two
// stars instead: the key a**b.jpg stands for the file a=b.jpg.
TEST_F(MediaLists, DoubleStarStandsForEquals) {
  fs.AddFile("C:\\Pics\\a=b.jpg");
  auto saver = Load("[Pictures]\r\nC:\\Pics\\a**b.jpg=1\r\n");
  EXPECT_EQ(saver->Settings.PictureList, TStringList{"C:\\Pics\\a=b.jpg"});
}

// The entry is C:\Old\sun.jpg in each case; files says where a sun.jpg exists, and expected is the
// list that must come out.
struct FallbackCase {
  const char* name;
  std::vector<const char*> files;
  TStringList expected;
};

class MovedPicture : public MediaLists, public ::testing::WithParamInterface<FallbackCase> {};

// Only the file name is carried over to the other places: C:\Old\sun.jpg is tried as written, then
// as C:\Savers\sun.jpg, then as D:\Builder\sample\sun.jpg.
TEST_P(MovedPicture, IsFoundBesideTheProgramThenInTheSamples) {
  for (const char* f : GetParam().files) fs.AddFile(f);
  auto saver = Load("[Pictures]\r\nC:\\Old\\sun.jpg=1\r\n");
  EXPECT_EQ(saver->Settings.PictureList, GetParam().expected);
}

// The first two cases hold the file in two places at once, which proves the order of the search.
// The last one shows that a file in an unrelated folder is not found and the entry is dropped.
INSTANTIATE_TEST_SUITE_P(
    Places, MovedPicture,
    ::testing::Values(
        FallbackCase{"still_there", {"C:\\Old\\sun.jpg", "C:\\Savers\\sun.jpg"}, {"C:\\Old\\sun.jpg"}},
        FallbackCase{"program_folder", {"C:\\Savers\\sun.jpg", "D:\\Builder\\sample\\sun.jpg"},
                     {"C:\\Savers\\sun.jpg"}},
        FallbackCase{"builder_samples", {"D:\\Builder\\sample\\sun.jpg"}, {"D:\\Builder\\sample\\sun.jpg"}},
        FallbackCase{"nowhere", {"C:\\Elsewhere\\sun.jpg"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag is read as a number, so 0x0 switches off just as 0 does. A value that is no number,
// such as yes or nothing at all, leaves the entry on.
TEST_F(MediaLists, FlagZeroSwitchesOffAnythingElseLeavesOn) {
  for (const char* f : {"C:\\P\\a.jpg", "C:\\P\\b.jpg", "C:\\P\\c.jpg", "C:\\P\\d.jpg", "C:\\P\\e.jpg"}) fs.AddFile(f);
  auto saver = Load("[Pictures]\r\nC:\\P\\a.jpg=0\r\nC:\\P\\b.jpg=yes\r\nC:\\P\\c.jpg=\r\nC:\\P\\d.jpg=1\r\n"
                    "C:\\P\\e.jpg=0x0\r\n");
  EXPECT_EQ(saver->Settings.PictureList, (TStringList{"C:\\P\\b.jpg", "C:\\P\\c.jpg", "C:\\P\\d.jpg"}));
}

// The flag has to be looked up under x**y.jpg, the key in the file. A lookup under the converted
// name x=y.jpg would find no such key, and the 0 would be missed.
TEST_F(MediaLists, FlagIsReadUnderTheKeyAsWritten) {
  fs.AddFile("C:\\P\\x=y.jpg");
  auto saver = Load("[Pictures]\r\nC:\\P\\x**y.jpg=0\r\n");
  EXPECT_TRUE(saver->Settings.PictureList.empty());
}

TEST_F(MediaLists, PictureFolderExpandsJpegThenGifThenBmpSorted) {
  for (const char* f : {"C:\\Pics\\b.JPG", "C:\\Pics\\d.bmp", "C:\\Pics\\c.gif", "C:\\Pics\\a.jpg",
                        "C:\\Pics\\notes.txt", "C:\\Pics\\Sub\\z.jpg"})
    fs.AddFile(f);
  auto saver = Load("[Pictures]\r\nC:\\Pics\\=1\r\n");
  EXPECT_EQ(saver->Settings.PictureList,
            (TStringList{"C:\\Pics\\a.jpg", "C:\\Pics\\b.JPG", "C:\\Pics\\c.gif", "C:\\Pics\\d.bmp"}));
}

// Each extension forms its own group, heic before heif, which is why e.heic stands ahead of
// c.HEIF. Within a group the names are sorted, as a.avif and g.AVIF show; tiff is not taken.
TEST_F(MediaLists, PictureFolderAddsPngWebpHeicAvifAndJpegXlAfterTheOlderFormats) {
  for (const char* f : {"C:\\Pics\\e.heic", "C:\\Pics\\a.webp", "C:\\Pics\\b.png", "C:\\Pics\\z.jpg",
                        "C:\\Pics\\y.bmp", "C:\\Pics\\c.HEIF", "C:\\Pics\\d.PNG", "C:\\Pics\\x.gif",
                        "C:\\Pics\\f.tiff", "C:\\Pics\\h.jxl", "C:\\Pics\\g.AVIF", "C:\\Pics\\a.avif"})
    fs.AddFile(f);
  auto saver = Load("[Pictures]\r\nC:\\Pics\\=1\r\n");
  EXPECT_EQ(saver->Settings.PictureList,
            (TStringList{"C:\\Pics\\z.jpg", "C:\\Pics\\x.gif", "C:\\Pics\\y.bmp", "C:\\Pics\\b.png",
                         "C:\\Pics\\d.PNG", "C:\\Pics\\a.webp", "C:\\Pics\\e.heic", "C:\\Pics\\c.HEIF",
                         "C:\\Pics\\a.avif", "C:\\Pics\\g.AVIF", "C:\\Pics\\h.jxl"}));
}

// The closing backslash is what marks a folder. Without it C:\Pics is looked for as a file, and
// the folder of that name does not count; the second Load succeeds only because a file called Pics
// now lies beside the program.
TEST_F(MediaLists, FolderWithoutBackslashIsDroppedUnlessAFallbackFileHasItsName) {
  fs.AddFile("C:\\Pics\\a.jpg");
  EXPECT_TRUE(Load("[Pictures]\r\nC:\\Pics=1\r\n")->Settings.PictureList.empty());
  fs.AddFile("C:\\Savers\\Pics");
  EXPECT_EQ(Load("[Pictures]\r\nC:\\Pics=1\r\n")->Settings.PictureList, TStringList{"C:\\Savers\\Pics"});
}

TEST_F(MediaLists, DuplicatesDirectAndThroughFolders) {
  fs.AddFile("C:\\Pics\\a.jpg");
  fs.AddFile("C:\\Pics\\b.jpg");
  auto saver = Load("[Pictures]\r\nC:\\Pics\\A.JPG=1\r\nC:\\Pics\\a.jpg=1\r\nC:\\Pics\\=1\r\nC:\\Pics\\b.jpg=1\r\n");
  EXPECT_EQ(saver->Settings.PictureList,
            (TStringList{"C:\\Pics\\A.JPG", "C:\\Pics\\a.jpg", "C:\\Pics\\b.jpg", "C:\\Pics\\b.jpg"}));
}

// Letters beyond ASCII fold too, and a folder listed twice, or a folder of
// which a picture was listed before it, adds each picture once. (A native
// file system may hold names that differ only in case: the first stands.)
TEST_F(MediaLists, FoldersAddOnlyWhatTheListDoesNotHoldWhateverTheCase) {
  for (const char* f : {"C:\\Pics\\\xC3\x84rger.jpg", "C:\\Pics\\\xC3\xA4rger.jpg", "C:\\Pics\\\xC3\xA9t\xC3\xA9.jpg",
                        "C:\\Pics\\b.jpg"})
    fs.AddFile(f);
  // The first folder entry skips the picture listed before it and adds two names, spelled with the
  // folder as the entry writes it, C:\PICS\. The second entry means the same folder in another
  // spelling and finds nothing new.
  auto saver = Load("[Pictures]\r\nC:\\Pics\\\xC3\xA9t\xC3\xA9.jpg=1\r\nC:\\PICS\\=1\r\nC:\\Pics\\=1\r\n");
  EXPECT_EQ(saver->Settings.PictureList,
            (TStringList{"C:\\Pics\\\xC3\xA9t\xC3\xA9.jpg", "C:\\PICS\\b.jpg", "C:\\PICS\\\xC3\x84rger.jpg"}));
}

// A folder in the web list is read for its .url files, and each gives the address on its URL line.
// A shortcut without that line and a page that is no shortcut add nothing. The results take the
// folder's place in the list, ahead of the later entry.
TEST_F(MediaLists, WebFolderGivesTheAddressesOfItsShortcuts) {
  fs.AddFile("C:\\Links\\one.url", "[InternetShortcut]\r\nURL=http://one.example/\r\n");
  fs.AddFile("C:\\Links\\none.url", "[InternetShortcut]\r\nIconIndex=0\r\n");
  fs.AddFile("C:\\Links\\page.htm", "<html>");
  auto saver = Load("[Web]\r\nC:\\Links\\=1\r\nhttp://direct.example/=1\r\n");
  EXPECT_EQ(saver->Settings.WebList, (TStringList{"http://one.example/", "http://direct.example/"}));
}

// The web list drops entries marked (Resource) even when the file exists. The music list keeps
// them, mark included, if the file is found, here through the current folder. The mark must be
// spelled with a capital R; otherwise it is taken as part of a file name.
TEST_F(MediaLists, ResourceEntriesDependOnTheList) {
  fs.AddFile("C:\\Savers\\page.htm");
  fs.SetCurrentDirectory("C:\\Savers");
  auto saver = Load("[Web]\r\n(Resource) page.htm=1\r\n[Music]\r\n(Resource) page.htm=1\r\n(resource) page.htm=1\r\n"
                    "(Resource) gone.mp3=1\r\n");
  EXPECT_TRUE(saver->Settings.WebList.empty());
  EXPECT_EQ(saver->Settings.MusicList, TStringList{"(Resource) page.htm"});
}

TEST_F(MediaLists, MusicFolderIsKeptAsTheFolderName) {
  fs.AddFile("C:\\Tunes\\a.mp3");
  auto saver = Load("[Music]\r\nC:\\Tunes\\=1\r\nC:\\Gone\\=1\r\nhttps://radio.example/x=1\r\n");
  EXPECT_EQ(saver->Settings.MusicList, (TStringList{"C:\\Tunes\\", "https://radio.example/x"}));
}

// All five sections stand in one file, so a section read into the wrong field would show up as a
// foreign entry in another list.
TEST_F(MediaLists, EachSectionFillsItsOwnList) {
  for (const char* f : {"C:\\M\\p.jpg", "C:\\M\\m.mp3", "C:\\M\\f.swf", "C:\\M\\v.avi"}) fs.AddFile(f);
  auto saver = Load("[Pictures]\r\nC:\\M\\p.jpg=1\r\n[Music]\r\nC:\\M\\m.mp3=1\r\n[Flash]\r\nC:\\M\\f.swf=1\r\n"
                    "[Video]\r\nC:\\M\\v.avi=1\r\n[Web]\r\nhttp://w.example/=1\r\n");
  const TSaverSetting& s = saver->Settings;
  EXPECT_EQ(s.PictureList, TStringList{"C:\\M\\p.jpg"});
  EXPECT_EQ(s.MusicList, TStringList{"C:\\M\\m.mp3"});
  EXPECT_EQ(s.FlashList, TStringList{"C:\\M\\f.swf"});
  EXPECT_EQ(s.VideoList, TStringList{"C:\\M\\v.avi"});
  EXPECT_EQ(s.WebList, TStringList{"http://w.example/"});
}

// ResolveMediaEntry changes the string it is given; after is its content once the call returns,
// for refused entries too.
struct EntryCase {
  const char* entry;
  bool accepted;
  const char* after;
};

class ResolveEntry : public MediaLists, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ResolveEntry, NormalisesAndChecks) {
  fs.AddFile("C:\\Pics\\a.jpg");
  fs.AddFile("C:\\Savers\\moved.jpg");
  fs.AddFile("C:\\Savers\\rel.jpg");
  fs.SetCurrentDirectory("C:\\Savers");
  auto saver = MakeSaver();
  saver->ResolvePaths();
  std::string entry = GetParam().entry;
  EXPECT_EQ(saver->ResolveMediaEntry(entry), GetParam().accepted) << GetParam().entry;
  EXPECT_EQ(entry, GetParam().after);
}

// Stars are converted even in an entry that is then refused: **** comes back as ==. Text with ://
// passes unchecked, a relative name found in the current folder stays relative, and a moved file
// is rewritten to the place where it was found.
INSTANTIATE_TEST_SUITE_P(Entries, ResolveEntry,
                         ::testing::Values(EntryCase{"", false, ""}, EntryCase{"****", false, "=="},
                                           EntryCase{"x://y", true, "x://y"},
                                           EntryCase{"C:\\Pics\\", true, "C:\\Pics\\"},
                                           EntryCase{"C:\\Nope\\", false, "C:\\Nope\\"},
                                           EntryCase{"C:\\Pics\\a.jpg", true, "C:\\Pics\\a.jpg"},
                                           EntryCase{"rel.jpg", true, "rel.jpg"},
                                           EntryCase{"E:\\x\\moved.jpg", true, "C:\\Savers\\moved.jpg"},
                                           EntryCase{"E:\\x\\a**.jpg", false, "E:\\x\\a=.jpg"},
                                           EntryCase{"(Resource) C:\\Pics\\a.jpg", true, "(Resource) C:\\Pics\\a.jpg"},
                                           EntryCase{"(Resource) nothing.jpg", false, "(Resource) nothing.jpg"}));

// Relative names, as the author's kit writes them: what the current folder
// does not hold lies in the saver's own folder, file or folder alike, so the
// saver keeps its media wherever it is moved.
struct RelativeCase {
  const char* name;
  std::vector<const char*> files;
  const char* sections;
  TStringList pictures, music;
};

class RelativeEntry : public MediaLists, public ::testing::WithParamInterface<RelativeCase> {};

// The current folder differs from the saver's own folder, so the result tells which of the two
// supplied the file.
TEST_P(RelativeEntry, LiesInTheSaversFolderUnlessTheCurrentFolderHoldsIt) {
  fs.SetCurrentDirectory("D:\\Elsewhere");
  for (const char* f : GetParam().files) fs.AddFile(f);
  auto saver = Load(GetParam().sections);
  EXPECT_EQ(saver->Settings.PictureList, GetParam().pictures);
  EXPECT_EQ(saver->Settings.MusicList, GetParam().music);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RelativeEntry,
    ::testing::Values(
        RelativeCase{"file_and_song",
                     {"C:\\Savers\\a.jpg", "C:\\Savers\\tone.mp3"},
                     "[Pictures]\r\na.jpg=1\r\n[Music]\r\ntone.mp3=1\r\n",
                     {"C:\\Savers\\a.jpg"},
                     {"C:\\Savers\\tone.mp3"}},
        RelativeCase{"folder_expands_there",
                     {"C:\\Savers\\Beach\\b.jpg", "C:\\Savers\\Beach\\a.gif", "C:\\Savers\\Beach\\Day 1\\c.jpg"},
                     "[Pictures]\r\nBeach\\=1\r\nBeach\\Day 1\\=1\r\n",
                     {"C:\\Savers\\Beach\\b.jpg", "C:\\Savers\\Beach\\a.gif", "C:\\Savers\\Beach\\Day 1\\c.jpg"},
                     {}},
        RelativeCase{"file_in_a_subfolder_and_equals",
                     {"C:\\Savers\\Music\\x=y.mp3"},
                     "[Music]\r\nMusic\\x**y.mp3=1\r\n",
                     {},
                     {"C:\\Savers\\Music\\x=y.mp3"}},
        RelativeCase{"current_folder_first",
                     {"C:\\Savers\\a.jpg", "D:\\Elsewhere\\a.jpg", "D:\\Elsewhere\\Beach\\z.jpg",
                      "C:\\Savers\\Beach\\b.jpg"},
                     "[Pictures]\r\na.jpg=1\r\nBeach\\=1\r\n",
                     {"a.jpg", "Beach\\z.jpg"},
                     {}},
        RelativeCase{"nowhere", {"C:\\Other\\a.jpg"}, "[Pictures]\r\nBeach\\=1\r\nSub\\a.jpg=1\r\n", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imagesaver::testing
