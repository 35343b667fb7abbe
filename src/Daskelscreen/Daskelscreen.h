#pragma once
// The transition display component: a control that shows one picture and
// replaces it by the next through an animated transition. Every frame is
// composed off screen (RenderFrame) and painted, centred or stretched, over
// a background. The frame loop runs on a pacing thread whose steps execute
// on the main thread, or in-line on the main thread with message pumping.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/PictureFit.h"
#include "Daskelscreen/RenderFrame.h"
#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"
#include "graphics/Picture.h"
#include "graphics/ViewSampler.h"
#include "host/Clock.h"
#include "host/Control.h"
#include "host/FileSystem.h"
#include "host/Text.h"
#include "host/Threads.h"

namespace imagesaver {

enum TBackgroundMode : std::uint8_t { bmNone = 0, bmTiled = 1, bmStretched = 2, bmCentered = 3 };
// What a prepared picture stands on: Color alone, or FBackImage tiled or
// stretched over Color.
enum TBackImageMode : std::uint8_t { biColor = 0, biTiled = 1, biStretched = 2 };

class TCustomDaskelscreen;

using TNotifyEvent = std::function<void(TCustomDaskelscreen& Sender)>;
// Picture: the incoming picture of the running transition; Screen: the frame
// being composed. A handler may draw into either.
using TCustomDrawEvent =
    std::function<void(TCustomDaskelscreen& Sender, TBitmap& Picture, TBitmap& Screen)>;

// Type of the About property; nothing is ever created for it.
class TAbout {};

// The largest rectangle with the aspect of Source that fits Bounds, centred.
Rect FitRect(const Rect& Source, const Rect& Bounds);

// What a loaded picture depends on besides its file: the colour its
// transparent pixels are drawn over and, when it is fitted, the control.
struct TPrepareRequest {
  TColor background = 0;
  bool fit = false;
  FitRequest control;
  // With a fit: a picture that leaves the control uncovered comes with a
  // blurred cover of it for the bars; centred tells where it will be drawn.
  bool blurFill = false;
  bool centred = true;
  // Where a picture's colours are converted to when its file describes
  // them; null leaves every picture as decoded.
  std::shared_ptr<const ColourTarget> colour;
  // Pan-and-zoom by up to this percent: the picture comes prepared as large
  // again as the zoom reaches, beside its fitted self.
  int zoom = 0;
  friend bool operator==(const TPrepareRequest&, const TPrepareRequest&) = default;
};

// A picture file read, decoded and fitted, waiting to be placed on the
// display. Preparing touches nothing but the file, so it may run on any
// thread whose file system allows it.
struct TPreparedPicture {
  std::string fileName;
  TPrepareRequest request;
  bool decoded = false;     // bitmap holds the picture
  bool keepsBitmap = false; // a failed load still leaves Picture a bitmap (see LoadGraphicFile)
  TBitmap bitmap;
  // Control-sized, for blurFill: the blurred cover, with backdropHole (where
  // the centred picture goes) left unwritten; empty when nothing is uncovered.
  TBitmap backdrop;
  Rect backdropHole;
  // With a zoom: the picture fitted to the control enlarged by the zoom.
  TBitmap large;
};
// Once cancel is set, the decode and the fit in progress stop early
// (preparing nothing).
// The zoom's percent is held within these.
constexpr int kPanZoomLeast = 5, kPanZoomMost = 50;
// What a picture is fitted to for its zoom: the control enlarged by it.
FitRequest LargeFit(const TPrepareRequest& request);
TPreparedPicture PreparePicture(IFileSystem* files, const std::string& fileName, const TPrepareRequest& request,
                                const std::atomic<bool>* cancel = nullptr);

class TCustomDaskelscreen : public IControlClient {
 public:
  // The component paints through control, paces by clock and runs its frame
  // thread through threads; all three must outlive it.
  TCustomDaskelscreen(IControl& control, IClock& clock, IThreadHost& threads);
  virtual ~TCustomDaskelscreen();
  TCustomDaskelscreen(const TCustomDaskelscreen&) = delete;
  TCustomDaskelscreen& operator=(const TCustomDaskelscreen&) = delete;

  // ---- properties -------------------------------------------------------
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TBackgroundMode BgMode() const { return FBgMode; }
  void SetBgMode(TBackgroundMode v);
  TPicture& BgPicture() { return FBgPicture; }
  void SetBgPicture(const TPicture& v);
  bool Center() const { return FCenter; }
  void SetCenter(bool v);
  std::uint16_t Delay() const { return FDelay; }
  void SetDelay(std::uint16_t v) { FDelay = v; }
  bool Manual() const { return FManual; }
  void SetManual(bool v);
  TPicture& Picture() { return FPicture; }
  void SetPicture(const TPicture& v);
  bool Reverse() const { return FReverse; }
  void SetReverse(bool v) { FReverse = v; }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool v);
  bool StretchFine() const { return FStretchFine; }
  void SetStretchFine(bool v);
  std::uint16_t Step() const { return FStep; }
  void SetStep(int v);
  TShowStyle Style() const { return FStyle; }
  void SetStyle(TShowStyle v) { FStyle = v; }
  bool Threaded() const { return FThreaded; }
  void SetThreaded(bool v) { FThreaded = v; }
  TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority v) { FThreadPriority = v; }
  std::uint8_t Progress() const { return FProgress; }
  void SetProgress(int v);
  bool Animating() const { return FAnimating; }
  TAbout* About() const { return FAbout; }
  // Fill colour of the control and of new frames.
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  int Width() { return FControl.ClientWidth(); }
  int Height() { return FControl.ClientHeight(); }
  Rect ClientRect() { return Rect(0, 0, Width(), Height()); }

  // ---- events -------------------------------------------------------------
  TNotifyEvent OnChange;
  TNotifyEvent OnProgress;
  TNotifyEvent OnComplete;
  TCustomDrawEvent OnCustomDraw;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TCustomDrawEvent OnBeforeNewFrame;
  TCustomDrawEvent OnAfterNewFrame;

  // ---- operations -------------------------------------------------------
  // Starts a transition from what is on screen to Picture. Threaded, it
  // returns at once; in-line, when the transition has ended or been stopped.
  void Execute();
  // Ends the running transition where it is; no OnComplete.
  void Stop();
  // Forgets the picture on screen.
  void Clear();
  // Marks a rectangle of the picture (picture coordinates) for painting.
  void InvalidatePictureRect(const Rect& R);
  void InvalidatePictureRect(int left, int top, int right, int bottom) {
    InvalidatePictureRect(Rect(left, top, right, bottom));
  }
  void UpdatePictureRect();
  // Composes the area (client coordinates) of FScreenBitmap and draws it on
  // the control's canvas.
  virtual void Paint(const Rect& area);
  void Paint() { Paint(ClientRect()); }
  // Composes the area of a client-sized target from the current state:
  // colour, background, frame. Paint uses it for FScreenBitmap.
  void ComposeScreen(TBitmap& target, const Rect& area);

  // Marks shown over the picture (a pause mark, a line of details): drawn
  // over every composition but never part of a frame, so a transition
  // neither carries them along nor leaves them behind. Client coordinates;
  // an empty bitmap removes the mark.
  enum TOverlaySlot { osPauseMark, osInfoLine, osCount };
  void SetOverlay(TOverlaySlot slot, int x, int y, TBitmap pixels);
  const TBitmap& Overlay(TOverlaySlot slot) const { return FOverlays[slot].pixels; }
  Rect OverlayRect(TOverlaySlot slot) const { return FOverlays[slot].at; }

  // What is on screen and what is being composed, for the sequencer and tests.
  const TBitmap& FrameBitmap() const { return FFrameBitmap; }
  TBitmap& FrameBitmap() { return FFrameBitmap; }
  const TBitmap& ScreenBitmap() const { return FScreenBitmap; }
  const TBitmap* OldBitmap() const { return FOldBitmap.get(); }
  const TBitmap* NewBitmap() const { return FNewBitmap.get(); }
  const Rect& PictureRect() const { return FPictureRect; }
  bool Painting() const { return FPainting; }
  IControl& Control() { return FControl; }

  // ---- messages from the control ------------------------------------------
  void WMPaint(const Rect& updateRect) override;
  bool WMEraseBkgnd() override { return true; }
  void WMSize() override;
  void CMMouseEnter() override;
  void CMMouseLeave() override;

  // =========================================================================
  // Picture loading, background and caption. The preparation options are
  // written directly by the slideshow; the three functions below live with
  // the loaders (PictureLoading.cpp).
  // =========================================================================
  Rect FContentRect{0, 0, 0, 0};     // (0, 0, w, h) of the loaded picture after scaling
  bool FPrepareLoaded = true;        // run the preparation steps after loading
  bool FFitToScreen = false;         // scale the loaded picture to the control
  bool FEnlargeSmall = false;        // with FFitToScreen, scale up pictures that fit
  TPicture FPreviousPicture;         // the previously prepared picture, before its margin
  bool FPadToClient = false;         // margin up to at least the client size
  std::string FCaption;              // caption of the picture being loaded
  TFont FCaptionFont;                // font of the caption
  std::uint8_t FCaptionPosition = 0; // 0 none, 1 below, 2 above, 3 bottom, 4 top, 5 at left/top
  std::int32_t FCaptionLeft = 0;
  std::int32_t FCaptionTop = 0;
  bool FRandomPlace = false;         // a smaller picture goes to a random place
  bool FBlurFill = false;            // fitted, bars show a blurred cover of the picture
  bool FTransparent = false;         // Paint copies the composition transparently
  TColor FTransparentColor = 0;      // the colour left out then
  TBackImageMode FBackImageMode = biColor;
  TPicture FBackImage;               // background of the preparation (not BgPicture)
  // Pictures whose files describe their colours are converted to this
  // (the display's profile, else sRGB); null: no colour management.
  std::shared_ptr<const ColourTarget> FColourTarget;
  // Reached by the loaders; set by whoever creates the component (may stay
  // null where no file is loaded).
  IFileSystem* FFileSystem = nullptr;
  ITextRenderer* FTextRenderer = nullptr;
  // Pan-and-zoom: a standing picture drifts and zooms by up to
  // FPanZoomAmount percent, one step a frame, over FMotionMs.
  bool FPanZoom = false;
  int FPanZoomAmount = 15;
  std::uint32_t FMotionMs = 0;
  // The shortest frame of the motion, whatever Delay says.
  static constexpr std::uint16_t kMotionFrameMs = 16;
  // The views of the standing picture's motion, and where it stands in the
  // frame; steps done of the steps it has. For tools and tests.
  struct TMotionPath {
    TView from, to;
    Rect at;
    int step = 0, steps = 0;
  };
  TMotionPath MotionPath() const;
  bool Moving() const { return static_cast<bool>(FMotionThread); }
  // The standing picture stops where it is (the window closes).
  void StopMotion();

  // Loads and prepares the next picture into Picture; never throws. The
  // same as placing what PreparePicture makes of the file for PrepareRequest().
  void LoadPictureFile(const std::string& fileName);
  // What a picture loaded now would be prepared for.
  TPrepareRequest PrepareRequest();
  // The rest of LoadPictureFile once the file is prepared: into Picture, on
  // the background, captioned, with its covering margin; never throws.
  void PlacePicture(TPreparedPicture&& prepared);
  // Loads a file into target by its extension and flattens it; throws on failure.
  void LoadGraphicFile(TPicture& target, const std::string& fileName);
  // Draws FCaption on a canvas of the control's size.
  void DrawCaption(TBitmap& canvas);
  // =========================================================================

 protected:
  virtual void PictureChanged();
  void BgPictureChanged();
  void SizeToPicture();
  void PrepareTransition();
  void StepFrame();
  void RunFrames();
  void TransitionDone();
  bool Destroying() const { return FDestroying; }

  IControl& FControl;
  IClock& FClock;
  IThreadHost& FThreads;

  TAbout* FAbout = nullptr;
  TPicture FPicture;
  TPicture FBgPicture;
  TBackgroundMode FBgMode = bmTiled;
  bool FAutoSize = true;
  bool FCenter = false;
  bool FStretch = false;
  bool FStretchFine = false;
  bool FThreaded = true;
  TThreadPriority FThreadPriority = tpNormal;
  bool FManual = false;
  TShowStyle FStyle = 101;
  std::uint16_t FStep = 4;
  std::uint16_t FDelay = 30;
  std::uint8_t FProgress = 0;
  bool FReverse = false;
  bool FAnimating = false;
  TBitmap FFrameBitmap;
  std::shared_ptr<IFrameThread> FAnimateThread;
  bool FPainting = false;
  TBitmap FScreenBitmap;
  bool FStopping = false;
  std::unique_ptr<TBitmap> FOldBitmap;
  std::unique_ptr<TBitmap> FNewBitmap;
  // Frame-sized memory kept between pictures. A fresh frame-sized bitmap
  // comes from the system page by page; on a virtual machine that costs a
  // tick tens of milliseconds on the main thread.
  std::unique_ptr<TBitmap> FSpareWorking[2];
  TBitmap FSparePicture;
  std::unique_ptr<TBitmap> WorkingBitmap(int w, int h);
  TBitmap SpareBitmap(int w, int h);
  // Puts b into Picture and keeps the memory of what it held for later.
  void PutPicture(TBitmap&& b);
  Rect FPictureRect;
  TColor FColor = 0;

 private:
  struct ThreadStepResult {
    bool stop = true;
    std::uint16_t delay = 0;
  };
  friend class TAnimateThread;

  bool TransitionComplete() const;
  bool LoopGoesOn(std::uint64_t loop) const;
  void RunInline(std::uint64_t loop);
  ThreadStepResult ThreadStep(std::uint64_t loop);
  void ThreadEnded(std::uint64_t loop);
  void ReleaseWorkingBitmaps();
  void WaitForRetiredThreads();
  Rect FrameDestination();

  bool FDestroying = false;
  struct TOverlay {
    Rect at;
    TBitmap pixels;
  };
  TOverlay FOverlays[osCount];
  // The composition as a frame sees it, without the marks.
  bool FOverlaysHidden = false;
  // Takes the marks out of FScreenBitmap; the next paint puts them back.
  void HideOverlaysOnScreen();
  // Every loop started gets a new number; a loop whose number is no longer
  // current (stopped, held, or replaced by a newer one) ends without acting.
  std::uint64_t FLoopId = 0;
  // Depth of frame-thread steps running on the main thread right now: a Stop
  // from inside one cannot wait for the thread that waits for it.
  int FInThreadStep = 0;
  // Depth of RenderFrame calls: the working bitmaps outlive a Stop made from
  // one of the renderer's events until the frame is finished.
  int FRendering = 0;
  // The last frame rendered completed the transition whatever the
  // direction (style 0 drawn by the component itself).
  bool FFrameCompletes = false;
  // Part of the client area whose composition no longer matches the state
  // without a paint having been asked for; the next paint recomposes it.
  Rect FStaleRect;
  // A picture's motion: its large self, where it stands in the picture, the
  // caption drawn over it and what lies under the caption.
  struct TMotion {
    TBitmap source;
    Rect at;
    TView from, to;
    int step = 0, steps = 0;
    TBitmap captionBase;
    Rect captionRect;
  };
  TMotion FMotion;          // of the picture on screen
  TMotion FIncomingMotion;  // of Picture, until its transition has run
  std::shared_ptr<IFrameThread> FMotionThread;
  std::uint64_t FMotionLoopId = 0;
  void StartMotion();
  // One step on the main thread; answers the delay before the next, 0 at the end.
  std::uint16_t MotionStep(std::uint64_t loop);
  void DrawMotionFrame(const TView& view);
  // Where the caption goes on a control-sized canvas, and its text's extent.
  Rect CaptionRect();
  TextExtent CaptionPlace(int& x, int& y);
  // Draws the incoming picture's start and end views from the show's generator.
  void ChooseMotionPath();
  // Threads left running by a Stop made from inside their own step; they
  // end on their own and are waited for before the component goes away.
  std::vector<std::shared_ptr<IFrameThread>> FRetiredThreads;
};

class TDaskelscreen : public TCustomDaskelscreen {
 public:
  using TCustomDaskelscreen::TCustomDaskelscreen;
};

// The pacing thread of a threaded transition: it measures, sleeps, and runs
// each frame step on the main thread. It touches its component only inside
// those synchronous steps.
class TAnimateThread {
 public:
  TAnimateThread(TCustomDaskelscreen& owner, std::uint64_t loop) : FOwner(owner), FLoop(loop) {}
  void Execute(IFrameThread& self);

 private:
  TCustomDaskelscreen& FOwner;
  std::uint64_t FLoop;
};

}  // namespace imagesaver
