#pragma once
// The system's media player (MCI on Windows): plays any file the system has a
// device for, chosen from the file itself, and reports the end of play.
#include <functional>
#include <memory>
#include <string>

namespace imagesaver {

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

class IMediaPlayer {
 public:
  virtual ~IMediaPlayer() = default;
  // Called on the main thread for every notification of a play started by
  // Play (it finished, failed, or was cut short). Notifications of a device
  // that has since been closed are not delivered.
  virtual void SetOnNotify(std::function<void()> handler) = 0;
  // Opens the file with the device the system selects for it and waits for
  // the open to complete. False when no device takes it.
  virtual bool Open(const std::string& fileName) = 0;
  // Starts playing the open file and asks for a notification at its end.
  virtual bool Play() = 0;
  virtual TMPModes Mode() = 0;
  virtual bool Stop() = 0;
  // Closes the open device, if any.
  virtual void Close() = 0;
};

class IMediaPlayerFactory {
 public:
  virtual ~IMediaPlayerFactory() = default;
  virtual std::unique_ptr<IMediaPlayer> CreateMediaPlayer() = 0;
};

}  // namespace imagesaver
