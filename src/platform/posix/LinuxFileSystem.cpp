#include "platform/posix/LinuxFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The folder's entries on disk too, so a renamed file survives a crash.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The data over the old bytes, then the file cut to its length, and flushed.
bool RewriteInPlace(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd, data) &&
            ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok;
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

std::optional<TFolderListing> LinuxFileSystem::ListFolder(const std::string& path) {
  const std::string folder = SystemPath(path);
  if (folder.empty()) return std::nullopt;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  const int fd = ::dirfd(dir);
  TFolderListing listing;
  struct stat self{};
  if (::fstat(fd, &self) == 0)
    listing.identity = TFolderIdentity{static_cast<std::uint64_t>(self.st_dev),
                                       static_cast<std::uint64_t>(self.st_ino)};
  while (dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    // The listing says what most entries are; only a link, or an entry of
    // a file system that does not say, costs a question more.
    unsigned char type = e->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat st{};
      const bool known = ::fstatat(fd, name, &st, 0) == 0;
      type = known && S_ISREG(st.st_mode) ? DT_REG : known && S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    if (type == DT_REG || type == DT_DIR) listing.entries.push_back({name, type == DT_DIR, name[0] == '.'});
  }
  ::closedir(dir);
  return listing;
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
  const auto nanoseconds = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return TFileStamp{static_cast<std::uint64_t>(st->st_size), nanoseconds(st->st_mtim), nanoseconds(st->st_ctim),
                    static_cast<std::uint64_t>(st->st_dev), static_cast<std::uint64_t>(st->st_ino)};
}

bool LinuxFileSystem::CreateNewFile(const std::string& name, const std::string& data) {
  const std::string path = SystemPath(name);
  if (path.empty()) return false;
  // Only the owner may read it: it holds a picture kept from other eyes.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool LinuxFileSystem::ReplaceFile(const std::string& name, const std::string& data) {
  std::string path = SystemPath(name);
  if (path.empty()) return false;
  // Through a symbolic link the file it names is replaced; the link stays.
  for (int hops = 0;; ++hops) {
    struct stat link{};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (hops == 40) return false;
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return false;
    target.resize(static_cast<std::size_t>(n));
    if (target.front() != '/') target = FolderOf(path) + target;
    path = std::move(target);
  }
  struct stat st{};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  // A file nobody may write is left alone, as the read-only attribute is
  // on Windows, whoever runs the saver; the system says whether we may
  // write one that somebody may.
  if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
    return false;
  const std::string folder = FolderOf(path);

  // A new file beside the old one, renamed over it once it is on disk.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // A file we may write in a folder we may not: written where it is.
    if (fd < 0 && (errno == EACCES || errno == EPERM) && exists) return RewriteInPlace(path, data);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  bool inPlace = false;
  if (ok && exists) {
    // Owner first: a change of owner takes the set-id bits away again.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
      inPlace = errno == EPERM;
    ok = inPlace || ::fchmod(fd, st.st_mode & 07777) == 0;
  }
  ok = ok && !inPlace && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  // Somebody else's file that we may write but not give away: written where
  // it is, so it stays theirs.
  if (inPlace) return RewriteInPlace(path, data);
  if (ok) SyncFolder(folder);
  return ok;
}

bool LinuxFileSystem::DeleteFile(const std::string& path) {
  const std::string p = SystemPath(path);
  return !p.empty() && ::unlink(p.c_str()) == 0;
}

}  // namespace imagesaver::posix
