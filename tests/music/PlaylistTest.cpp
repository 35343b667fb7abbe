// The playlist on the virtual clock, with the fake MPEG library behind the
// real TMPEGPlayer and a fake system media player.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "FakeMpegLibrary.h"
#include "MusicClock.h"
#include "QelMp3Class/QelMp3Class.h"
#include "platform/headless/FakeMediaPlayer.h"

using imagesaver::TMusicPlaylist;
using imagesaver::TMusicSettings;
using imagesaver::UpperExtension;
using Files = std::vector<std::string>;

namespace {

// Runs TMusicPlaylist against fakes for the clock, the MPEG library, the system media player and
// the file check, and compares the tracks that start with those expected. Start registers the
// files and begins a list; EndTrack finishes the current track and delivers the news of it, by a
// timer poll for the MPEG player or a notification for the media player; Collect then adds the new
// starts to one history. The tests cover order, random picks, choice of player, failures and
// stopping. The last ones use the free functions that work on a single process-wide playlist.
class PlaylistTest : public ::testing::Test {
 protected:
  // The clock, the fakes and the file set are declared before the playlist, which is handed them,
  // so they are still there when it is destroyed.
  musictest::MusicClock time;
  musictest::FakeMpegLibrary lib;
  imagesaver::headless::FakeMediaPlayers mci;
  // The names that exist as far as the playlist can tell; the disk is not consulted. The check
  // looks here at each call, so a name erased later counts as missing from then on.
  std::set<std::string> files;
  std::unique_ptr<TMusicPlaylist> music = std::make_unique<TMusicPlaylist>(imagesaver::TMusicHost{
      time.clock, time.timers, lib, mci, [this](const std::string& f) { return files.count(f) > 0; }});
  // Every track that started, from either player, in order.
  Files heard;

  // Adds the list to the known files without removing earlier ones. A test that needs a missing
  // file therefore calls StartMusic itself or erases the name.
  void Start(const Files& list, bool random = false, bool loop = false) {
    for (const std::string& f : list) files.insert(f);
    music->StartMusic(TMusicSettings{true, random, loop}, list);
    Collect();
  }
  // The playing track ends by itself; the next one starts.
  void EndTrack() {
    // The MPEG player learns of an end at its next poll, so the clock moves by one full period of
    // 1000 ms. The media player learns of it by a notification, which needs no time. With nothing
    // playing neither branch runs, so extra calls change nothing.
    if (lib.mode == mpeglib::kModePlaying) {
      lib.FinishTrack();
      time.Advance(1000);
    } else if (mci.Playing()) {
      mci.FinishPlaying();
      mci.DeliverNotifications();
    }
    Collect();
  }
  bool Playing() { return lib.mode == mpeglib::kModePlaying || mci.Playing(); }
  // Lets tracks end until the music stops (at most `limit` tracks).
  Files PlayOut(int limit = 50) {
    // The limit is what stops a looping list. The result is the whole history since the test
    // began, not just the tracks of this call.
    for (int i = 0; i < limit && Playing(); ++i) EndTrack();
    return heard;
  }
  // Call this after each step that may start a track. If both players had gained entries since the
  // last call, the MPEG ones would come first whatever their real order.
  void Collect() {
    // Each player's new starts, merged: only one player plays at a time.
    while (seenMpeg < lib.played.size()) heard.push_back(lib.played[seenMpeg++]);
    while (seenMci < mci.started.size()) heard.push_back(mci.started[seenMci++]);
  }
  // How many entries of each fake's list are already in the history.
  std::size_t seenMpeg = 0, seenMci = 0;
};

// --- starting ----------------------------------------------------------------

TEST_F(PlaylistTest, NothingStartsWithMusicOffOrAnEmptyList) {
  // The file is made to exist, so the silence below comes from the switch and from the empty list,
  // not from a missing file.
  files.insert("C:\\a.mp3");
  music->StartMusic(TMusicSettings{false, false, true}, {"C:\\a.mp3"});
  music->StartMusic(TMusicSettings{true, false, true}, {});
  // Neither player has been created: that waits until a track needs one.
  EXPECT_EQ(music->MPEGPlayer(), nullptr);
  EXPECT_EQ(music->MediaPlayer(), nullptr);
  EXPECT_TRUE(lib.loads.empty());
  EXPECT_EQ(mci.created, 0);
  EXPECT_EQ(music->MusicSet().List, nullptr);
}

TEST_F(PlaylistTest, TheMPEGPlayerIsSetUpAsTheMusicNeedsIt) {
  Start({"C:\\a.mp3"});
  imagesaver::TMPEGPlayer* p = music->MPEGPlayer();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(lib.loads, Files{"mpegdll.dll"});
  EXPECT_TRUE(p->UseTimer);
  EXPECT_EQ(p->TimerFreq(), 1000);
  // EndTrack depends on this interval: its step of one second has to bring about a poll.
  EXPECT_EQ(p->PollTimer()->Interval(), 1000u);
  EXPECT_EQ(p->OutputDevice(), imagesaver::TOutputDevice::wavemapper);
  EXPECT_EQ(p->PlayerPriority(), imagesaver::TPlayPriority::Normal);
  EXPECT_FALSE(p->AutoPlay);
  EXPECT_FALSE(p->FromStream);
  EXPECT_EQ(lib.Count("Play 0 0"), 1);
  EXPECT_EQ(heard, Files{"C:\\a.mp3"});
}

TEST_F(PlaylistTest, TheListIsACopy) {
  Files list = {"C:\\a.wav", "C:\\b.wav"};
  Start(list);
  // The second track is still to come, so it can only be found if the playlist kept its own list.
  list.clear();
  EXPECT_EQ(PlayOut(), (Files{"C:\\a.wav", "C:\\b.wav"}));
}

// --- order ------------------------------------------------------------------------

struct OrderCase {
  const char* name;
  Files list;
  bool loop;
  // May be more than the list has. Three entries with 5 ends leave two calls that find nothing
  // playing, which shows that no further track starts.
  int tracks;       // how many track ends to allow
  Files expected;   // what is heard
  bool stillPlaying;
};
// Lets the test framework print a case by its name in messages.
std::ostream& operator<<(std::ostream& os, const OrderCase& c) { return os << c.name; }

class ListOrder : public PlaylistTest, public ::testing::WithParamInterface<OrderCase> {};
TEST_P(ListOrder, PlaysTheEntriesInTurn) {
  const OrderCase& c = GetParam();
  Start(c.list, false, c.loop);
  for (int i = 0; i < c.tracks; ++i) EndTrack();
  EXPECT_EQ(heard, c.expected);
  EXPECT_EQ(Playing(), c.stillPlaying);
}
// The first track starts without an end before it, so a loop given 6 ends is heard 7 times. The
// mixed list changes player at each step, which checks the handover in both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListOrder,
    ::testing::Values(
        OrderCase{"OnceThroughMp3", {"C:\\a.mp3", "C:\\b.mp3", "C:\\c.mp3"}, false, 5,
                  {"C:\\a.mp3", "C:\\b.mp3", "C:\\c.mp3"}, false},
        OrderCase{"OnceThroughWav", {"C:\\a.wav", "C:\\b.wav", "C:\\c.wav"}, false, 5,
                  {"C:\\a.wav", "C:\\b.wav", "C:\\c.wav"}, false},
        OrderCase{"LoopRepeats", {"C:\\a.wav", "C:\\b.mp3", "C:\\c.wav"}, true, 6,
                  {"C:\\a.wav", "C:\\b.mp3", "C:\\c.wav", "C:\\a.wav", "C:\\b.mp3", "C:\\c.wav", "C:\\a.wav"}, true},
        OrderCase{"MixedPlayersTakeTurns", {"C:\\a.mp3", "C:\\b.wav", "C:\\c.MP3", "C:\\d.mid"}, false, 9,
                  {"C:\\a.mp3", "C:\\b.wav", "C:\\c.MP3", "C:\\d.mid"}, false},
        OrderCase{"OneEntryLoopMp3", {"C:\\a.mp3"}, true, 4,
                  {"C:\\a.mp3", "C:\\a.mp3", "C:\\a.mp3", "C:\\a.mp3", "C:\\a.mp3"}, true},
        OrderCase{"OneEntryLoopWav", {"C:\\a.wav"}, true, 3, {"C:\\a.wav", "C:\\a.wav", "C:\\a.wav", "C:\\a.wav"},
                  true},
        OrderCase{"OneEntryOnce", {"C:\\a.mp3"}, false, 3, {"C:\\a.mp3"}, false},
        OrderCase{"DuplicatesPlayTwice", {"C:\\a.wav", "C:\\a.wav"}, false, 3, {"C:\\a.wav", "C:\\a.wav"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaylistTest, TheNextMp3StartsWithinTheSecondAfterTheEnd) {
  Start({"C:\\a.mp3", "C:\\b.mp3"});
  time.Advance(300);
  lib.FinishTrack();
  // Polls fall on whole seconds after the start. The track ends at 300 and the clock now stands at
  // 999, one millisecond before the poll that notices it.
  time.Advance(699);
  EXPECT_EQ(lib.played.size(), 1u);
  time.Advance(1);
  EXPECT_EQ(lib.played, (Files{"C:\\a.mp3", "C:\\b.mp3"}));
}

TEST_F(PlaylistTest, TheStateFollowsTheRule) {
  Start({"C:\\a.wav", "C:\\b.wav"});
  // A reference, so the checks below see the playlist's state as it changes without asking again.
  const imagesaver::TMyMusicSet& s = music->MusicSet();
  EXPECT_EQ(s.CurrentIndex, 0);
  EXPECT_EQ(s.CurrentFile, "C:\\a.wav");
  EndTrack();
  EXPECT_EQ(s.CurrentIndex, 1);
  EndTrack();
  // -1 means that no entry is current. The next call moves on from there to index 0, which is why
  // a finished pass begins again at the first entry.
  EXPECT_EQ(s.CurrentIndex, -1);
  EXPECT_EQ(s.CurrentFile, "");
  EXPECT_EQ(s.RandomCount, -1);
  // A further call would begin a new pass.
  music->PlayNextMusic();
  EXPECT_EQ(s.CurrentIndex, 0);
}

// --- random ----------------------------------------------------------------------

class RandomPass : public PlaylistTest, public ::testing::WithParamInterface<int> {};
TEST_P(RandomPass, WithoutLoopMakesExactlyNPicks) {
  time.clock.Set(static_cast<std::uint32_t>(GetParam()) * 7919u);  // the pass reseeds from the clock
  const Files list = {"C:\\a.mp3", "C:\\b.wav", "C:\\c.mp3"};
  Start(list, true, false);
  const Files got = PlayOut();
  // Three entries give three picks, but picks may repeat. The test therefore checks that each is
  // from the list, not that each entry is heard.
  ASSERT_EQ(got.size(), 3u);
  for (const std::string& f : got) EXPECT_NE(std::find(list.begin(), list.end(), f), list.end()) << f;
  EXPECT_FALSE(Playing());
  EXPECT_EQ(music->MusicSet().RandomCount, -1);
}
// The upper bound is not included, so the seeds are 1 to 20.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomPass, ::testing::Range(1, 21));

TEST_F(PlaylistTest, RandomPicksAreIndependentAndCoverTheList) {
  const Files list = {"C:\\a.wav", "C:\\b.wav", "C:\\c.wav", "C:\\d.wav"};
  Start(list, true, true);
  // One start and 399 ends make 400 picks.
  for (int i = 0; i < 399; ++i) EndTrack();
  ASSERT_EQ(heard.size(), 400u);
  EXPECT_TRUE(Playing());
  std::map<std::string, int> counts;
  int repeats = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    ++counts[heard[i]];
    if (i && heard[i] == heard[i - 1]) ++repeats;
  }
  ASSERT_EQ(counts.size(), 4u);
  // The average is 100 picks per file. A fair draw strays from it by about 9, so a bound of 60
  // leaves ample room for chance.
  for (const auto& [file, n] : counts) EXPECT_GT(n, 60) << file;
  // Picks are drawn with repetition: about a quarter repeat the one before.
  EXPECT_GT(repeats, 40);
}

// Guards the smallest random range: with one entry the pick has to be index 0 each time. One start
// and 5 ends make the 6 plays.
TEST_F(PlaylistTest, RandomOneEntryLoopAlwaysPicksIt) {
  Start({"C:\\only.mp3"}, true, true);
  for (int i = 0; i < 5; ++i) EndTrack();
  EXPECT_EQ(heard, Files(6, "C:\\only.mp3"));
  EXPECT_TRUE(Playing());
}

// --- choosing the player ------------------------------------------------------------

struct PlayerCase {
  const char* file;
  bool mediaPlayerMp3;
  bool mpeg;  // expected: the MPEG player, else the media player
};
class PlayerChoice : public PlaylistTest, public ::testing::WithParamInterface<PlayerCase> {};
TEST_P(PlayerChoice, GoesByTheExtension) {
  // Set before the start, because the player for the first track is chosen then.
  music->MediaPlayerMp3 = GetParam().mediaPlayerMp3;
  Start({GetParam().file});
  EXPECT_EQ(lib.played.size(), GetParam().mpeg ? 1u : 0u);
  EXPECT_EQ(mci.started.size(), GetParam().mpeg ? 0u : 1u);
  EXPECT_EQ(heard, Files{GetParam().file});
}
// The whole extension has to match whatever its case, so mp2 and mp3x go to the media player, and
// a dot in a folder name does not count. The last two cases turn the option on, which sends MP3
// files to the media player too.
INSTANTIATE_TEST_SUITE_P(Files, PlayerChoice,
                         ::testing::Values(PlayerCase{"C:\\m\\a.mp3", false, true},
                                           PlayerCase{"C:\\m\\a.Mp3", false, true},
                                           PlayerCase{"C:\\m\\a.MP3", false, true},
                                           PlayerCase{"C:\\m\\a.b.mp3", false, true},
                                           PlayerCase{"C:\\m\\a.mp2", false, false},
                                           PlayerCase{"C:\\m\\a.wav", false, false},
                                           PlayerCase{"C:\\m\\a.mid", false, false},
                                           PlayerCase{"C:\\m\\a.mp3x", false, false},
                                           PlayerCase{"C:\\m.mp3\\noext", false, false},
                                           PlayerCase{"C:\\m\\a.mp3", true, false},
                                           PlayerCase{"C:\\m\\a.MP3", true, false}));

// The result includes the dot, so a name ending in a dot gives "." while a name without one gives
// an empty string. A dot before the last backslash belongs to a folder.
TEST(UpperExtension, TakesTheLastDotOfTheNamePart) {
  EXPECT_EQ(UpperExtension("C:\\a\\b.Mp3"), ".MP3");
  EXPECT_EQ(UpperExtension("C:\\a.b\\c"), "");
  EXPECT_EQ(UpperExtension("x.tar.gz"), ".GZ");
  EXPECT_EQ(UpperExtension("name."), ".");
  EXPECT_EQ(UpperExtension(""), "");
}

TEST_F(PlaylistTest, EachPlayerIsCreatedOnceAndClosesTheTrackBefore) {
  Start({"C:\\a.wav", "C:\\b.mp3", "C:\\c.wav", "C:\\d.mp3"}, false, true);
  // Eight ends take the four entries round twice, so each player is returned to several times and
  // would show a second creation or load.
  PlayOut(8);
  EXPECT_EQ(mci.created, 1);
  EXPECT_EQ(lib.loads.size(), 1u);
  EXPECT_EQ(lib.Count("init"), 1);
  // Every media-player open is preceded by a close of the previous device.
  for (std::size_t i = 0; i < mci.calls.size(); ++i)
    if (mci.calls[i].rfind("Open ", 0) == 0) EXPECT_EQ(mci.calls[i - 1], "Close") << i;
  // Every MPEG open after the first follows the close that a new stream name causes.
  const Files ops = lib.Operations();
  // Counts the opens passed so far. The right side of the condition runs just for an open, so
  // other operations do not raise it, and the first open is let through without a close before it.
  int opens = 0;
  for (std::size_t i = 0; i < ops.size(); ++i)
    if (ops[i].rfind("Open ", 0) == 0 && opens++ > 0) EXPECT_EQ(ops[i - 1], "Close") << i;
}

// --- failures end the music ---------------------------------------------------------

struct EndCase {
  const char* name;
  Files list;        // all exist except those in `missing`
  Files missing;
  Files expected;
};
std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.name; }

class EndsTheMusic : public PlaylistTest, public ::testing::WithParamInterface<EndCase> {};
TEST_P(EndsTheMusic, AtAnEntryThatDoesNotStart) {
  const EndCase& c = GetParam();
  // Leaves the file set and the playlist as they were.
  Start({});  // nothing: StartMusic ignores an empty list
  for (const std::string& f : c.list) files.insert(f);
  // Erased after the whole list was added, so the missing names stay in the list but fail the file
  // check.
  for (const std::string& f : c.missing) files.erase(f);
  // Looping is on, so silence at the end means that the bad entry stopped the music, not that the
  // list ran out. StartMusic is called directly because Start would make the missing names exist
  // again.
  music->StartMusic(TMusicSettings{true, false, true}, c.list);
  Collect();
  PlayOut();
  EXPECT_EQ(heard, c.expected);
  EXPECT_FALSE(Playing());
}
// The bad entry is not skipped: c.wav after it is not heard, and a bad first entry means that
// nothing plays. Folders, web addresses, resource entries and empty names are refused here because
// the file check does not know them.
INSTANTIATE_TEST_SUITE_P(
    Entries, EndsTheMusic,
    ::testing::Values(
        EndCase{"RemovedFile", {"C:\\a.wav", "C:\\gone.wav", "C:\\c.wav"}, {"C:\\gone.wav"}, {"C:\\a.wav"}},
        EndCase{"RemovedFirst", {"C:\\gone.mp3", "C:\\b.wav"}, {"C:\\gone.mp3"}, {}},
        EndCase{"Folder", {"C:\\a.mp3", "C:\\Music\\", "C:\\c.wav"}, {"C:\\Music\\"}, {"C:\\a.mp3"}},
        EndCase{"WebAddress", {"C:\\a.wav", "http://example.com/x.mp3"}, {"http://example.com/x.mp3"},
                {"C:\\a.wav"}},
        EndCase{"ResourceEntry", {"C:\\a.wav", "(Resource) tune.mp3"}, {"(Resource) tune.mp3"}, {"C:\\a.wav"}},
        EndCase{"EmptyEntry", {"C:\\a.wav", ""}, {""}, {"C:\\a.wav"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaylistTest, AFileTheMediaPlayerCannotOpenEndsTheMusic) {
  // Start makes this file exist, so it passes the file check and fails when the media player opens
  // it. The music ends there instead of going on to c.mp3 or looping back.
  mci.unplayable.insert("C:\\broken.wav");
  Start({"C:\\a.mp3", "C:\\broken.wav", "C:\\c.mp3"}, false, true);
  EXPECT_EQ(PlayOut(), (Files{"C:\\a.mp3"}));
}

TEST_F(PlaylistTest, AnMp3TheLibraryRefusesEndsTheMusic) {
  // The same rule for the other player: the file exists, but the library will not open it.
  lib.badFiles.insert("C:\\random.mp3");
  Start({"C:\\a.wav", "C:\\random.mp3", "C:\\c.wav"}, false, true);
  EXPECT_EQ(PlayOut(), (Files{"C:\\a.wav"}));
}

TEST_F(PlaylistTest, WithoutTheLibraryNoMp3PlaysAndItIsLoadedOnlyOnce) {
  // Set before the first start, since the library is loaded when the first MP3 is due.
  lib.loadFails = true;
  Start({"C:\\a.mp3", "C:\\b.wav"});
  EXPECT_TRUE(heard.empty());
  ASSERT_NE(music->MPEGPlayer(), nullptr) << "the player object stays, without a library";
  // The second list shows that the media player still works. b.wav plays, then a.mp3 ends the
  // music, so c.wav is not reached. The load count stays at 1 because a failed load is not tried
  // again.
  Start({"C:\\b.wav", "C:\\a.mp3", "C:\\c.wav"});
  EXPECT_EQ(PlayOut(), (Files{"C:\\b.wav"}));
  EXPECT_EQ(lib.loads.size(), 1u);
}

TEST_F(PlaylistTest, ALibraryLackingAnEntryPointPlaysNoMp3) {
  // The library loads but is not complete. It has to be freed again, and none of its functions may
  // have been called by then.
  lib.missingEntry = "Seek";
  Start({"C:\\a.mp3"});
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(lib.frees.size(), 1u);
  EXPECT_TRUE(lib.calls.empty());
}

TEST_F(PlaylistTest, AFailingPlayOfTheLibraryEndsTheMusic) {
  // Makes the named library function fail with this code. The failure comes from choosing the
  // output, not from loading the library, and b.wav is not tried in its place.
  lib.failWith["SetOutputDevice"] = 5;
  Start({"C:\\a.mp3", "C:\\b.wav"});
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(Playing());
}

// --- stopping -------------------------------------------------------------------------

TEST_F(PlaylistTest, ClosingTheWindowSilencesTheMediaPlayerAndItsLateNotifications) {
  Start({"C:\\a.wav", "C:\\b.wav"}, false, true);
  // The list is emptied before the stop, so a notification caused by stopping finds no next track.
  music->ClearMusicList();
  music->StopMusic();
  EXPECT_FALSE(Playing());
  EXPECT_EQ(mci.calls[mci.calls.size() - 2], "Stop");
  EXPECT_EQ(mci.calls.back(), "Close");
  mci.DeliverNotifications();
  Collect();
  EXPECT_EQ(heard, Files{"C:\\a.wav"});
  EXPECT_EQ(music->MusicSet().CurrentFile, "");
}

TEST_F(PlaylistTest, AStopNotificationThatArrivesAfterTheEmptiedListPlaysNothing) {
  // A device that is stopped but not closed still notifies; the emptied list
  // makes that notification harmless.
  Start({"C:\\a.wav", "C:\\b.wav"}, false, true);
  music->ClearMusicList();
  // Stops the device behind the playlist's back, without the close that StopMusic would add. One
  // notification is then really delivered, so the emptied list alone has to prevent the next
  // track.
  music->MediaPlayer()->Stop();
  EXPECT_EQ(mci.DeliverNotifications(), 1);
  Collect();
  EXPECT_EQ(heard, Files{"C:\\a.wav"});
  EXPECT_FALSE(Playing());
}

TEST_F(PlaylistTest, ClosingTheWindowSilencesTheMPEGPlayer) {
  Start({"C:\\a.mp3", "C:\\b.mp3"}, false, true);
  music->ClearMusicList();
  music->StopMusic();
  EXPECT_FALSE(Playing());
  EXPECT_EQ(lib.Count("Stop"), 1);
  EXPECT_EQ(lib.Operations().back(), "Close");
  lib.FinishTrack();  // a late end flag from the playback thread
  // Five poll periods, so a timer still running would have had several chances to see the late
  // flag and start b.mp3.
  time.Advance(5000);
  Collect();
  EXPECT_EQ(heard, Files{"C:\\a.mp3"});
}

TEST_F(PlaylistTest, StopLeavesAPlayerThatHasEndedAlone) {
  Start({"C:\\a.mp3", "C:\\b.wav"});
  PlayOut();
  // Counted after both tracks have ended, so the checks below see just what StopMusic adds.
  const std::size_t mpegCalls = lib.Count("Stop"), mciCalls = mci.calls.size();
  music->ClearMusicList();
  music->StopMusic();
  EXPECT_EQ(lib.Count("Stop"), mpegCalls);
  EXPECT_EQ(mci.calls.size(), mciCalls + 1);  // only the mode query
  EXPECT_EQ(mci.calls.back(), "Mode");
}

TEST_F(PlaylistTest, StopMusicKeepsThePlaceInTheList) {
  Start({"C:\\a.wav", "C:\\b.wav", "C:\\c.wav"});
  EndTrack();
  // Called without emptying the list, so index and entries survive, and PlayNextMusic goes on from
  // index 1 to index 2 instead of replaying b.wav.
  music->StopMusic();
  EXPECT_EQ(music->MusicSet().CurrentIndex, 1);
  EXPECT_EQ(music->MusicSet().List->size(), 3u);
  music->PlayNextMusic();
  Collect();
  EXPECT_EQ(heard.back(), "C:\\c.wav");
}

TEST_F(PlaylistTest, StartingAgainWhilePlayingBeginsTheNewList) {
  Start({"C:\\a.wav", "C:\\b.wav"}, false, true);
  EndTrack();
  // Begins while b.wav is still playing, so that play is cut off and its notification may still be
  // waiting when x.wav starts.
  Start({"C:\\x.wav", "C:\\y.wav"}, false, true);
  // The stopped play's notification must not skip the new list's first entry.
  mci.DeliverNotifications();
  Collect();
  EXPECT_EQ(heard, (Files{"C:\\a.wav", "C:\\b.wav", "C:\\x.wav"}));
  EXPECT_EQ(mci.PlayingFile(), "C:\\x.wav");
  EndTrack();
  EXPECT_EQ(heard.back(), "C:\\y.wav");
}

TEST_F(PlaylistTest, StartingAgainWhileAnMp3PlaysBeginsTheNewList) {
  Start({"C:\\a.mp3", "C:\\b.mp3"});
  Start({"C:\\x.mp3"});
  // Three poll periods. An end wrongly carried over from a.mp3 would finish the new list's one
  // entry, and the last check would find nothing playing.
  time.Advance(3000);
  Collect();
  EXPECT_EQ(heard, (Files{"C:\\a.mp3", "C:\\x.mp3"}));
  EXPECT_EQ(lib.openFile, "C:\\x.mp3");
  EXPECT_TRUE(Playing());
}

TEST_F(PlaylistTest, ThePlayersGoWithThePlaylist) {
  Start({"C:\\a.mp3", "C:\\b.wav"}, false, true);
  // Moves from the MPEG player to the media player, so both exist when the playlist is destroyed.
  EndTrack();
  music.reset();
  EXPECT_EQ(mci.destroyed, 1);
  // No timer may be left behind, or a later tick would call into a player that is gone.
  EXPECT_FALSE(time.timers.NextDue().has_value());
}

TEST(ProcessPlaylist, CallsBeforeItExistsDoNothing) {
  // Removes an instance that an earlier test may have left, so the calls below meet none.
  // Destroying when there is none must be harmless too.
  imagesaver::DestroyMusic();
  imagesaver::StartMusic(TMusicSettings{true, false, false}, {"C:\\a.wav"});
  imagesaver::PlayNextMusic();
  imagesaver::ClearMusicList();
  imagesaver::StopMusic();
  EXPECT_EQ(imagesaver::Music(), nullptr);
}

TEST(ProcessPlaylist, PlaysThroughTheOneInstance) {
  musictest::MusicClock time;
  musictest::FakeMpegLibrary lib;
  imagesaver::headless::FakeMediaPlayers mci;
  // The process-wide playlist is given this test's own clock and fakes. The file check accepts
  // each name, so no file set is needed.
  imagesaver::CreateMusic({time.clock, time.timers, lib, mci, [](const std::string&) { return true; }});
  imagesaver::StartMusic(TMusicSettings{true, false, false}, {"C:\\a.wav", "C:\\b.wav"});
  EXPECT_EQ(mci.started, Files{"C:\\a.wav"});
  imagesaver::ClearMusicList();
  imagesaver::StopMusic();
  mci.DeliverNotifications();
  EXPECT_EQ(mci.started, Files{"C:\\a.wav"});
  // Must come before the test returns: the instance outlives the function, while the clock and the
  // fakes it uses do not.
  imagesaver::DestroyMusic();
  EXPECT_EQ(mci.destroyed, 1);
}

}  // namespace
