/*
 * Checks the way from a program path to a settings file, from that file to the saver's Settings
 * record, and back to the file when it is saved. PrepareSaver works out the paths and the
 * builder's folder and then reads the options, while SaveSettings writes the record into the file
 * as it stands at that moment. Tests of saving therefore prepare a saver first, change its record
 * or the file, save, and then look at the raw text or read it again. The last tests use the table
 * of setting keys directly, without a saver.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "QelScreensaverClass/PathHelpers.h"
#include "SaverFixture.h"

namespace imagesaver::testing {
namespace {

using Paths = SaverTest;

// The program path is cut into a folder, which keeps its closing backslash, and a base name. The
// settings file is both joined with .002 added, and the scratch picture lies in the same folder.
TEST_F(Paths, SettingsFileIsNamedAfterTheProgram) {
  auto saver = MakeSaver("C:\\Savers\\Sea Views.scr");
  saver->ResolvePaths();
  EXPECT_EQ(saver->ProgramDirectory, "C:\\Savers\\");
  EXPECT_EQ(saver->BaseName, "Sea Views");
  EXPECT_EQ(saver->SettingsFileName, "C:\\Savers\\Sea Views.002");
  EXPECT_EQ(saver->Settings.ScratchPictureFile, "C:\\Savers\\tempimagefile");
}

// Windows may start a saver under its short 8.3 name. The base name then comes from the display
// name; taken from the path it would be SEAVIE~1, and the settings file would not be found.
TEST_F(Paths, ShortProgramNameReadsTheLongNamesSettings) {
  fs.AddFile("C:\\Savers\\Sea Views.002", "[Set]\r\nImageInterval=9\r\n");
  fs.SetDisplayName("C:\\SAVERS\\SEAVIE~1.SCR", "Sea Views.scr");
  auto saver = MakeSaver("C:\\SAVERS\\SEAVIE~1.SCR");
  saver->PrepareSaver();
  EXPECT_EQ(saver->BaseName, "Sea Views");
  EXPECT_EQ(saver->Settings.ImageInterval, 9);
}

// Windows can be set to hide known extensions, and the display name then comes without .scr, so
// the base name may not depend on there being one to cut.
TEST_F(Paths, DisplayNameWithoutExtensionStillGivesTheBaseName) {
  fs.SetDisplayName("C:\\S\\SEAVIE~1.SCR", "Sea Views");
  auto saver = MakeSaver("C:\\S\\SEAVIE~1.SCR");
  saver->ResolvePaths();
  EXPECT_EQ(saver->BaseName, "Sea Views");
}

// With no display name to ask for, the short name itself serves as the base name.
TEST_F(Paths, ShortNameWithoutDisplayNameKeepsItself) {
  auto saver = MakeSaver("C:\\S\\SEAVIE~1.SCR");
  saver->ResolvePaths();
  EXPECT_EQ(saver->BaseName, "SEAVIE~1");
}

// A key without a value here is never put into the registry, while a key with an empty text
// exists. The lookup treats the two differently.
struct BuilderCase {
  const char* name;
  std::optional<std::string> ownKey, proKey;
  bool proFolderExists;
  const char* expected;
};

class BuilderFolder : public SaverTest, public ::testing::WithParamInterface<BuilderCase> {};

// The registry key named after the saver is asked first, then the shared one, and only then the
// two fixed folders. All of this must be in place before ResolvePaths, which does the lookup.
TEST_P(BuilderFolder, ComesFromRegistryOrFixedFolders) {
  const BuilderCase& c = GetParam();
  if (c.ownKey) registry.SetDefault("Software\\Bramwick\\Sea Views", *c.ownKey);
  if (c.proKey) registry.SetDefault("Software\\Bramwick\\DaskelPro", *c.proKey);
  if (c.proFolderExists) fs.AddDirectory("C:\\Program Files\\daskel\\Screensaver Pro");
  auto saver = MakeSaver();
  saver->ResolvePaths();
  EXPECT_EQ(saver->BuilderDirectory, c.expected);
}

// Both constants are empty: kNone marks a key that is not set at all, while kNotString is stored
// in the registry as a default value that is not text.
const std::optional<std::string> kNone;
const std::optional<std::string> kNotString = std::nullopt;

// A key that exists ends the registry search even if its value is unusable, so D:\Pro is not taken
// in the third case. A value of one letter is too short to be a folder. The longer fixed folder is
// used only if it exists, the other one without a check, and a missing closing backslash is added.
INSTANTIATE_TEST_SUITE_P(
    Lookups, BuilderFolder,
    ::testing::Values(BuilderCase{"own_key", std::string("D:\\Own"), std::string("D:\\Pro"), false, "D:\\Own\\"},
                      BuilderCase{"pro_key", kNone, std::string("D:\\Pro"), false, "D:\\Pro\\"},
                      BuilderCase{"own_key_empty_value_no_fallthrough", std::string(""), std::string("D:\\Pro"),
                                  false, "C:\\Program Files\\daskel\\Screensaver\\"},
                      BuilderCase{"one_letter_value_is_too_short", std::string("D"), kNone, true,
                                  "C:\\Program Files\\daskel\\Screensaver Pro\\"},
                      BuilderCase{"none_pro_folder_exists", kNone, kNone, true,
                                  "C:\\Program Files\\daskel\\Screensaver Pro\\"},
                      BuilderCase{"none_at_all", kNone, kNone, false, "C:\\Program Files\\daskel\\Screensaver\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// A default value that is no text lets the search go on to the next key, in contrast to a text
// that is merely empty.
TEST_F(Paths, NonStringDefaultCountsAsMissingKey) {
  registry.SetDefault("Software\\Bramwick\\Sea Views", kNotString);
  registry.SetDefault("Software\\Bramwick\\DaskelPro", std::string("E:\\Pro"));
  auto saver = MakeSaver();
  saver->ResolvePaths();
  EXPECT_EQ(saver->BuilderDirectory, "E:\\Pro\\");
}

// The extension is found first and its text is then searched for from the left: a.b.b has the
// extension .b, which first occurs after a. A dot in a folder name is no extension, and a drive
// colon ends the path as a backslash does.
TEST(PathHelpers, NameWithoutExtCutsAtTheFirstExtensionText) {
  EXPECT_EQ(NameWithoutExt("C:\\S\\Sea Views.scr"), "Sea Views");
  EXPECT_EQ(NameWithoutExt("a.b.b"), "a");
  EXPECT_EQ(NameWithoutExt("C:\\S.d\\plain"), "plain");
  EXPECT_EQ(NameWithoutExt("C:name.scr"), "name");
  EXPECT_EQ(NameWithoutExt("/home/u/a.scr", '/'), "a");
}

// Positions count from 1, so the w of hello world is at 7 and 0 means not found. The text searched
// for comes first, and an empty one is found at 1.
TEST(PathHelpers, PosTextIgnoresCase) {
  EXPECT_EQ(PosText("WORLD", "hello world"), 7);
  EXPECT_EQ(PosText("x", "abc"), 0);
  EXPECT_EQ(PosText("", "abc"), 1);
}

using LoadSettings = SaverTest;

TEST_F(LoadSettings, NoFileGivesEveryDefault) {
  auto saver = MakeSaver();
  saver->PrepareSaver();
  TSaverSetting defaults;
  const TSaverSetting& s = saver->Settings;
  EXPECT_EQ(s.ImageInterval, 3);
  EXPECT_TRUE(s.RandomImage);
  EXPECT_TRUE(s.PlayMusic && s.LoopMusic && s.MousePress && s.KeyboardPress);
  EXPECT_FALSE(s.MouseMove || s.ShowCursor || s.StetchImage);
  EXPECT_EQ(s.FontName, "MS Sans Serif");
  EXPECT_EQ(s.FontColor, 16777215u);
  EXPECT_EQ(s.ScrName, "Screensaver Setting");
  EXPECT_EQ(s.FlashQuality, 1);
  EXPECT_EQ(s.WebMaxInterval, 15);
  EXPECT_EQ(s.Back_Image_Path, "C:\\Program Files\\daskel\\Screensaver\\background\\");
  EXPECT_EQ(s.Back_Image_Filename, "");
  // Of the 128 styles, number 0 and numbers 119 to 122 are off by default, which leaves 123.
  EXPECT_EQ(s.AllowedStyles.count(), 123u);
  EXPECT_TRUE(s.PictureList.empty() && s.MusicList.empty() && s.WebList.empty());
  EXPECT_EQ(s.X, defaults.X);
}

struct TransitionCase {
  const char* name;
  const char* section;
  std::vector<int> off;  // styles switched off beyond 0 and 119..122
};

class Transitions : public SaverTest, public ::testing::WithParamInterface<TransitionCase> {};

// The expected set starts from the defaults and loses the styles of the case, so a style switched
// on or off by mistake fails as well.
TEST_P(Transitions, SwitchOffStyleKeyDivThree) {
  auto saver = Prepared(GetParam().section);
  TStyleSet expected = DefaultAllowedStyles();
  for (int s : GetParam().off) expected.reset(s);
  EXPECT_EQ(saver->Settings.AllowedStyles, expected);
}

// A key divided by 3, rounded down, gives the style: 30 means 10, 5 means 1, 381 means 127, the
// highest, and $c is 12 and means 4. 384 would be 128 and is ignored, as are negative keys. A
// value of 1 changes nothing, so 31=1 does not undo 30=0, although both mean style 10.
INSTANTIATE_TEST_SUITE_P(
    Keys, Transitions,
    ::testing::Values(TransitionCase{"off_and_on", "[Transitions]\r\n30=0\r\n31=1\r\n", {10}},
                      TransitionCase{"on_only", "[Transitions]\r\n30=1\r\n", {}},
                      TransitionCase{"not_numbers_or_negative", "[Transitions]\r\nabc=0\r\n-3=0\r\n0=0\r\n", {}},
                      TransitionCase{"highest_and_beyond", "[Transitions]\r\n381=0\r\n384=0\r\n5=0\r\n", {127, 1}},
                      TransitionCase{"empty_value_is_off", "[Transitions]\r\n9=\r\nA=0\r\n$c=0\r\n", {3, 4}},
                      TransitionCase{"empty_section", "[Transitions]\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers may be written in hex, so 0x0A is 10. A position of 7 is out of range and becomes 0, and
// a background name without a folder gets the builder's folder in front.
TEST_F(LoadSettings, OptionRules) {
  auto saver = Prepared(
      "[Set]\r\nImageInterval=0x0A\r\nBack_Image_Filename=back.jpg\r\nMediaPlayerMp3=1\r\nScrName=Mine\r\n"
      "BackgroundColor=255\r\n[Caption]\r\nPosition=7\r\nFontName=Tahoma\r\n");
  const TSaverSetting& s = saver->Settings;
  EXPECT_EQ(s.ImageInterval, 10);
  EXPECT_EQ(s.Position, 0);
  EXPECT_EQ(s.FontName, "Tahoma");
  EXPECT_EQ(s.ScrName, "Mine");
  EXPECT_EQ(s.BackgroundColor, 255u);
  EXPECT_EQ(s.Back_Image_Filename, saver->BuilderDirectory + "back.jpg");
  EXPECT_TRUE(s.MediaPlayerMp3);
}

// Positions from 0 to 5 are kept. Others are not moved to the nearest limit but become 0, so 6
// gives 0 and not 5. Each round writes the file anew and prepares a new saver.
TEST_F(LoadSettings, PositionInRangeAndOutOfIt) {
  for (auto [text, expected] : std::vector<std::pair<const char*, int>>{
           {"3", 3}, {"5", 5}, {"1", 1}, {"0", 0}, {"6", 0}, {"-1", 0}, {"256", 0}, {"x", 0}}) {
    fs.AddFile("C:\\Savers\\Sea Views.002", std::string("[Caption]\r\nPosition=") + text + "\r\n");
    auto saver = MakeSaver();
    saver->PrepareSaver();
    EXPECT_EQ(saver->Settings.Position, expected) << text;
  }
}

// A background picture the saver took along is found beside it, as moved
// media are; one that is where the file says, or nowhere, stays as read.
TEST_F(LoadSettings, MovedBackgroundIsFoundBesideTheSaver) {
  registry.SetDefault("Software\\Bramwick\\DaskelPro", std::string("D:\\Builder"));
  fs.AddFile("C:\\Savers\\back.jpg");
  fs.AddFile("C:\\Savers\\tiles.png");
  fs.AddFile("D:\\Builder\\tiles.png");
  // A bare name first gets the builder's folder in front, and the saver's folder is tried only if
  // no file is there. That is why tiles.png, present in both, comes from D:\Builder, while
  // back.jpg comes from C:\Savers. If neither has the file, the name with the builder's folder
  // remains.
  for (auto [written, expected] : std::vector<std::pair<const char*, const char*>>{
           {"back.jpg", "C:\\Savers\\back.jpg"},
           {"E:\\Old\\back.jpg", "C:\\Savers\\back.jpg"},
           {"tiles.png", "D:\\Builder\\tiles.png"},
           {"gone.jpg", "D:\\Builder\\gone.jpg"},
           {"E:\\Old\\gone.jpg", "E:\\Old\\gone.jpg"}}) {
    fs.AddFile("C:\\Savers\\Sea Views.002", std::string("[Set]\r\nBack_Image_Filename=") + written + "\r\n");
    auto saver = MakeSaver();
    saver->PrepareSaver();
    EXPECT_EQ(saver->Settings.Back_Image_Filename, expected) << written;
  }
}

// A name with a drive gets no folder in front, even if the file does not exist. An interval that
// is no number falls back to the default of 3.
TEST_F(LoadSettings, BackgroundFileWithDriveStaysWhole) {
  auto saver = Prepared("[Set]\r\nBack_Image_Filename=D:\\pics\\back.jpg\r\nImageInterval=ten\r\n");
  EXPECT_EQ(saver->Settings.Back_Image_Filename, "D:\\pics\\back.jpg");
  EXPECT_EQ(saver->Settings.ImageInterval, 3);
}

// The handler is called during PrepareSaver, so it must be set before that, and the test expects
// exactly one call.
TEST_F(LoadSettings, Mp3FlagReachesThePlaylist) {
  fs.AddFile("C:\\Savers\\Sea Views.002", "[Set]\r\nMediaPlayerMp3=1\r\n");
  auto saver = MakeSaver();
  std::vector<bool> told;
  saver->OnMediaPlayerMp3 = [&](bool v) { told.push_back(v); };
  saver->PrepareSaver();
  EXPECT_EQ(told, std::vector<bool>{true});
}

// The keys added beyond the builder's: on with "1", off with "0"; anything
// else reads as off, the default, which shows every saver as it was.
struct NewKeyCase {
  const char* name;
  const char* value;
  bool on;
};

class NewSwitches : public SaverTest, public ::testing::WithParamInterface<NewKeyCase> {};

// The table pairs each key with its field, so a key read into the wrong field fails. Prepared
// replaces the settings file every time, which leaves one key in it per round.
TEST_P(NewSwitches, ReadOnlyOneAsOn) {
  const std::pair<const char*, bool TSaverSetting::*> keys[] = {
      {"ShuffleDeck", &TSaverSetting::ShuffleDeck}, {"AllMonitors", &TSaverSetting::AllMonitors},
      {"BlurFill", &TSaverSetting::BlurFill},       {"Interactive", &TSaverSetting::Interactive},
      {"PanZoom", &TSaverSetting::PanZoom}};
  for (const auto& [key, field] : keys) {
    auto saver = Prepared(std::string("[Set]\r\n") + key + "=" + GetParam().value + "\r\n");
    EXPECT_EQ(saver->Settings.*field, GetParam().on) << key;
  }
}

// The value is read as a number and compared with 1, so 0x1 and a 1 between blanks are on. 2 and
// -1 are off, although neither is zero.
INSTANTIATE_TEST_SUITE_P(
    Values, NewSwitches,
    ::testing::Values(NewKeyCase{"one", "1", true}, NewKeyCase{"zero", "0", false},
                      NewKeyCase{"blank_around_one", " 1 ", true}, NewKeyCase{"hex_one", "0x1", true},
                      NewKeyCase{"two", "2", false}, NewKeyCase{"minus_one", "-1", false},
                      NewKeyCase{"yes", "yes", false}, NewKeyCase{"true", "true", false},
                      NewKeyCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadSettings, NewKeysAreOffWithoutTheirLines) {
  auto saver = Prepared("[Set]\r\nImageInterval=4\r\n");
  const TSaverSetting& s = saver->Settings;
  EXPECT_FALSE(s.ShuffleDeck || s.AllMonitors || s.BlurFill || s.Interactive || s.PanZoom);
  EXPECT_EQ(s.CaptionFormat, "");
  EXPECT_EQ(s.PanZoomAmount, 15);
}

// The rule is the reverse of the one for the other added switches: only 0 turns it off, while a
// missing line, a text such as no, or 2 leaves it on.
TEST_F(LoadSettings, ColourManagementIsOnUnlessSwitchedOff) {
  for (const auto& [line, on] : {std::pair{"", true}, {"ColourManage=1\r\n", true}, {"ColourManage=0\r\n", false},
                                 {"ColourManage=no\r\n", true}, {"ColourManage=2\r\n", true}}) {
    auto saver = Prepared(std::string("[Set]\r\n") + line);
    EXPECT_EQ(saver->Settings.ColourManage, on) << line;
  }
}

// The line under [Caption] comes first and still must not win. The names in braces stay as they
// are, since loading does not fill them in.
TEST_F(LoadSettings, CaptionFormatIsTakenAsWrittenAndOnlyFromSet) {
  auto saver = Prepared("[Caption]\r\nCaptionFormat=wrong section\r\n[Set]\r\nCaptionFormat={name}, {date}\r\n");
  EXPECT_EQ(saver->Settings.CaptionFormat, "{name}, {date}");
  // A value longer than the profile functions return is cut as they cut it.
  auto longer = Prepared("[Set]\r\nCaptionFormat=" + std::string(5000, 'x') + "\r\n");
  // The last place of the buffer belongs to the closing zero, hence one character less. The 5000
  // characters must exceed the buffer, or nothing would be cut.
  EXPECT_EQ(longer->Settings.CaptionFormat.size(), TIniFile::kValueBufferSize - 1);
}

using SaveSettings = SaverTest;

// The media must still open the file byte for byte, with the new sections after them. The counts
// cover only keys that SaveSettings writes; Author is a known key but not one of these, so it
// stays absent. [captions] is a different section from [Caption] and is left alone.
TEST_F(SaveSettings, FileWithOnlyMediaGainsEveryKeyAndKeepsItsMedia) {
  const std::string media = "[Pictures]\r\nC:\\Pics\\a.jpg=1\r\n[captions]\r\na.jpg=Sun\r\n";
  auto saver = Prepared(media);
  ASSERT_TRUE(saver->SaveSettings());
  std::string written = *fs.ReadFile("C:\\Savers\\Sea Views.002");
  EXPECT_EQ(written.compare(0, media.size(), media), 0);
  auto reread = MakeSaver();
  reread->PrepareSaver();
  TIniFile ini(fs, "C:\\Savers\\Sea Views.002");
  EXPECT_EQ(ini.ReadSection("Set").size(), 66u);
  EXPECT_EQ(ini.ReadSection("Caption").size(), 11u);
  EXPECT_EQ(ini.ReadString("Set", "ScrName", ""), "Screensaver Setting");
  EXPECT_EQ(ini.ReadString("Caption", "FontColor", ""), "16777215");
  EXPECT_EQ(ini.ReadString("Set", "Author", "absent"), "absent");
  EXPECT_EQ(ini.ReadString("captions", "a.jpg", ""), "Sun");
}

// Known keys are changed in their place and missing ones are added at the end of their section,
// ahead of the blank line before [Transitions]. Unknown lines keep even their blanks, and a
// missing [Caption] section is created.
TEST_F(SaveSettings, WritesInOrderAndKeepsForeignBytes) {
  const std::string original =
      "; builder notes\r\n[Set]\r\nImageInterval=5\r\nUnknownKey = kept \r\n\r\n[Transitions]\r\n30=0\r\n"
      "[Builder]\r\nWhatever=1\r\n";
  auto saver = Prepared(original);
  saver->Settings.ImageInterval = 12;
  ASSERT_TRUE(saver->SaveSettings());
  std::string written = *fs.ReadFile("C:\\Savers\\Sea Views.002");
  for (const char* kept : {"; builder notes\r\n", "\r\nUnknownKey = kept \r\n", "\r\n\r\n[Transitions]\r\n30=0\r\n",
                           "[Builder]\r\nWhatever=1\r\n"})
    EXPECT_NE(written.find(kept), std::string::npos) << kept;
  EXPECT_NE(written.find("ImageInterval=12\r\n"), std::string::npos);
  // The first keys of each group in their order of writing.
  std::size_t stetch = written.find("StetchImage="), random = written.find("RandomImage="),
              mouse = written.find("MouseMove="), splash = written.find("SplashImage="),
              caption = written.find("[Caption]\r\nForceHide=0\r\nPosition=0\r\nX=10\r\nY=10\r\n");
  EXPECT_LT(stetch, random);
  EXPECT_LT(random, mouse);
  EXPECT_LT(mouse, splash);
  EXPECT_LT(splash, written.find("[Transitions]"));
  EXPECT_NE(caption, std::string::npos);
}

// The lines a fresh file gains, in the order they are written: new keys are
// appended to their section, so this order is the file's layout.
TEST_F(SaveSettings, FreshFileGetsEveryKeyWithItsDefaultInOrder) {
  auto saver = Prepared("");
  ASSERT_TRUE(saver->SaveSettings());
  const std::string written = *fs.ReadFile("C:\\Savers\\Sea Views.002");
  // The file is compared as one text, so a key that is added, dropped or moved needs the same
  // change here, and in the tests that count 66 keys in [Set] and 11 in [Caption]. The empty
  // background name shows that no folder is put in front of nothing.
  const char* const lines[] = {
      "[Set]", "StetchImage=0", "RandomImage=1", "AllowReverseTransition=0", "ClearOldImage=0", "PlayMusic=1",
      "RandomMusic=0", "LoopMusic=1", "ImageInterval=3", "BackgroundColor=0", "EffectSpeed2=3", "PicturePath=",
      "MusicPath=", "MouseMove=0", "MousePress=1", "KeyboardPress=1", "ShowCursor=0", "OnlyEscKeyExit=0",
      "FlashRandom=0", "FlashMute=0", "FlashSize=0", "FlashQuality=1", "FlashColor=0", "FlashStopTime=10",
      "FlashDownloadTime=20", "VideoRandom=0", "VideoMute=0", "VideoSize=0", "VideoDownloadTime=20",
      "VideoShowStatus=1", "VideoPreview=0", "FlashPreview=1", "WebRandom=1", "WebImage=1", "WebSound=1",
      "WebVideo=1", "WebScript=1", "WebActiveX=1", "WebOffline=0", "WebHideScrollBar=1", "WebFlatBorder=1",
      "WebStopPopup=1", "WebInterval=10", "WebMaxInterval=15", "WebShowStatus=1", "RandomPosition=0",
      "ScrName=Screensaver Setting", "BuildName=", "BuildAuthor=", "BuildWebsite=", "BuildEmail=", "IconFile=",
      "ImageEncrypt=0", "HideDaskelText=0", "Build_NotCreateIcons=0", "Build_DisableSetupPrompt=0",
      "Build_AddPassword=0", "NoUserSetting=0", "Back_Mode_UseColor=1", "Back_Image_UseTiled=1",
      "Back_Image_Filename=", "Back_Image_Path=C:\\Program Files\\daskel\\Screensaver\\background\\",
      "MediaPlayerMp3=0", "TransparentMode=0", "TransparentModeColor=0", "ShowSplash=0", "SplashImage=",
      "[Caption]", "ForceHide=0", "Position=0", "X=10", "Y=10", "FontName=MS Sans Serif", "FontSize=9",
      "FontColor=16777215", "FontBold=0", "FontItalic=0", "FontUnderline=0", "FontStrikeout=0",
  };
  std::string expected;
  for (const char* line : lines) expected += std::string(line) + "\r\n";
  EXPECT_EQ(written, expected);
}

// These keys are read but not written by SaveSettings, so the lines must stay as they were, even
// yes, which reads as off, and ShuffleDeck=1, although the record now says false.
TEST_F(SaveSettings, LeavesTheNewKeysAlone) {
  const std::string set = "[Set]\r\nShuffleDeck=1\r\nAllMonitors=yes\r\nCaptionFormat={name}\r\n";
  auto saver = Prepared(set);
  // Even changed in the record, they are not the dialog's to write.
  saver->Settings.BlurFill = true;
  saver->Settings.ShuffleDeck = false;
  ASSERT_TRUE(saver->SaveSettings());
  const std::string written = *fs.ReadFile("C:\\Savers\\Sea Views.002");
  EXPECT_EQ(written.rfind(set, 0), 0u) << written;
  EXPECT_EQ(written.find("BlurFill"), std::string::npos);
  TIniFile ini(fs, "C:\\Savers\\Sea Views.002");
  // The 66 keys that are written, plus the three lines that were there before.
  EXPECT_EQ(ini.ReadSection("Set").size(), 66u + 3u);
}

// The folder is added on loading, so the record holds the full path and saving writes that. Read
// again, the path has a drive and is not extended a second time.
TEST_F(SaveSettings, BackgroundFileIsStoredWithItsPrefix) {
  registry.SetDefault("Software\\Bramwick\\DaskelPro", std::string("D:\\Builder"));
  auto saver = Prepared("[Set]\r\nBack_Image_Filename=back.jpg\r\n");
  ASSERT_TRUE(saver->SaveSettings());
  TIniFile ini(fs, "C:\\Savers\\Sea Views.002");
  EXPECT_EQ(ini.ReadString("Set", "Back_Image_Filename", ""), "D:\\Builder\\back.jpg");
  EXPECT_EQ(ini.ReadString("Set", "Back_Image_Path", ""), "D:\\Builder\\background\\");
}

// The values are picked to be awkward: a negative number, a colour that needs all 32 bits without
// a sign, letters beyond ASCII, the highest valid position, and an equals sign, which needs no
// stars in a value because only the first one splits the line.
TEST_F(SaveSettings, RoundTripKeepsEveryValue) {
  auto saver = Prepared("");
  TSaverSetting& s = saver->Settings;
  s.StetchImage = true;
  s.ImageInterval = -4;
  s.BackgroundColor = 0xFFFFFFFF;
  s.FontName = "Ölgemälde Sans";
  s.Position = 5;
  s.WebStopPopup = false;
  s.SplashImage = "C:\\x=y.jpg";
  ASSERT_TRUE(saver->SaveSettings());
  auto reread = MakeSaver();
  reread->PrepareSaver();
  const TSaverSetting& r = reread->Settings;
  EXPECT_TRUE(r.StetchImage);
  EXPECT_EQ(r.ImageInterval, -4);
  EXPECT_EQ(r.BackgroundColor, 0xFFFFFFFFu);
  EXPECT_EQ(r.FontName, "Ölgemälde Sans");
  EXPECT_EQ(r.Position, 5);
  EXPECT_FALSE(r.WebStopPopup);
  EXPECT_EQ(r.SplashImage, "C:\\x=y.jpg");
}

// The new text takes the old file's place in a single replace step, so when that step fails the
// old content is still whole and the caller is told by false.
TEST_F(SaveSettings, FailureLeavesTheOldFileAndIsReported) {
  const std::string original = "[Set]\r\nImageInterval=5\r\n";
  auto saver = Prepared(original);
  saver->Settings.ImageInterval = 6;
  fs.FailNextReplace();
  EXPECT_FALSE(saver->SaveSettings());
  EXPECT_EQ(*fs.ReadFile("C:\\Savers\\Sea Views.002"), original);
}

// SaveSettings has to read the file again before it merges its keys. Writing back the text from
// the time of loading would lose the second picture and the caption.
TEST_F(SaveSettings, KeepsWhatAnotherProgramWroteWhileTheDialogWasOpen) {
  auto saver = Prepared("[Set]\r\nImageInterval=5\r\n[Pictures]\r\nC:\\Pics\\a.jpg=1\r\n");
  // The builder adds a picture and a caption while the settings dialog is open.
  fs.AddFile("C:\\Savers\\Sea Views.002",
             "[Set]\r\nImageInterval=5\r\n[Pictures]\r\nC:\\Pics\\a.jpg=1\r\nC:\\Pics\\b.jpg=1\r\n"
             "[captions]\r\nb.jpg=New\r\n");
  saver->Settings.ImageInterval = 8;
  ASSERT_TRUE(saver->SaveSettings());
  TIniFile ini(fs, "C:\\Savers\\Sea Views.002");
  EXPECT_EQ(ini.ReadSection("Pictures"), (std::vector<std::string>{"C:\\Pics\\a.jpg", "C:\\Pics\\b.jpg"}));
  EXPECT_EQ(ini.ReadString("captions", "b.jpg", ""), "New");
  EXPECT_EQ(ini.ReadString("Set", "ImageInterval", ""), "8");
  EXPECT_EQ(ini.ReadSection("Set").size(), 66u);
}

// If the three bytes of the mark were taken as part of the first line, [Set] would not be
// recognised: its values would be lost on reading and a second section added on saving.
TEST_F(SaveSettings, Utf8MarkIsReadPastAndKept) {
  auto saver = Prepared("\xEF\xBB\xBF[Set]\r\nImageInterval=5\r\n[Caption]\r\nPosition=3\r\n");
  EXPECT_EQ(saver->Settings.ImageInterval, 5);
  EXPECT_EQ(saver->Settings.Position, 3);
  ASSERT_TRUE(saver->SaveSettings());
  const std::string written = *fs.ReadFile("C:\\Savers\\Sea Views.002");
  EXPECT_EQ(written.rfind("\xEF\xBB\xBF[Set]\r\nImageInterval=5\r\n", 0), 0u);
  // The mark fills positions 0 to 2 and [Set] starts at 3, so a search from 4 can find only a
  // second one.
  EXPECT_EQ(written.find("[Set]", 4), std::string::npos) << "a second section Set";
  EXPECT_EQ(written.find("[Caption]\r\nPosition=3\r\n"), written.rfind("[Caption]"));
}

// The file must stay as it is and the caller must learn of it, since the changed interval is then
// not stored.
TEST_F(SaveSettings, ReadOnlyFileIsNotWritten) {
  const std::string original = "[Set]\r\nImageInterval=5\r\n";
  auto saver = Prepared(original);
  fs.SetReadOnly("C:\\Savers\\Sea Views.002");
  saver->Settings.ImageInterval = 6;
  EXPECT_FALSE(saver->SaveSettings());
  EXPECT_EQ(*fs.ReadFile("C:\\Savers\\Sea Views.002"), original);
}

// Something other than a regular file under this name counts as no settings, so the defaults
// apply. FileExists must still be false after saving, which shows that no regular file was put in
// its place.
TEST_F(SaveSettings, PipeUnderTheSettingsNameIsNeitherReadNorReplaced) {
  fs.AddSpecialFile("C:\\Savers\\Sea Views.002");
  auto saver = MakeSaver();
  saver->PrepareSaver();
  EXPECT_EQ(saver->Settings.ImageInterval, 3);
  saver->Settings.ImageInterval = 6;
  EXPECT_FALSE(saver->SaveSettings());
  EXPECT_FALSE(fs.FileExists("C:\\Savers\\Sea Views.002"));
}

// An unreadable file is not the same as a missing one. Both give the defaults, but a missing file
// is created on saving, while here saving must refuse, or the defaults would replace settings that
// could not be read.
TEST_F(SaveSettings, UnreadableFileIsNotOverwritten) {
  fs.AddFile("C:\\Savers\\Sea Views.002", "[Set]\r\nImageInterval=5\r\n");
  fs.SetUnreadable("C:\\Savers\\Sea Views.002");
  auto saver = MakeSaver();
  saver->PrepareSaver();
  EXPECT_EQ(saver->Settings.ImageInterval, 3);
  EXPECT_FALSE(saver->SaveSettings());
  // The file has to be readable again before its content can be compared.
  fs.SetUnreadable("C:\\Savers\\Sea Views.002", false);
  EXPECT_EQ(*fs.ReadFile("C:\\Savers\\Sea Views.002"), "[Set]\r\nImageInterval=5\r\n");
}

// The key table as programs that write settings files see it: every key
// the saver writes reads back as written, and the kinds say how values read.
TEST(SettingKeyTable, EveryKeyReadsBackWhatWasWritten) {
  TSaverSetting changed;
  changed.StetchImage = true;
  changed.ShuffleDeck = true;
  changed.ImageInterval = 42;
  changed.BackgroundColor = 0x123456;
  changed.Position = 4;
  changed.FontName = "Tahoma";
  changed.Author = "Someone";
  changed.WebMaxInterval = -7;
  headless::MemoryFileSystem files;
  TIniFile ini(files, "C:\\x.002");
  const auto keys = SettingKeys();
  // Keys are addressed by their index in the table, and this writes all of them, including
  // ShuffleDeck and Author, which SaveSettings leaves out.
  for (std::size_t i = 0; i < keys.size(); ++i) WriteSettingKey(ini, i, changed);
  TSaverSetting read;
  const TSaverSetting defaults;
  for (std::size_t i = 0; i < keys.size(); ++i) ReadSettingKey(ini, i, defaults, read);
  EXPECT_TRUE(read.StetchImage);
  EXPECT_TRUE(read.ShuffleDeck);
  EXPECT_EQ(read.ImageInterval, 42);
  EXPECT_EQ(read.BackgroundColor, 0x123456u);
  EXPECT_EQ(read.Position, 4);
  EXPECT_EQ(read.FontName, "Tahoma");
  EXPECT_EQ(read.Author, "Someone");
  EXPECT_EQ(read.WebMaxInterval, -7);
  // Equal numbers show that the table uses no section besides these two and names no key twice
  // within one, as a repeated key would take up a single line.
  EXPECT_EQ(ini.ReadSection("Set").size() + ini.ReadSection("Caption").size(), keys.size());
}

// RandomImage and ShuffleDeck are both on or off but differ in kind, because an unclear value is
// read differently. The saved flag is false for the two keys that SaveSettings does not write.
TEST(SettingKeyTable, KindsSayHowTheSaverReads) {
  struct Expected {
    const char* section;
    const char* name;
    TSettingKind kind;
    bool saved;
  };
  const Expected cases[] = {
      {"Set", "RandomImage", TSettingKind::YesNo, true},   {"Set", "ShuffleDeck", TSettingKind::Switch, false},
      {"Set", "ImageInterval", TSettingKind::Number, true}, {"Set", "BackgroundColor", TSettingKind::Colour, true},
      {"Caption", "Position", TSettingKind::Place, true},   {"Set", "Author", TSettingKind::Text, false},
      {"Caption", "FontName", TSettingKind::Text, true},
  };
  for (const Expected& e : cases) {
    const auto keys = SettingKeys();
    const auto it = std::find_if(keys.begin(), keys.end(), [&](const TSettingKeyInfo& k) {
      return std::string(k.section) == e.section && std::string(k.name) == e.name;
    });
    // A missing key must end the test here, because the next lines read through the iterator.
    ASSERT_NE(it, keys.end()) << e.name;
    EXPECT_EQ(it->kind, e.kind) << e.name;
    EXPECT_EQ(it->savedBySaver, e.saved) << e.name;
  }
}

}  // namespace
}  // namespace imagesaver::testing
