/*
 * Checks how command line switches choose the run mode and window handles, how the saver reports
 * itself as running to the system, and what preparing it does to the random numbers and lists. The
 * fake system of the fixture supplies the foreground window and the seed, and records the calls
 * that the saver makes.
 */
#include <gtest/gtest.h>

#include "graphics/Random.h"
#include "SaverFixture.h"

namespace imagesaver::testing {
namespace {

// args leaves out the program name; the other fields are the values expected after parsing.
struct CommandCase {
  std::vector<std::string> args;
  TRunMode mode;
  TWindowHandle parent;
  TWindowHandle previous;
};

class CommandLine : public SaverTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLine, ChoosesTheRunMode) {
  // A foreground window that is not zero shows whether parsing stored it: the cases expect 777 for
  // full screen and 0 for the other modes.
  system.foreground = 777;
  auto saver = MakeSaver("C:\\S\\a.scr", GetParam().args);
  saver->ParseCommandLine();
  std::string joined;
  for (auto& a : GetParam().args) joined += a + " ";
  EXPECT_EQ(saver->RunMode, GetParam().mode) << joined;
  EXPECT_EQ(saver->ParentWindow, GetParam().parent) << joined;
  EXPECT_EQ(saver->PreviousForegroundWindow, GetParam().previous) << joined;
}

// The second character decides, whatever the first one is, so xs means full screen while s alone
// is too short. Letters without a meaning of their own, such as x, also give full screen. For p
// and a the handle must be a separate argument, else the mode stays default; $1F reads as 31, and
// xyz as 0 without changing the mode.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLine,
    ::testing::Values(CommandCase{{}, rmDefault, 0, 0}, CommandCase{{"/c"}, rmConfigure, 0, 0},
                      CommandCase{{"/C"}, rmConfigure, 0, 0}, CommandCase{{"/c:4711"}, rmConfigure, 0, 0},
                      CommandCase{{"-c"}, rmConfigure, 0, 0}, CommandCase{{"/s"}, rmFullScreen, 0, 777},
                      CommandCase{{"/S"}, rmFullScreen, 0, 777}, CommandCase{{"-s"}, rmFullScreen, 0, 777},
                      CommandCase{{"/saver"}, rmFullScreen, 0, 777}, CommandCase{{"/x"}, rmFullScreen, 0, 777},
                      CommandCase{{"/p", "4711"}, rmPreview, 4711, 0}, CommandCase{{"/p"}, rmDefault, 0, 0},
                      CommandCase{{"/p:1234"}, rmDefault, 0, 0}, CommandCase{{"/P", "$1F"}, rmPreview, 31, 0},
                      CommandCase{{"/p", "0x10", "99"}, rmPreview, 16, 0},
                      CommandCase{{"/p", "xyz"}, rmPreview, 0, 0}, CommandCase{{"/a", "4711"}, rmChangePassword, 4711, 0},
                      CommandCase{{"/a"}, rmDefault, 0, 0}, CommandCase{{"/a", "xyz"}, rmChangePassword, 0, 0},
                      CommandCase{{"/"}, rmDefault, 0, 0}, CommandCase{{"s"}, rmDefault, 0, 0},
                      CommandCase{{"xs"}, rmFullScreen, 0, 777}));

struct RunningCase {
  bool stop, changeCursor;
  TWindowHandle parent;
  bool running;
  std::vector<bool> cursor;
};

class SaverRunning : public SaverTest, public ::testing::WithParamInterface<RunningCase> {};

// The saver counts as running only if stop is false and there is no parent window; the last case
// has a parent and so reports false. The cursor is shown when not running, and left alone unless
// changeCursor is set.
TEST_P(SaverRunning, SetsTheSystemFlagAndCursor) {
  auto saver = MakeSaver();
  saver->ParentWindow = GetParam().parent;
  saver->SetSaverRunning(GetParam().stop, GetParam().changeCursor);
  EXPECT_EQ(system.runningCalls, std::vector<bool>{GetParam().running});
  EXPECT_EQ(system.cursorCalls, GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(Calls, SaverRunning,
                         ::testing::Values(RunningCase{false, true, 0, true, {false}},
                                           RunningCase{false, false, 0, true, {}},
                                           RunningCase{true, true, 0, false, {true}},
                                           RunningCase{true, false, 0, false, {}},
                                           RunningCase{false, true, 4711, false, {true}}));

TEST_F(SaverTest, PrepareSaverSeedsFromTheClockAndLoadsListsBeforeOptions) {
  fs.AddFile("C:\\Savers\\Sea Views.002", "[Pictures]\r\nC:\\P\\a.jpg=1\r\n[Set]\r\nImageInterval=8\r\n");
  fs.AddFile("C:\\P\\a.jpg");
  system.seed = 42;
  auto saver = MakeSaver();
  saver->PrepareSaver();
  // This draw must equal the first one after Randomize(42), so preparation may not draw numbers
  // once it has seeded the generator.
  int first = Random(1000000);
  Randomize(42);
  EXPECT_EQ(first, Random(1000000));
  EXPECT_EQ(saver->Settings.PictureList, TStringList{"C:\\P\\a.jpg"});
  EXPECT_EQ(saver->Settings.ImageInterval, 8);
}

// Entries that name a file directly are not checked for duplicates, so the second run has to start
// from an empty list or the picture would stand there twice.
TEST_F(SaverTest, PrepareSaverTwiceDoesNotDoubleTheLists) {
  fs.AddFile("C:\\Savers\\Sea Views.002", "[Pictures]\r\nC:\\P\\a.jpg=1\r\n");
  fs.AddFile("C:\\P\\a.jpg");
  auto saver = MakeSaver();
  saver->PrepareSaver();
  saver->PrepareSaver();
  EXPECT_EQ(saver->Settings.PictureList.size(), 1u);
}

}  // namespace
}  // namespace imagesaver::testing
