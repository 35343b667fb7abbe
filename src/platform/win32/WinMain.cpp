// The Windows saver's entry point.
#include "QelScreensaverClass/Screensaver.h"
#include "SettingsDialogWindow.h"

#include <windows.h>
#include <shellapi.h>

// The file system interface has members of these names.
#undef ReplaceFile
#undef DeleteFile

#include <cstdlib>
#include <string>
#include <vector>

namespace imagesaver {
namespace {

// The smallest Windows hosts the start-up and the settings dialog need. The
// run modes that show pictures will want more of the system than this.
class TWinFileSystem final : public IFileSystem {
 public:
  bool FileExists(const std::string& path) override {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool DirectoryExists(const std::string& path) override {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) override {
    std::vector<std::string> names;
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += mask;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }
  std::optional<std::string> ReadFile(const std::string& path) override {
    return ReadFileUpTo(path, UINT64_MAX);
  }
  std::optional<std::string> ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) override {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size{};
    std::optional<std::string> data;
    if (GetFileSizeEx(file, &size) && static_cast<std::uint64_t>(size.QuadPart) <= maxBytes &&
        size.QuadPart < 0x7FFFFFFF) {
      std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
      DWORD read = 0;
      if (bytes.empty() || (::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                            read == bytes.size()))
        data = std::move(bytes);
    }
    CloseHandle(file);
    return data;
  }
  bool CreateNewFile(const std::string& path, const std::string& data) override {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = data.empty() ||
                    (WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
                     written == data.size());
    const bool flushed = FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok || !flushed) DeleteFileA(path.c_str());
    return ok && flushed;
  }
  bool ReplaceFile(const std::string& path, const std::string& data) override {
    const std::string temporary = path + ".new";
    DeleteFileA(temporary.c_str());
    if (!CreateNewFile(temporary, data)) return false;
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileA(temporary.c_str());
    return false;
  }
  bool DeleteFile(const std::string& path) override { return DeleteFileA(path.c_str()) != FALSE; }
  std::optional<std::string> DisplayName(const std::string& path) override {
    SHFILEINFOA info{};
    if (!SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME)) return std::nullopt;
    return std::string(info.szDisplayName);
  }
};

class TWinRegistry final : public IRegistry {
 public:
  std::optional<std::string> ReadCurrentUserDefault(const std::string& keyPath) override {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<std::string> value;
    LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) {
      value = std::string();
    } else if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
      std::string text(size, '\0');
      if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
          ERROR_SUCCESS) {
        text.resize(std::min<std::size_t>(size, text.size()));
        while (!text.empty() && text.back() == '\0') text.pop_back();
        value = std::move(text);
      }
    }
    RegCloseKey(key);
    return value;
  }
};

class TWinCollation final : public ICollation {
 public:
  int CompareNoCase(const std::string& a, const std::string& b) override {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) - CSTR_EQUAL;
  }
};

class TWinSaverSystem final : public ISaverSystem {
 public:
  void SetScreenSaverRunning(bool running) override {
    BOOL old = FALSE;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &old, 0);
  }
  void ShowCursor(bool show) override { ::ShowCursor(show ? TRUE : FALSE); }
  TWindowHandle GetForegroundWindow() override {
    return static_cast<TWindowHandle>(reinterpret_cast<std::uintptr_t>(::GetForegroundWindow()));
  }
  std::uint64_t ClockSeed() override { return GetTickCount(); }
};

std::string ProgramFileName() {
  std::string name(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
}

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i]);
  return arguments;
}

}  // namespace
}  // namespace imagesaver

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace imagesaver;
  // One saver at a time, whatever it was started for; the system releases
  // the mutex when the process ends.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "bramwickscreensaverimage");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return 0;
  }
  TWinFileSystem files;
  TWinRegistry registry;
  TWinCollation collation;
  TWinSaverSystem system;
  TScreensaver saver({files, registry, collation, system}, ProgramFileName(), Arguments());
  saver.ParseCommandLine();
  saver.PrepareSaver();
  if (saver.RunMode == rmDefault || saver.RunMode == rmConfigure)
    return RunSettingsDialog(instance, saver.Settings, saver.BuilderDirectory, files, [&saver] { saver.SaveSettings(); });
  return 0;
}
