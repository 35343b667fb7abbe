// The native system media player (libsndfile and libout123) against a sound
// server that never answers: the show's thread is never the one that waits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "MuteSoundServer.h"
#include "platform/posix/SndfileMediaPlayer.h"

namespace fs = std::filesystem;

namespace imagesaver::posix {
namespace {

void Put(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One second of a quiet 8 kHz mono 16-bit ramp.
void WriteWav(const fs::path& path) {
  const std::uint32_t samples = 8000, data = samples * 2;
  std::ofstream out(path, std::ios::binary);
  out << "RIFF";
  Put(out, 36 + data, 4);
  out << "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 1, 2);
  Put(out, 8000, 4);
  Put(out, 16000, 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  out << "data";
  Put(out, data, 4);
  for (std::uint32_t i = 0; i < samples; ++i) Put(out, (i % 200) * 10, 2);
}

class SndfileMediaPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sndfile-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteWav(dir / "ramp.wav");
    player = players.CreateMediaPlayer();
    player->SetOnNotify([this] { ++notified; });
  }
  void TearDown() override {
    player.reset();
    fs::remove_all(dir);
  }
  // What the player posted for the main thread, run as the main loop would.
  void RunPosted() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard<std::mutex> g(lock);
      now.swap(posted);
    }
    for (auto& fn : now) fn();
  }

  fs::path dir;
  std::mutex lock;
  std::vector<std::function<void()>> posted;
  SndfileMediaPlayers players{[this](std::function<void()> fn) {
    std::lock_guard<std::mutex> g(lock);
    posted.push_back(std::move(fn));
  }};
  std::unique_ptr<IMediaPlayer> player;
  int notified = 0;
};

TEST_F(SndfileMediaPlayerTest, ASoundServerThatDoesNotAnswerHoldsNeitherPlayNorStop) {
  musictest::MuteSoundServer server((dir / "mute.sock").string());
  ASSERT_TRUE(server.Ok());
  ASSERT_TRUE(player->Open((dir / "ramp.wav").string()));
  bool started = false;
  ASSERT_TRUE(musictest::ReturnsWithin([&] { started = player->Play(); })) << "Play waits for the sound device";
  EXPECT_TRUE(started);
  if (!server.WaitForClient()) GTEST_SKIP() << "the sound output here does not try PulseAudio first";
  EXPECT_EQ(player->Mode(), TMPModes::mpPlaying);
  ASSERT_TRUE(musictest::ReturnsWithin([&] { player->Stop(); })) << "Stop waits for the sound device";
  // As with MCI, a play that is stopped notifies...
  RunPosted();
  EXPECT_EQ(notified, 1);
  // ... and one whose device has been closed since does not.
  ASSERT_TRUE(musictest::ReturnsWithin([&] { EXPECT_TRUE(player->Play()); }));
  ASSERT_TRUE(musictest::ReturnsWithin([&] { player->Close(); })) << "Close waits for the sound device";
  RunPosted();
  EXPECT_EQ(notified, 1);
}

}  // namespace
}  // namespace imagesaver::posix
