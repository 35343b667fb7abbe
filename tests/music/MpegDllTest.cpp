// The real MPEG library (the native build of mpegdll) behind TMPEGPlayer,
// writing its samples to a file: they must be the bytes mpg123 itself
// decodes from the same file. Sounds are made at test time with sox and lame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "MPEGPlay/MPEGPlay.h"
#include "MusicClock.h"
#include "MuteSoundServer.h"
#include "platform/posix/DlopenLibraries.h"

namespace fs = std::filesystem;
using imagesaver::TMPEGError;
using imagesaver::TMPEGPlayer;
using imagesaver::TOutputDevice;

namespace {

// Plays MP3 files through TMPEGPlayer and compares the raw samples it writes with a reference
// decode of the same input. Two clocks are at work: the library's playback thread runs in real
// time, while the player's poll timer ticks on a virtual clock that moves when a test advances it.
// WaitForEnd drives both until OnPlayEnd has raised the shared counter, and the output file is
// read after that. Other tests cover broken input, streams fed by callbacks, a sound device that
// never answers and the errors reported for bad paths.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode keeps the bytes as they are. The stream closes on return, so the file is complete
// before a player or decoder opens it.
void WriteAll(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// The error redirect goes at the end, so a command may carry its own output redirect. The result
// is 0 when the shell command succeeded.
int Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

class MpegDllTest : public ::testing::Test {
 protected:
  // Runs once for each test suite, so the parameterised classes below make and remove the folder
  // again for themselves. The process id keeps two runs at the same time apart.
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("mpegdll-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  // Setting the variable to any value, even an empty one, keeps the generated files for
  // inspection.
  static void TearDownTestSuite() { if (!std::getenv("MPEGDLL_TEST_KEEP")) fs::remove_all(dir); }

  // A tone of the given length, rate and channel count, encoded by lame.
  static fs::path MakeMp3(const std::string& name, double seconds, int rate, int channels) {
    // The name becomes the stem of both files, so two tests of one suite that share a name would
    // overwrite each other's sound.
    const fs::path wav = dir / (name + ".wav"), mp3 = dir / (name + ".mp3");
    const std::string synth = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" +
                              wav.string() + "' synth " + std::to_string(seconds) + " sine 440 sine 660 vol 0.5";
    // A fatal assertion cannot be used in a function that returns a value, so a failed tool is
    // recorded here and the test goes on with whatever file exists.
    EXPECT_EQ(Shell(synth), 0) << synth;
    // 64 kbit/s exists in each MPEG version these sample rates need, so one command serves 8000 Hz
    // as well as 48000 Hz.
    EXPECT_EQ(Shell("lame --quiet -b 64 '" + wav.string() + "' '" + mp3.string() + "'"), 0);
    return mp3;
  }
  // What mpg123 decodes from the file, as raw 16-bit samples.
  static std::string Reference(const fs::path& mp3) {
    // The exit status is ignored. The redirect creates the file even when the decoder cannot run,
    // which is why tests check that the reference exceeds 1000 bytes: two empty results would
    // otherwise match.
    const fs::path pcm = dir / (mp3.filename().string() + ".ref");
    Shell("mpg123 -q -s '" + mp3.string() + "' > '" + pcm.string() + "'");
    return ReadAll(pcm);
  }

  // The poll period of 1000 ms matches the step by which WaitForEnd moves the virtual clock, so
  // each round lets one poll fall due. The library path has to be set before LoadDLL uses it.
  void SetUp() override {
    player.UseTimer = true;
    player.SetTimerFreq(1000);
    player.PathToDLL = MPEGDLL_DIR;
    player.OnPlayEnd = [this](TMPEGPlayer*) { ++ends; };
    player.LoadDLL();
  }
  // Closes what a failed test left open while the fixture's members still exist. An exception from
  // Close is dropped, so it adds no second failure to the one that matters.
  void TearDown() override {
    try {
      if (player.Opened()) player.Close();
    } catch (...) {
    }
  }
  void ToFile(const fs::path& out) {
    player.SetOutFilename(out.string());
    player.SetOutputDevice(TOutputDevice::pcmfile);
  }
  // Real time passes for the playback thread; virtual time for the poll.
  bool WaitForEnd(int endsBefore, int seconds = 20) {
    // Each round is 20 ms of real time and 1000 ms of virtual time: the default 20 seconds give
    // 1000 rounds. The caller passes the number of ends already counted, so a second play waits
    // with 1.
    for (int i = 0; i < seconds * 50 && ends == endsBefore; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      time.Advance(1000);
    }
    return ends > endsBefore;
  }

  static inline fs::path dir;
  // The clock and the library loader come before the player because its constructor takes them.
  // Members are destroyed in reverse order, so the player goes first.
  musictest::MusicClock time;
  imagesaver::posix::DlopenLibraries libs;
  TMPEGPlayer player{libs, time.timers};
  int ends = 0;
};

// The name serves as file stem and as test name, so it may hold letters, digits and underscores
// but no dots or spaces.
struct ToneCase {
  const char* name;
  double seconds;
  int rate;
  int channels;
};
class DecodesLikeMpg123 : public MpegDllTest, public ::testing::WithParamInterface<ToneCase> {};
TEST_P(DecodesLikeMpg123, SampleForSample) {
  const ToneCase& c = GetParam();
  const fs::path mp3 = MakeMp3(c.name, c.seconds, c.rate, c.channels), out = dir / (std::string(c.name) + ".pcm");
  const std::string expected = Reference(mp3);
  ASSERT_GT(expected.size(), 1000u);
  ToFile(out);
  player.SetStreamName(mp3.string());
  player.Open();
  // Lengths are in milliseconds: a tone of 1.5 s may report 1440 to 1560. An MP3 holds whole
  // frames, so its length need not equal that of the sound it was made from.
  EXPECT_NEAR(player.GetLength(), c.seconds * 1000, 60);
  player.Play();
  ASSERT_TRUE(WaitForEnd(0));
  EXPECT_FALSE(player.Playing());
  const std::string got = ReadAll(out);
  EXPECT_EQ(got.size(), expected.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two large binary strings.
  EXPECT_TRUE(got == expected) << "the samples differ from mpg123's";
  EXPECT_EQ(player.GetPlayerMode(), mpeglib::kModeStopped);
}
// The rates cover MPEG-1 (44100 and 48000), MPEG-2 (22050) and MPEG-2.5 (8000). The 0.3 s tone is
// 14400 samples per channel, or 12.5 frames of 1152, so it does not fill its last frame.
INSTANTIATE_TEST_SUITE_P(Tones, DecodesLikeMpg123,
                         ::testing::Values(ToneCase{"stereo44", 1.5, 44100, 2}, ToneCase{"mono22", 2.0, 22050, 1},
                                           ToneCase{"stereo48short", 0.3, 48000, 2},
                                           ToneCase{"mono8", 1.0, 8000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MpegDllTest, ATruncatedFileDecodesAsFarAsItGoes) {
  const fs::path whole = MakeMp3("whole", 2.0, 44100, 2), cut = dir / "cut.mp3", out = dir / "cut.pcm";
  const std::string data = ReadAll(whole);
  // The cut is made by byte count with no regard for frames, so the file normally ends inside one.
  // The reference comes from the cut file too, so both decoders meet the same broken end.
  WriteAll(cut, data.substr(0, data.size() / 2 + 77));
  const std::string expected = Reference(cut);
  ASSERT_GT(expected.size(), 1000u);
  ToFile(out);
  player.SetStreamName(cut.string());
  player.Play();
  ASSERT_TRUE(WaitForEnd(0));
  EXPECT_TRUE(ReadAll(out) == expected) << ReadAll(out).size() << " vs " << expected.size();
}

TEST_F(MpegDllTest, RestartPlaysTheWholeStreamAgain) {
  const fs::path mp3 = MakeMp3("again", 0.5, 44100, 2), out = dir / "again.pcm";
  const std::string expected = Reference(mp3);
  ToFile(out);
  player.SetStreamName(mp3.string());
  player.Play();
  ASSERT_TRUE(WaitForEnd(0));
  // With the first output gone, the final comparison can be met only by what the second play
  // writes.
  fs::remove(out);
  player.Play();  // after the end: "Restart"
  EXPECT_EQ(player.PlayedXTimes(), 3);
  ASSERT_TRUE(WaitForEnd(1));
  EXPECT_TRUE(ReadAll(out) == expected);
}

TEST_F(MpegDllTest, StartAndEndPositionsCutThePlay) {
  const fs::path mp3 = MakeMp3("cutplay", 2.0, 8000, 1), out = dir / "cutplay.pcm";
  const std::string all = Reference(mp3);
  ToFile(out);
  // Positions are in milliseconds. At 8000 samples of two bytes a second, 500 is byte 8000 and
  // 1500 is byte 24000 of the full decode.
  player.StartPos = 500;
  player.EndPos = 1500;
  player.SetStreamName(mp3.string());
  player.Play();
  ASSERT_TRUE(WaitForEnd(0));
  // One second of 8 kHz mono 16-bit samples, from half a second in.
  const std::string got = ReadAll(out);
  ASSERT_EQ(got.size(), 16000u);
  // A seek primes the decoder from the frames before the position, so the
  // samples may differ from a decode from the start by a rounding step.
  const std::string want = all.substr(8000, 16000);
  int worst = 0;
  for (std::size_t i = 0; i + 1 < got.size(); i += 2) {
    // The low byte comes first. Going through unsigned char stops a byte of 0x80 or more from
    // spreading its sign over the high byte; the last cast restores the sample's sign. Bytes FE FF
    // give 0xFFFE, which is -2.
    const int a = static_cast<std::int16_t>(static_cast<unsigned char>(got[i]) | (static_cast<unsigned char>(got[i + 1]) << 8));
    const int b = static_cast<std::int16_t>(static_cast<unsigned char>(want[i]) | (static_cast<unsigned char>(want[i + 1]) << 8));
    worst = std::max(worst, std::abs(a - b));
  }
  EXPECT_LE(worst, 64);
}

struct BadFile {
  const char* name;
  std::string data;
};
class RefusesAtOpen : public MpegDllTest, public ::testing::WithParamInterface<BadFile> {};
TEST_P(RefusesAtOpen, WithAnInputStreamError) {
  const fs::path f = dir / GetParam().name;
  WriteAll(f, GetParam().data);
  player.SetStreamName(f.string());
  // Caught by hand because both the text and the code are checked. FAIL returns from the test, so
  // a wrongly opened file does not reach the check after the block.
  try {
    player.Open();
    FAIL() << "opened";
  } catch (const TMPEGError& e) {
    EXPECT_STREQ(e.what(), "Input stream error");
    EXPECT_EQ(e.ErrorCode, 3);
  }
  EXPECT_FALSE(player.Opened());
}
// None of these contains the byte 0xFF that begins an MPEG frame header, so there is no frame to
// find however far the search goes.
INSTANTIATE_TEST_SUITE_P(Files, RefusesAtOpen,
                         ::testing::Values(BadFile{"empty.mp3", ""}, BadFile{"text.mp3", std::string(5000, 'x')},
                                           BadFile{"zeros.mp3", std::string(70000, '\0')}),
                         [](const auto& info) {
                           // Test names cannot contain a dot, so "empty.mp3" becomes "empty".
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

TEST_F(MpegDllTest, AMissingFileIsAnInputStreamError) {
  player.SetStreamName((dir / "nowhere.mp3").string());
  EXPECT_THROW(player.Open(), TMPEGError);
  // The code must still be readable from the player after the exception has been handled.
  EXPECT_EQ(player.LastErrorCode(), 3);
}

TEST_F(MpegDllTest, RandomBytesEitherFailToOpenOrEnd) {
  // The seeds are fixed, so each run tests the same eight files, from 20997 to 27976 bytes. One
  // player takes them in turn, so a refused file must leave it usable for the next.
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::string data(20000 + seed * 997, '\0');
    unsigned x = seed * 2654435761u;
    for (char& c : data) {
      // Unsigned arithmetic wraps at 32 bits, as the generator needs. The top byte is used because
      // the low bits of such a generator repeat after short periods.
      x = x * 1664525u + 1013904223u;
      c = static_cast<char>(x >> 24);
    }
    const fs::path f = dir / ("random" + std::to_string(seed) + ".mp3");
    WriteAll(f, data);
    ToFile(dir / "random.pcm");
    player.SetStreamName(f.string());
    // Ends add up over the seeds, so each round counts from its own start.
    const int before = ends;
    try {
      player.Open();
      player.Play();
    } catch (const TMPEGError& e) {
      EXPECT_GT(e.ErrorCode, 0) << seed;
      continue;
    }
    EXPECT_TRUE(WaitForEnd(before)) << seed;
  }
}

TEST_F(MpegDllTest, ASoundServerThatDoesNotAnswerHoldsNeitherPlayNorStop) {
  // Must exist before the play opens a sound device, since its constructor sets PULSE_SERVER.
  musictest::MuteSoundServer server((dir / "mute.sock").string());
  ASSERT_TRUE(server.Ok());
  const fs::path mp3 = MakeMp3("mute", 1.0, 22050, 1), out = dir / "after-mute.pcm";
  player.SetStreamName(mp3.string());
  player.Open();
  ASSERT_TRUE(musictest::ReturnsWithin([&] { player.Play(); })) << "Play waits for the sound device";
  if (!server.WaitForClient()) GTEST_SKIP() << "the sound output here does not try PulseAudio first";
  // The mode is already playing although the device has not answered, so Play does not report on
  // the device's state.
  EXPECT_EQ(player.GetPlayerMode(), mpeglib::kModePlaying);
  ASSERT_TRUE(musictest::ReturnsWithin([&] {
    player.Stop();
    player.Close();
  })) << "Stop or Close waits for the sound device";
  EXPECT_EQ(player.GetPlayerMode(), mpeglib::kModeClosed);
  // The play left waiting does not hold the library: the next one plays.
  const std::string expected = Reference(mp3);
  ToFile(out);
  player.SetStreamName(mp3.string());
  player.Play();
  // Waiting from 0 relies on the stopped play not having raised OnPlayEnd.
  ASSERT_TRUE(WaitForEnd(0));
  EXPECT_TRUE(ReadAll(out) == expected);
}

TEST_F(MpegDllTest, WithoutAnOutputFileNameTheOutputFails) {
  // No sound server is needed for this: the bad device code comes first.
  const fs::path mp3 = MakeMp3("nofile", 0.2, 8000, 1);
  player.SetStreamName(mp3.string());
  // Opening succeeds without an output. The failure belongs to Play, which is when the output file
  // in the missing folder is needed.
  player.Open();
  player.SetOutFilename((dir / "no-such-folder" / "x.pcm").string());
  player.SetOutputDevice(TOutputDevice::pcmfile);
  try {
    player.Play();
    FAIL() << "played into a missing folder";
  } catch (const TMPEGError& e) {
    EXPECT_EQ(e.ErrorCode, 5);
    EXPECT_STREQ(e.what(), "Output device failure");
  }
}

// A stream that hands over its bytes slowly, so a play lasts long enough to
// be paused and stopped.
struct SlowStream {
  std::string data;
  std::size_t at = 0;
  // Guards the position and the counters, since the callbacks may run on a thread other than the
  // test's.
  std::mutex lock;
  int opens = 0, closes = 0, restarts = 0;
};

TEST_F(MpegDllTest, StreamModePlaysPausesAndStops) {
  const fs::path mp3 = MakeMp3("stream", 3.0, 22050, 1), out = dir / "stream.pcm";
  SlowStream s;
  s.data = ReadAll(mp3);
  player.FromStream = true;
  player.OnOpenStream = [&](bool& nonseekable, void*& context) {
    std::lock_guard<std::mutex> g(s.lock);
    ++s.opens;
    nonseekable = true;
    // The pointer handed out here comes back as the context of the later callbacks; OnCloseStream
    // checks it.
    context = &s;
  };
  player.OnCloseStream = [&](void* context) {
    std::lock_guard<std::mutex> g(s.lock);
    EXPECT_EQ(context, &s);
    ++s.closes;
  };
  player.OnRestartStream = [&](void*, bool& res) {
    std::lock_guard<std::mutex> g(s.lock);
    ++s.restarts;
    s.at = 0;
    res = true;
  };
  player.OnReadStream = [&](void*, void* buffer, std::int32_t n, std::int32_t& read, bool& res) {
    // Sleeps before taking the lock, so the lock is not held during the delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    std::lock_guard<std::mutex> g(s.lock);
    // Gives the least of what was asked, 256 bytes and what is left; at the end that is 0 with res
    // still true. The tone is about 24000 bytes, so some 94 reads of 4 ms take at least 375 ms,
    // longer than the 100 ms it plays before Stop.
    read = static_cast<std::int32_t>(std::min<std::size_t>({static_cast<std::size_t>(n), 256, s.data.size() - s.at}));
    std::memcpy(buffer, s.data.data() + s.at, static_cast<std::size_t>(read));
    s.at += static_cast<std::size_t>(read);
    res = true;
  };
  ToFile(out);
  player.Open();
  EXPECT_EQ(s.opens, 1);
  player.Play();
  EXPECT_EQ(player.GetPlayerMode(), 3);
  player.Pause(true);
  EXPECT_EQ(player.GetPlayerMode(), 2);
  // Gives the pause time to take hold before the position is sampled.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::int32_t pos = player.GetCurrentPos();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(player.GetCurrentPos(), pos) << "a paused play does not move";
  player.Play();  // resumes
  EXPECT_EQ(player.GetPlayerMode(), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  player.Stop();
  EXPECT_EQ(player.GetPlayerMode(), 1);
  // Data must be left over, or the next Play would not show that a half-read stream starts over.
  EXPECT_LT(s.at, s.data.size());
  // Playing again goes back to the start of the stream that cannot seek.
  player.Play();
  EXPECT_EQ(s.restarts, 1);
  ASSERT_TRUE(WaitForEnd(0, 30));
  // Equality also shows that the second play replaced the samples of the stopped one instead of
  // adding to them.
  EXPECT_TRUE(ReadAll(out) == Reference(mp3));
  player.Close();
  EXPECT_EQ(s.closes, 1);
}

TEST_F(MpegDllTest, AStreamThatCannotSeekHasALengthOnlyWhenItTellsItsSize) {
  // Without the encoder's header frame (-t), only the size tells the length.
  const fs::path wav = MakeMp3("sized", 3.0, 44100, 2).replace_extension(".wav"), mp3 = dir / "sized-bare.mp3";
  ASSERT_EQ(Shell("lame --quiet -t -b 128 '" + wav.string() + "' '" + mp3.string() + "'"), 0);
  const std::string data = ReadAll(mp3);
  std::size_t at = 0;
  int sizeAsked = 0;
  player.FromStream = true;
  player.OnOpenStream = [&](bool& nonseekable, void*&) {
    nonseekable = true;
    at = 0;
  };
  player.OnReadStream = [&](void*, void* buffer, std::int32_t n, std::int32_t& read, bool& res) {
    read = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(n), data.size() - at));
    std::memcpy(buffer, data.data() + at, static_cast<std::size_t>(read));
    at += static_cast<std::size_t>(read);
    res = true;
  };
  player.Open();
  // Neither a header frame nor a size handler is there, so the length is reported as 0 and not as
  // an error.
  EXPECT_EQ(player.GetLength(), 0);
  player.Close();
  player.OnGetStreamSize = [&](void*, std::int32_t& res) {
    ++sizeAsked;
    res = static_cast<std::int32_t>(data.size());
  };
  player.Open();
  EXPECT_EQ(sizeAsked, 1);
  // At a constant 128 kbit/s, 3 s take about 48000 bytes, and 48000 * 8 / 128000 gives the 3 s
  // back. The margin covers the encoder's padding.
  EXPECT_NEAR(player.GetLength(), 3000, 100);
  player.Close();
}

TEST_F(MpegDllTest, LoadingFailsForAFolderWithoutTheLibrary) {
  // A second player is needed because SetUp has already loaded the library into the fixture's own.
  TMPEGPlayer other(libs, time.timers);
  other.PathToDLL = dir.string();
  try {
    other.LoadDLL();
    FAIL() << "loaded";
  } catch (const TMPEGError& e) {
    EXPECT_STREQ(e.what(), "Can't load MPEG library");
  }
}

}  // namespace
