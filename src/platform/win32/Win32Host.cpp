#include "platform/win32/Win32Host.h"

#include <windows.h>
#include <shellapi.h>

#include "base/AsciiText.h"
#include "base/Wildcard.h"

// The host interface's own names, not the ANSI/wide macros of windows.h.
#undef ReplaceFile
#undef DeleteFile

namespace imagesaver::win32 {
namespace {

bool WriteAll(HANDLE h, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(h, data.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

bool WriteNew(const std::string& path, const std::string& data) {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(h, data) && ::FlushFileBuffers(h);
  ok = ::CloseHandle(h) && ok;
  if (!ok) ::DeleteFileA(path.c_str());
  return ok;
}

// The start of a file on a disk: its first bytes bytes, or, with whole, all
// of it and nothing when it is longer. A device (CON, COM1 under a
// picture's name) or a pipe opens without waiting, but reading it could
// wait for ever: only a file on a disk is read.
std::optional<std::string> ReadDiskFile(const std::string& path, std::uint64_t bytes, bool whole) {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size;
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileSizeEx(h, &size) ||
      (whole && static_cast<std::uint64_t>(size.QuadPart) > bytes)) {
    ::CloseHandle(h);
    return std::nullopt;
  }
  const std::uint64_t wanted = std::min(static_cast<std::uint64_t>(size.QuadPart), bytes);
  if (wanted > 0x7FFFFFFF) {
    ::CloseHandle(h);
    return std::nullopt;
  }
  std::string data(static_cast<std::size_t>(wanted), '\0');
  DWORD got = 0;
  const bool ok = data.empty() || (::ReadFile(h, data.data(), static_cast<DWORD>(data.size()), &got, nullptr) &&
                                   (!whole || got == data.size()));
  ::CloseHandle(h);
  if (!ok) return std::nullopt;
  data.resize(got);
  return data;
}

// What the system keeps of a file beside its bytes; nothing for a folder
// or what is not there.
std::optional<WIN32_FILE_ATTRIBUTE_DATA> FileAttributes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (path.empty() || !::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a) ||
      (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return a;
}

}  // namespace

bool Win32FileSystem::FileExists(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  return !path.empty() && a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool Win32FileSystem::DirectoryExists(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  return !path.empty() && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> Win32FileSystem::ListFiles(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  std::string dir = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((dir + mask).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == ".." || (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
      continue;
    // "*.jpg" also finds "x.jpeg" through its short name; keep to the mask.
    if (!MatchesMask(name, mask)) continue;
    names.push_back(name);
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
  return names;
}

std::optional<TFolderListing> Win32FileSystem::ListFolder(const std::string& folder) {
  const std::string dir = folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
  // A folder is opened only with the backup-semantics flag; through a
  // junction or link it is the folder it leads to.
  HANDLE self = ::CreateFileA(dir.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (self == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool isFolder = ::GetFileInformationByHandle(self, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  ::CloseHandle(self);
  if (!isFolder) return std::nullopt;
  TFolderListing listing;
  listing.identity = TFolderIdentity{info.dwVolumeSerialNumber,
                                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((dir + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return listing;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == ".." || (fd.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)) continue;
    listing.entries.push_back({std::move(name), (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                               (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0});
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
  return listing;
}

std::optional<std::string> Win32FileSystem::ReadFile(const std::string& path) { return ReadFileUpTo(path, ~0ull); }

std::optional<std::string> Win32FileSystem::ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) {
  return ReadDiskFile(path, maxBytes, true);
}

std::optional<std::string> Win32FileSystem::ReadFileStart(const std::string& path, std::uint64_t bytes) {
  return ReadDiskFile(path, bytes, false);
}

std::optional<TDate> Win32FileSystem::ModifiedDate(const std::string& path) {
  const auto a = FileAttributes(path);
  if (!a) return std::nullopt;
  // Through the time zone's rules for that day, so a summer date read in
  // winter is not an hour off (FileTimeToLocalFileTime would use today's).
  SYSTEMTIME utc, local;
  if (!::FileTimeToSystemTime(&a->ftLastWriteTime, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return std::nullopt;
  return TDate{local.wYear, local.wMonth, local.wDay};
}

std::optional<TFileStamp> Win32FileSystem::Stamp(const std::string& path) {
  const auto a = FileAttributes(path);
  if (!a || (a->dwFileAttributes & FILE_ATTRIBUTE_DEVICE)) return std::nullopt;
  const auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
  TFileStamp stamp{join(a->nFileSizeHigh, a->nFileSizeLow),
                   static_cast<std::int64_t>(join(a->ftLastWriteTime.dwHighDateTime, a->ftLastWriteTime.dwLowDateTime))};
  // Which file the name stands for, and when its entry last changed. Opened
  // for no access at all, so neither a reader nor a writer is in the way.
  HANDLE h = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return stamp;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(h, &info)) {
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.identity = join(info.nFileIndexHigh, info.nFileIndexLow);
  }
  // The change time is there from Vista on; looked up so the saver still
  // starts where it is not.
  using BasicInfo = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
  static const auto basicInfo = reinterpret_cast<BasicInfo>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetFileInformationByHandleEx")));
  FILE_BASIC_INFO basic;
  if (basicInfo && basicInfo(h, FileBasicInfo, &basic, sizeof basic)) stamp.changed = basic.ChangeTime.QuadPart;
  ::CloseHandle(h);
  return stamp;
}

std::string Win32DateFormat::ShortDate(const TDate& date) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(date.Year);
  st.wMonth = static_cast<WORD>(date.Month);
  st.wDay = static_cast<WORD>(date.Day);
  char text[128];
  const int n = ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, sizeof text);
  if (n <= 1) return IsoDate(date);
  return std::string(text, static_cast<std::size_t>(n - 1));
}

bool Win32FileSystem::CreateNewFile(const std::string& path, const std::string& data) { return WriteNew(path, data); }

bool Win32FileSystem::ReplaceFile(const std::string& path, const std::string& data) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // The profile functions leave a read-only file alone, and so do we.
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return false;
  std::size_t sep = path.find_last_of("\\/:");
  std::string folder = sep == std::string::npos ? std::string(".") : path.substr(0, sep + 1);
  char temp[MAX_PATH + 16];
  if (!::GetTempFileNameA(folder.c_str(), "iss", 0, temp)) return false;
  // GetTempFileNameA made an empty file; write into it afresh.
  ::DeleteFileA(temp);
  if (!WriteNew(temp, data)) return false;
  if (!exists) {
    if (::MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    ::DeleteFileA(temp);
    return false;
  }
  // ReplaceFileA carries the old file's attributes and security over to the
  // new one; the attributes are set on it beforehand as well, since not
  // every implementation of ReplaceFileA carries them.
  ::SetFileAttributesA(temp, attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  if (::ReplaceFileA(path.c_str(), temp, nullptr, 0, nullptr, nullptr)) return true;
  if (::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    // The old file is gone and the new one is still under its temporary
    // name: put it in place, or at least keep it.
    return ::MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  ::SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileA(temp);
  return false;
}

bool Win32FileSystem::DeleteFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

std::optional<std::string> Win32FileSystem::DisplayName(const std::string& path) {
  SHFILEINFOA info{};
  if (!::SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME)) return std::nullopt;
  info.szDisplayName[MAX_PATH - 1] = '\0';
  return std::string(info.szDisplayName);
}

std::optional<std::string> Win32Registry::ReadCurrentUserDefault(const std::string& keyPath) {
  HKEY key;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  LONG status = ::RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size);
  std::optional<std::string> result;
  if (status == ERROR_FILE_NOT_FOUND) {
    result = std::string();  // the key is there, its default value is not
  } else if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::string value(size, '\0');
    if (::RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) ==
        ERROR_SUCCESS) {
      value.resize(std::min<std::size_t>(size, value.size()));
      while (!value.empty() && value.back() == '\0') value.pop_back();
      result = value;
    }
  }
  ::RegCloseKey(key);
  return result;
}

void Win32SaverSystem::SetScreenSaverRunning(bool running) {
  BOOL old = FALSE;
  ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &old, 0);
}

void Win32SaverSystem::ShowCursor(bool show) { ::ShowCursor(show ? TRUE : FALSE); }

TWindowHandle Win32SaverSystem::GetForegroundWindow() {
  return static_cast<TWindowHandle>(reinterpret_cast<UINT_PTR>(::GetForegroundWindow()));
}

void Win32SaverSystem::SetForegroundWindow(TWindowHandle window) {
  ::SetForegroundWindow(reinterpret_cast<HWND>(static_cast<UINT_PTR>(window)));
}

std::uint64_t Win32SaverSystem::ClockSeed() {
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

int Win32Collation::CompareNoCase(const std::string& a, const std::string& b) {
  int r = ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                           static_cast<int>(b.size()));
  if (r == 0) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  return r - CSTR_EQUAL;
}

std::string Win32Collation::SortKey(const std::string& s) {
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const int length = static_cast<int>(s.size());
  std::string key;
  if (int n = ::LCMapStringA(LOCALE_USER_DEFAULT, flags, s.data(), length, nullptr, 0); n > 0) {
    key.resize(static_cast<std::size_t>(n));
    n = ::LCMapStringA(LOCALE_USER_DEFAULT, flags, s.data(), length, key.data(), n);
    key.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  if (key.empty()) {
    // Without a key from the system: ASCII letters folded, the rest as it is.
    key = s;
    for (char& c : key) c = AsciiLower(c);
  }
  return key;
}

}  // namespace imagesaver::win32
