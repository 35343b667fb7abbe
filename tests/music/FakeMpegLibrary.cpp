/*
 * Plays the MPEG library for the player tests through plain functions that act on the one live
 * FakeMpegLibrary. Load hands out a dummy handle, Symbol turns an entry name into the address of
 * one of these functions, and the player then calls them as it would the real ones. Most go
 * through Record, which logs the call and sets the error that the next LastError returns; a
 * function that changes the playing state does so after Record, and except for Close only when no
 * error is pending. Since the functions reach the object through g_fake, only one fake may be
 * alive at a time.
 */
#include "FakeMpegLibrary.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace musictest {

using namespace mpeglib;

// The entry points have no parameter that could lead them to the object, so they find it here. The
// constructor sets it and the destructor clears it.
FakeMpegLibrary* g_fake = nullptr;

namespace {

// Reduces a pointer to whether it is set, as its address differs from run to run and could not be
// compared in a log.
template <typename T>
std::string Ptr(T p) { return p ? "ptr" : "null"; }

std::int32_t MPEGAPI Init() {
  // Logged without Record, so failWith has no effect on "init"; initFails and initError steer it
  // instead.
  g_fake->calls.push_back("init");
  if (g_fake->initFails) {
    g_fake->pendingError = g_fake->initError;
    // 0x100 is not zero as a 32-bit number but its low byte is, so a caller that tests the whole
    // result would take this failure for success.
    return 0x100;  // only the low byte counts
  }
  g_fake->pendingError = 0;
  return 1;
}
void MPEGAPI Deinit() { g_fake->Record("deinit"); }
void MPEGAPI Open(const char* name, std::int32_t stream, OpenStreamProc o, CloseStreamProc c, RestartStreamProc r,
                  ReadStreamProc rd, SeekStreamProc s, GetStreamSizeProc g, void* user) {
  std::string args = (name ? std::string(name) : "<null>") + " " + std::to_string(stream) + " " + Ptr(o) + " " +
                     Ptr(c) + " " + Ptr(r) + " " + Ptr(rd) + " " + Ptr(s) + " " + Ptr(g) + " " + Ptr(user);
  g_fake->Record("Open", args);
  // The callbacks and the user pointer are kept even when the open is about to fail.
  g_fake->openStream = o;
  g_fake->closeStream = c;
  g_fake->restartStream = r;
  g_fake->readStream = rd;
  g_fake->seekStream = s;
  g_fake->getStreamSize = g;
  g_fake->user = user;
  // Must come after Record, which overwrites pendingError.
  if (name && g_fake->badFiles.count(name)) g_fake->pendingError = kErrorInput;
  if (g_fake->pendingError == 0) {
    g_fake->openFile = name ? name : "<stream>";
    g_fake->mode = kModeStopped;
  }
}
void MPEGAPI Pause(std::int32_t resume) {
  g_fake->Record("Pause", std::to_string(resume));
  if (g_fake->pendingError == 0) g_fake->mode = resume ? kModePlaying : kModePaused;
}
void MPEGAPI Stop() {
  g_fake->Record("Stop");
  if (g_fake->pendingError == 0) g_fake->mode = kModeStopped;
}
std::int32_t MPEGAPI Play(std::int32_t start, std::int32_t end, std::uint8_t* ended) {
  g_fake->Record("Play", std::to_string(start) + " " + std::to_string(end));
  // Kept even when the play fails. Restart takes no flag, so FinishTrack goes on using the one
  // from the last Play.
  g_fake->endFlag = ended;
  // The two ways to fail are separate: with playResult set and no failWith entry, Play returns
  // non-zero while LastError still answers 0.
  if (g_fake->pendingError == 0 && g_fake->playResult == 0) {
    g_fake->mode = kModePlaying;
    g_fake->played.push_back(g_fake->openFile);
  }
  return g_fake->playResult;
}
void MPEGAPI Restart() {
  g_fake->Record("Restart");
  if (g_fake->pendingError == 0) {
    g_fake->mode = kModePlaying;
    g_fake->played.push_back(g_fake->openFile);
  }
}
void MPEGAPI SetPriority(std::int32_t p) { g_fake->Record("SetPriority", std::to_string(p)); }
void MPEGAPI SetOutputDevice(std::int32_t device, const char* out) {
  g_fake->Record("SetOutputDevice", std::to_string(device) + " [" + (out ? out : "<null>") + "]");
}
void MPEGAPI Close() {
  g_fake->Record("Close");
  // Unlike the other state changes this one ignores a pending error: the stream is closed even
  // when Close is made to fail.
  g_fake->mode = kModeClosed;
  g_fake->openFile.clear();
}
std::int32_t MPEGAPI GetFrequency() { g_fake->Record("GetFrequency"); return 44100; }
std::int32_t MPEGAPI GetBitrate() { g_fake->Record("GetBitrate"); return 128; }
std::int32_t MPEGAPI GetLayer() { g_fake->Record("GetLayer"); return 3; }
std::int32_t MPEGAPI GetPlayerMode() {
  g_fake->Record("GetPlayerMode");
  return g_fake->mode;
}
std::int32_t MPEGAPI GetCurrentPos() {
  g_fake->Record("GetCurrentPos");
  return g_fake->position;
}
std::int32_t MPEGAPI GetLength() {
  g_fake->Record("GetLength");
  return g_fake->length;
}
void MPEGAPI ResetPlayerMode() { g_fake->Record("ResetPlayerMode"); }
std::int32_t MPEGAPI Seek(std::int32_t pos) {
  g_fake->Record("Seek", std::to_string(pos));
  return 0;
}
std::int32_t MPEGAPI LastError() {
  // Logged directly, because Record would replace the pending error before it could be returned.
  // Reading does not clear it, so a second query gets the same answer.
  g_fake->calls.push_back("LastError");
  return g_fake->pendingError;
}

struct Entry {
  const char* name;
  void* address;
};
// The names by which Symbol finds the functions; void* is the type the loader interface hands out.
const Entry kEntries[] = {
    {"init", reinterpret_cast<void*>(&Init)},
    {"deinit", reinterpret_cast<void*>(&Deinit)},
    {"Open", reinterpret_cast<void*>(&Open)},
    {"Pause", reinterpret_cast<void*>(&Pause)},
    {"Stop", reinterpret_cast<void*>(&Stop)},
    {"Play", reinterpret_cast<void*>(&Play)},
    {"Restart", reinterpret_cast<void*>(&Restart)},
    {"SetPriority", reinterpret_cast<void*>(&SetPriority)},
    {"SetOutputDevice", reinterpret_cast<void*>(&SetOutputDevice)},
    {"Close", reinterpret_cast<void*>(&Close)},
    {"GetFrequency", reinterpret_cast<void*>(&GetFrequency)},
    {"GetBitrate", reinterpret_cast<void*>(&GetBitrate)},
    {"GetLayer", reinterpret_cast<void*>(&GetLayer)},
    {"GetPlayerMode", reinterpret_cast<void*>(&GetPlayerMode)},
    {"GetCurrentPos", reinterpret_cast<void*>(&GetCurrentPos)},
    {"GetLength", reinterpret_cast<void*>(&GetLength)},
    {"ResetPlayerMode", reinterpret_cast<void*>(&ResetPlayerMode)},
    {"Seek", reinterpret_cast<void*>(&Seek)},
    {"LastError", reinterpret_cast<void*>(&LastError)},
};

// Only its address is used, as a handle that is not null and can be recognised.
int g_handle;

}  // namespace

FakeMpegLibrary::FakeMpegLibrary() { g_fake = this; }
FakeMpegLibrary::~FakeMpegLibrary() { g_fake = nullptr; }

imagesaver::LibraryHandle FakeMpegLibrary::Load(const std::string& name) {
  // Noted before the outcome is decided, so a failed load is logged too.
  loads.push_back(name);
  return loadFails ? nullptr : &g_handle;
}

void* FakeMpegLibrary::Symbol(imagesaver::LibraryHandle library, const std::string& name) {
  if (library != &g_handle || name == missingEntry) return nullptr;
  for (const Entry& e : kEntries)
    if (name == e.name) return e.address;
  return nullptr;
}

void FakeMpegLibrary::Free(imagesaver::LibraryHandle library) { frees.push_back(library == &g_handle ? "fake" : "?"); }

// Logs the call and sets the error for it. The error is replaced and not collected: a call without
// an entry in failWith resets it to 0, so a failure lasts only until the next recorded call.
void FakeMpegLibrary::Record(const std::string& entry, const std::string& args) {
  calls.push_back(args.empty() ? entry : entry + " " + args);
  auto it = failWith.find(entry);
  pendingError = it == failWith.end() ? 0 : it->second;
}

void FakeMpegLibrary::FinishTrack() {
  mode = kModeStopped;
  // An atomic store, as the real flag is written by another thread than the one that polls it.
  // Before the first Play there is no flag to set.
  if (endFlag) std::atomic_ref<std::uint8_t>(*endFlag).store(1);
}

int FakeMpegLibrary::Count(const std::string& entry) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
    // Matches the whole call or a prefix that ends at a blank, so "Pause 1" can be counted apart
    // from "Pause 0", and "SetPriority 1" does not count "SetPriority 15".
    return c == entry || c.rfind(entry + " ", 0) == 0;
  }));
}

std::vector<std::string> FakeMpegLibrary::Operations() const {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c != "LastError") out.push_back(c);
  return out;
}

}  // namespace musictest
