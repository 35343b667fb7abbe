#pragma once
// The background-music playlist: plays the entries of the music list one
// after another while the full-screen window is shown. MP3 files go to the
// MPEG player (unless MediaPlayerMp3 is on), everything else to the system's
// media player; the end of each track starts the next one. No operation
// raises or reports an error: a track that does not start ends the music.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MPEGPlay/MPEGPlay.h"
#include "base/AsciiText.h"
#include "host/Clock.h"
#include "host/DynamicLibrary.h"
#include "host/MediaPlayer.h"
#include "host/Timer.h"

namespace imagesaver {

struct TMyMusicSet {
  std::unique_ptr<std::vector<std::string>> List;  // created by the first SetMusicList
  bool RandomPlay = false;
  bool LoopPlay = false;
  std::string CurrentFile;
  std::int32_t CurrentIndex = -1;
  std::int32_t RandomCount = -1;
};

// What the playlist needs of the host.
struct TMusicHost {
  IClock& Clock;
  ITimerFactory& Timers;
  IDynamicLibraries& Libraries;
  IMediaPlayerFactory& MediaPlayers;
  // A plain file test: false for empty names, folders and missing files.
  std::function<bool(const std::string&)> FileExists;
  // The name a player opens the file by; null: the name as listed.
  std::function<std::string(const std::string&)> SystemName;
};

// The settings StartMusic reads.
struct TMusicSettings {
  bool PlayMusic = false;
  bool RandomMusic = false;
  bool LoopMusic = false;
};

class TMusicPlaylist {
 public:
  explicit TMusicPlaylist(TMusicHost host);
  // Destroys the MPEG player, then the media player.
  ~TMusicPlaylist();
  TMusicPlaylist(const TMusicPlaylist&) = delete;
  TMusicPlaylist& operator=(const TMusicPlaylist&) = delete;

  void StartMusic(const TMusicSettings& settings, const std::vector<std::string>& musicList);
  void SetMusicList(const std::vector<std::string>& list, bool randomPlay, bool loopPlay);
  void PlayNextMusic();
  void StopMusic();
  void ClearMusicList();

  // MP3 files go to the media player as well.
  bool MediaPlayerMp3 = false;
  // Folder of the MPEG library; empty = the system's library search.
  std::string PathToDLL;

  const TMyMusicSet& MusicSet() const { return FSet; }
  TMPEGPlayer* MPEGPlayer() const { return FMPEGPlayer.get(); }
  IMediaPlayer* MediaPlayer() const { return FMediaPlayer.get(); }

 private:
  void ChooseNextFile();
  void PlayOnMPEGPlayer();
  void PlayOnMediaPlayer();

  TMusicHost FHost;
  TMyMusicSet FSet;
  std::unique_ptr<IMediaPlayer> FMediaPlayer;  // declared first: destroyed after the MPEG player
  std::unique_ptr<TMPEGPlayer> FMPEGPlayer;
};

// The process's one playlist, used by the saver windows. Until CreateMusic
// has run, and after DestroyMusic, the calls below do nothing.
void CreateMusic(TMusicHost host);
void DestroyMusic();
TMusicPlaylist* Music();
void StartMusic(const TMusicSettings& settings, const std::vector<std::string>& musicList);
void SetMusicList(const std::vector<std::string>& list, bool randomPlay, bool loopPlay);
void PlayNextMusic();
void StopMusic();
void ClearMusicList();

}  // namespace imagesaver
