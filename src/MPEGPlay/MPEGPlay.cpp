/*
 * Drives the decoder library through a small state machine. LoadDLL resolves the entry points into
 * FEntries and makes the poll timer, Open attaches a file or a callback stream, and Play starts,
 * resumes or restarts depending on FPaused, FPlaying, FOpened and FPlayedXTimes. While a track
 * plays, TimerTick reports the position and turns the end flag into OnPlayEnd. LoadDLL must
 * succeed before Open, Play or Close; RequireLibrary enforces this by testing FLibHandle. The
 * stream callbacks find their player again through the user pointer that Open passes.
 */
#include "MPEGPlay/MPEGPlay.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace imagesaver {

using namespace mpeglib;

// The resolved entry points, installed as a complete set or not at all. After a failed init the
// table exists while FLibHandle is null, so test the handle, not this pointer, before a call.
struct TMPEGPlayer::Entries {
  InitProc init;
  DeinitProc deinit;
  OpenProc open;
  PauseProc pause;
  StopProc stop;
  PlayProc play;
  RestartProc restart;
  SetPriorityProc setPriority;
  SetOutputDeviceProc setOutputDevice;
  CloseProc close;
  GetIntProc getFrequency;
  GetIntProc getBitrate;
  GetIntProc getLayer;
  GetIntProc getPlayerMode;
  GetIntProc getCurrentPos;
  GetIntProc getLength;
  ResetPlayerModeProc resetPlayerMode;
  SeekProc seek;
  LastErrorProc lastError;
};

namespace {

constexpr const char* kNotLoaded = "MPEG library not loaded";

struct PriorityValue {
  TPlayPriority priority;
  std::int32_t value;
};
// The values of the Windows thread priority constants.
constexpr PriorityValue kPriorities[] = {
    {TPlayPriority::Idle, -15},       {TPlayPriority::Lowest, -2},  {TPlayPriority::BelowNormal, -1},
    {TPlayPriority::Normal, 0},       {TPlayPriority::AboveNormal, 1}, {TPlayPriority::Highest, 2},
    {TPlayPriority::TimeCritical, 15}};

// Sets missing on failure but does not reset it, so one flag can gather the result of a whole run
// of lookups. The cast checks nothing: T must match the export's signature and calling convention.
template <typename T>
T Bind(IDynamicLibraries& libs, LibraryHandle lib, const char* name, bool& missing) {
  void* p = libs.Symbol(lib, name);
  if (!p) missing = true;
  return reinterpret_cast<T>(p);
}

// A zero-terminated copy of a name in a buffer of fixed size, as the library
// expects; longer names are cut.
std::vector<char> NameBuffer(const std::string& name, std::size_t size) {
  std::vector<char> buffer(size, '\0');
  // Copying at most size - 1 bytes keeps the final zero: with size 512, a name of 600 characters
  // is cut to 511. A size of 0 would wrap around, so callers pass at least 1.
  std::memcpy(buffer.data(), name.data(), std::min(name.size(), size - 1));
  return buffer;
}

}  // namespace

std::string MPEGLibraryName(const std::string& pathToDLL) {
  std::string name = pathToDLL;
  // "C:" gives "C:mpegdll.dll", while "C:\Music" gets a backslash first.
  if (!name.empty() && name.back() != '\\' && name.back() != ':') name += '\\';
  return name + "mpegdll.dll";
}

std::string MPEGErrorMessage(std::int32_t code) {
  static const char* const kMessages[] = {kNotLoaded,
                                          "Internal decoder error",
                                          "Incorrect mode",
                                          "Input stream error",
                                          "Input stream is non-seekable",
                                          "Output device failure"};
  // The code is the table index, so the order of the messages matters. Other codes, such as the
  // 254 Open throws with its own text, get the general message.
  if (code >= 0 && code <= 5) return kMessages[code];
  return "Unknown MPEG library error";
}

TMPEGPlayer::TMPEGPlayer(IDynamicLibraries& libraries, ITimerFactory& timers)
    : FLibraries(libraries), FTimers(timers) {}

TMPEGPlayer::~TMPEGPlayer() = default;

bool TMPEGPlayer::PlayEnded() const {
  // The byte is shared with another thread, hence the atomic load. std::atomic_ref<std::uint8_t>
  // binds to a non-const object, so the cast is needed although nothing is written.
  return std::atomic_ref<std::uint8_t>(const_cast<std::uint8_t&>(FPlayEnded)).load() != 0;
}

void TMPEGPlayer::SetPlayEnded(std::uint8_t value) { std::atomic_ref<std::uint8_t>(FPlayEnded).store(value); }

void TMPEGPlayer::RequireLibrary() {
  if (!FLibHandle) throw TMPEGError(kNotLoaded, 0);
}

void TMPEGPlayer::CallLastError() { FLastError = FEntries->lastError(); }

[[noreturn]] void TMPEGPlayer::RaiseLastError() {
  // LoadDLL and Play can arrive here without a positive error code; zero and negative codes are
  // then thrown as 0.
  const std::int32_t code = FLastError > 0 ? FLastError : 0;
  throw TMPEGError(MPEGErrorMessage(code), static_cast<std::uint8_t>(code));
}

// Call this straight after a library call. It overwrites FLastError even on success, so
// LastErrorCode tells only about the latest query.
void TMPEGPlayer::CheckError() {
  CallLastError();
  if (FLastError > 0) RaiseLastError();
}

void TMPEGPlayer::LoadDLL() {
  const std::string name = MPEGLibraryName(PathToDLL);
  LibraryHandle lib = FLibraries.Load(name);
  if (!lib) throw TMPEGError("Can't load MPEG library", 0);
  auto e = std::make_unique<Entries>();
  bool missing = false;
  IDynamicLibraries& l = FLibraries;
  e->init = Bind<InitProc>(l, lib, "init", missing);
  e->deinit = Bind<DeinitProc>(l, lib, "deinit", missing);
  e->open = Bind<OpenProc>(l, lib, "Open", missing);
  e->pause = Bind<PauseProc>(l, lib, "Pause", missing);
  e->stop = Bind<StopProc>(l, lib, "Stop", missing);
  e->play = Bind<PlayProc>(l, lib, "Play", missing);
  e->restart = Bind<RestartProc>(l, lib, "Restart", missing);
  e->setPriority = Bind<SetPriorityProc>(l, lib, "SetPriority", missing);
  e->setOutputDevice = Bind<SetOutputDeviceProc>(l, lib, "SetOutputDevice", missing);
  e->close = Bind<CloseProc>(l, lib, "Close", missing);
  e->getFrequency = Bind<GetIntProc>(l, lib, "GetFrequency", missing);
  e->getBitrate = Bind<GetIntProc>(l, lib, "GetBitrate", missing);
  e->getLayer = Bind<GetIntProc>(l, lib, "GetLayer", missing);
  e->getPlayerMode = Bind<GetIntProc>(l, lib, "GetPlayerMode", missing);
  e->getCurrentPos = Bind<GetIntProc>(l, lib, "GetCurrentPos", missing);
  e->getLength = Bind<GetIntProc>(l, lib, "GetLength", missing);
  e->resetPlayerMode = Bind<ResetPlayerModeProc>(l, lib, "ResetPlayerMode", missing);
  e->seek = Bind<SeekProc>(l, lib, "Seek", missing);
  e->lastError = Bind<LastErrorProc>(l, lib, "LastError", missing);
  // Checked once after all the lookups: a single absent export rejects the library and releases it
  // before anything in it is called.
  if (missing) {
    FLibraries.Free(lib);
    FLibHandle = nullptr;
    throw TMPEGError(kNotLoaded, 0);
  }
  // The table must be in place before init runs, because CallLastError reads the failure through
  // FEntries.
  FEntries = std::move(e);
  FLibHandle = lib;
  // Only the low byte of the result counts: 0x100 is a failure, 0x101 a success.
  if ((FEntries->init() & 0xFF) == 0) {
    CallLastError();
    // The library may have started something; it stays loaded, unused.
    FLibHandle = nullptr;
    RaiseLastError();
  }
  FPollTimer = FTimers.CreateTimer();
  FPollTimer->SetEnabled(false);
  // UseTimer and the frequency are read for the interval here only, so set them before LoadDLL. An
  // interval of 0 makes StartPolling leave the timer off.
  FPollTimer->SetInterval(UseTimer && FTimerFreq > 0 ? static_cast<std::uint32_t>(FTimerFreq) : 0);
  FPollTimer->SetOnTimer([this] {
    // A timer handler has no caller to report to.
    try {
      TimerTick(FPollTimer.get());
    } catch (...) {
    }
  });
  FLength = 0;
}

void TMPEGPlayer::Open() {
  RequireLibrary();
  // An open stream is closed first. If the library then refuses the new one, CheckError throws
  // while FOpened is still false.
  if (FOpened) Close();
  FOpened = false;
  if (FromStream) {
    FEntries->open(nullptr, 1, &OpenStreamCallback, &CloseStreamCallback, &RestartStreamCallback,
                   &ReadStreamCallback, &SeekStreamCallback, &GetStreamSizeCallback, this);
  } else {
    if (FStreamName.empty()) throw TMPEGError("Can't play non-specified stream", 254);
    std::vector<char> name = NameBuffer(FStreamName, 512);
    FEntries->open(name.data(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  CheckError();
  FOpened = true;
  // The value 1 makes the next Play take the full start path instead of Restart.
  FPlayedXTimes = 1;
  // Cached so that TimerTick need not ask for the length at each tick.
  FLength = GetLength();
  if (AutoPlay) Play();
}

void TMPEGPlayer::StartPolling() {
  if (UseTimer && FPollTimer && FPollTimer->Interval() != 0) {
    FPollTimer->SetEnabled(true);
    // Ticks once at once, so OnPosUpdate gets a position before the first interval has passed.
    TimerTick(FPollTimer.get());
  }
}

void TMPEGPlayer::Play() {
  RequireLibrary();
  // A paused track is resumed, not started again.
  if (FPaused) {
    Pause(false);
    return;
  }
  if (FPlaying) return;
  if (!FOpened) Open();
  // Open sets the count to 1 and the first start raises it to 2, so a further Play on the same
  // open stream, after its end or a Stop, goes through Restart.
  if (FPlayedXTimes > 1) {
    Restart();
    return;
  }
  FEntries->setPriority(FPriority);
  CheckError();
  {
    std::vector<char> out = NameBuffer(FOutFilename, 260);
    FEntries->setOutputDevice(FDevice, out.data());
  }
  CheckError();
  const std::int32_t result = FEntries->play(StartPos, EndPos, &FPlayEnded);
  CallLastError();
  // A start can fail by error code or by a nonzero result; both must be clear before the track
  // counts as playing.
  if (FLastError > 0 || result != 0) RaiseLastError();
  FPlaying = true;
  ++FPlayedXTimes;
  StartPolling();
}

void TMPEGPlayer::Restart() {
  RequireLibrary();
  if (!FOpened) throw TMPEGError("Incorrect mode", 2);
  // Must precede StartPolling: a flag left from the previous run would make its immediate tick end
  // the new run.
  SetPlayEnded(0);
  FEntries->restart();
  CheckError();
  FPlaying = true;
  ++FPlayedXTimes;
  StartPolling();
}

void TMPEGPlayer::Pause(bool Value) {
  RequireLibrary();
  // With nothing playing, a request to pause is an error, but a request to resume just clears
  // FPaused.
  if (!FPlaying || PlayEnded()) {
    FPaused = false;
    if (Value) throw TMPEGError("Incorrect mode", 2);
    return;
  }
  // The library's argument runs opposite to Value: 0 pauses, 1 resumes.
  FEntries->pause(Value ? 0 : 1);
  CheckError();
  FPaused = Value;
}

void TMPEGPlayer::Stop() {
  // Tested before the library check, so a player that was never loaded reports code 2, not 0.
  if (!FPlaying || PlayEnded()) throw TMPEGError("Incorrect mode", 2);
  RequireLibrary();
  FEntries->stop();
  CheckError();
  // Reached only if the library stopped without error; otherwise the track still counts as
  // playing. The poll timer is not touched here: the next TimerTick sees FPlaying false and turns
  // it off.
  FPlaying = false;
  FPaused = false;
}

void TMPEGPlayer::Close() {
  RequireLibrary();
  // Cleared before the library call, unlike in Stop, so the player counts as closed even when
  // CheckError throws.
  FOpened = false;
  FPaused = false;
  FPlaying = false;
  FPlayedXTimes = 0;
  FEntries->close();
  CheckError();
}

std::int32_t TMPEGPlayer::GetPlayerMode() {
  RequireLibrary();
  const std::int32_t r = FEntries->getPlayerMode();
  CheckError();
  return r;
}

std::int32_t TMPEGPlayer::GetCurrentPos() {
  RequireLibrary();
  const std::int32_t r = FEntries->getCurrentPos();
  CheckError();
  return r;
}

std::int32_t TMPEGPlayer::GetLength() {
  RequireLibrary();
  const std::int32_t r = FEntries->getLength();
  CheckError();
  return r;
}

void TMPEGPlayer::TimerTick(void* Sender) {
  if (!FOpened || !FPlaying) {
    if (FPollTimer) FPollTimer->SetEnabled(false);
    return;
  }
  std::int32_t pos = GetCurrentPos();
  // A position past the cached length is reported as 0: with length 200, 205 becomes 0.
  if (pos > FLength) pos = 0;
  if (OnPosUpdate) OnPosUpdate(pos, FLength);
  if (PlayEnded()) {
    // Timer and FPlaying are switched off before OnPlayEnd, because the handler may start another
    // track, which sets both again.
    if (FPollTimer) FPollTimer->SetEnabled(false);
    FPlaying = false;
    if (OnPlayEnd) {
      // Cleared before the handler runs; otherwise Stop and Pause would take a track started there
      // for one already ended.
      SetPlayEnded(0);
      OnPlayEnd(this);
    }
  }
}

TPlayPriority TMPEGPlayer::PlayerPriority() const {
  for (const PriorityValue& p : kPriorities)
    if (p.value == FPriority) return p.priority;
  return TPlayPriority::Normal;
}

void TMPEGPlayer::SetPlayerPriority(TPlayPriority value) {
  for (const PriorityValue& p : kPriorities)
    if (p.priority == value) FPriority = p.value;
  // Without a library the value is only stored; Play sends it before starting.
  if (FLibHandle) {
    FEntries->setPriority(FPriority);
    CheckError();
  }
}

void TMPEGPlayer::SetTimerFreq(std::int32_t value) {
  FTimerFreq = value;
  // Zero turns polling off, but a nonzero value does not turn it on; the caller sets UseTimer.
  if (value == 0) UseTimer = false;
}

void TMPEGPlayer::SetStreamName(const std::string& value) {
  FStreamName = value;
  // The new name takes effect at the next Open.
  if (FOpened) Close();
}

void TMPEGPlayer::SetOutputDevice(TOutputDevice value) {
  // The file device is accepted only if SetOutFilename has already given a name; otherwise the
  // wave mapper is chosen silently.
  FDevice = !FOutFilename.empty() && value == TOutputDevice::pcmfile ? kDevicePcmFile : kDeviceWaveMapper;
}

// Stream callbacks: each forwards to its event, or writes the default.

void MPEGAPI TMPEGPlayer::OpenStreamCallback(void* user, std::uint8_t* nonseekable, void** context) {
  auto* self = static_cast<TMPEGPlayer*>(user);
  if (self->OnOpenStream) {
    // The event takes a bool by reference, so the library's byte goes through a local and returns
    // as 0 or 1.
    bool ns = *nonseekable != 0;
    self->OnOpenStream(ns, *context);
    *nonseekable = ns ? 1 : 0;
  } else {
    *context = nullptr;
  }
}

void MPEGAPI TMPEGPlayer::CloseStreamCallback(void* user, void* context) {
  auto* self = static_cast<TMPEGPlayer*>(user);
  if (self->OnCloseStream) self->OnCloseStream(context);
}

void MPEGAPI TMPEGPlayer::RestartStreamCallback(void* user, void* context, std::uint8_t* res) {
  auto* self = static_cast<TMPEGPlayer*>(user);
  bool r = false;
  if (self->OnRestartStream) self->OnRestartStream(context, r);
  *res = r ? 1 : 0;
}

void MPEGAPI TMPEGPlayer::ReadStreamCallback(void* user, void* context, void* buffer, std::int32_t toRead,
                                              std::int32_t* bytesRead, std::uint8_t* res) {
  auto* self = static_cast<TMPEGPlayer*>(user);
  bool r = false;
  // With no handler, the result is 0 and bytesRead stays as the library passed it.
  if (self->OnReadStream) self->OnReadStream(context, buffer, toRead, *bytesRead, r);
  *res = r ? 1 : 0;
}

void MPEGAPI TMPEGPlayer::SeekStreamCallback(void* user, void* context, std::int32_t numbytes,
                                              std::int32_t moveMethod, std::int32_t* res) {
  auto* self = static_cast<TMPEGPlayer*>(user);
  if (self->OnSeekStream) {
    self->OnSeekStream(context, numbytes, moveMethod, *res);
  } else {
    *res = -1;
  }
}

void MPEGAPI TMPEGPlayer::GetStreamSizeCallback(void* user, void* context, std::int32_t* res) {
  auto* self = static_cast<TMPEGPlayer*>(user);
  if (self->OnGetStreamSize) {
    self->OnGetStreamSize(context, *res);
  } else {
    *res = -1;
  }
}

}  // namespace imagesaver
