#include "platform/posix/SndfileMediaPlayer.h"

#include <out123.h>
#include <sndfile.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace imagesaver::posix {
namespace {

bool PlayableFormat(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_OGG:
    case SF_FORMAT_FLAC:
      return true;
    default:
      return false;
  }
}

// What a play shares with its thread; it outlives the player when the
// player goes while the thread still ends, or still waits for its device.
struct PlayState {
  std::atomic<bool> stop{false};
  std::atomic<bool> playing{true};
  std::mutex lock;
  // Guarded by lock: the thread is still opening the device; the player has
  // gone on without it.
  bool opening = true;
  bool abandoned = false;
};

class SndfilePlayer : public IMediaPlayer {
 public:
  explicit SndfilePlayer(std::function<void(std::function<void()>)> post)
      : post_(std::move(post)), alive_(std::make_shared<int>(0)) {}
  ~SndfilePlayer() override {
    Close();
    alive_.reset();
  }

  void SetOnNotify(std::function<void()> handler) override { onNotify_ = std::move(handler); }

  bool Open(const std::string& fileName) override {
    Close();
    SF_INFO info{};
    SNDFILE* f = sf_open(fileName.c_str(), SFM_READ, &info);
    if (!f) return false;
    if (!PlayableFormat(info.format) || info.channels <= 0 || info.samplerate <= 0) {
      sf_close(f);
      return false;
    }
    file_ = f;
    info_ = info;
    ++device_;
    return true;
  }

  bool Play() override {
    if (!file_ || play_) return false;
    auto play = std::make_shared<PlayState>();
    play_ = play;
    sf_seek(file_, 0, SEEK_SET);
    SNDFILE* f = file_;
    const int channels = info_.channels;
    const int rate = info_.samplerate;
    // The sound device is opened on the play's thread: a sound server slow
    // to answer holds the music back, never the show.
    thread_ = std::thread([play, f, channels, rate, notify = Notifier()] {
      out123_handle* out = out123_new();
      const bool open = out && out123_open(out, nullptr, nullptr) == OUT123_OK &&
                        out123_start(out, rate, channels, MPG123_ENC_SIGNED_16) == OUT123_OK;
      {
        std::lock_guard<std::mutex> g(play->lock);
        play->opening = false;
        if (play->abandoned || !open) {
          if (out) out123_del(out);
          // A play whose device never opened ends without a notification,
          // as an MCI play that fails to start.
          play->playing = false;
          return;
        }
      }
      std::vector<short> buffer(static_cast<std::size_t>(4096) * channels);
      while (!play->stop) {
        const sf_count_t frames = sf_readf_short(f, buffer.data(), 4096);
        if (frames <= 0) break;
        out123_play(out, buffer.data(), static_cast<std::size_t>(frames) * channels * sizeof(short));
      }
      if (play->stop)
        out123_drop(out);
      else
        out123_drain(out);
      out123_del(out);
      play->playing = false;
      notify();
    });
    return true;
  }

  TMPModes Mode() override {
    if (!file_) return TMPModes::mpNotReady;
    return play_ && play_->playing ? TMPModes::mpPlaying : TMPModes::mpStopped;
  }

  bool Stop() override {
    if (!file_) return false;
    Join();
    return true;
  }

  void Close() override {
    if (!file_) return;
    Join();
    sf_close(file_);
    file_ = nullptr;
    // Notifications still on their way belong to a closed device.
    ++device_;
  }

 private:
  // Like MCI, a play that ends or is stopped notifies; a device closed
  // since then does not.
  std::function<void()> Notifier() {
    std::weak_ptr<int> alive = alive_;
    return [this, alive, device = device_, post = post_] {
      post([this, alive, device] {
        if (alive.expired() || device != device_) return;
        if (onNotify_) onNotify_();
      });
    };
  }

  // Ends the play. One still waiting for its device is left to end by
  // itself (it touches nothing of the player's once it learns it was left),
  // so a sound server that does not answer cannot hold the saver's end.
  void Join() {
    bool waiting = false;
    if (play_) {
      std::lock_guard<std::mutex> g(play_->lock);
      play_->stop = true;
      waiting = play_->opening;
      play_->abandoned = waiting;
    }
    if (waiting) {
      thread_.detach();
      Notifier()();
    } else if (thread_.joinable()) {
      thread_.join();
    }
    play_.reset();
  }

  std::function<void(std::function<void()>)> post_;
  std::function<void()> onNotify_;
  std::shared_ptr<int> alive_;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  int device_ = 0;
  std::shared_ptr<PlayState> play_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<IMediaPlayer> SndfileMediaPlayers::CreateMediaPlayer() {
  return std::make_unique<SndfilePlayer>(post_);
}

}  // namespace imagesaver::posix
