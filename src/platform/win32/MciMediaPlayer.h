#pragma once
// The system media player on MCI: a file is opened with the device MCI
// selects for it, played with a notification to a hidden window of the
// process, and every notification of the device in use is handed on.
#include "host/MediaPlayer.h"

namespace imagesaver::win32 {

class MciMediaPlayers : public IMediaPlayerFactory {
 public:
  std::unique_ptr<IMediaPlayer> CreateMediaPlayer() override;
};

}  // namespace imagesaver::win32
