#pragma once
// Everything a saver run needs of its host, in one bundle: a port fills it
// once on the main thread and hands it to the start-up (SaverMain/SaverMain.h).
#include <functional>

#include "host/Clock.h"
#include "host/Collation.h"
#include "host/Dates.h"
#include "host/DisplayProfile.h"
#include "host/DynamicLibrary.h"
#include "host/FileSystem.h"
#include "host/MediaPlayer.h"
#include "host/Registry.h"
#include "host/SaverSystem.h"
#include "host/Shell.h"
#include "host/SystemPassword.h"
#include "host/TempFolder.h"
#include "host/Text.h"
#include "host/Threads.h"
#include "host/Timer.h"
#include "host/WindowShells.h"

namespace imagesaver {

struct THostServices {
  IFileSystem& Files;
  IRegistry& Registry;
  ICollation& Collation;
  ISaverSystem& System;
  IClock& Clock;
  ITimerFactory& Timers;
  IThreadHost& Threads;
  ITempFolder& TempFolder;
  // Caption text; null draws no captions.
  ITextRenderer* Text;
  IDynamicLibraries& Libraries;
  IMediaPlayerFactory& MediaPlayers;
  ISystemPasswordHost& Password;
  IShell& Shell;
  IWindowShells& Windows;
  // True when no other saver of this program runs; the process then keeps
  // that claim until it ends. Null: any number may run at once.
  std::function<bool()> FirstInstance;
  // The MPEG library is looked for beside the program (else through the
  // system's own library search).
  bool MpegLibraryBesideProgram = false;
  // This process plays the saver's music (of several processes that show
  // one saver on several monitors, one plays it).
  bool PlaysMusic = true;
  // The next picture is prepared on a worker while the interval runs; a
  // tool turns this off to show that the show is the same either way.
  bool DecodeAhead = true;
  // The system's short date, for the {date} of caption templates; null
  // writes year-month-day.
  IDateFormat* Dates = nullptr;
  // The display's colour profile; null: none (sRGB).
  IDisplayProfile* DisplayProfile = nullptr;
};

}  // namespace imagesaver
