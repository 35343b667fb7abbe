#pragma once
// A stand-in for the MPEG library behind a fake loader: it records every
// call of every entry point with its arguments, and each call can be made to
// fail. A "track" plays until the test ends it with FinishTrack.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MPEGPlay/MPEGLibrary.h"
#include "host/DynamicLibrary.h"

namespace musictest {

class FakeMpegLibrary : public imagesaver::IDynamicLibraries {
 public:
  FakeMpegLibrary();
  ~FakeMpegLibrary() override;

  imagesaver::LibraryHandle Load(const std::string& name) override;
  void* Symbol(imagesaver::LibraryHandle library, const std::string& name) override;
  void Free(imagesaver::LibraryHandle library) override;

  // Set up by the test.
  bool loadFails = false;
  std::string missingEntry;       // a name Symbol does not find
  bool initFails = false;         // "init" answers 0 ...
  std::int32_t initError = 1;     // ... and "LastError" then answers this
  std::map<std::string, std::int32_t> failWith;  // entry -> "LastError" code after it
  std::int32_t playResult = 0;    // what "Play" returns
  std::set<std::string> badFiles; // "Open" of these reports an input error (3)
  std::int32_t length = 1000;
  std::int32_t position = 0;

  // Observed.
  std::vector<std::string> loads;   // names given to Load
  std::vector<std::string> frees;
  std::vector<std::string> calls;   // "Entry arg arg ...", LastError included
  std::vector<std::string> played;  // file names whose play started (Play or Restart)
  std::int32_t mode = mpeglib::kModeClosed;
  std::string openFile;
  std::uint8_t* endFlag = nullptr;
  // Stream mode: what "Open" was given.
  void* user = nullptr;
  mpeglib::OpenStreamProc openStream = nullptr;
  mpeglib::CloseStreamProc closeStream = nullptr;
  mpeglib::RestartStreamProc restartStream = nullptr;
  mpeglib::ReadStreamProc readStream = nullptr;
  mpeglib::SeekStreamProc seekStream = nullptr;
  mpeglib::GetStreamSizeProc getStreamSize = nullptr;

  // The playing track reaches its end: the end flag is set, as the
  // library's playback thread would.
  void FinishTrack();
  // Calls of one entry point.
  int Count(const std::string& entry) const;
  // The calls without the "LastError" queries between them.
  std::vector<std::string> Operations() const;

  // Used by the entry points.
  void Record(const std::string& entry, const std::string& args = "");
  std::int32_t pendingError = 0;
};

extern FakeMpegLibrary* g_fake;

}  // namespace musictest
