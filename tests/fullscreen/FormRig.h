#pragma once
// A saver window on the headless port: the real start-up over an in-memory
// file system, the full-screen or preview logic over a fake window, the
// slideshow on the virtual clock, and music on the fake media player.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FullscreenFormP/FullscreenForm.h"
#include "PreviewFormP/PreviewForm.h"
#include "sequencer/SlideshowRig.h"
#include "platform/headless/FakeMediaPlayer.h"

namespace imagesaver::test {

// The window as the form sees it; closing it runs the form's FormClose, as
// the port does.
class FakeFormWindow : public IPreviewWindow {
 public:
  bool Visible() override { return visible; }
  void Close() override {
    ++closes;
    visible = false;
    if (onClose) onClose();
  }
  void HideTaskbarWindow() override { ++taskbarHides; }
  TWindowHandle Handle() override { return handle; }
  void ClientSizeFor(int width, int height, int& clientWidth, int& clientHeight) override {
    clientWidth = width - frameAcross;
    clientHeight = height - frameDown;
  }
  std::optional<Rect> HostWindowRect() override { return hostRect; }
  void SetBounds(const TFormBounds& b) override { bounds.push_back(b); }

  bool visible = true;
  int closes = 0;
  int taskbarHides = 0;
  TWindowHandle handle = 0x1234;
  int frameAcross = 8, frameDown = 27;
  std::optional<Rect> hostRect;
  std::vector<TFormBounds> bounds;
  std::function<void()> onClose;
};

// No MPEG library on this host: MP3 files would not play, other files go
// to the media player.
class NoLibraries : public IDynamicLibraries {
 public:
  LibraryHandle Load(const std::string&) override { return nullptr; }
  void* Symbol(LibraryHandle, const std::string&) override { return nullptr; }
  void Free(LibraryHandle) override {}
};

class FormRig : public SlideshowRig {
 public:
  ~FormRig() {
    form.reset();
    preview.reset();
    if (window) window->display.reset();
  }

  // The start-up, then the full-screen window created (not yet shown).
  void CreateFullscreen() {
    Prepare();
    music = NewPlaylistMusic(TFormMusicHost{clock, timers, libraries, players,
                                            [this](const std::string& f) { return fs.FileExists(f); }});
    form = std::make_unique<TFullscreenForm>(TFullscreenHost{
        fake, *window, *saver, system, music.get(), [this](TWindowHandle w, bool showCursor) {
          verifyCalls.push_back({w, showCursor});
          return passwordAnswer;
        }});
    fake.onClose = [this] { form->FormClose(); };
  }
  void CreatePreview(TWindowHandle host) {
    Prepare();
    preview = std::make_unique<TPreviewForm>(fake, *window, host);
  }

  // Sends one message through the form's hook; answers whether it was handled.
  bool Send(TAppMessage::Kind kind, std::uint32_t key = 0) {
    bool handled = false;
    form->ApplicationEvents1Message(TAppMessage{kind, key}, handled);
    return handled;
  }
  void MoveMouse(int times) {
    for (int i = 0; i < times; ++i) Send(TAppMessage::MouseMove);
  }
  bool Closed() const { return fake.closes > 0; }
  // Records what the window's sequencer does from now on.
  void Watch(TRunDaskelscreen* runner) {
    runner->OnEvent = [this](const TSlideshowEvent& e) { events.push_back({clock.GetTickCount(), e}); };
  }
  // The display the window's own sequencer built.
  TDaskelscreen& Display() { return *window->display; }

  struct VerifyCall {
    TWindowHandle window;
    bool showCursor;
  };
  FakeFormWindow fake;
  NoLibraries libraries;
  headless::FakeMediaPlayers players;
  std::unique_ptr<IFormMusic> music;
  std::unique_ptr<TFullscreenForm> form;
  std::unique_ptr<TPreviewForm> preview;
  bool passwordAnswer = true;
  std::vector<VerifyCall> verifyCalls;

 private:
  void Prepare() {
    system.seed = seed;
    saver = std::make_unique<TScreensaver>(TSaverHost{fs, registry, collation, system}, kProgram,
                                           std::vector<std::string>{});
    saver->PrepareSaver();
    window = std::make_unique<TSlideshowWindow>(TSlideshowWindow{
        control, clock, threads, timers, fs, temp, nullptr, saver->Settings, saver->SettingsFile.get(),
        [s = saver.get()](std::string& entry) { return s->ResolveMediaEntry(entry); }});
  }
};

}  // namespace imagesaver::test
