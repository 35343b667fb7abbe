/*
 * Wraps the music playlist in the IFormMusic interface, so callers start, clear and stop music
 * without including the player's header.
 */
#include "FullscreenFormP/FormMusic.h"

#include "QelMp3Class/QelMp3Class.h"

namespace imagesaver {
namespace {

class TPlaylistMusic : public IFormMusic {
 public:
  explicit TPlaylistMusic(const TFormMusicHost& host)
      : playlist_(TMusicHost{host.Clock, host.Timers, host.Libraries, host.MediaPlayers, host.FileExists, host.SystemName}) {
    // Both fields are filled before the object is handed out, so they are in place by the first
    // StartMusic.
    playlist_.PathToDLL = host.PathToDLL;
    playlist_.MediaPlayerMp3 = host.MediaPlayerMp3;
  }
  void StartMusic(bool playMusic, bool randomMusic, bool loopMusic, const std::vector<std::string>& list) override {
    // The three flags go in by position: play, random, loop.
    playlist_.StartMusic(TMusicSettings{playMusic, randomMusic, loopMusic}, list);
  }
  void ClearMusicList() override { playlist_.ClearMusicList(); }
  void StopMusic() override { playlist_.StopMusic(); }

 private:
  TMusicPlaylist playlist_;
};

}  // namespace

std::unique_ptr<IFormMusic> NewPlaylistMusic(TFormMusicHost host) { return std::make_unique<TPlaylistMusic>(host); }

}  // namespace imagesaver
