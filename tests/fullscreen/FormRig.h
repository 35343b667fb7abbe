#pragma once
// A saver window on the headless port, made by the shared start-up: the
// real start sequence over an in-memory file system, the full-screen or
// preview window of the run mode with its form, the slideshow on the
// virtual clock, and music on the fake media player.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SaverMain/SaverMain.h"
#include "platform/headless/FakeMediaPlayer.h"
#include "platform/headless/FakeServices.h"
#include "QelScreensaverClass/SaverPassword.h"
#include "platform/headless/HeadlessWindows.h"
#include "sequencer/SlideshowRig.h"

namespace imagesaver::test {

// The system's saver password as the form meets it through the password
// rules: in force or not, and a check that answers what the rig says. No
// other library loads (MP3 files do not play; other music goes to the
// media player).
class PasswordStandIn : public ISystemPasswordHost, public IDynamicLibraries {
 public:
  TRegistryInteger ReadCurrentUserInteger(const std::string&, const std::string&) override {
    return inForce ? TRegistryInteger{TRegistryInteger::Found, 1} : TRegistryInteger{};
  }
  std::string SystemDirectory() override { return "C:\\WINDOWS\\system32"; }
  LibraryHandle Load(const std::string& name) override {
    loads.push_back(name);
    return name == "C:\\WINDOWS\\system32\\PASSWORD.CPL" ? this : nullptr;
  }
  void* Symbol(LibraryHandle library, const std::string& name) override {
    return library == this && name == "VerifyScreenSavePwd" ? reinterpret_cast<void*>(&Verify) : nullptr;
  }
  void Free(LibraryHandle) override {}

  bool inForce = false;
  std::vector<std::string> loads;
  // The check's own answer, and what it saw: its window and whether the cursor showed.
  static inline std::function<std::int32_t(void*)> check;

 private:
  static std::int32_t SAVERPWDAPI Verify(void* window) { return check ? check(window) : 1; }
};

class FormRig : public SlideshowRig {
 public:
  FormRig() {
    PasswordStandIn::check = [this](void* window) {
      verifyCalls.push_back({static_cast<TWindowHandle>(reinterpret_cast<std::uintptr_t>(window)),
                             !system.cursorCalls.empty() && system.cursorCalls.back()});
      return passwordAnswer ? 1 : 0;
    };
  }
  ~FormRig() {
    run.reset();
    PasswordStandIn::check = nullptr;
  }

  // The start sequence, then the full-screen window created (not yet shown).
  void CreateFullscreen() { Create({"/s"}); }
  // The same for the preview inside the host window (0: none).
  void CreatePreview(TWindowHandle host) { Create({"/p", std::to_string(host)}); }
  // Puts the window on screen and runs its form's FormShow.
  void Show() { run->Show(); }

  // Sends one input message as the port's message loop delivers it;
  // answers whether the form kept it from being dispatched.
  bool Send(TAppMessage::Kind kind, std::uint32_t key = 0) { return fake.Deliver(TAppMessage{kind, key}); }
  void MoveMouse(int times) {
    for (int i = 0; i < times; ++i) Send(TAppMessage::MouseMove);
  }
  bool Closed() const { return fake.closes > 0; }
  // Records what the window's sequencer does from now on.
  void Watch(TRunDaskelscreen* runner) {
    runner->OnEvent = [this](const TSlideshowEvent& e) { events.push_back({clock.GetTickCount(), e}); };
  }
  // The display the window's own sequencer built.
  TDaskelscreen& Display() { return *run->Runner()->FDisplay; }

  struct VerifyCall {
    TWindowHandle window;
    bool showCursor;
  };
  headless::HeadlessWindowShells shells{control};
  headless::HeadlessWindowState& fake = shells.state;
  headless::FakeMediaPlayers players;
  headless::RecordingShell shell;
  PasswordStandIn password;
  std::unique_ptr<TSaverRun> run;
  TFullscreenForm* form = nullptr;
  TPreviewForm* preview = nullptr;
  bool passwordAnswer = true;
  std::vector<VerifyCall> verifyCalls;

 private:
  void Create(std::vector<std::string> arguments) {
    system.seed = seed;
    saver = std::make_unique<TScreensaver>(TSaverHost{fs, registry, collation, system}, kProgram,
                                           std::move(arguments));
    saver->ParseCommandLine();
    saver->PrepareSaver();
    run = std::make_unique<TSaverRun>(*saver, host);
    run->CreateMainWindow();
    form = run->FullscreenForm();
    preview = run->PreviewForm();
  }

  THostServices host{fs,       registry, collation, system, clock, timers, threads, temp, nullptr,
                     password, players,  password,  shell,  shells};
};

}  // namespace imagesaver::test
