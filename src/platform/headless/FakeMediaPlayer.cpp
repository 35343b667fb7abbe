/*
 * Simulates playback without sound: each player is a small state machine that logs its calls in
 * the factory that made it. Stop and FinishPlaying queue a note for a running play, and handlers
 * run only later, inside DeliverNotifications. Players keep a reference to their factory and
 * unregister on destruction, so the factory must outlive them.
 */
#include "platform/headless/FakeMediaPlayer.h"

#include <algorithm>
#include <functional>

namespace imagesaver::headless {

class FakeMediaPlayers::Player : public IMediaPlayer {
 public:
  explicit Player(FakeMediaPlayers& owner) : owner_(owner) {
    owner_.players_.push_back(this);
    ++owner_.created;
  }
  ~Player() override {
    DropQueued();
    std::erase(owner_.players_, this);
    ++owner_.destroyed;
  }
  void SetOnNotify(std::function<void()> handler) override { onNotify = std::move(handler); }
  bool Open(const std::string& fileName) override {
    owner_.calls.push_back("Open " + fileName);
    if (owner_.unplayable.count(fileName)) return false;
    // Numbers start at 1 and are not reused, so 0 can mean that nothing is open.
    device = owner_.nextDevice_++;
    file = fileName;
    mode = TMPModes::mpStopped;
    return true;
  }
  bool Play() override {
    owner_.calls.push_back("Play");
    if (!device) return false;
    mode = TMPModes::mpPlaying;
    owner_.started.push_back(file);
    return true;
  }
  TMPModes Mode() override {
    owner_.calls.push_back("Mode");
    return device ? mode : TMPModes::mpNotReady;
  }
  bool Stop() override {
    owner_.calls.push_back("Stop");
    if (!device) return false;
    // A second Stop queues nothing, because the mode is already mpStopped.
    if (mode == TMPModes::mpPlaying) Notify();  // the pending play is aborted
    mode = TMPModes::mpStopped;
    return true;
  }
  void Close() override {
    owner_.calls.push_back("Close");
    if (!device) return;
    // Must precede the reset of device, since DropQueued matches the current number: after Play,
    // Stop and Close on device 1, no note is left.
    DropQueued();
    device = 0;
    file.clear();
    mode = TMPModes::mpNotReady;
  }

  void Notify() { owner_.queue_.push_back({this, device}); }
  void DropQueued() {
    std::erase_if(owner_.queue_, [this](const Note& n) { return n.player == this && n.device == device; });
  }

  FakeMediaPlayers& owner_;
  std::function<void()> onNotify;
  int device = 0;
  std::string file;
  TMPModes mode = TMPModes::mpNotReady;
};

std::unique_ptr<IMediaPlayer> FakeMediaPlayers::CreateMediaPlayer() { return std::make_unique<Player>(*this); }

void FakeMediaPlayers::FinishPlaying() {
  for (Player* p : players_)
    if (p->device && p->mode == TMPModes::mpPlaying) {
      p->mode = TMPModes::mpStopped;
      p->Notify();
    }
}

int FakeMediaPlayers::DeliverNotifications() {
  int delivered = 0;
  while (!queue_.empty()) {
    // Copied and removed before the handler runs, because the handler may change the queue; notes
    // it adds are delivered and counted in this same call.
    const Note n = queue_.front();
    queue_.pop_front();
    if (std::find(players_.begin(), players_.end(), n.player) == players_.end()) continue;
    ++delivered;
    if (n.player->onNotify) {
      // The copy stays alive even if the handler replaces onNotify or destroys its player.
      std::function<void()> handler = n.player->onNotify;
      handler();
    }
  }
  return delivered;
}

bool FakeMediaPlayers::Playing() const {
  return std::any_of(players_.begin(), players_.end(),
                     [](Player* p) { return p->device && p->mode == TMPModes::mpPlaying; });
}

std::string FakeMediaPlayers::PlayingFile() const {
  for (Player* p : players_)
    if (p->device && p->mode == TMPModes::mpPlaying) return p->file;
  return "";
}

}  // namespace imagesaver::headless
