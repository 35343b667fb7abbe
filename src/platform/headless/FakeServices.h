#pragma once
// Small stand-ins for the services a headless run has no use for: a system
// without saver password, a loader that finds no library, a shell that
// records what it was asked to open, and dates in one fixed format.
#include <string>
#include <vector>

#include "host/Dates.h"
#include "host/DynamicLibrary.h"
#include "host/Shell.h"
#include "host/SystemPassword.h"

namespace imagesaver::headless {

class NoSystemPassword : public ISystemPasswordHost {
 public:
  TRegistryInteger ReadCurrentUserInteger(const std::string&, const std::string&) override { return {}; }
  std::string SystemDirectory() override { return {}; }
};

// No library loads: MP3 files do not play, other files go to the media player.
class NoLibraries : public IDynamicLibraries {
 public:
  LibraryHandle Load(const std::string& name) override {
    loads.push_back(name);
    return nullptr;
  }
  void* Symbol(LibraryHandle, const std::string&) override { return nullptr; }
  void Free(LibraryHandle) override {}
  std::vector<std::string> loads;
};

// Year-month-day, whatever the machine's language: what tests expect.
class FixedDateFormat : public IDateFormat {
 public:
  std::string ShortDate(const TDate& date) override { return IsoDate(date); }
};

class RecordingShell : public IShell {
 public:
  void Open(const std::string& target) override { opened.push_back(target); }
  void ShowInFolder(const std::string& file) override { shownInFolder.push_back(file); }
  std::vector<std::string> opened, shownInFolder;
};

}  // namespace imagesaver::headless
