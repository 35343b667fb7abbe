/*
 * Does the file and process work of the saver maker through the ANSI Windows functions. Failures
 * come back as false, an empty optional or an empty list, not as exceptions of its own. New files
 * and renames do not replace what exists, and a file that could not be written completely is
 * deleted again. Other programs are run to their end, with everything they print collected through
 * one pipe.
 */
#include "platform/win32/maker/Win32MakerHost.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace imagesaver::win32 {
namespace {

// No second backslash after one that is there: "C:\" and "a" give "C:\a", "C:\b" and "a" give
// "C:\b\a". An empty folder leaves the name relative.
std::string Child(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// One argument as the C runtime splits a command line: quoted, with the
// backslashes before a quote doubled.
std::string QuotedArgument(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote. One backslash and a quote become 1 * 2 + 1
    // = 3 backslashes and the quote; one before a letter stays one.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

}  // namespace

std::vector<std::string> Win32MakerHost::ListFolders(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA(Child(folder, "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = fd.cFileName;
    // A junction or link to a folder is not followed: it could lead back up.
    if (name != "." && name != ".." && (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      names.push_back(name);
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
  return names;
}

bool Win32MakerHost::Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Win32MakerHost::FullPath(const std::string& path) {
  std::string full(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    // On success n is the length without the terminating null, so it is below the size. Otherwise
    // it is the size needed, and the next round uses a larger buffer.
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n + 1);
  }
  // No delimiter at the end, but for the top of a drive.
  while (full.size() > 3 && (full.back() == '\\' || full.back() == '/')) full.pop_back();
  return full;
}

bool Win32MakerHost::MakeFolder(const std::string& path) { return ::CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool Win32MakerHost::WriteNewFile(const std::string& path, const std::string& data) {
  // CREATE_NEW fails when the file exists, so the deletion below can only hit a file made here.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < data.size();) {
    // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB takes
    // three when each is written whole.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    DWORD written = 0;
    // A write that succeeds with no bytes counts as failure, or the loop would not advance.
    ok = ::WriteFile(h, data.data() + done, chunk, &written, nullptr) && written > 0;
    done += written;
  }
  // The close comes first in the expression so that it happens after a failed write too.
  ok = ::CloseHandle(h) && ok;
  if (!ok) ::DeleteFileA(path.c_str());
  return ok;
}

bool Win32MakerHost::Rename(const std::string& from, const std::string& to) {
  // Without flags the move fails if the target exists, and a file is not copied to another volume.
  return ::MoveFileExA(from.c_str(), to.c_str(), 0) != 0;
}

bool Win32MakerHost::RemoveTree(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  // Windows refuses to delete read-only entries, so the attribute is cleared first.
  if (attributes & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ::DeleteFileA(path.c_str()) != 0;
  bool ok = true;
  // A junction is removed, never entered.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // The names are collected and the search closed before anything is deleted: an open search
    // would keep the folder from being removed.
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(Child(path, "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = fd.cFileName;
        if (name != "." && name != "..") names.push_back(name);
      } while (::FindNextFileA(h, &fd));
      ::FindClose(h);
    }
    // The recursive call stands before ok, so one entry that cannot be removed does not stop the
    // others from being tried.
    for (const std::string& name : names) ok = RemoveTree(Child(path, name)) && ok;
  }
  return ::RemoveDirectoryA(path.c_str()) != 0 && ok;
}

std::optional<std::string> Win32MakerHost::FindProgram(const std::string& name) {
  char found[MAX_PATH];
  if (::SearchPathA(nullptr, name.c_str(), ".exe", MAX_PATH, found, nullptr) > 0) return std::string(found);
  // Where NSIS's own setup puts it.
  for (const char* variable : {"ProgramFiles(x86)", "ProgramFiles"}) {
    char folder[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableA(variable, folder, MAX_PATH);
    // Zero means unset or empty; MAX_PATH or more means the value did not fit and folder holds
    // nothing usable.
    if (n == 0 || n >= MAX_PATH) continue;
    const std::string candidate = std::string(folder) + "\\NSIS\\" + name + ".exe";
    if (files_.FileExists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<maker::TProgramRun> Win32MakerHost::RunProgram(const std::string& program,
                                                             const std::vector<std::string>& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // The child inherits the write end for output and errors. Our own copy is closed right after the
  // start, as reading would otherwise never reach the end of the pipe.
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return std::nullopt;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::string commandLine = QuotedArgument(program);
  for (const std::string& a : arguments) commandLine += " " + QuotedArgument(a);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
  ::CloseHandle(writeEnd);
  if (!started) {
    ::CloseHandle(readEnd);
    return std::nullopt;
  }
  // The output is read to its end before the wait: a child that fills the pipe blocks until
  // someone reads, and waiting first could hang both.
  maker::TProgramRun run;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) run.output.append(buffer, n);
  ::CloseHandle(readEnd);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  run.exitCode = static_cast<int>(code);
  return run;
}

}  // namespace imagesaver::win32
