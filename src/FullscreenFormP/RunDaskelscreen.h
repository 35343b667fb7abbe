#pragma once
// The slideshow sequencer: it builds the display over its window, configures
// it from the settings, and, driven by one timer, picks the next picture,
// captions it, loads it and starts its transition. The timer is re-armed
// only when a transition completes, so each picture stays on screen for the
// configured interval after its transition has ended. While the interval
// runs, the picture the next tick will show is read, decoded and fitted on a
// worker thread, so the tick only places it; a tick whose picture is not
// ready yet waits for it with the message loop running.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Daskelscreen/Daskelscreen.h"
#include "FullscreenFormP/PictureDeck.h"
#include "QelScreensaverClass/IniFile.h"
#include "QelScreensaverClass/SaverSettings.h"
#include "graphics/Random.h"
#include "host/Clock.h"
#include "host/Control.h"
#include "host/Dates.h"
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
  // Prepare the next picture on a worker while the interval runs; off, each
  // picture is read and decoded at its tick on the main thread. The show is
  // the same either way.
  bool decodeAhead = true;
  // The system's short date, for {date} in captions; null: year-month-day.
  IDateFormat* dates = nullptr;
  // Of the shows running side by side, one on each monitor, which one this
  // is (0: the primary monitor's) and how many there are. Each show starts
  // the list in order at its own place.
  int show = 0;
  int shows = 1;
  // A line of text shown, centred, when there is no picture to show
  // (where a show looked for pictures); empty: the window stays plain.
  std::string emptyMessage;
  // Where colour management takes pictures (the display's profile); null:
  // sRGB. Whether it runs at all is the settings' ColourManage.
  std::shared_ptr<const ColourTarget> colourTarget;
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
  // The window closes: no tick comes any more, a tick waiting for its
  // picture does not go on, and pictures being prepared are dropped.
  void Halt();

  // Steering an interactive show. The next picture, or the one shown before
  // the picture on screen, comes at once with its transition; a paused show
  // brings no new picture of its own and says so with a mark in a corner.
  void ShowNext();
  void ShowPrevious();
  void SetPaused(bool paused);
  bool Paused() const { return FPaused; }
  // A line with the picture's file name, folder, date taken and file size.
  void SetInfoShown(bool shown);
  bool InfoShown() const { return FInfoShown; }
  std::string InfoLine();
  // The list picture on screen (or coming with the running transition);
  // empty before the first.
  std::string ShownFile() const;
  // How many pictures shown the show keeps to go back through.
  static constexpr std::size_t kHistoryLength = 100;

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
  struct TAhead;
  class TWorkerFiles;
  void SetCaption();
  // The empty show's message on a picture of the display's size.
  void ShowEmptyMessage();
  // The day the current picture was taken (its EXIF date), else the day its
  // file was last written, as the system writes a short date.
  std::string DateTaken() { return DateTaken(FFileName); }
  std::string DateTaken(const std::string& fileName);
  // Loads FFileName (a list picture already chosen) with its caption.
  void LoadChosenPicture();
  // Goes to the next picture now, or back to the one shown before.
  void Steer(bool back);
  // The timer goes on towards the next picture, unless the show is paused.
  void ArmTimer();
  void UpdateOverlays();
  void LoadRestoredPicture();
  // Loads a picture file into the display: placed from what was prepared
  // for it, or prepared now (the tick then waits for it).
  void LoadPicture(const std::string& fileName);
  // What the next tick will load, found without drawing a random number
  // (empty when it loads nothing).
  std::string NextPictureName();
  // The list index of the next picture of count (count > 0): taken (drawing
  // random numbers, moving through a shuffled round) or only looked at.
  int NextIndex(int count, bool take);
  // Starts preparing what the next tick will load, once the timer is armed.
  void PrepareAhead();
  // forTick: the tick is waiting for it (it is read after the tick began).
  void StartPreparing(const std::string& fileName, const TPrepareRequest& request, bool forTick);
  void Prepared(const std::shared_ptr<TAhead>& job);
  void ResumeTick();
  void DropAhead();
  std::string CreateRestoredCopy(const std::string& data, const std::string& extension);
  std::uint8_t ChooseStyle() const;
  // The generator the picture order draws from.
  TRandomGenerator& Picks() { return FPicks; }
  void Emit(const TSlideshowEvent& e) {
    if (OnEvent) OnEvent(e);
  }

  TSlideshowWindow& FOwner;
  TSaverSetting& FSettings;
  // The picture order draws from a generator of its own, so what the show
  // knows ahead is not spoilt by other draws in between (the music reseeds
  // the program's generator at every random track; another monitor's show
  // draws too).
  TRandomGenerator FPicks;
  // The order of a shuffled show (ShuffleDeck).
  TPictureDeck FDeck;
  // The one picture being prepared or prepared ahead.
  std::shared_ptr<TAhead> FAhead;
  // What the workers read through; closed when the sequencer goes.
  std::shared_ptr<TWorkerFiles> FWorkerFiles;
  // A tick waits for FAhead; the resume timer finishes the tick.
  bool FWaiting = false;
  bool FMessageShown = false;
  // The list pictures shown, oldest first, and which of them is on screen
  // (-1: none yet); after going back, the next pictures come from here.
  std::deque<std::string> FHistory;
  int FHistoryAt = -1;
  bool FPaused = false;
  // A tick is owed: the timer was running, or a transition ended, while paused.
  bool FTickDue = false;
  bool FInfoShown = false;
  std::unique_ptr<ITimer> FResumeTimer;
};

// The timer interval for an interval in seconds: negative values give 0
// (a timer that never fires), huge ones are held within the timers' range.
std::uint32_t IntervalMilliseconds(int seconds);


}  // namespace imagesaver
