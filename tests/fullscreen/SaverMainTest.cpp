// The shared start-up: which window each command line gets, what happens
// around the run (one instance, the password change, the window in front
// afterwards), and the settings dialog's OK reaching the settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormRig.h"
#include "dialog/FakeConfigForm.h"

namespace imagesaver::test {
namespace {

// The dialog's window as a port would make it: OK is pressed as soon as it runs.
class PressOkWindow : public ISettingsWindow {
 public:
  // The counter belongs to the test, since this window is handed over by unique_ptr and may be
  // gone by the time the test looks.
  explicit PressOkWindow(int& runs) : runs_(runs) {}
  IConfigFormView& View() override { return view_; }
  void AttachForm(TDistributeConfigForm* form) override { form_ = form; }
  void ShowAndRun() override {
    ++runs_;
    // Ticked before OK so that the saved settings differ from the file the fixture wrote.
    view_.SetChecked(TConfigControl::MouseMoveCheck, true);
    if (form_) form_->_BtnOKClick();
  }

 private:
  int& runs_;
  testing::FakeConfigFormView view_;
  TDistributeConfigForm* form_ = nullptr;
};

// Reuses the rig's fakes but not its Create functions: these tests go through SaverMain, which
// builds and runs the window itself.
class StartUp : public FormRig, public ::testing::Test {
 public:
  StartUp() {
    AddPicture("C:\\Pics\\1.bmp", RGB(255, 0, 0));
    WriteSettings("[Set]\nImageInterval=2\n[Pictures]\nC:\\Pics\\1.bmp=1\n");
    // The window in front before the saver starts, which the full-screen run must bring back
    // afterwards.
    system.foreground = 777;
    // The loop of a saver window: the user clicks at once.
    fake.messageLoop = [this] {
      ++loops;
      // Stands in for the user's click; under default settings it closes a full-screen window.
      fake.Deliver(TAppMessage{TAppMessage::LButtonDown, 0});
    };
  }
  // Builds its own services over the same fakes, because the rig's are private and lack
  // FirstInstance.
  int Main(std::vector<std::string> arguments) {
    THostServices services{fs,       registry, collation, system, clock, timers, threads, temp, nullptr,
                           password, players,  password,  shell,  shells};
    // Reads the flag when called, so a test can change firstInstance at any point before Main.
    services.FirstInstance = [this] { return firstInstance; };
    return SaverMain(services, kProgram, arguments);
  }
  int loops = 0;
  bool firstInstance = true;
};

struct ModeCase {
  const char* name;
  std::vector<std::string> arguments;
  enum Window { None, Settings, Fullscreen, Preview } window;
};

// /p without a host falls back to the settings, an unknown switch runs the full saver, and /a
// never opens a window of ours, whether or not its owner is a number.
const ModeCase kModes[] = {
    {"NoArgumentOpensTheSettings", {}, ModeCase::Settings},
    {"ConfigureSwitch", {"/c:1234"}, ModeCase::Settings},
    {"FullScreenSwitch", {"/s"}, ModeCase::Fullscreen},
    {"AnyOtherSwitch", {"-x"}, ModeCase::Fullscreen},
    {"PreviewInAHost", {"/p", "4711"}, ModeCase::Preview},
    {"PreviewWithoutHostOpensTheSettings", {"/p"}, ModeCase::Settings},
    {"PasswordChangeHasNoWindow", {"/a", "4711"}, ModeCase::None},
    {"PasswordChangeWithoutOwner", {"/a", "xyz"}, ModeCase::None},
};

// Uses WithParamInterface and not TestWithParam, because StartUp already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class RunModes : public StartUp, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RunModes, GetTheirOneMainWindow) {
  const ModeCase& c = GetParam();
  int dialogs = 0;
  shells.settingsWindow = [&dialogs] { return std::make_unique<PressOkWindow>(dialogs); };
  EXPECT_EQ(Main(c.arguments), 0);
  EXPECT_EQ(dialogs, c.window == ModeCase::Settings ? 1 : 0);
  EXPECT_EQ(fake.shows, c.window == ModeCase::Fullscreen || c.window == ModeCase::Preview ? 1 : 0);
  // The message loop has to run once for each window shown, and not at all for the settings or the
  // password change.
  EXPECT_EQ(loops, fake.shows);
  EXPECT_EQ(shells.previewHost.has_value(), c.window == ModeCase::Preview);
  if (c.window == ModeCase::Preview) EXPECT_EQ(*shells.previewHost, 4711u);
  // Only the full-screen saver enters the saver state, and gives the front back.
  EXPECT_EQ(system.runningCalls.size(), c.window == ModeCase::Fullscreen ? 2u : 0u);
  EXPECT_EQ(system.broughtToFront, c.window == ModeCase::Fullscreen ? std::vector<TWindowHandle>{777}
                                                                    : std::vector<TWindowHandle>{});
}

INSTANTIATE_TEST_SUITE_P(StartUp, RunModes, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, ThePasswordChangeCallsTheSystemDialogOnlyWithAnOwner) {
  Main({"/a", "4711"});
  EXPECT_EQ(password.loads, std::vector<std::string>{"C:\\WINDOWS\\system32\\MPR.DLL"});
  password.loads.clear();
  Main({"/a", "xyz"});
  EXPECT_TRUE(password.loads.empty());
}

TEST_F(StartUp, ASecondInstanceEndsBeforeReadingAnything) {
  firstInstance = false;
  // Compared as a difference, so reads made while setting up the fixture do not matter.
  const int readsBefore = fs.ReadCount();
  EXPECT_EQ(Main({"/s"}), 0);
  EXPECT_EQ(fs.ReadCount(), readsBefore);
  EXPECT_EQ(fake.shows, 0);
  EXPECT_TRUE(system.runningCalls.empty());
}

TEST_F(StartUp, OkInTheSettingsDialogWritesTheSettingsFile) {
  int dialogs = 0;
  shells.settingsWindow = [&dialogs] { return std::make_unique<PressOkWindow>(dialogs); };
  Main({});
  ASSERT_EQ(dialogs, 1);
  const auto written = fs.ReadFile(kSettings);
  ASSERT_TRUE(written);
  // The fixture's file has no MouseMove line, so finding one shows that the ticked box travelled
  // from the view through the form into the file.
  EXPECT_NE(written->find("MouseMove=1"), std::string::npos) << *written;
}

// settingsWindow is left unset here, and the run must still return 0 without showing another
// window.
TEST_F(StartUp, APortWithoutSettingsDialogEndsQuietly) {
  EXPECT_EQ(Main({"/c"}), 0);
  EXPECT_EQ(fake.shows, 0);
}

}  // namespace
}  // namespace imagesaver::test
