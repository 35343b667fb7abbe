#pragma once
// A saver run on the headless port: a settings file and pictures in an
// in-memory file system, the real start-up, a sequencer over an in-memory
// window, and the virtual-time loop that runs it.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Daskelscreen/BmpReader.h"
#include "FullscreenFormP/RunDaskelscreen.h"
#include "QelScreensaverClass/Screensaver.h"
#include "graphics/Bitmap.h"
#include "platform/headless/FakeRegistry.h"
#include "platform/headless/FakeSaverSystem.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/headless/HeadlessThreads.h"
#include "platform/headless/MemoryFileSystem.h"
#include "platform/posix/NativeCollation.h"
#include "platform/headless/VirtualClock.h"
#include "platform/headless/VirtualTimeLoop.h"
#include "platform/headless/VirtualTimers.h"

namespace imagesaver::test {

class FixedTempFolder : public ITempFolder {
 public:
  explicit FixedTempFolder(std::string folder) : folder_(std::move(folder)) {}
  std::string TempFolder() override { return folder_; }

 private:
  std::string folder_;
};

// A file system that remembers every file created and can refuse creation
// in one folder, as a read-only program folder does.
class RecordingFileSystem : public headless::MemoryFileSystem {
 public:
  bool CreateNewFile(const std::string& path, const std::string& data) override {
    if (!refusedFolder.empty() && path.rfind(refusedFolder, 0) == 0) return false;
    const bool ok = MemoryFileSystem::CreateNewFile(path, data);
    if (ok) created.push_back(path);
    return ok;
  }
  bool DeleteFile(const std::string& path) override {
    deleted.push_back(path);
    return MemoryFileSystem::DeleteFile(path);
  }
  // Reads of a held file wait until it is let go (from another thread):
  // a picture whose preparing takes as long as a test wants.
  std::optional<std::string> ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) override {
    {
      std::unique_lock<std::mutex> lock(holdMutex_);
      if (path == held_) {
        heldReadStarted_ = true;
        holdChanged_.notify_all();
      }
      holdChanged_.wait(lock, [&] { return path != held_; });
    }
    auto data = MemoryFileSystem::ReadFileUpTo(path, maxBytes);
    // Written again as soon as it has been read, as a file some program
    // keeps rewriting: its stamp has changed before it is prepared.
    if (data && path == rewrittenOnRead) AddFile(path, *data);
    return data;
  }
  void Hold(const std::string& path) {
    std::lock_guard<std::mutex> lock(holdMutex_);
    held_ = path;
  }
  // Returns once a read of the held file has begun.
  void WaitForHeldRead() {
    std::unique_lock<std::mutex> lock(holdMutex_);
    holdChanged_.wait(lock, [&] { return heldReadStarted_; });
  }
  void LetGo() {
    std::lock_guard<std::mutex> lock(holdMutex_);
    held_.clear();
    holdChanged_.notify_all();
  }
  std::string refusedFolder;
  std::string rewrittenOnRead;
  std::vector<std::string> created, deleted;

 private:
  std::mutex holdMutex_;
  std::condition_variable holdChanged_;
  std::string held_;
  bool heldReadStarted_ = false;
};

struct RecordedEvent {
  std::uint32_t t;
  TSlideshowEvent e;
};

class SlideshowRig {
 public:
  static constexpr int W = 64, H = 48;
  static constexpr const char* kProgram = "C:\\Saver\\show.scr";
  static constexpr const char* kSettings = "C:\\Saver\\show.002";

  SlideshowRig() {
    control.SetAligned(true);
    fs.AddDirectory("C:\\Saver\\");
    fs.AddDirectory("C:\\Temp\\");
    fs.AddDirectory("C:\\Pics\\");
  }
  ~SlideshowRig() {
    fs.LetGo();
    runner.reset();
    if (window) window->display.reset();
  }

  // A picture file of one colour, at the control's size unless told otherwise.
  static std::string PictureBytes(TColor c, int w = W, int h = H) {
    TBitmap b(w, h);
    b.Fill(c);
    return WriteBmp(b);
  }
  void AddPicture(const std::string& path, TColor c, int w = W, int h = H) {
    fs.AddFile(path, PictureBytes(c, w, h));
  }
  void WriteSettings(const std::string& text) { fs.AddFile(kSettings, text); }

  void Start(bool preview = false) {
    system.seed = seed;
    saver = std::make_unique<TScreensaver>(TSaverHost{fs, registry, collation, system}, kProgram,
                                           std::vector<std::string>{});
    saver->PrepareSaver();
    window = std::make_unique<TSlideshowWindow>(TSlideshowWindow{
        control, clock, threads, timers, fs, temp, text, saver->Settings,
        saver->SettingsFile.get(),
        [s = saver.get()](std::string& entry) { return s->ResolveMediaEntry(entry); }, nullptr, decodeAhead,
        nullptr, show, shows, emptyMessage, nullptr});
    runner = std::make_unique<TRunDaskelscreen>(*window, preview);
    runner->OnEvent = [this](const TSlideshowEvent& e) { events.push_back({clock.GetTickCount(), e}); };
    runner->FDisplay->OnProgress = [this](TCustomDaskelscreen&) { ++frames; };
  }

  bool RunFor(std::uint32_t ms) { return loop.RunFor(ms); }

  TColor Centre() const { return control.Surface().Pixel(W / 2, H / 2); }
  TSaverSetting& Settings() { return saver->Settings; }
  TDaskelscreen& Display() { return *runner->FDisplay; }

  std::vector<RecordedEvent> Of(TSlideshowEvent::Kind kind) const {
    std::vector<RecordedEvent> r;
    for (const auto& e : events)
      if (e.e.kind == kind) r.push_back(e);
    return r;
  }

  std::uint64_t seed = 1;
  bool decodeAhead = true;
  headless::VirtualClock clock;
  headless::VirtualTimers timers{clock};
  headless::HeadlessThreads threads{&clock};
  headless::HeadlessControl control{0, 0, W, H};
  RecordingFileSystem fs;
  headless::FakeRegistry registry;
  posix::NativeCollation collation;
  headless::FakeSaverSystem system;
  FixedTempFolder temp{"C:\\Temp\\"};
  headless::VirtualTimeLoop loop{clock, timers, threads};
  std::unique_ptr<TScreensaver> saver;
  std::unique_ptr<TSlideshowWindow> window;
  // Which of several shows side by side this one is, and how many there are.
  int show = 0, shows = 1;
  // Caption text (null: none), and what a show without pictures says.
  ITextRenderer* text = nullptr;
  std::string emptyMessage;
  std::unique_ptr<TRunDaskelscreen> runner;
  std::vector<RecordedEvent> events;
  int frames = 0;
};

}  // namespace imagesaver::test
