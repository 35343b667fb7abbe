/*
 * Plays the saver's slideshow in an in-memory window on a virtual clock and reports it as JSON
 * lines. The parsers turn option text into values and give nullopt for text they reject. RunShow
 * builds the host services, wraps timers and threads so that a shared BusyMeter times their
 * callbacks, and gives RunSaver a callback that listens to slideshow events and puts key presses
 * and snapshots on the loop. The window's message loop runs the virtual time, prints the
 * statistics and closes the window. Flags set on the way decide the exit status.
 */
#include "RunShow.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

#include "Daskelscreen/BmpReader.h"
#include "FullscreenFormP/RunDaskelscreen.h"
#include "QelScreensaverClass/Screensaver.h"
#include "SaverMain/SaverMain.h"
#include "platform/headless/FakeRegistry.h"
#include "platform/headless/FakeMediaPlayer.h"
#include "platform/headless/FakeSaverSystem.h"
#include "platform/headless/FakeServices.h"
#include "platform/posix/FreeTypeText.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/headless/HeadlessThreads.h"
#include "platform/headless/HeadlessWindows.h"
#include "platform/posix/LinuxFileSystem.h"
#include "platform/posix/NativeCollation.h"
#include "platform/posix/PosixTempFolder.h"
#include "platform/headless/VirtualClock.h"
#include "platform/headless/VirtualTimeLoop.h"
#include "platform/headless/VirtualTimers.h"

// fontconfig keeps its configuration until the process ends. The summary of
// that suppression would land between the trace's lines, so it is not printed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace imagesaver::tools {

namespace {

// Succeeds only when the whole text is one number that fits T. Empty text, a leading space or plus
// sign, and an overflow make from_chars fail, and so does a minus sign for an unsigned T. For
// "12a" it stops before the "a", so end is short of the text's end and the result is nullopt.
template <typename T>
std::optional<T> Number(std::string_view text) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Quotes a string for the trace. Bytes are read as unsigned, so those from 0x80 up are not taken
// for control characters and pass through unchanged, which keeps UTF-8 file names whole.
std::string Json(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          r += buf;
        } else {
          r += static_cast<char>(c);
        }
    }
  }
  return r + "\"";
}

// Processor time used by the calling thread alone, so both readings of a step must be taken on the
// same thread. 2 s and 500000000 ns give 2500 ms.
double ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Time spent in each step of the main thread: timer handlers, and the calls
// threads make to it; steps inside steps count within the outer one. The
// processor time is what the step itself cost; the real time also holds
// whatever else the machine ran meanwhile.
struct BusyMeter {
  double longestCpuMs = 0, longestMs = 0;
  // The same from the end of the first transition on: the first picture's
  // steps also take the display's working memory for the first time.
  double longestCpuMsShowing = 0;
  bool showing = false;
  // Counts nested steps as well: a step with one other inside it adds two.
  long steps = 0;
  template <typename Fn>
  void Time(Fn&& fn) {
    // The start times are taken when the record is built, just before fn runs, and the destructor
    // does the sums, so a step that ends in an exception is measured too.
    struct Record {
      BusyMeter& m;
      double cpu = ThreadCpuMs();
      std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
      ~Record() {
        ++m.steps;
        m.longestCpuMs = std::max(m.longestCpuMs, ThreadCpuMs() - cpu);
        // The flag is read at the end of the step, so the step during which it turns true already
        // counts here.
        if (m.showing) m.longestCpuMsShowing = std::max(m.longestCpuMsShowing, ThreadCpuMs() - cpu);
        m.longestMs = std::max(
            m.longestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
    } record{*this};
    fn();
  }
};

// Passes everything to the inner timer and puts only the handler inside a timed step. The meter is
// held by reference and must outlive the timer.
class TimedTimer : public ITimer {
 public:
  TimedTimer(std::unique_ptr<ITimer> inner, BusyMeter& meter) : inner_(std::move(inner)), meter_(meter) {}
  void SetInterval(std::uint32_t ms) override { inner_->SetInterval(ms); }
  std::uint32_t Interval() const override { return inner_->Interval(); }
  void SetEnabled(bool enabled) override { inner_->SetEnabled(enabled); }
  bool Enabled() const override { return inner_->Enabled(); }
  void SetOnTimer(std::function<void()> handler) override {
    // The handler is moved into the wrapper, which also keeps this object's address; the inner
    // timer that holds the wrapper is owned here and goes with it.
    inner_->SetOnTimer([this, handler = std::move(handler)] { meter_.Time(handler); });
  }

 private:
  std::unique_ptr<ITimer> inner_;
  BusyMeter& meter_;
};

class TimedTimers : public ITimerFactory {
 public:
  TimedTimers(ITimerFactory& inner, BusyMeter& meter) : inner_(inner), meter_(meter) {}
  std::unique_ptr<ITimer> CreateTimer() override { return std::make_unique<TimedTimer>(inner_.CreateTimer(), meter_); }

 private:
  ITimerFactory& inner_;
  BusyMeter& meter_;
};

// What a thread's body sees: its thread, with every call to the main thread timed.
class TimedThread : public IFrameThread {
 public:
  TimedThread(IFrameThread& inner, BusyMeter& meter) : inner_(inner), meter_(meter) {}
  void Terminate() override { inner_.Terminate(); }
  bool Terminated() const override { return inner_.Terminated(); }
  // Only the part handed to the main thread is timed, not the thread's own work between calls. The
  // wrapper refers to fn without copying it, so it relies on the inner call not returning before
  // fn has run.
  void Synchronize(const std::function<void()>& fn) override {
    inner_.Synchronize([&] { meter_.Time(fn); });
  }
  void WaitFor() override { inner_.WaitFor(); }
  bool Finished() const override { return inner_.Finished(); }

 private:
  IFrameThread& inner_;
  BusyMeter& meter_;
};

// Timing is added at the two places where a thread reaches the main thread: Synchronize inside the
// body, and the termination callback. The caller gets the inner thread back, so calls made through
// that pointer are not timed.
class TimedThreads : public IThreadHost {
 public:
  TimedThreads(IThreadHost& inner, BusyMeter& meter) : inner_(inner), meter_(meter) {}
  std::shared_ptr<IFrameThread> StartThread(TThreadPriority priority, std::function<void(IFrameThread&)> body,
                                            std::function<void()> onTerminate) override {
    // The lambdas below take the meter itself and not this object, so only the meter has to live
    // as long as the threads.
    BusyMeter& meter = meter_;
    return inner_.StartThread(
        priority,
        [body = std::move(body), &meter](IFrameThread& self) {
          // Lives on the stack of the body's call, so the body must not keep a reference to it
          // after returning.
          TimedThread timed(self, meter);
          body(timed);
        },
        onTerminate ? std::function<void()>([onTerminate = std::move(onTerminate), &meter] { meter.Time(onTerminate); })
                    : std::function<void()>());
  }
  void ProcessMessages() override { inner_.ProcessMessages(); }

 private:
  IThreadHost& inner_;
  BusyMeter& meter_;
};

// The highest value since the process began. It never falls, so a later report is at least as
// large as an earlier one.
long PeakResidentKb() {
  struct rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kilobytes on Linux
}

}  // namespace

// Splits at the first x: "640x480" gives 640 and 480, while "640x480x2" fails because "480x2" is
// not a number. Each side must lie between 1 and 16384.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  auto w = Number<int>(std::string_view(text).substr(0, x));
  auto h = Number<int>(std::string_view(text).substr(x + 1));
  if (!w || !h || *w <= 0 || *h <= 0 || *w > 16384 || *h > 16384) return std::nullopt;
  return std::make_pair(*w, *h);
}

// Only the first colon separates, so the file name may hold more of them: "1500:a:b.bmp" gives
// 1500 and "a:b.bmp". An empty file name is refused.
std::optional<std::pair<std::uint32_t, std::string>> ParseSnapshot(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return std::nullopt;
  auto ms = Number<std::uint32_t>(std::string_view(text).substr(0, colon));
  if (!ms) return std::nullopt;
  return std::make_pair(*ms, text.substr(colon + 1));
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> ParseInput(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return std::nullopt;
  auto ms = Number<std::uint32_t>(std::string_view(text).substr(0, colon));
  if (!ms) return std::nullopt;
  std::string name = text.substr(colon + 1);
  // Key names match in either case, since the table below is in lower case.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, std::uint32_t> kKeys[] = {
      {"escape", kVirtualKeyEscape}, {"space", kVirtualKeySpace},   {"return", 13},
      {"left", kVirtualKeyLeft},     {"right", kVirtualKeyRight},   {"up", kVirtualKeyUp},
      {"down", kVirtualKeyDown},     {"prior", kVirtualKeyPageUp},  {"page_up", kVirtualKeyPageUp},
      {"next", kVirtualKeyPageDown}, {"page_down", kVirtualKeyPageDown}};
  for (const auto& [keyName, key] : kKeys)
    if (name == keyName) return std::make_pair(*ms, key);
  // The virtual key code of a letter or digit is its upper-case ASCII code, so both "e" and "E"
  // give 69.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::make_pair(*ms, static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(name[0]))));
  return std::nullopt;
}

int RunShow(const RunShowOptions& options, std::ostream& out, std::ostream& err) {
  posix::LinuxFileSystem fs;
  headless::FakeRegistry registry;
  posix::NativeCollation collation;
  headless::FakeSaverSystem system;
  posix::PosixTempFolder tempFolder;
  // Without a given seed the time is used, so two runs may then differ.
  system.seed = options.seed ? *options.seed : static_cast<std::uint64_t>(std::time(nullptr));
  if (options.builderDir) {
    // Trailing slashes are dropped, but a lone "/" stays as the root.
    std::string dir = *options.builderDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    registry.SetDefault("Software\\Bramwick\\DaskelPro", dir);
  }

  TScreensaver saver({fs, registry, collation, system}, options.program, options.switches);
  // Must come before the test of RunMode, which depends on the switches.
  saver.ParseCommandLine();
  if (saver.RunMode != rmFullScreen && saver.RunMode != rmPreview) {
    err << "imagesaver-headless: only /s and /p run a slideshow\n";
    return 2;
  }
  saver.PrepareSaver();

  headless::VirtualClock clock;
  headless::VirtualTimers timers(clock);
  headless::HeadlessThreads threads(&clock);
  headless::HeadlessControl window(0, 0, options.width, options.height);
  window.SetAligned(true);
  headless::VirtualTimeLoop loop(clock, timers, threads);
  posix::FreeTypeTextRenderer text;
  // Music is not heard on the virtual clock: no MPEG library, a media
  // player that plays nothing.
  headless::NoLibraries libraries;
  headless::FakeMediaPlayers mediaPlayers;
  headless::NoSystemPassword password;
  headless::RecordingShell shell;
  headless::HeadlessWindowShells windows(window);
  // The preview's host is the in-memory screen, without a frame around it.
  windows.state.frameAcross = windows.state.frameDown = 0;
  windows.state.hostRect = Rect(0, 0, options.width, options.height);
  // Every timer tick and every frame step runs on the main thread: each is
  // timed, for the longest time the main thread was busy in one step.
  BusyMeter busy;
  // The saver gets these wrappers through the host, while the loop above drives the plain timers
  // and threads beneath them.
  TimedTimers timedTimers(timers, busy);
  TimedThreads timedThreads(threads, busy);
  THostServices host{fs,    registry,  collation,    system,   clock, timedTimers, timedThreads, tempFolder,
                     &text, libraries, mediaPlayers, password, shell, windows};
  host.DecodeAhead = options.decodeAhead;
  // Dates in one format whatever the machine's language, so a run's trace is
  // the same everywhere.
  headless::FixedDateFormat dates;
  host.Dates = &dates;

  int completed = 0;
  std::size_t nextMemoryReport = 0;
  bool snapshotFailed = false;
  bool stalled = false;
  // Everything captured by reference here is a local of RunShow and stays alive until RunSaver
  // returns. Without a runner no events are reported, and no keys or snapshots are scheduled.
  const auto traced = [&](TSaverRun& run) {
    TRunDaskelscreen* runner = run.Runner();
    if (!runner) return;
    // The signed difference keeps the test below right when the tick count wraps. With runMs 1000
    // an event at 1000 is still reported and one at 1001 is dropped.
    runner->OnEvent = [&](const TSlideshowEvent& e) {
      // A frame thread may be one step ahead when the run ends; what it
      // does after the end is not part of the run.
      if (static_cast<std::int32_t>(clock.GetTickCount() - options.runMs) > 0) return;
      // The object is left open here; each line that is printed adds its own fields and the
      // closing brace.
      const std::string t = "{\"t\":" + std::to_string(clock.GetTickCount());
      switch (e.kind) {
        case TSlideshowEvent::Load:
          if (options.trace)
            out << t << ",\"event\":\"load\",\"file\":" << Json(e.file) << ",\"caption\":" << Json(e.caption)
                << "}\n";
          break;
        case TSlideshowEvent::Missing:
          if (options.trace) out << t << ",\"event\":\"missing\",\"file\":" << Json(e.file) << "}\n";
          break;
        case TSlideshowEvent::Transition:
          if (options.trace)
            out << t << ",\"event\":\"transition\",\"style\":" << e.style
                << ",\"reverse\":" << (e.reverse ? "true" : "false") << ",\"step\":" << e.step
                << ",\"delay\":" << e.delay << "}\n";
          break;
        case TSlideshowEvent::Complete:
          // Counted with or without the trace, because the memory reports depend on it.
          ++completed;
          busy.showing = true;
          // The in-memory window logs every request; a long run keeps only
          // the current transition's.
          window.invalidations.clear();
          window.paints.clear();
          window.presented.clear();
          if (options.trace) out << t << ",\"event\":\"complete\"}\n";
          // At most one report for each completed transition, in the order given. With 10,100 the
          // reports come after transitions 10 and 100, and the second one stops the loop. An empty
          // list never stops it.
          if (nextMemoryReport < options.memoryAt.size() && completed >= options.memoryAt[nextMemoryReport]) {
            out << t << ",\"event\":\"memory\",\"transitions\":" << completed
                << ",\"peak_rss_kb\":" << PeakResidentKb() << "}\n";
            if (++nextMemoryReport == options.memoryAt.size()) loop.RequestStop();
          }
          break;
      }
    };
    for (const auto& [at, key] : options.inputs) {
      loop.At(at, [&, key = key] {
        // Keys due after the window has closed are ignored.
        if (!windows.state.visible) return;
        windows.state.Deliver(TAppMessage{TAppMessage::KeyDown, key});
        if (options.trace)
          out << "{\"t\":" << clock.GetTickCount() << ",\"event\":\"key\",\"key\":" << key << "}\n";
        // Printed even without the trace, then cleared so that the next key does not report the
        // same files again.
        for (const std::string& file : shell.shownInFolder)
          out << "{\"t\":" << clock.GetTickCount() << ",\"event\":\"show-in-folder\",\"file\":" << Json(file)
              << "}\n";
        shell.shownInFolder.clear();
        // The window was visible before the key was delivered, so it was this key that closed it
        // and the run ends early.
        if (!windows.state.visible) {
          if (options.trace) out << "{\"t\":" << clock.GetTickCount() << ",\"event\":\"closed\"}\n";
          loop.RequestStop();
        }
      });
    }
    for (const auto& [at, file] : options.snapshots) {
      loop.At(at, [&, file = file] {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        const std::string bytes = WriteBmp(window.Surface());
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Also true when the file could not be opened. The show goes on, and the failure appears
        // only in the exit status.
        if (!f) {
          err << "imagesaver-headless: could not write " << file << "\n";
          snapshotFailed = true;
        }
      });
    }
  };
  // The message loop: the show runs on the virtual clock for its time, then
  // the window closes (the transition stops, the timer goes off).
  windows.state.messageLoop = [&] {
    // A stall is only noted here, so that the statistics are still printed and the window is still
    // asked to close; the message follows once RunSaver has returned.
    if (!loop.RunUntil(options.runMs)) stalled = true;
    // Printed before the window is asked to close, so the steps of closing are not in the figures.
    if (options.stats)
      out << "{\"t\":" << clock.GetTickCount() << ",\"event\":\"stats\",\"steps\":" << busy.steps
          << ",\"longest_step_cpu_ms\":" << busy.longestCpuMs << ",\"longest_step_ms\":" << busy.longestMs
          << ",\"longest_step_cpu_ms_after_first_picture\":" << busy.longestCpuMsShowing << "}\n";
    out.flush();
    // A key press may have closed the window already.
    if (windows.state.visible) windows.state.AskToClose();
  };
  // Comes last because the window state, the host and the message loop must all be set up before
  // the saver runs.
  RunSaver(saver, host, traced);
  if (stalled) {
    err << "imagesaver-headless: a frame thread stopped answering\n";
    return 1;
  }
  return snapshotFailed ? 1 : 0;
}

}  // namespace imagesaver::tools
