/*
 * Carries out the maker's file and program operations with POSIX calls. File paths from the maker
 * first go through files_.SystemPath; program names and arguments are used as given. Creating and
 * renaming refuse a name that is already taken, and the checks on existing entries use lstat, so a
 * link counts as itself and not as its target. The methods that change the disk report failure by
 * returning false.
 */
#include "platform/posix/maker/PosixMakerHost.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace imagesaver::posix {
namespace {

// write may take only part of the data: if 4096 of 10000 bytes go out, the next round continues at
// offset 4096. An interrupted write is repeated.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// "." and ".." taken out, and doubled slashes.
std::string Normal(const std::string& path) {
  // Works on the text alone, without looking at links: /a/./b/../c becomes /a/c, and a .. at the
  // root is dropped.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normal;
  for (const std::string& part : parts) normal += "/" + part;
  return normal.empty() ? "/" : normal;
}

}  // namespace

std::vector<std::string> PosixMakerHost::ListFolders(const std::string& folder) {
  std::vector<std::string> names;
  const std::string path = files_.SystemPath(folder);
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st{};
    // A link to a folder is not followed: it could lead back up.
    if (::lstat((path + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// A link whose target is gone still exists here, because its name is taken.
bool PosixMakerHost::Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(files_.SystemPath(path).c_str(), &st) == 0;
}

std::string PosixMakerHost::FullPath(const std::string& path) {
  std::string p = files_.SystemPath(path);
  // A relative path is put behind the current folder: out/../x in /home/u ends as /home/u/x.
  if (p.empty() || p[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd) {
      p = std::string(cwd) + "/" + p;
      std::free(cwd);
    }
  }
  return Normal(p);
}

bool PosixMakerHost::MakeFolder(const std::string& path) {
  return ::mkdir(files_.SystemPath(path).c_str(), 0777) == 0;
}

bool PosixMakerHost::WriteNewFile(const std::string& path, const std::string& data) {
  const std::string p = files_.SystemPath(path);
  // O_EXCL makes the test for a free name and the creation one step; an existing file or link
  // makes the open fail.
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  // close stands first so that it runs even after a failed write, and its own error counts as a
  // failed write too.
  ok = ::close(fd) == 0 && ok;
  // Removes the partial file, which can only be the one created above.
  if (!ok) ::unlink(p.c_str());
  return ok;
}

bool PosixMakerHost::Rename(const std::string& from, const std::string& to) {
  const std::string f = files_.SystemPath(from), t = files_.SystemPath(to);
  // The kernel itself refuses a taken target here, with no gap between check and rename.
  if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system that cannot rename without replacing: the name was checked free.
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st{};
  if (::lstat(t.c_str(), &st) == 0) return false;
  return ::rename(f.c_str(), t.c_str()) == 0;
}

bool PosixMakerHost::RemoveTree(const std::string& path) {
  const std::string p = files_.SystemPath(path);
  struct stat st{};
  // A path that is already gone counts as removed.
  if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT;
  // A link to a folder is not a folder to lstat, so the link goes and its target's contents stay.
  if (!S_ISDIR(st.st_mode)) return ::unlink(p.c_str()) == 0;
  bool ok = true;
  if (DIR* dir = ::opendir(p.c_str())) {
    // The names are collected and the folder closed before anything is deleted, so the listing
    // does not change underneath and deep trees do not pile up open folders.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
    ::closedir(dir);
    // The recursive call stands before ok, so one failure does not stop the remaining entries from
    // being removed.
    for (const std::string& name : names) ok = RemoveTree(p + "/" + name) && ok;
  }
  return ::rmdir(p.c_str()) == 0 && ok;
}

std::optional<std::string> PosixMakerHost::FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry in PATH means the current folder: /usr/bin::/bin searches /usr/bin, then .,
    // then /bin.
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    struct stat st{};
    // Folders commonly carry the execute bit as well, so the regular file test is needed.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// Runs the program to its end and returns its output and exit code; nullopt means it could not be
// started.
std::optional<maker::TProgramRun> PosixMakerHost::RunProgram(const std::string& program,
                                                             const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  // Close-on-exec keeps the pipe's own ends out of the child; the copies made on 1 and 2 lose that
  // flag and stay open, merging both outputs in one pipe.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  // argv needs writable strings, so the arguments are copied; args must not change once pointers
  // into it are taken.
  std::vector<std::string> args = arguments;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return std::nullopt;
  }
  maker::TProgramRun run;
  char buffer[4096];
  // Reads to the end before waiting for the child, which would block forever on a full pipe if
  // nobody emptied it.
  for (;;) {
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gets 128 plus its number, as in a shell: signal 9 gives 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return run;
}

}  // namespace imagesaver::posix
