#pragma once
// TMPEGPlayer: plays MPEG audio through the external decoder library
// "mpegdll.dll", loaded at run time. Each operation is one library call
// followed by a query of the library's last error; an error becomes a
// TMPEGError. The end of play is learnt by polling a one-byte flag that the
// library's playback thread sets.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "MPEGPlay/MPEGLibrary.h"
#include "host/DynamicLibrary.h"
#include "host/Timer.h"

namespace imagesaver {

class TMPEGError : public std::runtime_error {
 public:
  TMPEGError(const std::string& message, std::uint8_t errorCode) : std::runtime_error(message), ErrorCode(errorCode) {}
  std::uint8_t ErrorCode;
};

enum class TPlayPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
enum class TOutputDevice { wavemapper, pcmfile };

class TMPEGPlayer;
using TNotifyEvent = std::function<void(TMPEGPlayer* Sender)>;
using TOpenStreamEvent = std::function<void(bool& Nonseekable, void*& Context)>;
using TCloseStreamEvent = std::function<void(void* Context)>;
using TRestartStreamEvent = std::function<void(void* Context, bool& res)>;
using TReadStreamEvent = std::function<void(void* Context, void* read_buffer, std::int32_t nNumberOfBytesToRead,
                                            std::int32_t& nNumberOfBytesRead, bool& res)>;
using TSeekStreamEvent = std::function<void(void* Context, std::int32_t numbytes, std::int32_t MoveMethod,
                                            std::int32_t& res)>;
using TGetStreamSizeEvent = std::function<void(void* Context, std::int32_t& res)>;
using TPosUpdateEvent = std::function<void(std::int32_t Pos, std::int32_t Len)>;

// The library's name for a folder: the folder, a backslash unless it already
// ends in one or in a colon, and "mpegdll.dll"; a bare name for no folder.
std::string MPEGLibraryName(const std::string& pathToDLL);
// The fixed message for a library error code.
std::string MPEGErrorMessage(std::int32_t code);

class TMPEGPlayer {
 public:
  TMPEGPlayer(IDynamicLibraries& libraries, ITimerFactory& timers);
  // Frees the poll timer only: the stream stays open and the library loaded.
  virtual ~TMPEGPlayer();
  TMPEGPlayer(const TMPEGPlayer&) = delete;
  TMPEGPlayer& operator=(const TMPEGPlayer&) = delete;

  void LoadDLL();
  void Open();
  void Play();
  void Pause(bool Value);
  void Stop();
  void Restart();
  void Close();
  std::int32_t GetPlayerMode();
  std::int32_t GetCurrentPos();
  std::int32_t GetLength();
  virtual void TimerTick(void* Sender);

  // Plain properties.
  bool Seekable = false;
  bool FromStream = false;
  bool UseTimer = false;
  bool AutoPlay = false;
  std::string PathToDLL;
  std::int32_t StartPos = 0;
  std::int32_t EndPos = 0;

  TPosUpdateEvent OnPosUpdate;
  TNotifyEvent OnPlayEnd;
  TOpenStreamEvent OnOpenStream;
  TCloseStreamEvent OnCloseStream;
  TRestartStreamEvent OnRestartStream;
  TGetStreamSizeEvent OnGetStreamSize;
  TSeekStreamEvent OnSeekStream;
  TReadStreamEvent OnReadStream;

  // Properties with setters.
  TPlayPriority PlayerPriority() const;
  void SetPlayerPriority(TPlayPriority value);
  std::int32_t TimerFreq() const { return FTimerFreq; }
  void SetTimerFreq(std::int32_t value);
  const std::string& StreamName() const { return FStreamName; }
  void SetStreamName(const std::string& value);
  TOutputDevice OutputDevice() const { return FDevice != 0 ? TOutputDevice::pcmfile : TOutputDevice::wavemapper; }
  void SetOutputDevice(TOutputDevice value);
  const std::string& OutFilename() const { return FOutFilename; }
  void SetOutFilename(const std::string& value) { FOutFilename = value; }
  std::int32_t PlayedXTimes() const { return FPlayedXTimes; }

  // State a caller may look at.
  bool Loaded() const { return FLibHandle != nullptr; }
  bool Opened() const { return FOpened; }
  bool Playing() const { return FPlaying; }
  bool Paused() const { return FPaused; }
  std::int32_t LastErrorCode() const { return FLastError; }
  std::int32_t Priority() const { return FPriority; }
  const ITimer* PollTimer() const { return FPollTimer.get(); }

 private:
  struct Entries;

  void RequireLibrary();
  void CallLastError();
  void CheckError();
  [[noreturn]] void RaiseLastError();
  void StartPolling();
  bool PlayEnded() const;
  void SetPlayEnded(std::uint8_t value);

  static void MPEGAPI OpenStreamCallback(void* user, std::uint8_t* nonseekable, void** context);
  static void MPEGAPI CloseStreamCallback(void* user, void* context);
  static void MPEGAPI RestartStreamCallback(void* user, void* context, std::uint8_t* res);
  static void MPEGAPI ReadStreamCallback(void* user, void* context, void* buffer, std::int32_t toRead,
                                         std::int32_t* bytesRead, std::uint8_t* res);
  static void MPEGAPI SeekStreamCallback(void* user, void* context, std::int32_t numbytes, std::int32_t moveMethod,
                                         std::int32_t* res);
  static void MPEGAPI GetStreamSizeCallback(void* user, void* context, std::int32_t* res);

  IDynamicLibraries& FLibraries;
  ITimerFactory& FTimers;
  LibraryHandle FLibHandle = nullptr;
  std::string FStreamName;
  std::string FOutFilename;
  std::int32_t FDevice = mpeglib::kDeviceWaveMapper;
  bool FOpened = false;
  bool FPlaying = false;
  bool FPaused = false;
  // Written by the library's playback thread; read and cleared here.
  alignas(4) std::uint8_t FPlayEnded = 0;
  std::int32_t FPriority = 0;
  std::int32_t FTimerFreq = 0;
  std::int32_t FPlayedXTimes = 0;
  std::unique_ptr<ITimer> FPollTimer;
  std::int32_t FLength = 0;
  std::unique_ptr<Entries> FEntries;
  std::int32_t FLastError = 0;
};

}  // namespace imagesaver
