// TMPEGPlayer against a fake library that records every call and can fail
// each one, on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "FakeMpegLibrary.h"
#include "MPEGPlay/MPEGPlay.h"
#include "MusicClock.h"

using imagesaver::MPEGLibraryName;
using imagesaver::TMPEGError;
using imagesaver::TMPEGPlayer;
using imagesaver::TOutputDevice;
using imagesaver::TPlayPriority;
using musictest::FakeMpegLibrary;

namespace {

// Gives each test a player wired to a fresh fake and a virtual clock, so polls happen only when
// the test moves the time.
class MPEGPlayerTest : public ::testing::Test {
 protected:
  musictest::MusicClock time;
  FakeMpegLibrary lib;
  // Declared last because it is built from lib and time: it is then constructed after them and
  // destroyed before them.
  TMPEGPlayer player{lib, time.timers};

  void SetUp() override {
    // Done before any load, since the poll timer takes its interval when it is created and ignores
    // later changes.
    player.UseTimer = true;
    player.SetTimerFreq(1000);
  }
  void Loaded() { player.LoadDLL(); }
  // Play opens the closed stream by itself, so one call covers Open, the settings sent before
  // playing, Play and the first poll.
  void Playing(const std::string& name = "C:\\Music\\a.mp3") {
    Loaded();
    player.SetStreamName(name);
    player.Play();
  }
};

// Runs fn and returns the error it raises; fails the test when none.
TMPEGError Raised(const std::function<void()>& fn) {
  // Catches only the player's own error type; any other exception passes on to the test framework
  // and fails the test there.
  try {
    fn();
  } catch (const TMPEGError& e) {
    return e;
  }
  ADD_FAILURE() << "no TMPEGError raised";
  // Something must be returned so that the test can go on; 255 is a code none of these tests
  // expects.
  return TMPEGError("", 255);
}

// The call is wrapped in a lambda that captures by reference, so it can use the locals of the
// test. The do-while makes the macro a single statement that takes a semicolon.
#define EXPECT_MPEG_ERROR(call, message, code)   \
  do {                                           \
    TMPEGError e_ = Raised([&] { call; });       \
    EXPECT_STREQ(e_.what(), message);            \
    EXPECT_EQ(e_.ErrorCode, code);               \
  } while (0)

// --- the library's name ---------------------------------------------------

struct NameCase {
  const char* path;
  const char* name;
};
class LibraryName : public ::testing::TestWithParam<NameCase> {};
TEST_P(LibraryName, IsBuiltFromTheFolder) { EXPECT_EQ(MPEGLibraryName(GetParam().path), GetParam().name); }
// A backslash is put in unless the folder is empty or ends in a backslash or a colon. A forward
// slash does not count as a separator, hence "lib/\mpegdll.dll".
INSTANTIATE_TEST_SUITE_P(Folders, LibraryName,
                         ::testing::Values(NameCase{"", "mpegdll.dll"},
                                           NameCase{"C:\\Saver", "C:\\Saver\\mpegdll.dll"},
                                           NameCase{"C:\\Saver\\", "C:\\Saver\\mpegdll.dll"},
                                           NameCase{"D:", "D:mpegdll.dll"},
                                           NameCase{"lib/", "lib/\\mpegdll.dll"}));

TEST_F(MPEGPlayerTest, LoadsTheNameBuiltFromPathToDLL) {
  player.PathToDLL = "C:\\Program Files\\Saver";
  player.LoadDLL();
  ASSERT_EQ(lib.loads.size(), 1u);
  EXPECT_EQ(lib.loads[0], "C:\\Program Files\\Saver\\mpegdll.dll");
  EXPECT_TRUE(player.Loaded());
  // A successful init is not followed by a LastError query.
  EXPECT_EQ(lib.calls, (std::vector<std::string>{"init"}));
}

// --- loading failures -------------------------------------------------------

TEST_F(MPEGPlayerTest, ALibraryThatCannotBeLoadedIsReported) {
  lib.loadFails = true;
  EXPECT_MPEG_ERROR(player.LoadDLL(), "Can't load MPEG library", 0);
  EXPECT_FALSE(player.Loaded());
  EXPECT_TRUE(lib.calls.empty());
}

// Runs once for each name in kEntryPoints, with that one entry hidden from the player.
class MissingEntry : public MPEGPlayerTest, public ::testing::WithParamInterface<const char*> {};
TEST_P(MissingEntry, RefusesAndUnloadsTheLibrary) {
  lib.missingEntry = GetParam();
  EXPECT_MPEG_ERROR(player.LoadDLL(), "MPEG library not loaded", 0);
  EXPECT_FALSE(player.Loaded());
  // The load itself succeeded here, so the handle has to be given back, exactly once.
  EXPECT_EQ(lib.frees.size(), 1u);
  EXPECT_TRUE(lib.calls.empty()) << "init must not be called";
  // Every later operation fails the same way.
  player.SetStreamName("C:\\a.mp3");
  EXPECT_MPEG_ERROR(player.Open(), "MPEG library not loaded", 0);
}
INSTANTIATE_TEST_SUITE_P(EachOfTheNineteen, MissingEntry, ::testing::ValuesIn(mpeglib::kEntryPoints));

TEST_F(MPEGPlayerTest, AFailedInitReportsTheLibrarysErrorAndKeepsTheLibraryLoaded) {
  // Here the library and its entries were found and only init fails. Unlike with a missing entry
  // the library is not freed, and the code comes from LastError instead of being 0.
  lib.initFails = true;
  lib.initError = 5;
  EXPECT_MPEG_ERROR(player.LoadDLL(), "Output device failure", 5);
  EXPECT_FALSE(player.Loaded());
  EXPECT_TRUE(lib.frees.empty());
  EXPECT_EQ(lib.calls, (std::vector<std::string>{"init", "LastError"}));
  EXPECT_EQ(player.LastErrorCode(), 5);
}

// --- operations without a library ------------------------------------------

struct Operation {
  // Also serves as the suffix of the test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  std::function<void(TMPEGPlayer&)> run;
};
// Lets the test framework print the name of the case instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Operation& op) { return os << op.name; }

class WithoutLibrary : public MPEGPlayerTest, public ::testing::WithParamInterface<Operation> {};
TEST_P(WithoutLibrary, EveryOperationSaysTheLibraryIsNotLoaded) {
  // With a name set, the missing library is the only reason left for Open and Play to be refused.
  player.SetStreamName("C:\\a.mp3");
  EXPECT_MPEG_ERROR(GetParam().run(player), "MPEG library not loaded", 0);
  EXPECT_TRUE(lib.calls.empty());
}
INSTANTIATE_TEST_SUITE_P(
    Operations, WithoutLibrary,
    ::testing::Values(Operation{"Open", [](TMPEGPlayer& p) { p.Open(); }},
                      Operation{"Play", [](TMPEGPlayer& p) { p.Play(); }},
                      Operation{"PauseTrue", [](TMPEGPlayer& p) { p.Pause(true); }},
                      Operation{"Restart", [](TMPEGPlayer& p) { p.Restart(); }},
                      Operation{"Close", [](TMPEGPlayer& p) { p.Close(); }},
                      Operation{"GetPlayerMode", [](TMPEGPlayer& p) { p.GetPlayerMode(); }},
                      Operation{"GetCurrentPos", [](TMPEGPlayer& p) { p.GetCurrentPos(); }},
                      Operation{"GetLength", [](TMPEGPlayer& p) { p.GetLength(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Stop is not in the list above because it answers differently: with no library and nothing
// playing it reports the mode error 2 and not the library error 0.
TEST_F(MPEGPlayerTest, StopChecksTheModeBeforeTheLibrary) {
  EXPECT_MPEG_ERROR(player.Stop(), "Incorrect mode", 2);
}

// --- mode errors --------------------------------------------------------------

TEST_F(MPEGPlayerTest, OpenWithoutAStreamNameIsRefused) {
  // Loaded first, so that the refusal can only come from the missing name.
  Loaded();
  EXPECT_MPEG_ERROR(player.Open(), "Can't play non-specified stream", 254);
  // The player refuses by itself; the library is not asked.
  EXPECT_EQ(lib.Count("Open"), 0);
}

TEST_F(MPEGPlayerTest, StopAndPauseNeedAPlayThatHasNotEnded) {
  Loaded();
  EXPECT_MPEG_ERROR(player.Stop(), "Incorrect mode", 2);
  EXPECT_MPEG_ERROR(player.Pause(true), "Incorrect mode", 2);
  player.Pause(false);  // resuming what does not play is quietly nothing
  player.SetStreamName("C:\\a.mp3");
  player.Play();
  // The clock is not moved, so no poll has seen the end yet. Stop and Pause must notice it from
  // the end flag at once, without a call to the library.
  lib.FinishTrack();
  EXPECT_MPEG_ERROR(player.Stop(), "Incorrect mode", 2);
  EXPECT_MPEG_ERROR(player.Pause(true), "Incorrect mode", 2);
  EXPECT_EQ(lib.Count("Stop"), 0);
  EXPECT_EQ(lib.Count("Pause"), 0);
}

TEST_F(MPEGPlayerTest, RestartNeedsAnOpenStream) {
  Loaded();
  // Needs an open stream but not a playing one: Play after Stop goes through the library's
  // Restart, as tested further down.
  EXPECT_MPEG_ERROR(player.Restart(), "Incorrect mode", 2);
  EXPECT_EQ(lib.Count("Restart"), 0);
}

// --- every library call is followed by its error check ----------------------

struct FailingCall {
  // Not always the method that run calls: a failing "GetLength" shows up in Open, and a failing
  // "SetPriority" in Play.
  const char* entry;  // the entry point that reports the error
  std::function<void(TMPEGPlayer&)> run;
};
std::ostream& operator<<(std::ostream& os, const FailingCall& c) { return os << c.entry; }

class LibraryError : public MPEGPlayerTest, public ::testing::WithParamInterface<std::tuple<FailingCall, int>> {};
TEST_P(LibraryError, BecomesTheTablesMessageAndCode) {
  const auto& [call, code] = GetParam();
  // Indexed by the error code. Code 0 means no error and is not among the cases, so its text only
  // fills the place.
  static const char* const kMessages[] = {"", "Internal decoder error", "Incorrect mode", "Input stream error",
                                          "Input stream is non-seekable", "Output device failure"};
  Loaded();
  player.SetStreamName("C:\\a.mp3");
  // Only the named entry fails; the calls that run makes on the way to it succeed. For "Restart"
  // that is a full Play and Stop before the second Play reaches the failing call.
  lib.failWith[call.entry] = code;
  TMPEGError e = Raised([&] { call.run(player); });
  EXPECT_STREQ(e.what(), kMessages[code]);
  EXPECT_EQ(e.ErrorCode, code);
  EXPECT_EQ(player.LastErrorCode(), code);
}
// Combines 11 calls with the codes 1 to 5, as the end of Range is not included: 55 cases.
INSTANTIATE_TEST_SUITE_P(
    Calls, LibraryError,
    ::testing::Combine(
        ::testing::Values(
            FailingCall{"Open", [](TMPEGPlayer& p) { p.Open(); }},
            FailingCall{"GetLength", [](TMPEGPlayer& p) { p.Open(); }},
            FailingCall{"SetPriority", [](TMPEGPlayer& p) { p.Play(); }},
            FailingCall{"SetOutputDevice", [](TMPEGPlayer& p) { p.Play(); }},
            FailingCall{"Play", [](TMPEGPlayer& p) { p.Play(); }},
            FailingCall{"Pause", [](TMPEGPlayer& p) { p.Play(); p.Pause(true); }},
            FailingCall{"Stop", [](TMPEGPlayer& p) { p.Play(); p.Stop(); }},
            FailingCall{"Restart", [](TMPEGPlayer& p) { p.Play(); p.Stop(); p.Play(); }},
            FailingCall{"Close", [](TMPEGPlayer& p) { p.Open(); p.Close(); }},
            FailingCall{"GetPlayerMode", [](TMPEGPlayer& p) { p.GetPlayerMode(); }},
            FailingCall{"GetCurrentPos", [](TMPEGPlayer& p) { p.GetCurrentPos(); }}),
        ::testing::Range(1, 6)),
    [](const auto& info) {
      // Gives names such as "GetLength_3", which are unique because each pair of entry and code
      // occurs once.
      return std::string(std::get<0>(info.param).entry) + "_" + std::to_string(std::get<1>(info.param));
    });

TEST_F(MPEGPlayerTest, AnErrorCodeOutsideTheTableIsStillAnError) {
  Loaded();
  player.SetStreamName("C:\\a.mp3");
  // The table ends at 5, so 9 gets a general message but keeps its own number.
  lib.failWith["Open"] = 9;
  EXPECT_MPEG_ERROR(player.Open(), "Unknown MPEG library error", 9);
  lib.failWith["Open"] = -1;  // zero or less is no error
  player.Open();
  EXPECT_TRUE(player.Opened());
}

TEST_F(MPEGPlayerTest, PlayReturningNonZeroFailsWithTheLastError) {
  Playing();  // loads and plays once, so the next stream plays afresh
  player.SetStreamName("C:\\b.mp3");
  lib.playResult = 1;
  // Record finds no failWith entry for "Play" and leaves the error at 0, so the player raises code
  // 0, whose message is the one about the library not being loaded. The failure is known from
  // Play's result alone.
  EXPECT_MPEG_ERROR(player.Play(), "MPEG library not loaded", 0);
  EXPECT_FALSE(player.Playing());
  // With a real code behind the failed Play, the message follows that code.
  lib.failWith["Play"] = 5;
  player.SetStreamName("C:\\c.mp3");
  EXPECT_MPEG_ERROR(player.Play(), "Output device failure", 5);
}

// Close resets the player's own state before it calls the library, so an error from the library
// does not leave the stream marked as open or playing.
TEST_F(MPEGPlayerTest, FlagsChangedBeforeAFailingCallStayChanged) {
  Playing();
  lib.failWith["Close"] = 1;
  EXPECT_MPEG_ERROR(player.Close(), "Internal decoder error", 1);
  EXPECT_FALSE(player.Opened());
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(player.PlayedXTimes(), 0);
}

TEST_F(MPEGPlayerTest, EveryCallButInitAndLastErrorIsFollowedByLastError) {
  // The file name has to be set before the pcmfile device, which is ignored without one.
  player.SetOutFilename("out.pcm");
  player.SetOutputDevice(TOutputDevice::pcmfile);
  Playing();
  player.SetPlayerPriority(TPlayPriority::Highest);
  player.Pause(true);
  player.Play();
  player.GetPlayerMode();
  player.Stop();
  player.Play();
  player.Close();
  ASSERT_GT(lib.calls.size(), 10u);
  EXPECT_EQ(lib.calls[0], "init");
  // Starts after "init", whose success is not checked with LastError.
  for (std::size_t i = 1; i < lib.calls.size(); ++i) {
    if (lib.calls[i] == "LastError") continue;
    // Guards the access below: a call at the very end of the log would have no check after it.
    ASSERT_LT(i + 1, lib.calls.size());
    EXPECT_EQ(lib.calls[i + 1], "LastError") << "after " << lib.calls[i];
  }
  // Open passes a null for each of the six callbacks and the user pointer when a file is played.
  // "Pause 0" is the pause and "Pause 1" the Play that resumes it, since the argument says whether
  // to resume. Play after Stop becomes "Restart". "GetCurrentPos" after both starts is the poll
  // made at once.
  EXPECT_EQ(lib.Operations(),
            (std::vector<std::string>{"init", "Open C:\\Music\\a.mp3 0 null null null null null null null",
                                      "GetLength", "SetPriority 0", "SetOutputDevice 2 [out.pcm]", "Play 0 0",
                                      "GetCurrentPos", "SetPriority 2", "Pause 0", "Pause 1", "GetPlayerMode",
                                      "Stop", "Restart", "GetCurrentPos", "Close"}));
}

// --- playing -------------------------------------------------------------------

TEST_F(MPEGPlayerTest, PlayOpensAClosedStreamAndASecondPlayDoesNothing) {
  // The two positions are handed to the library's Play unchanged, as checked at the end.
  player.StartPos = 7;
  player.EndPos = 9;
  Playing();
  EXPECT_TRUE(player.Opened());
  EXPECT_TRUE(player.Playing());
  // The count stands at 2 after the first play, and each restart adds one: 3 and 4 in the test of
  // restarts. Closing sets it back to 0.
  EXPECT_EQ(player.PlayedXTimes(), 2);
  player.Play();
  EXPECT_EQ(lib.Count("Play"), 1);
  EXPECT_EQ(lib.Count("Open"), 1);
  // The log ends with "Play 7 9", "LastError", "GetCurrentPos", "LastError", so the call is fourth
  // from the end. This also shows that the second Play added nothing.
  EXPECT_EQ(lib.calls[lib.calls.size() - 4], "Play 7 9");
}

TEST_F(MPEGPlayerTest, PlayWhilePausedResumes) {
  Playing();
  player.Pause(true);
  EXPECT_TRUE(player.Paused());
  // A paused stream still counts as playing; Play tells the two apart by Paused.
  EXPECT_TRUE(player.Playing());
  player.Play();
  EXPECT_FALSE(player.Paused());
  // Resuming goes through the library's Pause with 1, and not through a new Play.
  EXPECT_EQ(lib.Count("Pause 1"), 1);
  EXPECT_EQ(lib.Count("Play"), 1);
}

TEST_F(MPEGPlayerTest, PlayAfterStopOrAfterTheEndRestartsTheStream) {
  Playing();
  player.Stop();
  EXPECT_FALSE(player.Playing());
  EXPECT_TRUE(player.Opened());
  player.Play();
  EXPECT_EQ(lib.Count("Restart"), 1);
  EXPECT_EQ(player.PlayedXTimes(), 3);
  lib.FinishTrack();
  // Lets a poll run, which is what turns Playing off after the track has ended.
  time.Advance(1000);
  EXPECT_FALSE(player.Playing());
  player.Play();
  EXPECT_EQ(lib.Count("Restart"), 2);
  // The library's Play is used for the first start of an opened stream only; both later starts
  // were restarts.
  EXPECT_EQ(lib.Count("Play"), 1);
  EXPECT_EQ(player.PlayedXTimes(), 4);
}

TEST_F(MPEGPlayerTest, AutoPlayPlaysAtOpen) {
  // Set before Open, which is where it takes effect.
  player.AutoPlay = true;
  Loaded();
  player.SetStreamName("C:\\a.mp3");
  player.Open();
  EXPECT_TRUE(player.Playing());
  EXPECT_EQ(lib.Count("Play"), 1);
}

TEST_F(MPEGPlayerTest, WritingTheStreamNameClosesAnOpenStreamEvenWhenItIsTheSame) {
  Playing("C:\\a.mp3");
  // The name is not compared with the old one: writing it is enough to close the stream.
  player.SetStreamName("C:\\a.mp3");
  EXPECT_FALSE(player.Opened());
  EXPECT_EQ(lib.Count("Close"), 1);
  player.SetStreamName("C:\\b.mp3");  // nothing open: nothing to close
  EXPECT_EQ(lib.Count("Close"), 1);
}

TEST_F(MPEGPlayerTest, LongNamesAreCutToTheBuffers) {
  // Both names are longer than what the player keeps: 300 characters are cut to 259 and 600 to
  // 511, one less than 260 and 512.
  player.SetOutFilename(std::string(300, 'o'));
  player.SetOutputDevice(TOutputDevice::pcmfile);
  Playing(std::string(600, 'n'));
  // Entry 0 is "init", so entry 1 is the Open.
  EXPECT_EQ(lib.calls[1], "Open " + std::string(511, 'n') + " 0 null null null null null null null");
  EXPECT_EQ(lib.Count("SetOutputDevice 2 [" + std::string(259, 'o') + "]"), 1);
}

// --- properties ------------------------------------------------------------------

TEST_F(MPEGPlayerTest, PcmFileNeedsAnOutputFileName) {
  // Without a file name the request is dropped and not remembered: the name set afterwards does
  // not bring it back, and the device has to be chosen again.
  player.SetOutputDevice(TOutputDevice::pcmfile);
  EXPECT_EQ(player.OutputDevice(), TOutputDevice::wavemapper);
  player.SetOutFilename("C:\\out.pcm");
  EXPECT_EQ(player.OutputDevice(), TOutputDevice::wavemapper) << "the file name must come first";
  player.SetOutputDevice(TOutputDevice::pcmfile);
  EXPECT_EQ(player.OutputDevice(), TOutputDevice::pcmfile);
  Playing();
  EXPECT_EQ(lib.Count("SetOutputDevice 2 [C:\\out.pcm]"), 1);
}

TEST_F(MPEGPlayerTest, WaveMapperSendsDeviceZeroAndAnEmptyName) {
  // Device 0 comes with an empty string and not a null pointer, which the fake would log as
  // "<null>".
  Playing();
  EXPECT_EQ(lib.Count("SetOutputDevice 0 []"), 1);
}

struct PriorityCase {
  TPlayPriority priority;
  int value;
};
class Priority : public MPEGPlayerTest, public ::testing::WithParamInterface<PriorityCase> {};
TEST_P(Priority, MapsToTheThreadPriorityValue) {
  // No library is loaded yet, so the value waits in the player until Play sends it.
  player.SetPlayerPriority(GetParam().priority);
  EXPECT_EQ(player.Priority(), GetParam().value);
  EXPECT_EQ(player.PlayerPriority(), GetParam().priority);
  EXPECT_TRUE(lib.calls.empty()) << "set before loading it is only stored";
  Playing();
  // One matching call shows that Play sends the stored value exactly once.
  EXPECT_EQ(lib.Count("SetPriority " + std::to_string(GetParam().value)), 1);
}
// The numbers are those of the Windows thread priorities: the middle five run from -2 to 2, while
// Idle and TimeCritical lie far outside at -15 and 15.
INSTANTIATE_TEST_SUITE_P(Table, Priority,
                         ::testing::Values(PriorityCase{TPlayPriority::Idle, -15},
                                           PriorityCase{TPlayPriority::Lowest, -2},
                                           PriorityCase{TPlayPriority::BelowNormal, -1},
                                           PriorityCase{TPlayPriority::Normal, 0},
                                           PriorityCase{TPlayPriority::AboveNormal, 1},
                                           PriorityCase{TPlayPriority::Highest, 2},
                                           PriorityCase{TPlayPriority::TimeCritical, 15}));

TEST_F(MPEGPlayerTest, PrioritySetAfterLoadingIsSentAtOnce) {
  Loaded();
  player.SetPlayerPriority(TPlayPriority::Idle);
  // No stream is open at this point, so a loaded library is enough for the value to be sent.
  EXPECT_EQ(lib.Operations().back(), "SetPriority -15");
  lib.failWith["SetPriority"] = 1;
  // As the value is sent inside the setter, the library's error is raised there too.
  EXPECT_MPEG_ERROR(player.SetPlayerPriority(TPlayPriority::Lowest), "Internal decoder error", 1);
}

// --- polling --------------------------------------------------------------------------

TEST_F(MPEGPlayerTest, TheEndOfPlayIsSeenAtTheNextPoll) {
  int ends = 0;
  player.OnPlayEnd = [&](TMPEGPlayer* sender) {
    EXPECT_EQ(sender, &player);
    ++ends;
  };
  Playing();
  ASSERT_NE(lib.endFlag, nullptr);
  // Play polls at time 0 and the timer at 1000, so the next poll is due at 2000. The track ends at
  // 1500; at 1999 the end is still unseen, and one millisecond later it is reported.
  time.Advance(1500);
  lib.FinishTrack();
  EXPECT_EQ(ends, 0);
  time.Advance(499);
  EXPECT_EQ(ends, 0);
  time.Advance(1);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(player.Playing());
  EXPECT_TRUE(player.Opened());
  EXPECT_EQ(*lib.endFlag, 0) << "cleared before OnPlayEnd";
  // The timer stops with the track, so the long wait below cannot report the same end twice.
  EXPECT_FALSE(player.PollTimer()->Enabled());
  time.Advance(10000);
  EXPECT_EQ(ends, 1);
}

// The poll still notices the end and turns Playing off, but the flag is cleared only on the way to
// a handler.
TEST_F(MPEGPlayerTest, WithoutAnOnPlayEndHandlerTheFlagStaysSet) {
  Playing();
  lib.FinishTrack();
  time.Advance(1000);
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(*lib.endFlag, 1);
}

TEST_F(MPEGPlayerTest, TimerFreqZeroTurnsPollingOff) {
  int ends = 0;
  player.OnPlayEnd = [&](TMPEGPlayer*) { ++ends; };
  // Also clears UseTimer, which SetUp had turned on, so both the timer and the first poll inside
  // Play are gone.
  player.SetTimerFreq(0);
  EXPECT_FALSE(player.UseTimer);
  Playing();
  EXPECT_EQ(player.PollTimer()->Interval(), 0u);
  EXPECT_EQ(lib.Count("GetCurrentPos"), 0);
  lib.FinishTrack();
  time.Advance(60000);
  EXPECT_EQ(ends, 0);
  // Nobody looks at the end flag without polling, so the player goes on reporting the track as
  // playing.
  EXPECT_TRUE(player.Playing());
}

TEST_F(MPEGPlayerTest, TheTimerKeepsTheIntervalItWasCreatedWith) {
  Loaded();
  // The timer was created during loading with 1000 and keeps that interval, so the second poll
  // comes at 1000 and not at 250.
  player.SetTimerFreq(250);
  EXPECT_EQ(player.PollTimer()->Interval(), 1000u);
  player.SetStreamName("C:\\a.mp3");
  player.Play();
  EXPECT_EQ(lib.Count("GetCurrentPos"), 1) << "one poll at once";
  time.Advance(999);
  EXPECT_EQ(lib.Count("GetCurrentPos"), 1);
  time.Advance(1);
  EXPECT_EQ(lib.Count("GetCurrentPos"), 2);
}

TEST_F(MPEGPlayerTest, APositionBeyondTheLengthIsReportedAsZero) {
  std::vector<std::pair<int, int>> updates;
  player.OnPosUpdate = [&](std::int32_t pos, std::int32_t len) { updates.emplace_back(pos, len); };
  // Set before the stream is opened, as the player asks for the length during Open.
  lib.length = 5000;
  lib.position = 1200;
  Playing();
  lib.position = 5000;
  time.Advance(1000);
  lib.position = 5001;
  time.Advance(1000);
  // The first pair comes from the poll inside Play. A position equal to the length, 5000, is
  // passed on as it is; only 5001 is beyond it and becomes 0, while the length stays.
  EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{1200, 5000}, {5000, 5000}, {0, 5000}}));
}

TEST_F(MPEGPlayerTest, TheEndHandlerMayStartTheNextStream) {
  int ends = 0;
  player.OnPlayEnd = [&](TMPEGPlayer* p) {
    // Only the first end starts another stream, so the second one lets the test finish.
    if (++ends == 1) {
      p->SetStreamName("C:\\b.mp3");
      p->Open();
      p->Play();
    }
  };
  Playing("C:\\a.mp3");
  lib.FinishTrack();
  time.Advance(1000);
  EXPECT_EQ(lib.played, (std::vector<std::string>{"C:\\a.mp3", "C:\\b.mp3"}));
  EXPECT_TRUE(player.Playing());
  // The handler runs inside the poll that saw the end and starts the new track there. The poll
  // must not turn the timer off after the handler returns, or the end of the second track would go
  // unseen.
  EXPECT_TRUE(player.PollTimer()->Enabled());
  lib.FinishTrack();
  time.Advance(1000);
  EXPECT_EQ(ends, 2);
}

TEST_F(MPEGPlayerTest, AnErrorWhilePollingDoesNotEscapeTheTimer) {
  Playing();
  // Set only after Play, which polls once itself and should succeed here.
  lib.failWith["GetCurrentPos"] = 1;
  // Covers three intervals; an error leaving the timer callback would surface here and fail the
  // test.
  time.Advance(3000);
  EXPECT_TRUE(player.Playing());
}

// --- stream mode -------------------------------------------------------------------------

TEST_F(MPEGPlayerTest, StreamModeHandsTheSixCallbacksAndTheComponent) {
  // Set before Open; no stream name is given, because the data comes from the callbacks.
  player.FromStream = true;
  Loaded();
  player.Open();
  // The name is null and the stream argument is 1. The six callbacks and the user pointer are set,
  // where file mode passes seven nulls.
  EXPECT_EQ(lib.Operations()[1], "Open <null> 1 ptr ptr ptr ptr ptr ptr ptr");
  // The library hands this pointer back as the first argument of each callback, which is how a
  // plain function finds its player.
  EXPECT_EQ(lib.user, &player);
}

TEST_F(MPEGPlayerTest, StreamCallbacksWriteDefaultsWithoutHandlers) {
  player.FromStream = true;
  Loaded();
  player.Open();
  // Values that no default would write, so that a changed variable can be told from an untouched
  // one.
  std::uint8_t nonseekable = 7, res = 9;
  void* context = &nonseekable;
  lib.openStream(lib.user, &nonseekable, &context);
  // Without a handler the context is set to null, but the seekable flag is left as the library
  // passed it.
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(nonseekable, 7);
  lib.restartStream(lib.user, context, &res);
  EXPECT_EQ(res, 0);
  res = 9;
  std::int32_t count = 42;
  char buffer[4];
  lib.readStream(lib.user, context, buffer, 4, &count, &res);
  EXPECT_EQ(res, 0);
  // Only the result is written, as failure; the count keeps whatever the caller had in it.
  EXPECT_EQ(count, 42);
  std::int32_t r = 0;
  lib.seekStream(lib.user, context, 10, 0, &r);
  // Seeking and asking for the size both answer -1 when there is no handler.
  EXPECT_EQ(r, -1);
  r = 0;
  lib.getStreamSize(lib.user, context, &r);
  EXPECT_EQ(r, -1);
  // Has nothing to report back; it only has to return without a handler.
  lib.closeStream(lib.user, context);
}

TEST_F(MPEGPlayerTest, StreamCallbacksForwardToTheEvents) {
  // Its address serves as the stream's context and its 8 bytes as the content; at is the read
  // position.
  std::string data = "MPEGDATA";
  std::size_t at = 0;
  std::vector<std::string> seen;
  player.OnOpenStream = [&](bool& nonseekable, void*& context) {
    nonseekable = true;
    context = &data;
  };
  player.OnCloseStream = [&](void* context) { seen.push_back(context == &data ? "close" : "close?"); };
  player.OnRestartStream = [&](void*, bool& res) {
    at = 0;
    res = true;
  };
  player.OnReadStream = [&](void*, void* buffer, std::int32_t n, std::int32_t& read, bool& res) {
    // Limits the read to what is left: the first call asks for 4 of 8 bytes, gets 4 and moves at
    // to 4.
    read = static_cast<std::int32_t>(std::min<std::size_t>(n, data.size() - at));
    std::memcpy(buffer, data.data() + at, read);
    at += read;
    res = true;
  };
  player.OnSeekStream = [&](void*, std::int32_t numbytes, std::int32_t method, std::int32_t& res) {
    // Joins both arguments into one number, so that swapped ones would show: 3 and 1 give 31, the
    // other way round 13.
    res = numbytes * 10 + method;
  };
  player.OnGetStreamSize = [&](void*, std::int32_t& res) { res = static_cast<std::int32_t>(data.size()); };
  player.FromStream = true;
  Loaded();
  player.Open();
  std::uint8_t nonseekable = 0, res = 0;
  void* context = nullptr;
  lib.openStream(lib.user, &nonseekable, &context);
  // The handler's bool reaches the library as the byte 1.
  EXPECT_EQ(nonseekable, 1);
  EXPECT_EQ(context, &data);
  // One byte more than is read, and all zero, so the 4 characters end in a zero and can be
  // compared as a string.
  char buffer[5] = {};
  std::int32_t count = 0;
  lib.readStream(lib.user, context, buffer, 4, &count, &res);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(res, 1);
  EXPECT_STREQ(buffer, "MPEG");
  lib.restartStream(lib.user, context, &res);
  // The read above had moved the position to 4.
  EXPECT_EQ(at, 0u);
  std::int32_t r = 0;
  lib.seekStream(lib.user, context, 3, 1, &r);
  EXPECT_EQ(r, 31);
  lib.getStreamSize(lib.user, context, &r);
  EXPECT_EQ(r, 8);
  lib.closeStream(lib.user, context);
  EXPECT_EQ(seen, (std::vector<std::string>{"close"}));
}

TEST_F(MPEGPlayerTest, TheDestructorLeavesStreamAndLibraryAlone) {
  {
    // A second player on the same fake, in a scope of its own so that its destructor runs before
    // the checks.
    TMPEGPlayer other(lib, time.timers);
    other.LoadDLL();
    other.SetStreamName("C:\\a.mp3");
    other.Play();
    // Drops the calls made so far; what is in the log afterwards can only come from the
    // destructor.
    lib.calls.clear();
  }
  EXPECT_TRUE(lib.calls.empty());
  EXPECT_TRUE(lib.frees.empty());
  // The poll timer, however, must go with its player, or it would fire into a destroyed object.
  // The fixture's own player was not loaded here and has nothing due.
  EXPECT_FALSE(time.timers.NextDue().has_value());
}

}  // namespace
