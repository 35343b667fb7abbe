// Plays a music list through the saver's playlist on the real Windows host:
// the MPEG library found by the system's library search and the MCI player.
//
//   music_play.exe STOP_MS LOOP FILE...
//
// Starts the music, stops it as the full-screen window does on close
// (ClearMusicList, then StopMusic) after STOP_MS milliseconds, then keeps
// the message loop running for two more seconds so late notifications are
// seen. Prints one line per event with the tick count:
//   start TICK FILE    a track was handed to a player
//   stop TICK          the music is being stopped
//   stopped TICK       ClearMusicList and StopMusic have returned
//   end TICK FILE      the file still current at the end ("-" for none)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QelMp3Class/QelMp3Class.h"
#include "host/Clock.h"
#include "platform/win32/MciMediaPlayer.h"
#include "platform/win32/Win32DynamicLibrary.h"
#include "platform/win32/Win32Timers.h"

namespace {

class Win32Clock : public imagesaver::IClock {
 public:
  std::uint32_t GetTickCount() override { return ::GetTickCount(); }
  void Sleep(std::uint32_t ms) override { ::Sleep(ms); }
};

bool PlainFileExists(const std::string& name) {
  const DWORD a = GetFileAttributesA(name.c_str());
  return !name.empty() && a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: music_play STOP_MS LOOP FILE...\n");
    return 2;
  }
  const DWORD stopAfter = static_cast<DWORD>(std::atoi(argv[1]));
  const bool loop = std::atoi(argv[2]) != 0;
  std::vector<std::string> list(argv + 3, argv + argc);

  Win32Clock clock;
  imagesaver::win32::Win32Timers timers;
  imagesaver::win32::Win32DynamicLibraries libraries;
  imagesaver::win32::MciMediaPlayers mediaPlayers;
  imagesaver::CreateMusic({clock, timers, libraries, mediaPlayers, PlainFileExists});

  const DWORD t0 = GetTickCount();
  std::string current;
  auto watch = [&] {
    const std::string now = imagesaver::Music()->MusicSet().CurrentFile;
    if (now != current && !now.empty()) {
      std::printf("start %lu %s\n", GetTickCount() - t0, now.c_str());
      std::fflush(stdout);
    }
    current = now;
  };
  imagesaver::StartMusic({true, false, loop}, list);
  watch();

  bool stopped = false;
  for (;;) {
    const DWORD elapsed = GetTickCount() - t0;
    if (!stopped && elapsed >= stopAfter) {
      std::printf("stop %lu\n", GetTickCount() - t0);
      imagesaver::ClearMusicList();
      imagesaver::StopMusic();
      stopped = true;
      std::printf("stopped %lu\n", GetTickCount() - t0);
      std::fflush(stdout);
    }
    if (stopped && elapsed >= stopAfter + 2000) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    watch();
  }
  const std::string last = imagesaver::Music()->MusicSet().CurrentFile;
  std::printf("end %lu %s\n", GetTickCount() - t0, last.empty() ? "-" : last.c_str());
  std::fflush(stdout);
  imagesaver::DestroyMusic();
  return 0;
}
