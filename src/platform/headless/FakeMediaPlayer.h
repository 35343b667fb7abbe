#pragma once
// A stand-in for the system's media player in tests. A file "plays" until the
// test ends it; notifications are queued like posted window messages and
// delivered by DeliverNotifications, as the message loop would. As with MCI,
// stopping a play also notifies (the play was aborted), and closing a device
// drops the notifications still queued for it.
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "host/MediaPlayer.h"

namespace imagesaver::headless {

class FakeMediaPlayers : public IMediaPlayerFactory {
 public:
  std::unique_ptr<IMediaPlayer> CreateMediaPlayer() override;

  // Files no device can open.
  std::set<std::string> unplayable;
  // Every call, in order: "Open NAME", "Play", "Stop", "Close", "Mode".
  std::vector<std::string> calls;
  // The files whose play started, in order.
  std::vector<std::string> started;
  int created = 0;
  int destroyed = 0;

  // The current play ends by itself (its notification is queued).
  void FinishPlaying();
  // Delivers the queued notifications, oldest first; returns how many.
  int DeliverNotifications();
  bool Playing() const;
  std::string PlayingFile() const;

 private:
  class Player;
  friend class Player;
  struct Note {
    Player* player;
    int device;
  };
  std::vector<Player*> players_;
  std::deque<Note> queue_;
  int nextDevice_ = 1;
};

}  // namespace imagesaver::headless
