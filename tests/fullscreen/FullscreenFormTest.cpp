// The full-screen window's logic on the headless port: which input ends the
// saver under which settings, the mouse-move allowance on the virtual clock,
// the password's veto, and what showing and closing the window do to the
// system state, the slideshow and the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FormRig.h"

namespace imagesaver::test {
namespace {

using K = TAppMessage::Kind;
constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0);

// Settings text for a case, with a two-picture list that must match the files StartShown adds.
// RandomImage=0 fixes the order, so tests can expect red first and then green. With
// "EffectSpeed2=5" as the set, the section holds that line above EffectSpeed2=1, and the 5 wins.
std::string SetSection(const std::string& set) {
  // The first of two equal keys counts: the case's own settings come first.
  return "[Set]\n" + set + "\nRandomImage=0\nImageInterval=2\nEffectSpeed2=1" +
         "\n[Pictures]\nC:\\Pics\\1.bmp=1\nC:\\Pics\\2.bmp=1\n";
}

// Pictures and settings have to be in the in-memory file system before CreateFullscreen, which
// runs the real start sequence over them.
void StartShown(FormRig& rig, const std::string& set) {
  rig.AddPicture("C:\\Pics\\1.bmp", kRed);
  rig.AddPicture("C:\\Pics\\2.bmp", kGreen);
  rig.WriteSettings(SetSection(set));
  rig.CreateFullscreen();
  rig.Show();
  // Hooked up after Show, so the recorded events leave out whatever the sequencer did while the
  // window was being shown.
  rig.Watch(rig.form->Runner());
}

// ---- which input ends the saver --------------------------------------------

struct InputCase {
  const char* name;
  const char* set;
  K kind;
  // The key code for key messages, the command for SysCommand, and 0 where neither applies.
  std::uint32_t key;
  bool closes;
  // What Send returns, independent of closes: a key can close the saver and still be dispatched
  // (true, false), and the screen-save command is kept back without closing anything (false,
  // true).
  bool handled;
};

// The rows pin how settings combine. ShowCursor=1 stops clicks from closing but lets keys close
// even with KeyboardPress=0. OnlyEscKeyExit=1 narrows the input to key 27, which then also works
// with KeyboardPress=0 and as a system key.
const InputCase kInputCases[] = {
    {"LeftClickByDefault", "", K::LButtonDown, 0, true, true},
    {"RightClickByDefault", "", K::RButtonDown, 0, true, true},
    {"MiddleClickNeverWatched", "", K::MButtonDown, 0, false, false},
    {"AnyKeyByDefault", "", K::KeyDown, 'A', true, false},
    {"SystemKeyByDefault", "", K::SysKeyDown, 18, true, false},
    {"ClickWithMousePressOff", "MousePress=0", K::LButtonDown, 0, false, false},
    {"KeyWithKeyboardPressOff", "KeyboardPress=0", K::KeyDown, 'A', false, false},
    {"KeyWithShowCursorEvenIfKeyboardOff", "KeyboardPress=0\nShowCursor=1", K::KeyDown, 'A', true, false},
    {"ClickWithShowCursor", "ShowCursor=1", K::LButtonDown, 0, false, false},
    {"RightClickWithShowCursor", "ShowCursor=1", K::RButtonDown, 0, false, false},
    {"OtherKeyWithOnlyEsc", "OnlyEscKeyExit=1", K::KeyDown, 'A', false, false},
    {"EscapeWithOnlyEsc", "OnlyEscKeyExit=1", K::KeyDown, 27, true, false},
    {"AltEscapeWithOnlyEsc", "OnlyEscKeyExit=1", K::SysKeyDown, 27, true, false},
    {"ClickWithOnlyEsc", "OnlyEscKeyExit=1", K::LButtonDown, 0, false, false},
    {"EscapeWithKeyboardOffButOnlyEsc", "OnlyEscKeyExit=1\nKeyboardPress=0", K::KeyDown, 27, true, false},
    {"ScreenSaveCommandSwallowed", "", K::SysCommand, kSysCommandScreenSave, false, true},
    {"OtherCommandPasses", "", K::SysCommand, 0xF060, false, false},
    {"OtherMessagePasses", "", K::Other, 0, false, false},
};

class InputRules : public ::testing::TestWithParam<InputCase> {};

// Each case gets its own rig, because Closed looks at a running count of closes. The password is
// not in force here, so nothing can veto a close that the settings allow.
TEST_P(InputRules, ClosesAndSwallowsAsConfigured) {
  const InputCase& c = GetParam();
  FormRig rig;
  StartShown(rig, c.set);
  const bool handled = rig.Send(c.kind, c.key);
  EXPECT_EQ(rig.Closed(), c.closes);
  EXPECT_EQ(handled, c.handled);
}

// The name field becomes part of the test's name, so it must be unique in the table and free of
// spaces and punctuation, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(FullscreenInput, InputRules, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FullscreenInput, NothingIsWatchedWhileTheWindowIsHidden) {
  FormRig rig;
  StartShown(rig, "MouseMove=1");
  // Hidden only after a normal start, so the inputs below meet a running saver and visibility is
  // the one thing that differs.
  rig.fake.visible = false;
  EXPECT_FALSE(rig.Send(K::LButtonDown));
  // The same command is swallowed while the window is visible; hidden, it has to pass through.
  EXPECT_FALSE(rig.Send(K::SysCommand, kSysCommandScreenSave));
  rig.Send(K::KeyDown, 27);
  // Twenty moves are far beyond the six that MouseMove=1 tolerates, so a count kept while hidden
  // would show up as a close.
  rig.MoveMouse(20);
  EXPECT_EQ(rig.fake.closes, 0);
  EXPECT_TRUE(rig.verifyCalls.empty());
}

// ---- mouse movement ----------------------------------------------------------

struct MoveCase {
  const char* name;
  const char* set;
  int moves;
  bool closes;
};

// The first two rows mark the boundary: six moves are tolerated and the seventh closes. The others
// send 50, so that a setting which should switch the rule off cannot pass merely by staying within
// the allowance.
const MoveCase kMoveCases[] = {
    {"SixTolerated", "MouseMove=1", 6, false},
    {"SeventhCloses", "MouseMove=1", 7, true},
    {"IgnoredWhenMouseMoveOff", "MouseMove=0", 50, false},
    {"IgnoredWithShowCursor", "MouseMove=1\nShowCursor=1", 50, false},
    {"IgnoredWithOnlyEsc", "MouseMove=1\nOnlyEscKeyExit=1", 50, false},
};

class MouseMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MouseMoves, EndTheSaverOnlyPastTheAllowance) {
  const MoveCase& c = GetParam();
  FormRig rig;
  StartShown(rig, c.set);
  // The virtual clock stands still during these moves, so no timer tick can renew the allowance
  // part-way.
  rig.MoveMouse(c.moves);
  EXPECT_EQ(rig.Closed(), c.closes);
}

INSTANTIATE_TEST_SUITE_P(FullscreenMouse, MouseMoves, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Twenty-five moves in all. Without the renewal the count would reach seven in the second period
// (5 + 2), so staying open proves that the tick clears it.
TEST(FullscreenMouse, TheTimerGivesAFreshAllowanceEveryTwoSeconds) {
  FormRig rig;
  StartShown(rig, "MouseMove=1");
  // Five moves in each two-second period, for ten seconds: never seven in one.
  for (int period = 0; period < 5; ++period) {
    rig.MoveMouse(5);
    ASSERT_TRUE(rig.RunFor(2000));
  }
  EXPECT_FALSE(rig.Closed());
  // Without a tick in between, the allowance runs out.
  rig.MoveMouse(7);
  EXPECT_TRUE(rig.Closed());
}

// The allowance is counted from tick to tick, not over a sliding two seconds: twelve moves fall
// within 20 ms here, six on each side of the tick. The thirteenth is the seventh since the tick
// and closes the saver.
TEST(FullscreenMouse, MovesJustBeforeATickAndJustAfterItDoNotAddUp) {
  FormRig rig;
  StartShown(rig, "MouseMove=1");
  ASSERT_TRUE(rig.RunFor(1990));
  rig.MoveMouse(6);
  ASSERT_TRUE(rig.RunFor(20));  // the tick at 2000 ms
  rig.MoveMouse(6);
  EXPECT_FALSE(rig.Closed());
  rig.MoveMouse(1);
  EXPECT_TRUE(rig.Closed());
}

// ---- the password --------------------------------------------------------------

TEST(FullscreenPassword, EveryCloseAttemptAsksWithTheWindowAndTheCursorShown) {
  FormRig rig;
  StartShown(rig, "");
  // Switched on after the window is up, so the test relies on the password rules being consulted
  // at the close attempt and not only at the start.
  rig.password.inForce = true;
  rig.passwordAnswer = false;
  rig.Send(K::LButtonDown);
  rig.Send(K::KeyDown, 'Q');
  // One check per attempt: a refusal must neither be remembered as final nor stop the next input
  // from asking again.
  ASSERT_EQ(rig.verifyCalls.size(), 2u);
  for (const auto& call : rig.verifyCalls) {
    EXPECT_EQ(call.window, rig.fake.handle);
    // showCursor is the last cursor call made before the check. Showing the window recorded a
    // false, so true means the form brought the cursor back before asking.
    EXPECT_TRUE(call.showCursor);
  }
  EXPECT_FALSE(rig.Closed());
  rig.passwordAnswer = true;
  rig.Send(K::RButtonDown);
  EXPECT_TRUE(rig.Closed());
}

// A refusal has to clear the move count. If it stayed at seven, the eighth move would ask again at
// once and the user would face one password prompt after another.
TEST(FullscreenPassword, ARefusalNeedsSevenFreshMovesBeforeTheNextAttempt) {
  FormRig rig;
  StartShown(rig, "MouseMove=1");
  rig.password.inForce = true;
  rig.passwordAnswer = false;
  rig.MoveMouse(7);
  ASSERT_EQ(rig.verifyCalls.size(), 1u);
  rig.MoveMouse(6);
  EXPECT_EQ(rig.verifyCalls.size(), 1u);
  rig.MoveMouse(1);
  EXPECT_EQ(rig.verifyCalls.size(), 2u);
  EXPECT_FALSE(rig.Closed());
  // A running show is in one of two states: waiting on its timer between pictures or in the middle
  // of a transition. Either one will do, as the test does not control which it meets.
  EXPECT_TRUE(rig.form->Runner()->FTimer->Enabled() || rig.Display().Animating())
      << "the slideshow goes on after a refusal";
}

// Whether a click is dispatched does not depend on the password's answer; the form keeps it back
// even when the saver stays open.
TEST(FullscreenPassword, ARefusedClickIsStillSwallowed) {
  FormRig rig;
  StartShown(rig, "");
  rig.password.inForce = true;
  rig.passwordAnswer = false;
  EXPECT_TRUE(rig.Send(K::LButtonDown));
  EXPECT_FALSE(rig.Closed());
}

TEST(FullscreenPassword, ARefusalKeepsTheFolderOfThePictureClosed) {
  FormRig rig;
  // OnlyEscKeyExit=1 keeps 'E' from counting as an ordinary closing key, so the password question
  // below can only come from the Interactive handling of that key.
  StartShown(rig, "OnlyEscKeyExit=1\nInteractive=1");
  // Gives the first picture time to become the current one; its path is what the shell is expected
  // to receive at the end.
  ASSERT_TRUE(rig.RunFor(1000));
  rig.password.inForce = true;
  rig.passwordAnswer = false;
  rig.Send(K::KeyDown, 'E');
  EXPECT_EQ(rig.verifyCalls.size(), 1u);
  EXPECT_FALSE(rig.Closed());
  // The folder may open only after the password has been accepted, otherwise a refused user would
  // get a file window in front of a locked saver.
  EXPECT_TRUE(rig.shell.shownInFolder.empty());
  rig.passwordAnswer = true;
  rig.Send(K::KeyDown, 'E');
  EXPECT_TRUE(rig.Closed());
  EXPECT_EQ(rig.shell.shownInFolder, std::vector<std::string>{"C:\\Pics\\1.bmp"});
}

// ---- showing and closing -----------------------------------------------------------

TEST(FullscreenLifecycle, ShowingEntersTheSaverStateAndHidesTheCursor) {
  FormRig rig;
  StartShown(rig, "");
  // The whole list is compared, so a second entry into the saver state would fail as well as a
  // missing one.
  EXPECT_EQ(rig.system.runningCalls, std::vector<bool>{true});
  EXPECT_EQ(rig.system.cursorCalls, std::vector<bool>{false});
  EXPECT_EQ(rig.fake.taskbarHides, 1);
}

// The cursor list must be empty, not merely end in true: with ShowCursor=1 the form makes no
// cursor call at all, while the saver state is still entered.
TEST(FullscreenLifecycle, WithShowCursorTheCursorIsLeftAlone) {
  FormRig rig;
  StartShown(rig, "ShowCursor=1");
  EXPECT_EQ(rig.system.runningCalls, std::vector<bool>{true});
  EXPECT_TRUE(rig.system.cursorCalls.empty());
}

TEST(FullscreenLifecycle, ShowingStartsTheSlideshowOverTheWholeWindow) {
  FormRig rig;
  StartShown(rig, "");
  ASSERT_NE(rig.form->Runner(), nullptr);
  EXPECT_FALSE(rig.form->Runner()->FPreview);
  // Long enough for the fast transition (EffectSpeed2=1) to finish, and short of the two-second
  // interval that brings the next picture.
  ASSERT_TRUE(rig.RunFor(1500));
  EXPECT_EQ(rig.Centre(), kRed);
  // Opposite corners are checked besides the centre, so a picture drawn smaller than the window or
  // off its place would be caught.
  EXPECT_EQ(rig.control.Surface().Pixel(0, 0), kRed);
  EXPECT_EQ(rig.control.Surface().Pixel(SlideshowRig::W - 1, SlideshowRig::H - 1), kRed);
  // Two seconds after the first transition ended, the second has run.
  ASSERT_TRUE(rig.RunFor(2000));
  EXPECT_EQ(rig.Centre(), kGreen);
}

// Entering and leaving must pair up exactly. The close restores the system state, and the later
// destruction of the window must notice that and not restore it a second time.
TEST(FullscreenLifecycle, ClosingLeavesTheSaverStateAndShowsTheCursorOnce) {
  FormRig rig;
  StartShown(rig, "");
  ASSERT_TRUE(rig.RunFor(500));
  rig.Send(K::LButtonDown);
  ASSERT_TRUE(rig.Closed());
  EXPECT_EQ(rig.system.runningCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.system.cursorCalls, (std::vector<bool>{false, true}));
  // More input after the close, and the window going away, change nothing.
  rig.Send(K::KeyDown, 'A');
  rig.run.reset();
  EXPECT_EQ(rig.system.runningCalls.size(), 2u);
  EXPECT_EQ(rig.system.cursorCalls.size(), 2u);
}

TEST(FullscreenLifecycle, ClosingStopsTheSlideshowMidTransition) {
  FormRig rig;
  StartShown(rig, "EffectSpeed2=5");
  // The slowest speed: the first transition is still running at 400 ms.
  ASSERT_TRUE(rig.RunFor(400));
  // A precondition: if the transition had already ended, the check that closing stops it would
  // prove nothing.
  ASSERT_TRUE(rig.Display().Animating());
  const auto loadsBefore = rig.Of(TSlideshowEvent::Load).size();
  rig.Send(K::KeyDown, 'A');
  ASSERT_TRUE(rig.Closed());
  EXPECT_FALSE(rig.Display().Animating());
  EXPECT_FALSE(rig.form->Runner()->FTimer->Enabled());
  // Twenty seconds is ten picture intervals, so a timer left running would certainly have loaded
  // something.
  ASSERT_TRUE(rig.RunFor(20000));
  EXPECT_EQ(rig.Of(TSlideshowEvent::Load).size(), loadsBefore);
}

// ---- every monitor -------------------------------------------------------------

// A second monitor, smaller and of another shape, beside the primary one.
struct TwoMonitors {
  static constexpr int W = 40, H = 20;
  // Declared before rig and therefore destroyed after it: the rig's shells keep a plain pointer to
  // this control, which must outlive the window that draws on it.
  headless::HeadlessControl second{SlideshowRig::W, 0, W, H};
  FormRig rig;
  TwoMonitors() {
    second.SetAligned(true);
    // Registered before any window is created, since the form builds its shows from the monitors
    // it finds then.
    rig.shells.otherMonitors.push_back(&second);
  }
  // Coordinates are the second monitor's own, starting at 0, although it lies to the right of the
  // primary one.
  TColor SecondAt(int x, int y) const { return second.Surface().Pixel(x, y); }
};

TEST(FullscreenMonitors, EachMonitorRunsAShowOfItsOwnFittedToItsSize) {
  TwoMonitors m;
  StartShown(m.rig, "AllMonitors=1");
  ASSERT_EQ(m.rig.form->Runners().size(), 2u);
  ASSERT_TRUE(m.rig.RunFor(1500));
  // In list order the second monitor starts half-way down the list.
  EXPECT_EQ(m.rig.Centre(), kRed);
  // With two pictures, half-way down the list is the second one, so the two monitors show
  // different colours at the same moment.
  EXPECT_EQ(m.SecondAt(TwoMonitors::W / 2, TwoMonitors::H / 2), kGreen);
  // The 4:3 picture fitted to a 2:1 monitor: bars left and right, in the background colour.
  EXPECT_EQ(m.SecondAt(0, TwoMonitors::H / 2), RGB(0, 0, 0));
  // At 20 pixels high a 4:3 picture is about 27 wide, which leaves a bar of 6 or 7 pixels on each
  // side of the 40.
  EXPECT_EQ(m.SecondAt(TwoMonitors::W - 1, TwoMonitors::H / 2), RGB(0, 0, 0));
  ASSERT_TRUE(m.rig.RunFor(2000));
  EXPECT_EQ(m.rig.Centre(), kGreen);
  // The second monitor was at the end of the list and has wrapped round to its start.
  EXPECT_EQ(m.SecondAt(TwoMonitors::W / 2, TwoMonitors::H / 2), kRed);
}

// Only the value 1 turns the other monitors on; a missing key, 0 and 2 all leave them without a
// show.
TEST(FullscreenMonitors, WithoutTheKeyTheOtherMonitorsGetNoShow) {
  for (const char* set : {"", "AllMonitors=0", "AllMonitors=2"}) {
    TwoMonitors m;
    StartShown(m.rig, set);
    EXPECT_EQ(m.rig.form->Runners().size(), 1u) << set;
    ASSERT_TRUE(m.rig.RunFor(1500));
    EXPECT_EQ(m.rig.Centre(), kRed) << set;
    EXPECT_TRUE(m.second.presented.empty()) << set;
  }
}

TEST(FullscreenMonitors, OneInputEndsEveryShow) {
  TwoMonitors m;
  // The slowest speed keeps the shows in transition at 400 ms, so the key press has to stop
  // running animations as well as timers.
  StartShown(m.rig, "AllMonitors=1\nEffectSpeed2=5");
  ASSERT_TRUE(m.rig.RunFor(400));
  m.rig.Send(K::KeyDown, 'A');
  ASSERT_TRUE(m.rig.Closed());
  for (const auto& runner : m.rig.form->Runners()) {
    EXPECT_FALSE(runner->FDisplay->Animating());
    EXPECT_FALSE(runner->FTimer->Enabled());
  }
  // The saver state belongs to the window, not to each show: two monitors still give one entry and
  // one exit.
  EXPECT_EQ(m.rig.system.runningCalls, (std::vector<bool>{true, false}));
}

// The counterpart of an ordinary close: here nothing has restored the system yet, so destroying
// the window has to do it.
TEST(FullscreenLifecycle, AWindowDestroyedWithoutClosingStillRestoresTheSystem) {
  FormRig rig;
  StartShown(rig, "");
  rig.run.reset();
  EXPECT_EQ(rig.system.runningCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.system.cursorCalls, (std::vector<bool>{false, true}));
}

// ---- music -----------------------------------------------------------------------------

std::string WithMusic(const std::string& set) {
  // Appended after the complete settings text, because [Music] opens a new section; PlayMusic and
  // its companions must be passed to SetSection to land in [Set].
  return set + "\n[Music]\nC:\\Music\\a.wav=1\nC:\\Music\\b.wav=1\n";
}

// Written out instead of using StartShown, because the test needs to look between creating the
// window and showing it.
TEST(FullscreenMusic, ShowingStartsThePlaylistAndClosingEndsIt) {
  FormRig rig;
  rig.fs.AddDirectory("C:\\Music\\");
  rig.fs.AddFile("C:\\Music\\a.wav", "RIFF");
  rig.fs.AddFile("C:\\Music\\b.wav", "RIFF");
  rig.AddPicture("C:\\Pics\\1.bmp", kRed);
  rig.AddPicture("C:\\Pics\\2.bmp", kGreen);
  rig.WriteSettings(WithMusic(SetSection("PlayMusic=1\nRandomMusic=0\nLoopMusic=1")));
  rig.CreateFullscreen();
  EXPECT_TRUE(rig.players.started.empty()) << "no music before the window shows";
  rig.Show();
  ASSERT_EQ(rig.players.started, std::vector<std::string>{"C:\\Music\\a.wav"});
  EXPECT_TRUE(rig.players.Playing());

  rig.Send(K::LButtonDown);
  ASSERT_TRUE(rig.Closed());
  EXPECT_FALSE(rig.players.Playing());
  // Whatever the stopped play still reports, no next track starts behind
  // the closed window.
  rig.players.DeliverNotifications();
  EXPECT_FALSE(rig.players.Playing());
  // LoopMusic=1 and a second track give the player every reason to go on, so a count of one shows
  // that the close ended the playlist itself.
  EXPECT_EQ(rig.players.started.size(), 1u);
}

// Files and playlist are the same as in the test above, so PlayMusic=0 is the reason that nothing
// starts.
TEST(FullscreenMusic, PlayMusicOffStartsNothing) {
  FormRig rig;
  rig.fs.AddDirectory("C:\\Music\\");
  rig.fs.AddFile("C:\\Music\\a.wav", "RIFF");
  rig.fs.AddFile("C:\\Music\\b.wav", "RIFF");
  rig.AddPicture("C:\\Pics\\1.bmp", kRed);
  rig.AddPicture("C:\\Pics\\2.bmp", kGreen);
  rig.WriteSettings(WithMusic(SetSection("PlayMusic=0")));
  rig.CreateFullscreen();
  rig.Show();
  EXPECT_TRUE(rig.players.started.empty());
}

}  // namespace
}  // namespace imagesaver::test
