#include "FullscreenFormP/RunDaskelscreen.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <cctype>
#include <cstdio>
#include <limits>
#include <mutex>

#include "Daskelscreen/Exif.h"
#include "FullscreenFormP/CaptionFormat.h"
#include "QelScreensaverClass/PathHelpers.h"
#include "base/AsciiText.h"
#include "base/ScopeExit.h"
#include "graphics/Random.h"

namespace imagesaver {

// A picture prepared on a worker thread. The worker writes fileName's
// stamp and result; the main thread reads them only after the worker's
// termination notification (Prepared) has run, and alone touches the rest.
struct TRunDaskelscreen::TAhead {
  std::string fileName;
  TPrepareRequest request;
  std::optional<TFileStamp> stamp;  // of the file before it was read
  TPreparedPicture result;
  std::atomic<bool> cancel{false};
  std::shared_ptr<IFrameThread> thread;
  bool ready = false;
  bool abandoned = false;
  // Read after its tick began, for that tick.
  bool forTick = false;
};

// The files as a worker preparing a picture sees them: while the sequencer
// lives, the window's file system; afterwards nothing (each call fails at
// once). Closing waits for a call in progress, never for a decode, so a
// closing window is not held up by the picture being prepared: the worker
// ends on its own, and its notification finds the sequencer gone.
class TRunDaskelscreen::TWorkerFiles : public IFileSystem {
 public:
  explicit TWorkerFiles(IFileSystem& files) : files_(&files), delimiter_(files.PathDelimiter()) {}
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    files_ = nullptr;
  }
  // Main thread only (which alone closes).
  bool Open() const { return files_ != nullptr; }

  bool FileExists(const std::string& p) override { return Call(false, &IFileSystem::FileExists, p); }
  bool DirectoryExists(const std::string& p) override { return Call(false, &IFileSystem::DirectoryExists, p); }
  std::vector<std::string> ListFiles(const std::string& f, const std::string& m) override {
    return Call(std::vector<std::string>{}, &IFileSystem::ListFiles, f, m);
  }
  std::optional<std::string> ReadFile(const std::string& p) override {
    return Call(std::optional<std::string>{}, &IFileSystem::ReadFile, p);
  }
  std::optional<std::string> ReadFileUpTo(const std::string& p, std::uint64_t n) override {
    return Call(std::optional<std::string>{}, &IFileSystem::ReadFileUpTo, p, n);
  }
  std::optional<std::string> ReadFileStart(const std::string& p, std::uint64_t n) override {
    return Call(std::optional<std::string>{}, &IFileSystem::ReadFileStart, p, n);
  }
  std::optional<TFileStamp> Stamp(const std::string& p) override {
    return Call(std::optional<TFileStamp>{}, &IFileSystem::Stamp, p);
  }
  // A worker only reads.
  bool CreateNewFile(const std::string&, const std::string&) override { return false; }
  bool ReplaceFile(const std::string&, const std::string&) override { return false; }
  bool DeleteFile(const std::string&) override { return false; }
  char PathDelimiter() const override { return delimiter_; }

 private:
  template <typename R, typename F, typename... A>
  R Call(R closed, F f, const A&... a) {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_ ? (files_->*f)(a...) : closed;
  }
  std::mutex mutex_;
  IFileSystem* files_;
  const char delimiter_;
};

namespace {

// A tick that waited for its picture goes on this soon after it is ready,
// from the message loop (the worker's notification may come while the
// main thread waits for a frame thread).
constexpr std::uint32_t kResumeMs = 1;

// Stored pictures are kept with every bit inverted.
void RestoreStoredBytes(std::string& data) {
  for (char& c : data) c = static_cast<char>(~static_cast<unsigned char>(c));
}

struct TSpeed {
  int step;
  int delay;
};
// EffectSpeed2 1..5; any other value keeps the display's own Step and Delay.
constexpr TSpeed kSpeedTable[] = {{10, 1}, {6, 20}, {4, 30}, {2, 30}, {1, 30}};

// The first tick comes this soon after the window opens.
constexpr std::uint32_t kFirstTickMs = 100;

}  // namespace

std::uint32_t IntervalMilliseconds(int seconds) {
  if (seconds <= 0) return 0;
  const std::int64_t ms = std::int64_t{seconds} * 1000;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::int32_t>::max()));
}

TRunDaskelscreen::TRunDaskelscreen(TSlideshowWindow& Owner, bool Preview)
    : FOwner(Owner),
      FSettings(Owner.settings),
      FPicks(NewRandomGenerator()),
      FWorkerFiles(std::make_shared<TWorkerFiles>(Owner.files)) {
  try {
    Owner.display = std::make_unique<TDaskelscreen>(Owner.control, Owner.clock, Owner.threads);
    FDisplay = Owner.display.get();
    FDisplay->FFileSystem = &Owner.files;
    FDisplay->FTextRenderer = Owner.textRenderer;
    FDisplay->SetColor(0);
    FDisplay->SetAutoSize(false);
    FDisplay->SetBgMode(bmNone);
    FDisplay->SetCenter(true);
    FDisplay->SetStretch(false);
    FDisplay->SetStretchFine(false);

    FPreview = Preview;
    ApplySettings();

    FDisplay->FFitToScreen = true;
    if (FPreview) FDisplay->FPadToClient = true;
    FDisplay->OnComplete = [this](TCustomDaskelscreen&) { TransitionCompleted(); };

    FFileName.clear();
    FIndex = -1;
    if (Owner.shows > 1) {
      // In list order the shows start spread over the list, so the monitors
      // do not all show the same picture.
      const std::int64_t count = static_cast<std::int64_t>(FSettings.PictureList.size());
      FIndex = static_cast<std::int32_t>(count * Owner.show / Owner.shows) - 1;
    }

    FResumeTimer = Owner.timers.CreateTimer();
    FResumeTimer->SetInterval(kResumeMs);
    FResumeTimer->SetOnTimer([this] { ResumeTick(); });

    FTimer = Owner.timers.CreateTimer();
    FTimer->SetInterval(kFirstTickMs);
    FTimer->SetOnTimer([this] { TimerTick(); });
    FTimer->SetEnabled(true);
    FFirst = true;
    PrepareAhead();
  } catch (...) {
  }
}

TRunDaskelscreen::~TRunDaskelscreen() {
  Halt();
  // The display outlives us (the window owns it); it must not call back.
  if (FDisplay) FDisplay->OnComplete = nullptr;
  // Workers still preparing a picture are not waited for: from now on they
  // read no file, and their notifications do nothing.
  FWorkerFiles->Close();
}

void TRunDaskelscreen::Halt() {
  if (FDisplay) FDisplay->StopMotion();
  if (FTimer) FTimer->SetEnabled(false);
  if (FResumeTimer) FResumeTimer->SetEnabled(false);
  FWaiting = false;
  DropAhead();
}

void TRunDaskelscreen::ApplySettings() {
  TDaskelscreen& d = *FDisplay;
  d.FEnlargeSmall = FSettings.StetchImage;
  d.FBlurFill = FSettings.BlurFill;
  d.FColourTarget = nullptr;
  if (FSettings.ColourManage)
    d.FColourTarget = FOwner.colourTarget ? FOwner.colourTarget : std::make_shared<const ColourTarget>();
  d.SetColor(FSettings.BackgroundColor);

  if (FSettings.EffectSpeed2 >= 1 && FSettings.EffectSpeed2 <= 5) {
    const TSpeed s = kSpeedTable[FSettings.EffectSpeed2 - 1];
    d.SetStep(s.step);
    d.SetDelay(static_cast<std::uint16_t>(s.delay));
  }

  d.FCaptionPosition = FSettings.Position;
  d.FCaptionLeft = FSettings.X;
  d.FCaptionTop = FSettings.Y;
  d.FCaptionFont.Name = FSettings.FontName;
  d.FCaptionFont.Size = FSettings.FontSize;
  d.FCaptionFont.Color = FSettings.FontColor;
  d.FCaptionFont.Bold = FSettings.FontBold;
  d.FCaptionFont.Italic = FSettings.FontItalic;
  d.FCaptionFont.Underline = FSettings.FontUnderline;
  d.FCaptionFont.StrikeOut = FSettings.FontStrikeout;

  d.FBackImageMode = biColor;
  if (!FPreview && !FSettings.Back_Mode_UseColor && !FSettings.Back_Image_Filename.empty() &&
      FOwner.files.FileExists(FSettings.Back_Image_Filename)) {
    try {
      d.LoadGraphicFile(d.FBackImage, FSettings.Back_Image_Filename);
      d.FBackImageMode = FSettings.Back_Image_UseTiled ? biTiled : biStretched;
    } catch (...) {
      d.FBackImageMode = biColor;
    }
  }

  d.FPanZoom = FSettings.PanZoom;
  d.FPanZoomAmount = FSettings.PanZoomAmount;
  // The motion lasts as long as a picture stands.
  d.FMotionMs = IntervalMilliseconds(FSettings.ImageInterval);

  d.FTransparent = FSettings.TransparentMode;
  d.FTransparentColor = FSettings.TransparentModeColor;
}

void TRunDaskelscreen::TimerTick() {
  FTimer->SetEnabled(false);
  FTimer->SetInterval(IntervalMilliseconds(FSettings.ImageInterval));
  if (FWaiting) return;
  LoadNextPicture();
  // A picture still being prepared: ResumeTick finishes the tick.
  if (FWaiting) return;
  StartNextTransition();
}

void TRunDaskelscreen::TransitionCompleted() {
  Emit({TSlideshowEvent::Complete});
  ArmTimer();
  PrepareAhead();
}

void TRunDaskelscreen::ArmTimer() {
  if (!FTimer) return;
  if (FPaused)
    FTickDue = true;
  else
    FTimer->SetEnabled(true);
}

void TRunDaskelscreen::ShowNext() { Steer(false); }

void TRunDaskelscreen::ShowPrevious() { Steer(true); }

void TRunDaskelscreen::Steer(bool back) {
  // A tick waiting for its picture is already bringing the next one.
  if (!FDisplay || !FTimer || FWaiting || FSettings.PictureList.empty()) return;
  if (back && FHistoryAt <= 0) return;
  FTimer->SetEnabled(false);
  FTimer->SetInterval(IntervalMilliseconds(FSettings.ImageInterval));
  FTickDue = false;
  try {
    if (back) {
      FFileName = FHistory[static_cast<std::size_t>(--FHistoryAt)];
      LoadChosenPicture();
    } else {
      LoadNextPicture();
    }
  } catch (...) {
  }
  if (FWaiting) return;
  StartNextTransition();
  UpdateOverlays();
}

void TRunDaskelscreen::SetPaused(bool paused) {
  if (paused == FPaused || !FDisplay) return;
  FPaused = paused;
  if (paused) {
    if (FTimer && FTimer->Enabled()) {
      FTimer->SetEnabled(false);
      FTickDue = true;
    }
  } else if (FTickDue) {
    // The picture gets a whole interval from now.
    FTickDue = false;
    if (FTimer) FTimer->SetEnabled(true);
  }
  UpdateOverlays();
}

void TRunDaskelscreen::SetInfoShown(bool shown) {
  if (shown == FInfoShown) return;
  FInfoShown = shown;
  UpdateOverlays();
}

std::string TRunDaskelscreen::ShownFile() const {
  if (FHistoryAt < 0) return {};
  return FHistory[static_cast<std::size_t>(FHistoryAt)];
}

std::string TRunDaskelscreen::InfoLine() {
  const std::string file = ShownFile();
  if (file.empty()) return {};
  const char delimiter = FOwner.files.PathDelimiter();
  std::string line = ExtractFileName(file, delimiter);
  const std::string folder = ExtractFilePath(file, delimiter);
  if (!folder.empty()) line += "  |  " + folder;
  const std::string date = DateTaken(file);
  if (!date.empty()) line += "  |  " + date;
  if (const auto stamp = FOwner.files.Stamp(file)) {
    char size[32];
    if (stamp->size >= 1024 * 1024)
      std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(stamp->size) / (1024.0 * 1024.0));
    else
      std::snprintf(size, sizeof size, "%u KB", static_cast<unsigned>((stamp->size + 1023) / 1024));
    line += std::string("  |  ") + size;
  }
  return line;
}

void TRunDaskelscreen::UpdateOverlays() {
  if (!FDisplay) return;
  TDaskelscreen& d = *FDisplay;
  const int w = d.Width(), h = d.Height();
  if (w <= 0 || h <= 0) return;
  // Two bars of a pause sign, light on dark so they show on any picture.
  TBitmap mark;
  const int size = std::max(12, std::min(w, h) / 24);
  if (FPaused) {
    mark.SetSize(size, size);
    mark.Fill(RGB(0, 0, 0));
    const int bar = std::max(2, size / 4), inset = std::max(1, size / 6);
    mark.Fill(Rect(inset, inset, inset + bar, size - inset), RGB(255, 255, 255));
    mark.Fill(Rect(size - inset - bar, inset, size - inset, size - inset), RGB(255, 255, 255));
  }
  d.SetOverlay(TDaskelscreen::osPauseMark, w - size - size / 2, size / 2, std::move(mark));

  TBitmap info;
  const std::string line = FInfoShown ? InfoLine() : std::string();
  int infoTop = 0;
  if (!line.empty() && FOwner.textRenderer) {
    TFont font;
    font.Name = FSettings.FontName;
    font.Size = std::max(8, h / 60);
    font.Color = RGB(255, 255, 255);
    const TextExtent extent = FOwner.textRenderer->Measure(font, line);
    const int pad = std::max(4, extent.cy / 3);
    info.SetSize(w, std::min(h, extent.cy + 2 * pad));
    info.Fill(RGB(24, 24, 24));
    FOwner.textRenderer->Draw(info, pad * 2, pad, font, line);
    infoTop = h - info.Height();
  }
  d.SetOverlay(TDaskelscreen::osInfoLine, 0, infoTop, std::move(info));
}

std::string TRunDaskelscreen::NextPictureName() {
  if (SplashTest()) return FSettings.SplashImage;
  const TStringList& list = FSettings.PictureList;
  // Stored pictures are restored into a copy at their tick.
  if (list.empty() || FSettings.ImageEncrypt) return {};
  if (FHistoryAt + 1 < static_cast<int>(FHistory.size())) return FHistory[static_cast<std::size_t>(FHistoryAt + 1)];
  return list[static_cast<std::size_t>(NextIndex(static_cast<int>(list.size()), false))];
}

int TRunDaskelscreen::NextIndex(int count, bool take) {
  if (!FSettings.RandomImage) return FIndex + 1 >= count ? 0 : FIndex + 1;
  // The generator was seeded once at start-up; reseeding it from the clock
  // here would add nothing to a uniform pick.
  if (FSettings.ShuffleDeck) return take ? FDeck.Draw(count, Picks()) : FDeck.Peek(count, Picks());
  if (take) return Picks().Random(count);
  TRandomGenerator ahead = Picks();
  return ahead.Random(count);
}

void TRunDaskelscreen::PrepareAhead() {
  if (!FOwner.decodeAhead || !FDisplay || FWaiting || !FTimer || !FTimer->Enabled() || FTimer->Interval() == 0) return;
  try {
    const std::string name = NextPictureName();
    if (name.empty() || !FOwner.files.FileExists(name)) {
      DropAhead();
      return;
    }
    const TPrepareRequest request = FDisplay->PrepareRequest();
    if (FAhead && FAhead->fileName == name && FAhead->request == request) return;
    StartPreparing(name, request, false);
  } catch (...) {
    // Without a worker the tick loads the picture itself.
  }
}

void TRunDaskelscreen::StartPreparing(const std::string& fileName, const TPrepareRequest& request, bool forTick) {
  DropAhead();
  auto job = std::make_shared<TAhead>();
  job->fileName = fileName;
  job->request = request;
  job->forTick = forTick;
  // Below the frame thread's priority: the transition on screen comes first.
  job->thread = FOwner.threads.StartThread(
      tpLower,
      [job, files = FWorkerFiles](IFrameThread&) {
        // The stamp before the bytes: a write in between makes the stamp
        // stale, and the tick prepares the picture again.
        job->stamp = files->Stamp(job->fileName);
        job->result = PreparePicture(files.get(), job->fileName, job->request, &job->cancel);
      },
      [this, job, files = FWorkerFiles] {
        if (files->Open()) Prepared(job);
      });
  FAhead = std::move(job);
}

void TRunDaskelscreen::Prepared(const std::shared_ptr<TAhead>& job) {
  if (job->abandoned) return;
  job->ready = true;
  if (FWaiting && job == FAhead && FResumeTimer) FResumeTimer->SetEnabled(true);
}

void TRunDaskelscreen::DropAhead() {
  if (!FAhead) return;
  if (!FAhead->ready) {
    FAhead->abandoned = true;
    FAhead->cancel = true;
    if (FAhead->thread) FAhead->thread->Terminate();
  }
  FAhead.reset();
}

void TRunDaskelscreen::LoadPicture(const std::string& fileName) {
  if (!FOwner.decodeAhead) {
    FDisplay->LoadPictureFile(fileName);
    return;
  }
  const TPrepareRequest request = FDisplay->PrepareRequest();
  if (FAhead && (FAhead->fileName != fileName || FAhead->request != request)) DropAhead();
  if (FAhead && FAhead->ready) {
    const std::optional<TFileStamp> now = FOwner.files.Stamp(fileName);
    // Read for this tick, it is as new as the tick can have it, even from
    // a file that is written again faster than it is prepared.
    if (FAhead->forTick || (now && FAhead->stamp && *now == *FAhead->stamp)) {
      std::shared_ptr<TAhead> job = std::move(FAhead);
      FDisplay->PlacePicture(std::move(job->result));
      return;
    }
    // Changed since it was read.
    DropAhead();
  }
  if (!FAhead) {
    try {
      StartPreparing(fileName, request, true);
    } catch (...) {
      FDisplay->LoadPictureFile(fileName);
      return;
    }
  }
  FWaiting = true;
}

void TRunDaskelscreen::ResumeTick() {
  FResumeTimer->SetEnabled(false);
  if (!FWaiting) return;
  FWaiting = false;
  try {
    if (FAhead) LoadPicture(std::string(FAhead->fileName));
  } catch (...) {
  }
  if (FWaiting) return;
  StartNextTransition();
}

bool TRunDaskelscreen::SplashTest() {
  if (!FFirst || !FSettings.ShowSplash || !FOwner.resolveMediaEntry) return false;
  return FOwner.resolveMediaEntry(FSettings.SplashImage);
}

void TRunDaskelscreen::LoadNextPicture() {
  try {
    if (SplashTest()) {
      // The splash picture never carries a caption.
      FDisplay->FCaption.clear();
      Emit({TSlideshowEvent::Load, FSettings.SplashImage});
      LoadPicture(FSettings.SplashImage);
      return;
    }
    const TStringList& list = FSettings.PictureList;
    if (FHistoryAt + 1 < static_cast<int>(FHistory.size())) {
      // Back in what was shown: forward through it before anything new.
      FFileName = FHistory[static_cast<std::size_t>(++FHistoryAt)];
    } else if (!list.empty()) {
      FIndex = NextIndex(static_cast<int>(list.size()), true);
      FFileName = list[static_cast<std::size_t>(FIndex)];
      FHistory.push_back(FFileName);
      if (FHistory.size() > kHistoryLength) FHistory.pop_front();
      FHistoryAt = static_cast<int>(FHistory.size()) - 1;
    }
    LoadChosenPicture();
  } catch (...) {
  }
}

void TRunDaskelscreen::LoadChosenPicture() {
  try {
    if (FFileName.empty()) return;
    if (!FOwner.files.FileExists(FFileName)) {
      Emit({TSlideshowEvent::Missing, FFileName});
      return;
    }
    SetCaption();
    Emit({TSlideshowEvent::Load, FFileName, FDisplay->FCaption});
    if (FSettings.ImageEncrypt)
      LoadRestoredPicture();
    else
      LoadPicture(FFileName);
  } catch (...) {
  }
}

void TRunDaskelscreen::SetCaption() {
  FDisplay->FCaption.clear();
  if (FSettings.ForceHide || FSettings.Position == 0 || FPreview) return;
  const char delimiter = FOwner.files.PathDelimiter();
  const std::string key = ExtractFileName(FFileName, delimiter);
  std::string caption;
  if (FOwner.settingsFile && FOwner.settingsFile->ValueExists("captions", key))
    caption = FOwner.settingsFile->ReadString("captions", key, "");
  else
    caption = NameWithoutExt(FFileName, delimiter);
  // An empty captions entry still means no caption for that picture.
  if (!FSettings.CaptionFormat.empty() && !caption.empty())
    caption = FormatCaption(FSettings.CaptionFormat,
                            TCaptionFields{caption, NameWithoutExt(FFileName, delimiter),
                                           FolderName(FFileName, delimiter), [this] { return DateTaken(); }});
  FDisplay->FCaption = caption;
  if (!caption.empty()) {
    FDisplay->Control().Invalidate();
    FDisplay->Control().Update();
  }
}

std::string TRunDaskelscreen::DateTaken(const std::string& fileName) {
  std::optional<TDate> date;
  if (auto head = FOwner.files.ReadFileStart(fileName, kExifSearchBytes)) {
    if (FSettings.ImageEncrypt) RestoreStoredBytes(*head);
    date = JpegDateTaken(reinterpret_cast<const std::uint8_t*>(head->data()), head->size());
  }
  if (!date) date = FOwner.files.ModifiedDate(fileName);
  if (!date) return {};
  return FOwner.dates ? FOwner.dates->ShortDate(*date) : IsoDate(*date);
}

void TRunDaskelscreen::LoadRestoredPicture() {
  auto data = FOwner.files.ReadFileUpTo(FFileName, kMaxStoredPictureBytes);
  if (!data) return;
  RestoreStoredBytes(*data);
  const std::string copy = CreateRestoredCopy(*data, FileExtension(FFileName));
  if (copy.empty()) return;
  // The copy goes whatever happens while it is loaded.
  const ScopeExit remove([&] { FOwner.files.DeleteFile(copy); });
  FDisplay->LoadPictureFile(copy);
}

// The copy is always a new file: an existing file or link of that name is
// never written through. Beside the program first; when that folder cannot
// take it, in the user's temporary folder, under a fresh name if needed.
std::string TRunDaskelscreen::CreateRestoredCopy(const std::string& data,
                                                 const std::string& extension) {
  const std::string besideProgram = FSettings.ScratchPictureFile + extension;
  if (!FSettings.ScratchPictureFile.empty() && FOwner.files.CreateNewFile(besideProgram, data))
    return besideProgram;
  const std::string temp = FOwner.tempFolder.TempFolder();
  if (temp.empty()) return {};
  const std::string inTemp = temp + kScratchBaseName + extension;
  if (FOwner.files.CreateNewFile(inTemp, data)) return inTemp;
  static const char digits[] = "0123456789abcdef";
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = temp + kScratchBaseName + "-";
    for (int i = 0; i < 8; ++i) name += digits[Random(16)];
    name += extension;
    if (FOwner.files.CreateNewFile(name, data)) return name;
  }
  return {};
}

std::uint8_t TRunDaskelscreen::ChooseStyle() const {
  const TStyleSet& allowed = FSettings.AllowedStyles;
  // Only styles from 1 on are drawn; a set holding none of them (empty, or
  // only style 0) gives style 0 rather than a draw that could never end.
  bool any = false;
  for (int s = 1; s < kStyleCount && !any; ++s) any = allowed.test(static_cast<std::size_t>(s));
  if (!any) return 0;
  for (;;) {
    const int s = Random(kStyleCount - 1) + 1;
    if (allowed.test(static_cast<std::size_t>(s))) return static_cast<std::uint8_t>(s);
  }
}

void TRunDaskelscreen::ShowEmptyMessage() {
  if (FMessageShown || FOwner.emptyMessage.empty() || !FDisplay || !FOwner.textRenderer) return;
  const int w = FDisplay->Width(), h = FDisplay->Height();
  if (w <= 0 || h <= 0) return;
  TFont font;
  font.Name = FSettings.FontName;
  font.Size = std::max(6, h / 45);
  TextExtent extent = FOwner.textRenderer->Measure(font, FOwner.emptyMessage);
  // A long folder name makes the line smaller, not cut.
  if (extent.cx > w * 9 / 10 && extent.cx > 0) {
    font.Size = std::max(4, font.Size * (w * 9 / 10) / extent.cx);
    extent = FOwner.textRenderer->Measure(font, FOwner.emptyMessage);
  }
  const TColor background = FSettings.BackgroundColor;
  font.Color = FSettings.FontColor;
  if (font.Color == background) {
    const int light = RedOf(background) * 3 + GreenOf(background) * 6 + BlueOf(background);
    font.Color = light > 1275 ? RGB(0, 0, 0) : RGB(255, 255, 255);
  }
  TBitmap message(w, h);
  message.Fill(background);
  FOwner.textRenderer->Draw(message, half(w - extent.cx), half(h - extent.cy), font, FOwner.emptyMessage);
  FMessageShown = true;
  FDisplay->FCaption.clear();
  FDisplay->Picture().Assign(std::move(message));
  FDisplay->SetStyle(0);
  FDisplay->SetReverse(false);
  FDisplay->Execute();
}

void TRunDaskelscreen::StartNextTransition() {
  if (FSettings.PictureList.empty()) {
    try {
      ShowEmptyMessage();
    } catch (...) {
    }
    return;
  }
  bool started = false;
  try {
    if (FDisplay->Animating()) FDisplay->Stop();
    if (SplashTest()) {
      FDisplay->Clear();
      FDisplay->Control().Update();
      FDisplay->SetStyle(0);
      FDisplay->SetReverse(false);
    } else {
      const std::uint8_t style = ChooseStyle();
      FDisplay->FRandomPlace = FSettings.RandomPosition;
      FDisplay->SetStyle(style);
      if (FSettings.AllowReverseTransition) FDisplay->SetReverse(Random(3) == 0);
      if (FSettings.ClearOldImage) {
        FDisplay->Clear();
        FDisplay->Control().Update();
      }
    }
    // Execute does nothing without a picture; then no OnComplete will come.
    started = FDisplay->Picture().HasGraphic();
    if (started)
      Emit({TSlideshowEvent::Transition, {}, {}, FDisplay->Style(), FDisplay->Reverse(),
            FDisplay->Step(), FDisplay->Delay()});
    FDisplay->Execute();
  } catch (...) {
    started = false;
  }
  FFirst = false;
  // Nothing will re-arm the timer: go on with the next picture after the
  // interval. Until a picture has shown, an interval of 0 would end the show
  // before it began, so the first-tick delay stands in for it.
  if (!started && FTimer) {
    if (FTimer->Interval() == 0) FTimer->SetInterval(kFirstTickMs);
    ArmTimer();
    PrepareAhead();
  }
  if (FInfoShown) UpdateOverlays();
}

}  // namespace imagesaver
