// The settings dialog's behaviour, driven through a view without a window.
#include <gtest/gtest.h>

#include <memory>

#include "FakeConfigForm.h"
#include "ImageConfigFormP/ImageConfigFormP.h"

namespace imagesaver {
namespace {

using C = TConfigControl;
using testing::FakeConfigFormView;
using testing::FakeShell;
using testing::MemoryFiles;

// The closing backslash matters, as PutReadme appends the bare file name to this folder.
const std::string kBuilder = "C:\\Program Files\\daskel\\Screensaver\\";

// Shared state of the dialog tests. The form works on the fixture's own settings object, and the
// save callback appends a copy of it to saved, so a test can compare what stood in settings at
// each OK with what it holds later. The usual order is to fill settings and files, call Show,
// change the view as a user would, then call a click handler on the form.
class ConfigForm : public ::testing::Test {
 protected:
  // Opens the dialog on the current settings, as the program does.
  TDistributeConfigForm& Show() {
    // Another call replaces the form but keeps the view, with any marks and texts already in it.
    form = std::make_unique<TDistributeConfigForm>(
        view, settings,
        [this] {
          // The copy is taken before the result is returned, so a save that reports failure is
          // counted in saved too.
          saved.push_back(settings);
          // Read at each save rather than when the form is built, so a test can turn saving off
          // and on again for the same form.
          return saves;
        },
        kBuilder, files, shell);
    // Fills the controls from settings, so a test has to set its values before calling Show; edits
    // to the view belong after it.
    form->FormShow();
    return *form;
  }
  // Call this before Show, since the memo and the Readme tab are settled by the time Show returns.
  void PutReadme(const std::string& contents) { files.files[kBuilder + "readme.txt"] = contents; }
  // Clicks a check box the way the user does: the mark flips, then the
  // box's click handler runs.
  void Click(C box) {
    // The handler works from the mark as it stands, so the flip has to come first. The same
    // handler runs for whichever box is given, not just the cursor box.
    view.SetChecked(box, !view.Checked(box));
    form->ShowCursorCheckClick();
  }

  TSaverSetting settings;
  FakeConfigFormView view;
  MemoryFiles files;
  FakeShell shell;
  std::vector<TSaverSetting> saved;
  bool saves = true;
  // Declared last so that it is destroyed first, while the view, files, shell and settings it was
  // built with still exist.
  std::unique_ptr<TDistributeConfigForm> form;
};

// --- values shown and saved -------------------------------------------------

struct SpinCase {
  // Values as they might stand in a stored file, so they may lie outside the ranges of 1 to 1000
  // for the interval and 1 to 5 for the speed.
  int interval, speed;
  std::string shownInterval, shownSpeed;
  int savedInterval, savedSpeed;
};

class SpinValues : public ConfigForm, public ::testing::WithParamInterface<SpinCase> {};

// Nothing is typed between showing and OK, so a stored value out of range is corrected merely by
// accepting the dialog: an interval of 5000 with a speed of 0 is shown as 1000 and 1, and those
// are saved.
TEST_P(SpinValues, AreClampedWhenShownAndSavedAsShown) {
  const SpinCase& c = GetParam();
  settings.ImageInterval = c.interval;
  settings.EffectSpeed2 = c.speed;
  Show()._BtnOKClick();
  EXPECT_EQ(view.Text(C::IntervalEdit), c.shownInterval);
  EXPECT_EQ(view.Text(C::SpeedEdit), c.shownSpeed);
  // An ASSERT, not an EXPECT: the lines below index saved[0], which does not exist if no save took
  // place.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].ImageInterval, c.savedInterval);
  EXPECT_EQ(saved[0].EffectSpeed2, c.savedSpeed);
}

// Both limits are tried from each side: 1 and 1000 stay as they are, while 0 rises to 1 and 1001
// drops to 1000. The speed does the same around 5, with 6 and 9 both becoming 5.
INSTANTIATE_TEST_SUITE_P(Dialog, SpinValues,
                         ::testing::Values(SpinCase{3, 3, "3", "3", 3, 3}, SpinCase{0, 9, "1", "5", 1, 5},
                                           SpinCase{5000, 0, "1000", "1", 1000, 1},
                                           SpinCase{-7, -1, "1", "1", 1, 1}, SpinCase{1, 1, "1", "1", 1, 1},
                                           SpinCase{1000, 5, "1000", "5", 1000, 5},
                                           SpinCase{1001, 6, "1000", "5", 1000, 5}));

struct TypedCase {
  std::string typed;
  // Serves the speed as well, which gets the same text and differs only in its upper limit.
  int savedInterval;
};

class TypedInterval : public ConfigForm, public ::testing::WithParamInterface<TypedCase> {};

// Text that is not wholly a number counts as the minimum, so "12x" gives 1 and not 12. A number
// out of range goes to the nearer limit: "-5" gives 1 and "1001" gives 1000.
TEST_P(TypedInterval, IsReadAsAnIntegerInRangeOrAsTheMinimum) {
  Show();
  view.SetText(C::IntervalEdit, GetParam().typed);
  view.SetText(C::SpeedEdit, GetParam().typed);
  form->_BtnOKClick();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].ImageInterval, GetParam().savedInterval);
  // Both fields share the minimum of 1, so capping the expected interval at 5 gives the expected
  // speed: "7" saves 7 and 5, "+4" saves 4 and 4, "abc" saves 1 and 1.
  EXPECT_EQ(saved[0].EffectSpeed2, std::min(GetParam().savedInterval, 5));
}

// The twenty nines do not fit even in 64 bits; they must end at the upper limit, not wrap round or
// fall back to the minimum as unreadable text does.
INSTANTIATE_TEST_SUITE_P(Dialog, TypedInterval,
                         ::testing::Values(TypedCase{"", 1}, TypedCase{"abc", 1}, TypedCase{"12x", 1},
                                           TypedCase{"7", 7}, TypedCase{"+4", 4}, TypedCase{"-5", 1},
                                           TypedCase{"0", 1}, TypedCase{"1001", 1000},
                                           TypedCase{"99999999999999999999", 1000}));

TEST_F(ConfigForm, ChangedControlsAreSavedAsChanged) {
  Show();
  view.SetChecked(C::StretchRadio, true);
  view.SetChecked(C::NormalizeRadio, true);
  view.SetSelectedColor(RGB(0, 128, 128));
  view.SetText(C::IntervalEdit, "42");
  view.SetText(C::SpeedEdit, "2");
  form->_BtnOKClick();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(saved[0].StetchImage);
  EXPECT_FALSE(saved[0].RandomImage);
  EXPECT_EQ(saved[0].BackgroundColor, RGB(0, 128, 128));
  EXPECT_EQ(saved[0].ImageInterval, 42);
  EXPECT_EQ(saved[0].EffectSpeed2, 2);
}

struct ChoiceCase {
  bool stretch, random;
  TColor background;
};

class Choices : public ConfigForm, public ::testing::WithParamInterface<ChoiceCase> {};

// Each setting is shown by a pair of radio buttons, and both are checked here: one carries the
// value and the other its opposite. OK without a change must then give back the same three values.
TEST_P(Choices, AreShownAndSavedUnchanged) {
  const ChoiceCase& c = GetParam();
  settings.StetchImage = c.stretch;
  settings.RandomImage = c.random;
  settings.BackgroundColor = c.background;
  Show();
  EXPECT_EQ(view.Checked(C::StretchRadio), c.stretch);
  EXPECT_EQ(view.Checked(C::OriginalRadio), !c.stretch);
  EXPECT_EQ(view.Checked(C::RandomizeRadio), c.random);
  EXPECT_EQ(view.Checked(C::NormalizeRadio), !c.random);
  EXPECT_EQ(view.SelectedColor(), c.background);
  form->_BtnOKClick();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].StetchImage, c.stretch);
  EXPECT_EQ(saved[0].RandomImage, c.random);
  EXPECT_EQ(saved[0].BackgroundColor, c.background);
}

INSTANTIATE_TEST_SUITE_P(Dialog, Choices,
                         ::testing::Values(ChoiceCase{false, true, 0}, ChoiceCase{true, false, RGB(255, 0, 0)},
                                           ChoiceCase{true, true, RGB(1, 2, 3)},
                                           ChoiceCase{false, false, 16777215}));

// Pins the order inside OK: controls into settings, then the save callback, then the close. A
// callback run too early would record the old MouseMove, and a close before it would make
// closedWhenSaved 1.
TEST_F(ConfigForm, OkCopiesBeforeSavingAndClosesAfter) {
  settings.MouseMove = true;
  Show();
  view.SetChecked(C::MouseMoveCheck, false);
  // A value the close counter does not take, so a callback that did not run can be told from one
  // that ran with the dialog still open.
  int closedWhenSaved = -1;
  // A second form over the same view, with a callback that also notes the close counter. FormShow
  // is deliberately not called on it, as that would set the mouse box again from settings, where
  // MouseMove is still true.
  form = std::make_unique<TDistributeConfigForm>(
      view, settings,
      [&] {
        closedWhenSaved = view.closed;
        saved.push_back(settings);
        return true;
      },
      kBuilder, files, shell);
  form->_BtnOKClick();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_FALSE(saved[0].MouseMove);
  EXPECT_EQ(closedWhenSaved, 0);
  EXPECT_EQ(view.closed, 1);
  EXPECT_TRUE(view.warnings.empty());
}

// A read-only settings file: the user is told, and the dialog stays for
// another try or a cancel.
TEST_F(ConfigForm, OkThatCannotSaveSaysSoAndStaysOpen) {
  saves = false;
  Show()._BtnOKClick();
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(view.warnings, std::vector<std::string>{kSaveFailedText});
  EXPECT_EQ(view.closed, 0);
  // The same form is tried again without being shown anew. The second save makes two entries in
  // saved, because the failed one left its copy there as well.
  saves = true;
  form->_BtnOKClick();
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_EQ(view.closed, 1);
}

TEST_F(ConfigForm, OkLeavesEveryOtherSettingAlone) {
  settings.MusicList = {"C:\\a.mp3"};
  settings.Position = 2;
  settings.FontName = "Arial";
  settings.X = 77;
  settings.Back_Image_Filename = "C:\\b\\back.jpg";
  settings.ScrName = "Sea Views";
  settings.LoopMusic = false;
  // A copy is needed because the form writes into settings itself; comparing with settings
  // afterwards would compare the result with itself.
  const TSaverSetting before = settings;
  Show()._BtnOKClick();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].MusicList, before.MusicList);
  EXPECT_EQ(saved[0].Position, 2);
  EXPECT_EQ(saved[0].FontName, "Arial");
  EXPECT_EQ(saved[0].X, 77);
  EXPECT_EQ(saved[0].Back_Image_Filename, before.Back_Image_Filename);
  EXPECT_EQ(saved[0].ScrName, "Sea Views");
  EXPECT_FALSE(saved[0].LoopMusic);
}

// The settings object is checked as well as the save list, since an edit copied into it would live
// on in the program even though nothing was saved.
TEST_F(ConfigForm, CancelClosesWithoutCopyingOrSaving) {
  settings.ImageInterval = 12;
  Show();
  view.SetText(C::IntervalEdit, "99");
  view.SetChecked(C::StretchRadio, true);
  form->Button1Click();
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(view.closed, 1);
  EXPECT_EQ(settings.ImageInterval, 12);
  EXPECT_FALSE(settings.StetchImage);
}

// --- the music and caption boxes ---------------------------------------------

struct MusicCase {
  int entries;
  bool playMusic;
  bool visible, checked, saved;
};

class MusicBox : public ConfigForm, public ::testing::WithParamInterface<MusicCase> {};

// A hidden box is also an unmarked one, and OK saves the mark regardless. With no entries and
// PlayMusic true, the box is hidden and PlayMusic is saved as false.
TEST_P(MusicBox, ShowsOnlyWithMusicAndSavesItsMark) {
  const MusicCase& c = GetParam();
  // The same song repeated, as only the number of entries matters here.
  settings.MusicList.assign(c.entries, "C:\\Music\\song.mp3");
  settings.PlayMusic = c.playMusic;
  Show()._BtnOKClick();
  EXPECT_EQ(view.Visible(C::PlayMusicCheck), c.visible);
  EXPECT_EQ(view.Checked(C::PlayMusicCheck), c.checked);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].PlayMusic, c.saved);
}

INSTANTIATE_TEST_SUITE_P(Dialog, MusicBox,
                         ::testing::Values(MusicCase{0, true, false, false, false},
                                           MusicCase{0, false, false, false, false},
                                           MusicCase{1, true, true, true, true},
                                           MusicCase{3, false, true, false, false}));

struct CaptionCase {
  int position;
  bool forceHide;
  bool visible, checked, savedForceHide;
};

class CaptionBox : public ConfigForm, public ::testing::WithParamInterface<CaptionCase> {};

// The box says "show" while the setting says "hide", so the value is turned round both ways.
// Position 0 hides and unmarks the box, so even a stored ForceHide of false is saved as true; at
// position 3 the same false gives a marked box and stays false.
TEST_P(CaptionBox, ShowsOnlyWithACaptionAndSavesTheInverseOfItsMark) {
  const CaptionCase& c = GetParam();
  settings.Position = static_cast<std::uint8_t>(c.position);
  settings.ForceHide = c.forceHide;
  Show()._BtnOKClick();
  EXPECT_EQ(view.Visible(C::CaptionCheck), c.visible);
  EXPECT_EQ(view.Checked(C::CaptionCheck), c.checked);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].ForceHide, c.savedForceHide);
}

INSTANTIATE_TEST_SUITE_P(Dialog, CaptionBox,
                         ::testing::Values(CaptionCase{0, false, false, false, true},
                                           CaptionCase{0, true, false, false, true},
                                           CaptionCase{3, false, true, true, false},
                                           CaptionCase{5, true, true, false, true}));

// One song and a position other than 0 keep both boxes visible. Without them the boxes would be
// unmarked from the start, and the same values would be saved whether or not the unchecking
// worked.
TEST_F(ConfigForm, UncheckingTheShownBoxesIsSaved) {
  settings.MusicList = {"C:\\a.mp3"};
  settings.Position = 1;
  Show();
  view.SetChecked(C::PlayMusicCheck, false);
  view.SetChecked(C::CaptionCheck, false);
  form->_BtnOKClick();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_FALSE(saved[0].PlayMusic);
  EXPECT_TRUE(saved[0].ForceHide);
}

// --- exit conditions ---------------------------------------------------------

struct ExitCase {
  bool showCursor, escOnly;
  // True only when neither showCursor nor escOnly is set; either one alone is enough to grey the
  // three boxes.
  bool enabled;
};

class ExitInterlock : public ConfigForm, public ::testing::WithParamInterface<ExitCase> {};

// The three marks are mixed on purpose, so that setting or clearing them all together while
// greying would be noticed.
TEST_P(ExitInterlock, GreysTheMouseAndKeyboardBoxesWithoutTouchingTheirMarks) {
  const ExitCase& c = GetParam();
  settings.MouseMove = true;
  settings.MousePress = false;
  settings.KeyboardPress = true;
  settings.ShowCursor = c.showCursor;
  settings.OnlyEscKeyExit = c.escOnly;
  Show();
  for (C box : {C::MouseMoveCheck, C::MousePressCheck, C::KeyboardCheck})
    EXPECT_EQ(view.Enabled(box), c.enabled) << static_cast<int>(box);
  EXPECT_TRUE(view.Checked(C::MouseMoveCheck));
  EXPECT_FALSE(view.Checked(C::MousePressCheck));
  EXPECT_TRUE(view.Checked(C::KeyboardCheck));
  EXPECT_EQ(view.Checked(C::ShowCursorCheck), c.showCursor);
  EXPECT_EQ(view.Checked(C::EscKeyCheck), c.escOnly);
  // Greyed boxes are saved as they stand.
  form->_BtnOKClick();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(saved[0].MouseMove);
  EXPECT_FALSE(saved[0].MousePress);
  EXPECT_TRUE(saved[0].KeyboardPress);
  EXPECT_EQ(saved[0].ShowCursor, c.showCursor);
  EXPECT_EQ(saved[0].OnlyEscKeyExit, c.escOnly);
}

INSTANTIATE_TEST_SUITE_P(Dialog, ExitInterlock,
                         ::testing::Values(ExitCase{false, false, true}, ExitCase{true, false, false},
                                           ExitCase{false, true, false}, ExitCase{true, true, false}));

// Two boxes hold the same three greyed, and releasing one is not enough while the other is marked.
// Both start unmarked by default, and the clicks rely on that, since each one flips the mark it
// finds.
TEST_F(ConfigForm, CheckingEscapeOnlyGreysAndUncheckingItEnablesAgain) {
  settings.MouseMove = false;
  settings.MousePress = true;
  settings.KeyboardPress = true;
  Show();
  Click(C::EscKeyCheck);
  EXPECT_FALSE(view.Enabled(C::MouseMoveCheck));
  EXPECT_FALSE(view.Enabled(C::MousePressCheck));
  EXPECT_FALSE(view.Enabled(C::KeyboardCheck));
  EXPECT_FALSE(view.Checked(C::MouseMoveCheck));
  EXPECT_TRUE(view.Checked(C::MousePressCheck));
  EXPECT_TRUE(view.Checked(C::KeyboardCheck));

  // From here the cursor box is marked too, then Escape is unmarked: the boxes stay grey until the
  // second click on the cursor box releases them.
  Click(C::ShowCursorCheck);
  Click(C::EscKeyCheck);
  EXPECT_FALSE(view.Enabled(C::MouseMoveCheck)) << "the cursor box still holds them";
  Click(C::ShowCursorCheck);
  EXPECT_TRUE(view.Enabled(C::MouseMoveCheck));
  EXPECT_TRUE(view.Enabled(C::MousePressCheck));
  EXPECT_TRUE(view.Enabled(C::KeyboardCheck));
}

// These clicks run the same handler as the cursor and Escape boxes, which must look at those two
// marks and not at the box that was clicked. The saved values come from one flip of each default:
// MouseMove from false to true, KeyboardPress from true to false.
TEST_F(ConfigForm, ClickingAMouseOrKeyboardBoxKeepsThemEnabled) {
  Show();
  Click(C::MouseMoveCheck);
  Click(C::KeyboardCheck);
  EXPECT_TRUE(view.Enabled(C::MouseMoveCheck));
  EXPECT_TRUE(view.Enabled(C::KeyboardCheck));
  form->_BtnOKClick();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(saved[0].MouseMove);
  EXPECT_FALSE(saved[0].KeyboardPress);
}

// --- title, author and links -------------------------------------------------

TEST_F(ConfigForm, ShowsTheSaversTitleAndAuthor) {
  settings.ScrName = "Sea Views";
  settings.Author = "Ann Author";
  Show();
  EXPECT_EQ(view.Text(C::title_label), "Sea Views");
  EXPECT_EQ(view.Text(C::AuthorLabel), "Ann Author");
  EXPECT_EQ(view.hintPause, 100);
}

struct LinkCase {
  std::string website, email;
  std::string webText, webHint;
  std::string authorHint;
  bool authorIsLink;
  // 63 when there is neither a website nor an email, so the website label is empty; 48 in the
  // other cases.
  int authorTop;
};

class LinkForms : public ConfigForm, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkForms, ShapeTheLinkLabels) {
  const LinkCase& c = GetParam();
  settings.Website = c.website;
  settings.ScrEmail = c.email;
  settings.Author = "Ann";
  Show();
  EXPECT_EQ(view.Text(C::WebsiteLabel), c.webText);
  EXPECT_EQ(view.Hint(C::WebsiteLabel), c.webHint);
  EXPECT_EQ(view.Hint(C::AuthorLabel), c.authorHint);
  EXPECT_EQ(view.at(C::AuthorLabel).linkLook, c.authorIsLink);
  EXPECT_EQ(view.Top(C::AuthorLabel), c.authorTop);
  EXPECT_EQ(view.Text(C::AuthorLabel), "Ann");
}

const std::string kLong = "http://www.example.com/" + std::string(120, 'p');

INSTANTIATE_TEST_SUITE_P(
    Dialog, LinkForms,
    ::testing::Values(
        LinkCase{"http://www.example.com", "", "www.example.com", "http://www.example.com", "", false, 48},
        LinkCase{"HTTP://Www.Example.com/X", "", "Www.Example.com/X", "HTTP://Www.Example.com/X", "", false, 48},
        LinkCase{"hTtP://a.b", "", "a.b", "hTtP://a.b", "", false, 48},
        LinkCase{"https://secure.example.com", "", "https://secure.example.com", "https://secure.example.com", "",
                 false, 48},
        LinkCase{"www.example.com", "", "www.example.com", "www.example.com", "", false, 48},
        LinkCase{kLong, "", kLong.substr(7, 100), kLong, "", false, 48},
        LinkCase{"", "ann@example.com", "ann@example.com", "mailto:ann@example.com", "", false, 48},
        LinkCase{"http://www.example.com", "ann@example.com", "www.example.com", "http://www.example.com",
                 "mailto:ann@example.com", true, 48},
        LinkCase{"", "", "", "", "", false, 63}));

// The address cannot be rebuilt from the label, which has lost the scheme and the last 36
// characters, so a click has to use the full one.
TEST_F(ConfigForm, AnAddressCutToAHundredCharactersIsOpenedWhole) {
  settings.Website = kLong;
  Show();
  EXPECT_EQ(view.Text(C::WebsiteLabel).size(), 100u);
  form->_TextWebsiteClick(C::WebsiteLabel);
  EXPECT_EQ(shell.opened, std::vector<std::string>{kLong});
}

// One handler serves the three labels and picks the address by the label it is given.
TEST_F(ConfigForm, EachLinkOpensItsOwnAddress) {
  settings.Website = "http://www.example.com";
  settings.ScrEmail = "ann@example.com";
  Show();
  form->_TextWebsiteClick(C::WebsiteLabel);
  form->_TextWebsiteClick(C::AuthorLabel);
  form->_TextWebsiteClick(C::_TextWebsite);
  EXPECT_EQ(shell.opened, (std::vector<std::string>{"http://www.example.com", "mailto:ann@example.com",
                                                    MakerWebsite}));
}

TEST_F(ConfigForm, EmailAloneOpensANewMail) {
  settings.ScrEmail = "ann@example.com";
  Show();
  form->_TextWebsiteClick(C::WebsiteLabel);
  EXPECT_EQ(shell.opened, std::vector<std::string>{"mailto:ann@example.com"});
}

class UnsafeWebsite : public ConfigForm, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnsafeWebsite, IsShownButNeverHandedToTheShell) {
  settings.Website = GetParam();
  Show();
  EXPECT_EQ(view.Text(C::WebsiteLabel), GetParam());
  form->_TextWebsiteClick(C::WebsiteLabel);
  EXPECT_TRUE(shell.opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Dialog, UnsafeWebsite,
                         ::testing::Values("C:\\Windows\\System32\\calc.exe", "calc.exe", "www.example.com",
                                           "\\\\server\\share\\run.bat", "file:///C:/Windows/notepad.exe",
                                           "javascript:alert(1)", "ftp://example.com/"));

TEST_F(ConfigForm, TheMakersAddressIsShownWithoutItsScheme) {
  Show();
  const std::string maker = MakerWebsite;
  EXPECT_EQ(view.Hint(C::_TextWebsite), maker);
  EXPECT_NE(view.Text(C::_TextWebsite).find("imagesaver.example"), std::string::npos);
  EXPECT_EQ(view.Text(C::_TextWebsite).find("://"), std::string::npos);
}

// --- the maker's texts and the pages ------------------------------------------

class MakerTexts : public ConfigForm, public ::testing::WithParamInterface<bool> {};

// The saver's own title and author are checked in both runs, so hiding the maker's texts must not
// take them along.
TEST_P(MakerTexts, HideDaskelTextHidesThemAll) {
  settings.HideDaskelText = GetParam();
  Show();
  for (C label : {C::_TextWebsite, C::_Textdaskel, C::CaptionLabel})
    EXPECT_EQ(view.Visible(label), !GetParam()) << static_cast<int>(label);
  EXPECT_TRUE(view.Visible(C::title_label));
  EXPECT_TRUE(view.Visible(C::AuthorLabel));
}

INSTANTIATE_TEST_SUITE_P(Dialog, MakerTexts, ::testing::Bool());

struct PagesCase {
  bool noUserSetting;
  // No value means no file at all, which differs from a file that is there but empty.
  std::optional<std::string> readme;
  bool options, exitConditions, readmeTab;
  TConfigPage active;
};

class Pages : public ConfigForm, public ::testing::WithParamInterface<PagesCase> {};

// With noUserSetting the Readme tab stays only if the file has content: an empty file hides it
// like a missing one, while a single line break is enough to keep it. Without noUserSetting the
// tab is shown even when there is no file.
TEST_P(Pages, NoUserSettingLeavesOnlyTheReadme) {
  const PagesCase& c = GetParam();
  settings.NoUserSetting = c.noUserSetting;
  if (c.readme) PutReadme(*c.readme);
  // Start on a page that no case expects, so the form has to choose the active page itself.
  view.SetActivePage(TConfigPage::ExitConditions);
  Show();
  EXPECT_EQ(view.TabVisible(TConfigPage::Options), c.options);
  EXPECT_EQ(view.TabVisible(TConfigPage::ExitConditions), c.exitConditions);
  EXPECT_EQ(view.TabVisible(TConfigPage::Readme), c.readmeTab);
  EXPECT_EQ(view.activePage, c.active);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, Pages,
    ::testing::Values(PagesCase{false, std::nullopt, true, true, true, TConfigPage::Options},
                      PagesCase{false, "Hello", true, true, true, TConfigPage::Options},
                      PagesCase{true, "Hello", false, false, true, TConfigPage::Readme},
                      PagesCase{true, std::nullopt, false, false, false, TConfigPage::Readme},
                      PagesCase{true, "", false, false, false, TConfigPage::Readme},
                      PagesCase{true, "\n", false, false, true, TConfigPage::Readme}));

// Lines ending in a bare line feed get a carriage return, those that have one are not given a
// second, and the last line gains an ending it lacked. The blank line in between is kept.
TEST_F(ConfigForm, TheReadmeComesFromTheBuildersFolder) {
  PutReadme("Line one\nLine two\r\n\r\nLast");
  files.files["C:\\elsewhere\\readme.txt"] = "wrong";
  Show();
  EXPECT_EQ(view.Text(C::Memo1), "Line one\r\nLine two\r\n\r\nLast\r\n");
}

// Empty means no characters at all: the line ending added after a last line must not appear when
// there is no line.
TEST_F(ConfigForm, AMissingReadmeLeavesTheMemoEmpty) {
  Show();
  EXPECT_EQ(view.Text(C::Memo1), "");
}

// --- moving the window -------------------------------------------------------

TEST_F(ConfigForm, DraggingThePictureKeepsTheGrabbedPointUnderTheCursor) {
  // Mouse positions are relative to the picture, which moves with the window, so each move adds
  // the distance from the grab point to the window's position. From 291, 213, a grab at 100, 10
  // and a move to 130, 4 give 321, 207.
  Show();
  form->Image1MouseDown(100, 10);
  form->Image1MouseMove(130, 4);
  EXPECT_EQ(view.left, 291 + 30);
  EXPECT_EQ(view.top, 213 - 6);
  // After the move the same screen point lies at the grab point again.
  form->Image1MouseMove(100, 10);
  EXPECT_EQ(view.left, 321);
  EXPECT_EQ(view.top, 207);
  // Measured from the grab point again, not from the previous move: 10 to the left and 20 down,
  // from 321, 207 to 311, 227.
  form->Image1MouseMove(90, 30);
  EXPECT_EQ(view.left, 311);
  EXPECT_EQ(view.top, 227);
  form->Image1MouseUp(90, 30);
  // With the button up this must change nothing; a drag still going would add 100 and 190.
  form->Image1MouseMove(200, 200);
  EXPECT_EQ(view.left, 311);
  EXPECT_EQ(view.top, 227);
}

// Two moves, so that a first one wrongly taken as the grab point would show up as a shift of 10
// and 20 on the second.
TEST_F(ConfigForm, MovingWithoutAButtonDoesNotDrag) {
  Show();
  form->Image1MouseMove(50, 50);
  form->Image1MouseMove(60, 70);
  EXPECT_EQ(view.left, 291);
  EXPECT_EQ(view.top, 213);
}

}  // namespace
}  // namespace imagesaver
