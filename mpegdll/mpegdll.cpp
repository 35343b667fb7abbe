// The MPEG audio library behind TMPEGPlayer: decodes with libmpg123 and
// plays with libout123 on a playback thread of its own. One player per
// process; every entry point records its error for "LastError".
#include <mpg123.h>
#include <out123.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "MPEGPlay/MPEGLibrary.h"

#ifdef _WIN32
// The exports and their plain names come from mpegdll.def.
#define MPEGDLL_EXPORT extern "C"
#else
#define MPEGDLL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using namespace mpeglib;

namespace {

// Where the decoder reads from: a file, or the caller's stream callbacks.
struct Source {
  std::FILE* file = nullptr;
  bool stream = false;
  OpenStreamProc open = nullptr;
  CloseStreamProc close = nullptr;
  RestartStreamProc restart = nullptr;
  ReadStreamProc read = nullptr;
  SeekStreamProc seek = nullptr;
  GetStreamSizeProc size = nullptr;
  void* user = nullptr;
  void* context = nullptr;
  bool nonseekable = false;
};

// The sound device of one play, opened on the play's thread. Guarded by the
// player's lock.
struct DeviceOpen {
  bool pending = true;
  // The player went on without the play while it waited for the device.
  bool abandoned = false;
};

struct Player {
  std::mutex lock;  // guards the decoder and every field below
  std::condition_variable wake;
  mpg123_handle* decoder = nullptr;
  Source source;
  std::int32_t lastError = kErrorNone;
  std::int32_t mode = kModeClosed;
  std::int32_t priority = 0;
  std::int32_t device = kDeviceWaveMapper;
  std::string outFile;
  long rate = 0;
  int channels = 0;
  std::thread thread;
  bool stopRequested = false;
  bool paused = false;
  std::uint8_t* endFlag = nullptr;
  std::int32_t startPos = 0, endPos = 0;
  // Set by the playback thread at its end: whether it reached the end of play.
  bool threadEnded = false;
  // The sound device of the present play, while it is being opened.
  std::shared_ptr<DeviceOpen> deviceOpen;
};

// Never destroyed: at process exit a playback thread may still be there, and
// a joinable thread must not be destroyed.
Player& The() {
  static Player* player = new Player;
  return *player;
}

mpg123_ssize_t ReadSource(void* handle, void* buffer, size_t count) {
  auto* s = static_cast<Source*>(handle);
  if (!s->stream) return static_cast<mpg123_ssize_t>(std::fread(buffer, 1, count, s->file));
  if (count > 0x7FFFFFFF) count = 0x7FFFFFFF;
  std::int32_t got = 0;
  std::uint8_t ok = 0;
  s->read(s->user, s->context, buffer, static_cast<std::int32_t>(count), &got, &ok);
  if (!ok) return -1;
  if (got < 0 || static_cast<size_t>(got) > count) return -1;
  return got;
}

off_t SeekSource(void* handle, off_t offset, int whence) {
  auto* s = static_cast<Source*>(handle);
  if (!s->stream) {
#ifdef _WIN32
    if (_fseeki64(s->file, offset, whence) != 0) return -1;
    return static_cast<off_t>(_ftelli64(s->file));
#else
    if (fseeko(s->file, offset, whence) != 0) return -1;
    return ftello(s->file);
#endif
  }
  if (s->nonseekable || !s->seek) return -1;
  if (offset > 0x7FFFFFFF || offset < -0x7FFFFFFF) return -1;
  std::int32_t res = -1;
  s->seek(s->user, s->context, static_cast<std::int32_t>(offset), whence, &res);
  return res;
}

void CloseSource(Source& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (s.stream && s.close) s.close(s.user, s.context);
  s = Source{};
}

// Attaches the decoder to the source and reads the stream's format.
bool AttachDecoder(Player& p) {
  if (mpg123_open_handle(p.decoder, &p.source) != MPG123_OK) return false;
  // A stream that cannot seek to its end may still know its size; the
  // decoder then estimates the length from it.
  Source& s = p.source;
  if (s.stream && s.size) {
    std::int32_t size = -1;
    s.size(s.user, s.context, &size);
    if (size > 0) mpg123_set_filesize(p.decoder, size);
  }
  int encoding = 0;
  if (mpg123_getformat(p.decoder, &p.rate, &p.channels, &encoding) != MPG123_OK || p.rate <= 0 ||
      p.channels <= 0) {
    mpg123_close(p.decoder);
    return false;
  }
  return true;
}

std::int64_t SamplesToMs(const Player& p, std::int64_t samples) {
  return p.rate > 0 ? samples * 1000 / p.rate : 0;
}

void SetPlaybackPriority(std::int32_t priority) {
#ifdef _WIN32
  SetThreadPriority(GetCurrentThread(), priority);
#else
  (void)priority;
#endif
}

// The playback thread: open the sound device (when it plays to one), then
// decode, hand to the output, until the end, the end position, a decoder
// error or a stop.
void PlaybackThread(out123_handle* out, std::int64_t endSample, std::shared_ptr<DeviceOpen> device, long rate,
                    int channels) {
  Player& p = The();
  std::int32_t priority;
  {
    std::lock_guard<std::mutex> g(p.lock);
    priority = p.priority;
  }
  SetPlaybackPriority(priority);
  if (device) {
    const bool open = out123_open(out, nullptr, nullptr) == OUT123_OK &&
                      out123_start(out, rate, channels, MPG123_ENC_SIGNED_16) == 0;
    bool playing;
    {
      std::lock_guard<std::mutex> g(p.lock);
      device->pending = false;
      playing = open && !device->abandoned;
      // A play whose device did not open ends without the end flag: the
      // track never started.
      if (!open && !device->abandoned) {
        p.mode = kModeStopped;
        p.threadEnded = true;
      }
    }
    if (!playing) {
      out123_del(out);
      return;
    }
  }
  std::vector<unsigned char> buffer(16384);
  bool stopped = false;
  for (;;) {
    size_t done = 0;
    int err;
    {
      std::unique_lock<std::mutex> g(p.lock);
      p.wake.wait(g, [&] { return p.stopRequested || !p.paused; });
      if (p.stopRequested) {
        stopped = true;
        break;
      }
      err = mpg123_read(p.decoder, buffer.data(), buffer.size(), &done);
      if (endSample >= 0 && done > 0) {
        // Cut the block at the end position.
        const std::int64_t frameBytes = 2 * p.channels;
        const std::int64_t after = mpg123_tell(p.decoder);
        const std::int64_t first = after - static_cast<std::int64_t>(done) / frameBytes;
        if (after >= endSample) {
          done = first < endSample ? static_cast<size_t>((endSample - first) * frameBytes) : 0;
          err = MPG123_DONE;
        }
      }
    }
    // The last bytes may come together with MPG123_DONE.
    if (done > 0 && out123_play(out, buffer.data(), done) < done) break;
    if (err == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      std::lock_guard<std::mutex> g(p.lock);
      mpg123_getformat(p.decoder, &rate, &channels, &encoding);
      out123_drain(out);
      out123_stop(out);
      if (out123_start(out, rate, channels, MPG123_ENC_SIGNED_16) != 0) break;
      p.rate = rate;
      p.channels = channels;
      continue;
    }
    if (err != MPG123_OK) break;
  }
  if (stopped) {
    out123_drop(out);
  } else {
    out123_drain(out);
  }
  out123_del(out);
  std::lock_guard<std::mutex> g(p.lock);
  if (!stopped) {
    p.mode = kModeStopped;
    p.threadEnded = true;
    if (p.endFlag) std::atomic_ref<std::uint8_t>(*p.endFlag).store(1);
  }
}

// Ends the playback thread, if any. A thread still waiting for its sound
// device is left to end by itself (it touches nothing of the player's once
// it learns it was left): a sound server that does not answer cannot hold
// the caller. Called without the lock held.
void JoinPlayback(Player& p) {
  bool waiting = false;
  {
    std::lock_guard<std::mutex> g(p.lock);
    p.stopRequested = true;
    p.paused = false;
    if (p.deviceOpen && p.deviceOpen->pending) {
      p.deviceOpen->abandoned = true;
      waiting = true;
    }
    p.deviceOpen.reset();
  }
  p.wake.notify_all();
  if (waiting)
    p.thread.detach();
  else if (p.thread.joinable())
    p.thread.join();
  std::lock_guard<std::mutex> g(p.lock);
  p.stopRequested = false;
}

// Prepares the output and starts the playback thread from the decoder's
// present position. A sample file is opened here, so a bad name is the
// caller's error; the sound device is opened by the thread. Returns the
// error code.
std::int32_t StartPlayback(Player& p) {
  out123_handle* out = out123_new();
  if (!out) return kErrorOutput;
  out123_param_int(out, OUT123_FLAGS, OUT123_QUIET);
  std::shared_ptr<DeviceOpen> device;
  if (p.device == kDevicePcmFile) {
    if (out123_open(out, "raw", p.outFile.c_str()) != OUT123_OK ||
        out123_start(out, p.rate, p.channels, MPG123_ENC_SIGNED_16) != 0) {
      out123_del(out);
      return kErrorOutput;
    }
  } else {
    device = std::make_shared<DeviceOpen>();
  }
  std::int64_t endSample = -1;
  if (p.endPos > 0 && p.endPos > p.startPos) endSample = static_cast<std::int64_t>(p.endPos) * p.rate / 1000;
  p.threadEnded = false;
  p.paused = false;
  p.stopRequested = false;
  p.mode = kModePlaying;
  try {
    p.thread = std::thread(PlaybackThread, out, endSample, device, p.rate, p.channels);
  } catch (...) {
    out123_del(out);
    p.mode = kModeStopped;
    return kErrorDecoder;
  }
  p.deviceOpen = std::move(device);
  return kErrorNone;
}

// Moves the decoder to a position in milliseconds. The start is reached by
// opening the source afresh, so a play from the start decodes exactly as the
// first one did (a seek re-primes the decoder from the frames before).
std::int32_t SeekTo(Player& p, std::int64_t ms) {
  const off_t sample = static_cast<off_t>(ms * p.rate / 1000);
  if (mpg123_tell(p.decoder) == sample) return kErrorNone;
  Source& s = p.source;
  if (ms == 0) {
    mpg123_close(p.decoder);
    bool rewound = false;
    if (!s.stream) {
      rewound = std::fseek(s.file, 0, SEEK_SET) == 0;
    } else if (s.nonseekable || !s.seek) {
      std::uint8_t ok = 0;
      if (s.restart) s.restart(s.user, s.context, &ok);
      rewound = ok != 0;
    } else {
      std::int32_t res = -1;
      s.seek(s.user, s.context, 0, SEEK_SET, &res);
      rewound = res == 0;
    }
    if (!rewound) return s.stream ? kErrorNonSeekable : kErrorInput;
    return AttachDecoder(p) ? kErrorNone : kErrorInput;
  }
  if (s.stream && (s.nonseekable || !s.seek)) return kErrorNonSeekable;
  if (mpg123_seek(p.decoder, sample, SEEK_SET) < 0) return kErrorInput;
  return kErrorNone;
}

void CloseLocked(Player& p) {
  if (p.mode != kModeClosed) mpg123_close(p.decoder);
  CloseSource(p.source);
  p.mode = kModeClosed;
  p.rate = 0;
  p.channels = 0;
}

}  // namespace

MPEGDLL_EXPORT std::int32_t MPEGAPI init() {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  if (p.decoder) return 1;
  int err = MPG123_OK;
  p.decoder = mpg123_new(nullptr, &err);
  if (!p.decoder) {
    p.lastError = kErrorDecoder;
    return 0;
  }
  mpg123_param(p.decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // Files and streams alike come in through the source's reader.
  mpg123_replace_reader_handle(p.decoder, ReadSource, SeekSource, nullptr);
  // Always 16-bit signed samples at the stream's own rate and channel count.
  mpg123_format_none(p.decoder);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(p.decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  return 1;
}

MPEGDLL_EXPORT void MPEGAPI Close();

MPEGDLL_EXPORT void MPEGAPI deinit() {
  Player& p = The();
  Close();
  std::lock_guard<std::mutex> g(p.lock);
  if (p.decoder) mpg123_delete(p.decoder);
  p.decoder = nullptr;
  p.lastError = kErrorNone;
}

MPEGDLL_EXPORT void MPEGAPI Open(const char* name, std::int32_t stream, OpenStreamProc openProc,
                                 CloseStreamProc closeProc, RestartStreamProc restartProc, ReadStreamProc readProc,
                                 SeekStreamProc seekProc, GetStreamSizeProc sizeProc, void* user) {
  Player& p = The();
  JoinPlayback(p);
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  if (!p.decoder) {
    p.lastError = kErrorDecoder;
    return;
  }
  CloseLocked(p);
  Source& s = p.source;
  if (stream) {
    if (!readProc) {
      p.lastError = kErrorInput;
      return;
    }
    s.stream = true;
    s.open = openProc;
    s.close = closeProc;
    s.restart = restartProc;
    s.read = readProc;
    s.seek = seekProc;
    s.size = sizeProc;
    s.user = user;
    std::uint8_t nonseekable = 0;
    if (openProc) openProc(user, &nonseekable, &s.context);
    s.nonseekable = nonseekable != 0;
  } else {
    s.file = name && *name ? std::fopen(name, "rb") : nullptr;
    if (!s.file) {
      p.lastError = kErrorInput;
      return;
    }
  }
  if (!AttachDecoder(p)) {
    CloseSource(s);
    p.lastError = kErrorInput;
    return;
  }
  p.mode = kModeStopped;
}

MPEGDLL_EXPORT void MPEGAPI SetPriority(std::int32_t priority) {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  p.priority = priority;
}

MPEGDLL_EXPORT void MPEGAPI SetOutputDevice(std::int32_t device, const char* outFilename) {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  if (device != kDeviceWaveMapper && device != kDevicePcmFile) {
    p.lastError = kErrorOutput;
    return;
  }
  if (device == kDevicePcmFile && (!outFilename || !*outFilename)) {
    p.lastError = kErrorOutput;
    return;
  }
  p.device = device;
  p.outFile = outFilename ? outFilename : "";
}

MPEGDLL_EXPORT std::int32_t MPEGAPI Play(std::int32_t startPos, std::int32_t endPos, std::uint8_t* ended) {
  Player& p = The();
  std::unique_lock<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  if (p.mode == kModePlaying || p.mode == kModePaused || p.mode == kModeClosed) {
    p.lastError = kErrorMode;
    return 1;
  }
  g.unlock();
  JoinPlayback(p);  // a play that ended by itself
  g.lock();
  p.startPos = startPos > 0 ? startPos : 0;
  p.endPos = endPos;
  p.endFlag = ended;
  if (std::int32_t e = SeekTo(p, p.startPos)) {
    p.lastError = e;
    return 1;
  }
  p.lastError = StartPlayback(p);
  return p.lastError ? 1 : 0;
}

MPEGDLL_EXPORT void MPEGAPI Pause(std::int32_t resume) {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  if (resume) {
    if (p.mode != kModePaused) {
      p.lastError = kErrorMode;
      return;
    }
    p.paused = false;
    p.mode = kModePlaying;
    p.wake.notify_all();
  } else {
    if (p.mode != kModePlaying) {
      p.lastError = kErrorMode;
      return;
    }
    p.paused = true;
    p.mode = kModePaused;
  }
}

MPEGDLL_EXPORT void MPEGAPI Stop() {
  Player& p = The();
  {
    std::lock_guard<std::mutex> g(p.lock);
    p.lastError = kErrorNone;
    if (p.mode != kModePlaying && p.mode != kModePaused) {
      p.lastError = kErrorMode;
      return;
    }
  }
  JoinPlayback(p);
  std::lock_guard<std::mutex> g(p.lock);
  p.mode = kModeStopped;
}

MPEGDLL_EXPORT void MPEGAPI Restart() {
  Player& p = The();
  {
    std::lock_guard<std::mutex> g(p.lock);
    p.lastError = kErrorNone;
    if (p.mode == kModeClosed) {
      p.lastError = kErrorMode;
      return;
    }
  }
  JoinPlayback(p);
  std::lock_guard<std::mutex> g(p.lock);
  p.mode = kModeStopped;
  if (std::int32_t e = SeekTo(p, p.startPos)) {
    p.lastError = e;
    return;
  }
  p.lastError = StartPlayback(p);
}

MPEGDLL_EXPORT void MPEGAPI Close() {
  Player& p = The();
  JoinPlayback(p);
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  CloseLocked(p);
}

MPEGDLL_EXPORT std::int32_t MPEGAPI GetFrequency() {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  return static_cast<std::int32_t>(p.rate);
}

MPEGDLL_EXPORT std::int32_t MPEGAPI GetBitrate() {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  mpg123_frameinfo info{};
  if (p.mode == kModeClosed || mpg123_info(p.decoder, &info) != MPG123_OK) return 0;
  return info.bitrate;
}

MPEGDLL_EXPORT std::int32_t MPEGAPI GetLayer() {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  mpg123_frameinfo info{};
  if (p.mode == kModeClosed || mpg123_info(p.decoder, &info) != MPG123_OK) return 0;
  return info.layer;
}

MPEGDLL_EXPORT std::int32_t MPEGAPI GetPlayerMode() {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  return p.mode;
}

// Positions and lengths are in milliseconds.
MPEGDLL_EXPORT std::int32_t MPEGAPI GetCurrentPos() {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  if (p.mode == kModeClosed) return 0;
  const off_t at = mpg123_tell(p.decoder);
  return at < 0 ? 0 : static_cast<std::int32_t>(SamplesToMs(p, at));
}

MPEGDLL_EXPORT std::int32_t MPEGAPI GetLength() {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  if (p.mode == kModeClosed) return 0;
  const off_t length = mpg123_length(p.decoder);
  return length < 0 ? 0 : static_cast<std::int32_t>(SamplesToMs(p, length));
}

// A play that ended by itself is back to "stopped"; this clears its thread.
MPEGDLL_EXPORT void MPEGAPI ResetPlayerMode() {
  Player& p = The();
  bool ended;
  {
    std::lock_guard<std::mutex> g(p.lock);
    ended = p.threadEnded;
  }
  if (ended) JoinPlayback(p);
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
}

// Moves to a position in milliseconds while not playing. 0 = done.
MPEGDLL_EXPORT std::int32_t MPEGAPI Seek(std::int32_t pos) {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  p.lastError = kErrorNone;
  if (p.mode != kModeStopped) {
    p.lastError = kErrorMode;
    return 1;
  }
  p.lastError = SeekTo(p, pos < 0 ? 0 : pos);
  return p.lastError ? 1 : 0;
}

MPEGDLL_EXPORT std::int32_t MPEGAPI LastError() {
  Player& p = The();
  std::lock_guard<std::mutex> g(p.lock);
  return p.lastError;
}
