// imagesaver: the native saver on X11, standing alone or as an xscreensaver hack.
//   imagesaver [OPTIONS] [FOLDER|PICTURE...]   a show of those pictures (none: the user's pictures folder)
//   imagesaver [OPTIONS] "PATH/Name.002"       a saver's settings file
// The port's own options (the show's flags are the core's, ShowHelp lists them):
//   (no option)        full screen over every monitor, until the input the saver's settings name
//   --root             draw on the root window (or on xscreensaver's window when it gives one)
//   --window-id ID     draw into that window; the input there is not ours
//   --preview ID       a small preview inside that window
//   --drive C:=FOLDER  the folder a drive letter of the settings file stands for (repeatable)
//   --display NAME     the X display (else $DISPLAY)
//   --seed N           seed of the random generator (else the clock)
//   --dump-settings    print what the saver will use and end
//   --frame-stats      at the end, print how many frames reached the screen per second of transition,
//                      whether they went through shared memory, and on how many monitors the saver ran
//   --help             what the options are
// Inside xscreensaver, XSCREENSAVER_WINDOW names the window to draw into.
// SIGTERM, SIGINT and SIGHUP end the saver as its input does (exit code 0).
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

// Before Xlib, whose macros (Button1) would rename the dialog's controls.
#include "SaverMain/SaverMain.h"
#include "Daskelscreen/ColourProfiles.h"
#include "QelScreensaverClass/DumpSettings.h"
#include "platform/posix/DlopenLibraries.h"
#include "platform/posix/FreeTypeText.h"
#include "platform/posix/LinuxFileSystem.h"
#include "platform/posix/NativeCollation.h"
#include "platform/posix/PosixDateFormat.h"
#include "platform/posix/PosixMainLoop.h"
#include "platform/posix/PosixTempFolder.h"
#include "platform/posix/SndfileMediaPlayer.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Windows.h"

namespace {

using namespace imagesaver;

// No registry on this system: the builder's folder takes its fixed place.
class NoRegistry : public IRegistry {
 public:
  std::optional<std::string> ReadCurrentUserDefault(const std::string&) override { return std::nullopt; }
};

// No saver password on this system (xscreensaver locks the screen itself).
class NoSystemPassword : public ISystemPasswordHost {
 public:
  TRegistryInteger ReadCurrentUserInteger(const std::string&, const std::string&) override { return {}; }
  std::string SystemDirectory() override { return {}; }
};

// Web addresses and mail links are the settings dialog's, which this port
// has not. A picture's folder opens in the desktop's file manager; xdg-open
// knows no way to select a file in it.
class DesktopShell : public IShell {
 public:
  void Open(const std::string&) override {}
  void ShowInFolder(const std::string& file) override {
    const std::string::size_type slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
    if (folder.empty()) folder = "/";
    char program[] = "xdg-open";
    char* argv[] = {program, folder.data(), nullptr};
    pid_t pid = 0;
    // Not waited for: the saver ends right after, and the opener outlives it.
    if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
      std::fprintf(stderr, "imagesaver: could not start xdg-open\n");
  }
};

// The profile a colour manager (colord, xiccd, a calibration tool) put on
// the root window for the display.
class RootWindowProfile : public IDisplayProfile {
 public:
  explicit RootWindowProfile(x11::X11Display& display) : display_(display) {}
  std::vector<std::uint8_t> Read() override { return display_.IccProfile(MaxProfileBytes); }

 private:
  x11::X11Display& display_;
};

struct Options {
  std::string display;
  std::optional<unsigned long> window;  // --window-id / XSCREENSAVER_WINDOW
  bool root = false;
  std::optional<unsigned long> preview;
  std::vector<std::pair<char, std::string>> drives;
  std::optional<std::uint64_t> seed;
  bool dumpSettings = false;
  bool frameStats = false;
};

constexpr const char* kUsage =
    "usage: imagesaver [OPTIONS] [FOLDER|PICTURE...]\n"
    "       imagesaver [OPTIONS] SETTINGS.002\n";

int Usage(const std::string& error) {
  std::fprintf(stderr, "imagesaver: %s\n%s(imagesaver --help lists the options)\n", error.c_str(), kUsage);
  return 2;
}

int Help() {
  std::printf(
      "%s\n"
      "A picture slideshow with animated transitions, full screen or as an xscreensaver hack.\n\n"
      "%s\n"
      "  --root                   draw on the root window, or on xscreensaver's window when it gives one\n"
      "  --window-id ID           draw into that window\n"
      "  --preview ID             a small preview inside that window\n"
      "  --drive C:=FOLDER        the folder a drive letter of a settings file stands for\n"
      "  --display NAME           the X display (else $DISPLAY)\n"
      "  --seed N                 the seed of the random order (else the clock)\n"
      "  --dump-settings          print what the show will use, and end\n"
      "  --frame-stats            at the end, print how many frames reached the screen\n"
      "  --help                   this text\n"
      "\nStanding alone it ends on a key or a mouse button; SIGTERM, SIGINT and SIGHUP end it too.\n",
      kUsage, ShowHelp().c_str());
  return 0;
}

std::optional<unsigned long> WindowId(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long id = std::strtoul(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || id == 0 || id > 0xFFFFFFFFul) return std::nullopt;
  return id;
}

// The settings file's full name, so the saver's folder does not depend on
// where it was started from.
std::string FullName(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  TShowRequest request;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (request.namesOnly) {
      // After "--" every argument is a name, the core's to take.
    } else if (a == "--help" || a == "-help" || a == "-h") {
      return Help();
    } else if (a == "--root" || a == "-root") {
      o.root = true;
      continue;
    } else if (a == "--window-id" || a == "-window-id") {
      auto v = value();
      o.window = v ? WindowId(*v) : std::nullopt;
      if (!o.window) return Usage("--window-id needs a window");
      continue;
    } else if (a == "--preview") {
      auto v = value();
      if (!v) return Usage("--preview needs a window");
      o.preview = *v == "0" ? std::optional<unsigned long>(0) : WindowId(*v);
      if (!o.preview) return Usage("--preview needs a window");
      continue;
    } else if (a == "--drive") {
      auto v = value();
      if (!v || v->size() < 4 || (*v)[1] != ':' || (*v)[2] != '=' || !std::isalpha(static_cast<unsigned char>((*v)[0])))
        return Usage("--drive needs LETTER:=FOLDER");
      o.drives.emplace_back((*v)[0], v->substr(3));
      continue;
    } else if (a == "--display" || a == "-display") {
      auto v = value();
      if (!v) return Usage("--display needs a name");
      o.display = *v;
      continue;
    } else if (a == "--seed") {
      auto v = value();
      if (!v || v->empty() || v->find_first_not_of("0123456789") != std::string::npos || v->size() > 19)
        return Usage("--seed needs a number");
      o.seed = std::stoull(*v);
      continue;
    } else if (a == "--frame-stats") {
      o.frameStats = true;
      continue;
    } else if (a == "--dump-settings") {
      o.dumpSettings = true;
      continue;
    }
    std::string error;
    switch (TakeShowArgument(args, i, request, error)) {
      case TArgumentUse::Taken:
        break;
      case TArgumentUse::Error:
        return Usage(error);
      case TArgumentUse::NotOurs:
        return Usage("unknown option " + a);
    }
  }
  // Full names, so what the show says and where it looks do not depend on
  // the folder it was started from; "~" is the core's to expand.
  const auto full = [](std::string& name) {
    if (!name.empty() && name[0] != '~') name = FullName(name);
  };
  full(request.settingsFile);
  for (std::string& name : request.pictures) full(name);
  for (std::string& name : request.music) full(name);
  TUserFolders user;
  if (const char* home = std::getenv("HOME"); home && *home) {
    user.home = home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    user.home = pw->pw_dir;
  }
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') user.configHome = config;

  posix::LinuxFileSystem files;
  for (const auto& [letter, folder] : o.drives) files.MapDrive(letter, FullName(folder));
  NoRegistry registry;
  posix::NativeCollation collation;
  posix::PosixDateFormat dates;
  x11::X11SaverSystem system(o.seed ? *o.seed : static_cast<std::uint64_t>(std::time(nullptr)) ^ ::getpid());

  if (o.dumpSettings) {
    // A settings file is the saver's "program": its folder is the saver's
    // folder and its name the saver's name.
    TScreensaver saver(TSaverHost{files, registry, collation, system}, request.settingsFile, {});
    PrepareShow(saver, request, user);
    DumpSettings(saver, std::cout);
    return 0;
  }

  x11::X11Display display(o.display);
  if (!display.Ok()) {
    const char* name = o.display.empty() ? std::getenv("DISPLAY") : o.display.c_str();
    std::fprintf(stderr, "imagesaver: cannot open the X display %s\n", name && *name ? name : "(DISPLAY is not set)");
    return 1;
  }

  // Where to draw: the window given, xscreensaver's, or the root.
  ::Window target = 0;
  if (o.window) {
    target = *o.window;
  } else if (const char* xs = std::getenv("XSCREENSAVER_WINDOW"); xs && *xs && !o.preview) {
    if (auto w = WindowId(xs)) target = *w;
  }
  if (!target && o.root) target = display.Root();

  std::vector<std::string> switches;
  if (o.preview)
    switches = {"/p", std::to_string(*o.preview)};
  else
    switches = {"/s"};

  posix::PosixMainLoop loop;
  posix::PosixTempFolder temp;
  posix::FreeTypeTextRenderer text;
  posix::DlopenLibraries libraries;
  posix::SndfileMediaPlayers mediaPlayers([&loop](std::function<void()> fn) { loop.Post(std::move(fn)); });
  NoSystemPassword password;
  DesktopShell shell;
  x11::X11WindowShells windows(display, loop, system, target);
  // xscreensaver ends its hacks with SIGTERM, a terminal with SIGINT or
  // SIGHUP: the saver closes as its input closes it, so the music stops and
  // a restored copy of a stored picture does not stay behind.
  loop.HandleSignals({SIGTERM, SIGINT, SIGHUP}, [&windows](int) { windows.CloseCurrent(); });
  THostServices host{files, registry, collation, system, loop, loop, loop, temp, &text, libraries, mediaPlayers,
                     password, shell, windows, {}};
  host.Dates = &dates;
  RootWindowProfile displayProfile(display);
  host.DisplayProfile = &displayProfile;
  // xscreensaver starts one of us per monitor: the one on the primary monitor plays the music.
  if (target && target != display.Root()) {
    XWindowAttributes a{};
    int x = 0, y = 0;
    ::Window child = 0;
    if (XGetWindowAttributes(display.Get(), target, &a) &&
        XTranslateCoordinates(display.Get(), target, display.Root(), 0, 0, &x, &y, &child)) {
      const Rect primary = display.PrimaryMonitor();
      host.PlaysMusic = Rect(x, y, x + a.width, y + a.height).Contains(primary.left, primary.top);
    }
  }
  const int code = SaverMain(host, switches, request, user);
  if (o.frameStats)
    std::printf("frames=%ld seconds=%.3f fps=%.1f shm=%d monitors=%zu\n", windows.frames, windows.frameSeconds,
                windows.frameSeconds > 0 ? windows.frames / windows.frameSeconds : 0.0, display.HasShm() ? 1 : 0,
                windows.monitors);
  // A worker may still be preparing a picture, a play still waiting for its
  // sound device: the process ends now, with them, instead of waiting for
  // them or taking down under them what they use. The window, the show and
  // the music have closed; the system frees the rest.
  std::fflush(nullptr);
  ::_exit(code);
}
