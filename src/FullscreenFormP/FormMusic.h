#pragma once
// The background music as the full-screen window drives it. Kept apart from
// the playlist's own header so a window's code need not see the MPEG
// player's declarations beside the display's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Clock.h"
#include "host/DynamicLibrary.h"
#include "host/MediaPlayer.h"
#include "host/Timer.h"

namespace imagesaver {

class IFormMusic {
 public:
  virtual ~IFormMusic() = default;
  virtual void StartMusic(bool playMusic, bool randomMusic, bool loopMusic, const std::vector<std::string>& list) = 0;
  virtual void ClearMusicList() = 0;
  virtual void StopMusic() = 0;
};

struct TFormMusicHost {
  IClock& Clock;
  ITimerFactory& Timers;
  IDynamicLibraries& Libraries;
  IMediaPlayerFactory& MediaPlayers;
  std::function<bool(const std::string&)> FileExists;
  // Folder of the MPEG library (with its trailing delimiter); empty = the system's search.
  std::string PathToDLL;
  bool MediaPlayerMp3 = false;
  // The name a player opens a file by; null: the name as listed.
  std::function<std::string(const std::string&)> SystemName;
};

// The music playlist behind the window.
std::unique_ptr<IFormMusic> NewPlaylistMusic(TFormMusicHost host);

}  // namespace imagesaver
