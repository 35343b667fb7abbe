#pragma once
// The binary interface of the MPEG audio library "mpegdll.dll": its 19 entry
// points and the six stream callbacks it calls back. Every function uses the
// standard Windows calling convention on 32-bit Windows (callee pops).
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define MPEGAPI __stdcall
#else
#define MPEGAPI
#endif

namespace mpeglib {

// Device codes of "SetOutputDevice".
constexpr std::int32_t kDeviceWaveMapper = 0;
constexpr std::int32_t kDevicePcmFile = 2;

// Player modes of "GetPlayerMode".
constexpr std::int32_t kModeClosed = 0;
constexpr std::int32_t kModeStopped = 1;
constexpr std::int32_t kModePaused = 2;
constexpr std::int32_t kModePlaying = 3;

// Codes of "LastError".
constexpr std::int32_t kErrorNone = 0;
constexpr std::int32_t kErrorDecoder = 1;
constexpr std::int32_t kErrorMode = 2;
constexpr std::int32_t kErrorInput = 3;
constexpr std::int32_t kErrorNonSeekable = 4;
constexpr std::int32_t kErrorOutput = 5;

// Stream callbacks; the first argument is the user pointer given to "Open".
using OpenStreamProc = void(MPEGAPI*)(void* user, std::uint8_t* nonseekable, void** context);
using CloseStreamProc = void(MPEGAPI*)(void* user, void* context);
using RestartStreamProc = void(MPEGAPI*)(void* user, void* context, std::uint8_t* res);
using ReadStreamProc = void(MPEGAPI*)(void* user, void* context, void* buffer, std::int32_t toRead,
                                      std::int32_t* bytesRead, std::uint8_t* res);
using SeekStreamProc = void(MPEGAPI*)(void* user, void* context, std::int32_t numbytes, std::int32_t moveMethod,
                                      std::int32_t* res);
using GetStreamSizeProc = void(MPEGAPI*)(void* user, void* context, std::int32_t* res);

using InitProc = std::int32_t(MPEGAPI*)();
using DeinitProc = void(MPEGAPI*)();
using OpenProc = void(MPEGAPI*)(const char* name, std::int32_t stream, OpenStreamProc, CloseStreamProc,
                                RestartStreamProc, ReadStreamProc, SeekStreamProc, GetStreamSizeProc, void* user);
using PauseProc = void(MPEGAPI*)(std::int32_t resume);
using StopProc = void(MPEGAPI*)();
using PlayProc = std::int32_t(MPEGAPI*)(std::int32_t startPos, std::int32_t endPos, std::uint8_t* ended);
using RestartProc = void(MPEGAPI*)();
using SetPriorityProc = void(MPEGAPI*)(std::int32_t priority);
using SetOutputDeviceProc = void(MPEGAPI*)(std::int32_t device, const char* outFilename);
using CloseProc = void(MPEGAPI*)();
using GetIntProc = std::int32_t(MPEGAPI*)();  // GetFrequency, GetBitrate, GetLayer, GetPlayerMode, ...
using ResetPlayerModeProc = void(MPEGAPI*)();
using SeekProc = std::int32_t(MPEGAPI*)(std::int32_t pos);
using LastErrorProc = std::int32_t(MPEGAPI*)();

// The names, in the order the player binds them.
inline constexpr const char* kEntryPoints[19] = {
    "init",       "deinit",         "Open",          "Pause",         "Stop",
    "Play",       "Restart",        "SetPriority",   "SetOutputDevice", "Close",
    "GetFrequency", "GetBitrate",   "GetLayer",      "GetPlayerMode", "GetCurrentPos",
    "GetLength",  "ResetPlayerMode", "Seek",         "LastError"};

}  // namespace mpeglib
