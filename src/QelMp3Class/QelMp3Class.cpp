/*
 * Plays a list of files as a chain: PlayNextMusic lets ChooseNextFile pick an entry and hands it
 * to one of two players, whose end notification calls PlayNextMusic again. FSet holds the place in
 * the list, with CurrentIndex -1 meaning not begun or run out. Each player is created on first use
 * and then kept. The free functions at the end forward to a single shared playlist.
 */
#include "QelMp3Class/QelMp3Class.h"

#include "graphics/Random.h"

namespace imagesaver {

TMusicPlaylist::TMusicPlaylist(TMusicHost host) : FHost(std::move(host)) {}

TMusicPlaylist::~TMusicPlaylist() {
  FMPEGPlayer.reset();
  FMediaPlayer.reset();
}

void TMusicPlaylist::StartMusic(const TMusicSettings& settings, const std::vector<std::string>& musicList) {
  if (!settings.PlayMusic) return;
  if (musicList.empty()) return;
  StopMusic();
  SetMusicList(musicList, settings.RandomMusic, settings.LoopMusic);
  PlayNextMusic();
}

void TMusicPlaylist::SetMusicList(const std::vector<std::string>& list, bool randomPlay, bool loopPlay) {
  if (!FSet.List) FSet.List = std::make_unique<std::vector<std::string>>();
  *FSet.List = list;
  FSet.RandomPlay = randomPlay;
  FSet.LoopPlay = loopPlay;
  Randomize(FHost.Clock.GetTickCount());
  FSet.CurrentFile.clear();
  FSet.CurrentIndex = -1;
  FSet.RandomCount = -1;
}

void TMusicPlaylist::ChooseNextFile() {
  FSet.CurrentFile.clear();
  if (!FSet.List || FSet.List->empty()) return;
  const auto n = static_cast<std::int32_t>(FSet.List->size());
  if (FSet.RandomPlay) {
    ++FSet.RandomCount;
    // Without looping, the count limits the number of picks: for 3 files it runs 0, 1, 2 and ends
    // the music at 3. Each pick is a separate draw, so files can repeat.
    FSet.CurrentIndex = FSet.LoopPlay || n > FSet.RandomCount ? Random(n) : -1;
  } else if (FSet.CurrentIndex == -1) {
    FSet.CurrentIndex = 0;
  } else if (++FSet.CurrentIndex >= n) {
    // Three files without looping give 0, 1, 2, then -1; with looping, 0 follows 2.
    FSet.CurrentIndex = FSet.LoopPlay ? 0 : -1;
  }
  if (FSet.CurrentIndex == -1) {
    // Lets a later call begin a full new round.
    FSet.RandomCount = -1;
  } else {
    FSet.CurrentFile = (*FSet.List)[static_cast<std::size_t>(FSet.CurrentIndex)];
  }
}

void TMusicPlaylist::PlayNextMusic() {
  ChooseNextFile();
  try {
    if (FSet.CurrentFile.empty() || !FHost.FileExists || !FHost.FileExists(FSet.CurrentFile)) return;
    if (UpperExtension(FSet.CurrentFile) == ".MP3" && !MediaPlayerMp3) {
      PlayOnMPEGPlayer();
    } else {
      PlayOnMediaPlayer();
    }
  } catch (...) {
  }
}

void TMusicPlaylist::PlayOnMPEGPlayer() {
  try {
    if (!FMPEGPlayer) {
      FMPEGPlayer = std::make_unique<TMPEGPlayer>(FHost.Libraries, FHost.Timers);
      TMPEGPlayer& p = *FMPEGPlayer;
      p.Seekable = false;
      p.FromStream = false;
      p.SetPlayerPriority(TPlayPriority::Normal);
      p.UseTimer = true;
      // UseTimer and the frequency must be set before LoadDLL, which takes the poll interval from
      // them; without polling, OnPlayEnd would not fire.
      p.SetTimerFreq(1000);
      p.AutoPlay = false;
      p.SetOutputDevice(TOutputDevice::wavemapper);
      p.StartPos = 0;
      p.EndPos = 0;
      p.PathToDLL = PathToDLL;
      // Runs inside the player's own TimerTick and reopens that same player, which works because
      // TimerTick does nothing after the handler.
      p.OnPlayEnd = [this](TMPEGPlayer*) { PlayNextMusic(); };
      p.LoadDLL();
    }
    // Also closes the previous track if it is still open.
    FMPEGPlayer->SetStreamName(FHost.SystemName ? FHost.SystemName(FSet.CurrentFile) : FSet.CurrentFile);
    FMPEGPlayer->Open();
    FMPEGPlayer->Play();
  } catch (...) {
  }
}

void TMusicPlaylist::PlayOnMediaPlayer() {
  try {
    if (!FMediaPlayer) {
      FMediaPlayer = FHost.MediaPlayers.CreateMediaPlayer();
      if (!FMediaPlayer) return;
      FMediaPlayer->SetOnNotify([this] { PlayNextMusic(); });
    }
    FMediaPlayer->Close();
    if (!FMediaPlayer->Open(FHost.SystemName ? FHost.SystemName(FSet.CurrentFile) : FSet.CurrentFile)) return;
    FMediaPlayer->Play();
  } catch (...) {
  }
}

void TMusicPlaylist::StopMusic() {
  if (FMPEGPlayer) {
    // Each player has its own try block, so an error from one does not keep the other from being
    // stopped.
    try {
      if (FMPEGPlayer->GetPlayerMode() == mpeglib::kModePlaying) {
        FMPEGPlayer->Stop();
        FMPEGPlayer->Close();
      }
    } catch (...) {
    }
  }
  if (FMediaPlayer) {
    try {
      if (FMediaPlayer->Mode() == TMPModes::mpPlaying) {
        FMediaPlayer->Stop();
        FMediaPlayer->Close();
      }
    } catch (...) {
    }
  }
  // CurrentIndex is kept, so after a stop at index 1 in list order, PlayNextMusic goes on with
  // index 2.
  FSet.CurrentFile.clear();
}

// Does not stop a track that is playing; when it ends, ChooseNextFile finds the list empty and
// nothing follows.
void TMusicPlaylist::ClearMusicList() {
  if (FSet.List) FSet.List->clear();
  FSet.CurrentFile.clear();
  FSet.CurrentIndex = -1;
  FSet.RandomCount = -1;
}

namespace {
std::unique_ptr<TMusicPlaylist>& TheMusic() {
  static std::unique_ptr<TMusicPlaylist> music;
  return music;
}
}  // namespace

// A second call builds the new playlist before the old one is destroyed.
void CreateMusic(TMusicHost host) { TheMusic() = std::make_unique<TMusicPlaylist>(std::move(host)); }
void DestroyMusic() { TheMusic().reset(); }
TMusicPlaylist* Music() { return TheMusic().get(); }
void StartMusic(const TMusicSettings& settings, const std::vector<std::string>& musicList) {
  if (Music()) Music()->StartMusic(settings, musicList);
}
void SetMusicList(const std::vector<std::string>& list, bool randomPlay, bool loopPlay) {
  if (Music()) Music()->SetMusicList(list, randomPlay, loopPlay);
}
void PlayNextMusic() {
  if (Music()) Music()->PlayNextMusic();
}
void StopMusic() {
  if (Music()) Music()->StopMusic();
}
void ClearMusicList() {
  if (Music()) Music()->ClearMusicList();
}

}  // namespace imagesaver
