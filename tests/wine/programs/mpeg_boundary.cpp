// Every entry point of the real MPEG library and every stream callback of
// the saver's player, called across the real 32-bit boundary: the player
// (TMPEGPlayer, as the saver builds it) plays an MP3 file as a stream that it
// reads through its callbacks, once seekable and once not, into a sample
// file; the entry points the player never calls are called directly.
//
//   mpeg_boundary.exe DLL_FOLDER FILE.mp3 OUT.pcm
//
// Prints one line per check and the number of calls of each callback; ends
// with exit code 0 when every check held. Each call to the library is also
// checked for the stack it leaves: a library that did not remove its
// arguments, or removed too many, shows as a moved stack pointer.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MPEGPlay/MPEGPlay.h"
#include "platform/win32/Win32DynamicLibrary.h"
#include "platform/win32/Win32Timers.h"

namespace {

using namespace imagesaver;

int failed = 0;
void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++failed;
}

std::uintptr_t StackPointer() {
  std::uintptr_t sp;
#if defined(__i386__)
  asm volatile("movl %%esp, %0" : "=r"(sp));
#else
  asm volatile("movq %%rsp, %0" : "=r"(sp));
#endif
  return sp;
}

// Calls fn() and checks that the stack pointer is where it was.
template <typename F>
auto Balanced(const char* name, F fn) {
  const std::uintptr_t before = StackPointer();
  auto result = fn();
  const std::uintptr_t after = StackPointer();
  if (before != after) Check(false, std::string(name) + " left the stack pointer moved");
  return result;
}

struct FileStream {
  std::string path;
  bool nonseekable = false;
  HANDLE file = INVALID_HANDLE_VALUE;
  int opens = 0, closes = 0, restarts = 0, reads = 0, seeks = 0, sizes = 0;
};

void Attach(TMPEGPlayer& player, FileStream& s) {
  player.FromStream = true;
  player.OnOpenStream = [&s](bool& nonseekable, void*& context) {
    ++s.opens;
    s.file = CreateFileA(s.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    nonseekable = s.nonseekable;
    context = &s;
  };
  player.OnCloseStream = [&s](void* context) {
    if (context == &s) ++s.closes;
    CloseHandle(s.file);
    s.file = INVALID_HANDLE_VALUE;
  };
  player.OnRestartStream = [&s](void*, bool& res) {
    ++s.restarts;
    res = SetFilePointer(s.file, 0, nullptr, FILE_BEGIN) == 0;
  };
  player.OnReadStream = [&s](void*, void* buffer, std::int32_t n, std::int32_t& read, bool& res) {
    ++s.reads;
    DWORD got = 0;
    res = ReadFile(s.file, buffer, static_cast<DWORD>(n), &got, nullptr) != 0;
    read = static_cast<std::int32_t>(got);
  };
  player.OnSeekStream = [&s](void*, std::int32_t bytes, std::int32_t method, std::int32_t& res) {
    ++s.seeks;
    const DWORD at = SetFilePointer(s.file, bytes, nullptr, static_cast<DWORD>(method));
    res = at == INVALID_SET_FILE_POINTER ? -1 : static_cast<std::int32_t>(at);
  };
  player.OnGetStreamSize = [&s](void*, std::int32_t& res) {
    ++s.sizes;
    res = static_cast<std::int32_t>(GetFileSize(s.file, nullptr));
  };
}

// Polls as the saver's timer would, until the play has ended.
bool PlaysToTheEnd(TMPEGPlayer& player, int& ends) {
  const int before = ends;
  for (int i = 0; i < 600 && ends == before; ++i) {
    Sleep(50);
    player.TimerTick(nullptr);
  }
  return ends > before;
}

template <typename T>
T Entry(HMODULE lib, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mpeg_boundary DLL_FOLDER FILE.mp3 OUT.pcm\n");
    return 2;
  }
  win32::Win32Timers timers;
  win32::Win32DynamicLibraries libraries;
  TMPEGPlayer player(libraries, timers);
  int ends = 0;
  player.OnPlayEnd = [&ends](TMPEGPlayer*) { ++ends; };
  player.PathToDLL = argv[1];
  FileStream seekable{argv[2]}, unseekable{argv[2], true};
  try {
    // Binds all nineteen entry points by name and calls "init".
    player.LoadDLL();
    Check(player.Loaded(), "the library loads and binds its nineteen entry points");

    Attach(player, seekable);
    player.SetOutFilename(argv[3]);
    player.SetOutputDevice(TOutputDevice::pcmfile);
    Balanced("Open", [&] { player.Open(); return 0; });
    Check(seekable.opens == 1, "open called the stream's open");
    Check(player.GetLength() > 2900 && player.GetLength() < 3100, "the length is about three seconds");

    HMODULE lib = GetModuleHandleA("mpegdll.dll");
    using mpeglib::GetIntProc;
    const auto frequency = Balanced("GetFrequency", Entry<GetIntProc>(lib, "GetFrequency"));
    const auto bitrate = Balanced("GetBitrate", Entry<GetIntProc>(lib, "GetBitrate"));
    const auto layer = Balanced("GetLayer", Entry<GetIntProc>(lib, "GetLayer"));
    Check(frequency == 44100 && bitrate == 128 && layer == 3,
          "44100 Hz, 128 kbit/s, layer 3: " + std::to_string(frequency) + ", " + std::to_string(bitrate) + ", " +
              std::to_string(layer));
    const auto seek = Entry<mpeglib::SeekProc>(lib, "Seek");
    Check(Balanced("Seek", [&] { return seek(1500); }) == 0, "seek to 1.5 s while stopped");
    const std::int32_t at = player.GetCurrentPos();
    Check(at >= 1450 && at <= 1550, "the position is 1.5 s after the seek: " + std::to_string(at));

    Balanced("Play", [&] { player.Play(); return 0; });
    Check(player.GetPlayerMode() == mpeglib::kModePlaying, "playing");
    player.Pause(true);
    Check(player.GetPlayerMode() == mpeglib::kModePaused, "paused");
    player.Pause(false);
    Check(player.GetPlayerMode() == mpeglib::kModePlaying, "resumed");
    Balanced("Stop", [&] { player.Stop(); return 0; });
    Check(player.GetPlayerMode() == mpeglib::kModeStopped, "stopped");
    const auto setOutput = Entry<mpeglib::SetOutputDeviceProc>(lib, "SetOutputDevice");
    const auto lastError = Entry<mpeglib::LastErrorProc>(lib, "LastError");
    Balanced("SetOutputDevice", [&] { setOutput(7, ""); return 0; });
    Check(Balanced("LastError", lastError) == mpeglib::kErrorOutput, "an unknown output device is an output error");
    player.SetOutputDevice(TOutputDevice::pcmfile);

    // From the start to the end: the whole file into the sample file.
    Check(Balanced("Seek", [&] { return seek(0); }) == 0, "seek back to the start");
    player.Restart();
    Check(PlaysToTheEnd(player, ends), "the play ends by itself and says so through the end flag");
    Balanced("ResetPlayerMode", [&] { Entry<mpeglib::ResetPlayerModeProc>(lib, "ResetPlayerMode")(); return 0; });
    Check(player.GetPlayerMode() == mpeglib::kModeStopped, "stopped after the end");
    player.Close();
    Check(seekable.closes == 1, "close called the stream's close");
    Check(seekable.reads > 0 && seekable.seeks > 0 && seekable.sizes > 0,
          "the library read, sought and asked the size of the stream");

    // A stream that cannot seek goes back to its start through restart.
    Attach(player, unseekable);
    player.SetOutFilename(std::string(argv[3]) + ".again");
    player.Open();
    player.Play();
    // Somewhere past the start, so playing again has to go back. Into a
    // file the library decodes far faster than it would play: on a fast
    // machine it may be at the end already, which is past the start too,
    // and a play that has ended is seen to end (as the saver's timer sees
    // it) instead of stopped.
    const auto stopOrEnd = [&] {
      const int before = ends;
      player.TimerTick(nullptr);
      if (ends != before) return;
      try {
        player.Stop();
      } catch (const TMPEGError&) {
        // It ended between the two.
        player.TimerTick(nullptr);
        Check(ends != before, "a play that cannot be stopped has ended");
      }
    };
    for (int i = 0; i < 100 && player.GetCurrentPos() < 300; ++i) Sleep(20);
    stopOrEnd();
    player.Play();
    Check(unseekable.restarts >= 1, "playing again restarted the stream that cannot seek");
    stopOrEnd();
    player.Close();
    Check(unseekable.closes == 1, "close called the stream's close");
    Balanced("deinit", [&] { Entry<mpeglib::DeinitProc>(lib, "deinit")(); return 0; });
  } catch (const TMPEGError& e) {
    Check(false, std::string("the player raised: ") + e.what());
  }
  for (const FileStream* s : {&seekable, &unseekable})
    std::printf("%s: open %d, close %d, restart %d, read %d, seek %d, size %d\n",
                s->nonseekable ? "cannot seek" : "seekable", s->opens, s->closes, s->restarts, s->reads, s->seeks,
                s->sizes);
  return failed == 0 ? 0 : 1;
}
