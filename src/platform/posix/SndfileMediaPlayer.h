#pragma once
// The system media player of a native saver: WAV, OGG and FLAC files,
// decoded by libsndfile and played through libout123 (PulseAudio or ALSA,
// whichever the system offers). Any other file is one no device can open.
// Each play runs on a thread of its own; its end (or its stop) is reported
// on the main thread through the post function.
#include <functional>
#include <memory>

#include "host/MediaPlayer.h"

namespace imagesaver::posix {

class SndfileMediaPlayers : public IMediaPlayerFactory {
 public:
  // post: runs a function on the main thread (any thread may call it).
  explicit SndfileMediaPlayers(std::function<void(std::function<void()>)> post) : post_(std::move(post)) {}
  std::unique_ptr<IMediaPlayer> CreateMediaPlayer() override;

 private:
  std::function<void(std::function<void()>)> post_;
};

}  // namespace imagesaver::posix
