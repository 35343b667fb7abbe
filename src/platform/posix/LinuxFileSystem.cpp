#include "platform/posix/LinuxFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/Wildcard.h"

namespace imagesaver::posix {
namespace {

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The file's first maxBytes bytes when cut is set, else the whole file when
// it is at most maxBytes long.
std::optional<std::string> ReadLimited(const std::string& path, std::uint64_t maxBytes, bool cut = false) {
  // Opening a pipe for reading blocks until a writer comes, for ever when
  // none does: open without blocking (which changes nothing for the reads of
  // a regular file) and read only a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!cut && static_cast<std::uint64_t>(st.st_size) > maxBytes)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    const std::uint64_t wanted = cut ? std::min<std::uint64_t>(sizeof buffer, maxBytes - data.size()) : sizeof buffer;
    if (wanted == 0) break;
    ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(wanted));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > maxBytes) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return data;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// What the system says of a regular file; nothing for anything else.
std::optional<struct stat> StatRegular(const std::string& path) {
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st;
}

}  // namespace

void LinuxFileSystem::MapDrive(char letter, const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  drives_[Upper(letter)] = f;
}

std::string LinuxFileSystem::SystemPath(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  const bool drive = p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
  if (!drive) return p;
  auto it = drives_.find(Upper(p[0]));
  if (it == drives_.end()) return {};
  std::string rest = p.substr(2);
  if (!rest.empty() && rest.front() != '/') rest.insert(rest.begin(), '/');
  return it->second == "/" ? (rest.empty() ? "/" : rest) : it->second + rest;
}

bool LinuxFileSystem::FileExists(const std::string& path) { return StatRegular(SystemPath(path)).has_value(); }

bool LinuxFileSystem::DirectoryExists(const std::string& path) {
  const std::string p = SystemPath(path);
  struct stat st{};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> LinuxFileSystem::ListFiles(const std::string& path, const std::string& mask) {
  std::vector<std::string> names;
  const std::string folder = SystemPath(path);
  if (folder.empty()) return names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  const int fd = ::dirfd(dir);
  while (dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (!MatchesMask(name, mask)) continue;
    // The listing says what most entries are; a link, or a file system that
    // does not say, is asked about (a link counts as what it points to).
    bool regular = e->d_type == DT_REG;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st{};
      regular = ::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

std::optional<std::string> LinuxFileSystem::ReadFile(const std::string& path) {
  return ReadLimited(SystemPath(path), UINT64_MAX);
}

std::optional<std::string> LinuxFileSystem::ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) {
  return ReadLimited(SystemPath(path), maxBytes);
}

std::optional<std::string> LinuxFileSystem::ReadFileStart(const std::string& path, std::uint64_t bytes) {
  return ReadLimited(SystemPath(path), bytes, true);
}

std::optional<TDate> LinuxFileSystem::ModifiedDate(const std::string& name) {
  const auto st = StatRegular(SystemPath(name));
  if (!st) return std::nullopt;
  std::tm local{};
  const std::time_t written = st->st_mtim.tv_sec;
  if (!::localtime_r(&written, &local)) return std::nullopt;
  return TDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<TFileStamp> LinuxFileSystem::Stamp(const std::string& name) {
  const auto st = StatRegular(SystemPath(name));
  if (!st) return std::nullopt;
  return TFileStamp{static_cast<std::uint64_t>(st->st_size),
                    static_cast<std::int64_t>(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec};
}

bool LinuxFileSystem::CreateNewFile(const std::string& name, const std::string& data) {
  const std::string path = SystemPath(name);
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool LinuxFileSystem::ReplaceFile(const std::string& name, const std::string& data) {
  const std::string path = SystemPath(name);
  if (path.empty()) return false;
  struct stat st{};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  // Read-only for everyone, whoever runs us: the saver leaves it alone.
  if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)) return false;
  const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool LinuxFileSystem::DeleteFile(const std::string& path) {
  const std::string p = SystemPath(path);
  return !p.empty() && ::unlink(p.c_str()) == 0;
}

}  // namespace imagesaver::posix
