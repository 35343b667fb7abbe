#pragma once
// The Windows implementations of the saver's host interfaces: files through
// the ANSI file functions, the registry, the saver-running flag and cursor,
// CompareStringA for the order of names and the user's short date format.
#include "host/Collation.h"
#include "host/Dates.h"
#include "host/FileSystem.h"
#include "host/Registry.h"
#include "host/SaverSystem.h"

namespace imagesaver::win32 {

class Win32FileSystem : public IFileSystem {
 public:
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) override;
  // Hidden: the hidden attribute. The folder's identity is its volume's
  // serial number and its file index there.
  std::optional<TFolderListing> ListFolder(const std::string& folder) override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  std::optional<std::string> ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) override;
  std::optional<std::string> ReadFileStart(const std::string& path, std::uint64_t bytes) override;
  std::optional<TFileStamp> Stamp(const std::string& path) override;
  std::optional<TDate> ModifiedDate(const std::string& path) override;
  bool CreateNewFile(const std::string& path, const std::string& data) override;
  bool ReplaceFile(const std::string& path, const std::string& data) override;
  bool DeleteFile(const std::string& path) override;
  std::optional<std::string> DisplayName(const std::string& path) override;
};

class Win32Registry : public IRegistry {
 public:
  std::optional<std::string> ReadCurrentUserDefault(const std::string& keyPath) override;
};

class Win32SaverSystem : public ISaverSystem {
 public:
  void SetScreenSaverRunning(bool running) override;
  void ShowCursor(bool show) override;
  TWindowHandle GetForegroundWindow() override;
  void SetForegroundWindow(TWindowHandle window) override;
  std::uint64_t ClockSeed() override;
};

// GetDateFormatA with the user's short date format.
class Win32DateFormat : public IDateFormat {
 public:
  std::string ShortDate(const TDate& date) override;
};

class Win32Collation : public ICollation {
 public:
  int CompareNoCase(const std::string& a, const std::string& b) override;
  // The locale's own sort key, which orders as CompareStringA does.
  std::string SortKey(const std::string& s) override;
};

}  // namespace imagesaver::win32
