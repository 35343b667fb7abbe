#pragma once
// The slideshow sequencer: it builds the display over its window, configures
// it from the settings, and, driven by one timer, picks the next picture,
// captions it, loads it and starts its transition. The timer is re-armed
// only when a transition completes, so each picture stays on screen for the
// configured interval after its transition has ended.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Daskelscreen/Daskelscreen.h"
#include "QelScreensaverClass/IniFile.h"
#include "QelScreensaverClass/SaverSettings.h"
#include "host/Clock.h"
#include "host/Control.h"
#include "host/FileSystem.h"
#include "host/TempFolder.h"
#include "host/Text.h"
#include "host/Threads.h"
#include "host/Timer.h"

namespace imagesaver {

// The window a sequencer runs in: the surface its display fills, the host
// services of the run, and the settings read at start. The window owns the
// display the sequencer creates on it.
struct TSlideshowWindow {
  IControl& control;
  IClock& clock;
  IThreadHost& threads;
  ITimerFactory& timers;
  IFileSystem& files;
  ITempFolder& tempFolder;
  ITextRenderer* textRenderer = nullptr;
  TSaverSetting& settings;
  // The open settings file, for the "captions" section; null without one.
  TIniFile* settingsFile = nullptr;
  // The media-entry check used for the splash picture: true when the entry
  // names something usable; may rewrite the entry to the file it found.
  std::function<bool(std::string&)> resolveMediaEntry;

  std::unique_ptr<TDaskelscreen> display;
};

// What the sequencer did, for tools that trace a run.
struct TSlideshowEvent {
  enum Kind { Load, Missing, Transition, Complete };
  Kind kind = Load;
  std::string file;     // Load, Missing: the picture's file name
  std::string caption;  // Load
  int style = 0;        // Transition
  bool reverse = false;
  int step = 0;
  int delay = 0;
};

class TRunDaskelscreen {
 public:
  // Builds the display on Owner and starts the timer; the first tick comes
  // 100 ms later. Errors while building leave a partly built sequencer.
  TRunDaskelscreen(TSlideshowWindow& Owner, bool Preview);
  ~TRunDaskelscreen();
  TRunDaskelscreen(const TRunDaskelscreen&) = delete;
  TRunDaskelscreen& operator=(const TRunDaskelscreen&) = delete;

  TDaskelscreen* FDisplay = nullptr;  // owned by the window
  std::unique_ptr<ITimer> FTimer;
  std::string FFileName;
  std::int32_t FIndex = -1;
  bool FPreview = false;
  bool FFirst = false;

  std::function<void(const TSlideshowEvent&)> OnEvent;

  // The timer's handler, and the display's OnComplete handler.
  void TimerTick();
  void TransitionCompleted();

  // The steps of a tick, reachable for tests.
  void ApplySettings();
  bool SplashTest();
  void LoadNextPicture();
  void StartNextTransition();

  // Bounds on a picture read whole to restore it.
  static constexpr std::uint64_t kMaxStoredPictureBytes = std::uint64_t{256} << 20;
  // The base name of the restored copy, in the program's or the temporary folder.
  static constexpr const char* kScratchBaseName = "tempimagefile";

 private:
  void SetCaption();
  void LoadRestoredPicture();
  std::string CreateRestoredCopy(const std::string& data, const std::string& extension);
  std::uint8_t ChooseStyle() const;
  void Emit(const TSlideshowEvent& e) {
    if (OnEvent) OnEvent(e);
  }

  TSlideshowWindow& FOwner;
  TSaverSetting& FSettings;
};

// The timer interval for an interval in seconds: negative values give 0
// (a timer that never fires), huge ones are held within the timers' range.
std::uint32_t IntervalMilliseconds(int seconds);

// The extension of the file name, with its dot; empty when it has none.
std::string FileExtension(const std::string& path, char delimiter);

}  // namespace imagesaver
