#include "Daskelscreen/Daskelscreen.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/ScopeExit.h"

namespace imagesaver {

namespace {

// Holds a canvas lock for a scope unless an outer scope on this (the main)
// thread already holds it.
class CanvasLock {
 public:
  explicit CanvasLock(TBitmap& b) : b_(b), owned_(b.TryLock()) {}
  ~CanvasLock() {
    if (owned_) b_.Unlock();
  }
  CanvasLock(const CanvasLock&) = delete;
  CanvasLock& operator=(const CanvasLock&) = delete;

 private:
  TBitmap& b_;
  bool owned_;
};

template <typename T>
class Counter {
 public:
  explicit Counter(T& v) : v_(v) { ++v_; }
  ~Counter() { --v_; }
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;

 private:
  T& v_;
};

}  // namespace

Rect FitRect(const Rect& Source, const Rect& Bounds) {
  const int sw = Source.Width(), sh = Source.Height();
  const int bw = Bounds.Width(), bh = Bounds.Height();
  if (sw <= 0 || sh <= 0 || bw <= 0 || bh <= 0) {
    const int x = Bounds.left + half(std::max(bw, 0)), y = Bounds.top + half(std::max(bh, 0));
    return Rect(x, y, x, y);
  }
  int w, h;
  // bh / sh > bw / sw, compared exactly.
  if (static_cast<std::int64_t>(bh) * sw > static_cast<std::int64_t>(bw) * sh) {
    w = bw;
    h = MulDiv(sh, bw, sw);
  } else {
    h = bh;
    w = MulDiv(sw, bh, sh);
  }
  const int left = Bounds.left + (bw - w) / 2, top = Bounds.top + (bh - h) / 2;
  return Rect(left, top, left + w, top + h);
}

TCustomDaskelscreen::TCustomDaskelscreen(IControl& control, IClock& clock, IThreadHost& threads)
    : FControl(control), FClock(clock), FThreads(threads) {
  FPicture.OnChange = [this] { PictureChanged(); };
  FBgPicture.OnChange = [this] { BgPictureChanged(); };
  FControl.SetClient(this);
  FControl.SetClientSize(100, 100);
}

TCustomDaskelscreen::~TCustomDaskelscreen() {
  FDestroying = true;
  StopMotion();
  if (auto thread = FAnimateThread) {
    thread->Terminate();
    thread->WaitFor();
  }
  FAnimateThread.reset();
  WaitForRetiredThreads();
  FControl.SetClient(nullptr);
  FPicture.OnChange = nullptr;
  FBgPicture.OnChange = nullptr;
}

// ---- properties ------------------------------------------------------------

void TCustomDaskelscreen::SetAutoSize(bool v) {
  if (v == FAutoSize) return;
  FAutoSize = v;
  if (v) SizeToPicture();
}

void TCustomDaskelscreen::SetBgMode(TBackgroundMode v) {
  if (v == FBgMode) return;
  FBgMode = v;
  if (FBgPicture.HasGraphic() && !FPainting) FControl.Invalidate();
}

void TCustomDaskelscreen::SetBgPicture(const TPicture& v) {
  if (!v.HasGraphic()) FBgPicture.Clear();
  else FBgPicture.Assign(v);
}

void TCustomDaskelscreen::SetPicture(const TPicture& v) {
  if (!v.HasGraphic()) FPicture.Clear();
  else FPicture.Assign(v);
}

void TCustomDaskelscreen::SetCenter(bool v) {
  if (v == FCenter) return;
  FCenter = v;
  if (FPicture.HasGraphic()) UpdatePictureRect();
  if (!FFrameBitmap.Empty() && !FPainting) FControl.Invalidate();
}

void TCustomDaskelscreen::SetStretch(bool v) {
  if (v == FStretch) return;
  FStretch = v;
  if (!FFrameBitmap.Empty() && !FPainting) FControl.Invalidate();
}

void TCustomDaskelscreen::SetStretchFine(bool v) {
  if (v == FStretchFine) return;
  FStretchFine = v;
  if (!FFrameBitmap.Empty() && !FPainting) FControl.Invalidate();
}

void TCustomDaskelscreen::SetStep(int v) { FStep = static_cast<std::uint16_t>(std::clamp(v, 1, 100)); }

void TCustomDaskelscreen::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  if (!FPainting) FControl.Invalidate();
}

void TCustomDaskelscreen::SetManual(bool v) {
  if (v == FManual) return;
  FManual = v;
  if (!FAnimating) {
    FProgress = FReverse ? 100 : 0;
  } else if (!v) {
    RunFrames();
  }
}

void TCustomDaskelscreen::SetProgress(int v) {
  v = std::clamp(v, 0, 100);
  if (!FAnimating || v == FProgress || !FOldBitmap || !FNewBitmap) return;
  if (v < FProgress && !FPainting)
    InvalidatePictureRect(0, 0, FFrameBitmap.Width(), FFrameBitmap.Height());
  FProgress = static_cast<std::uint8_t>(v);
  {
    Counter<int> rendering(FRendering);
    CanvasLock lock(FFrameBitmap);
    FrameContext f;
    f.oldBitmap = FOldBitmap.get();
    f.newBitmap = FNewBitmap.get();
    f.frame = &FFrameBitmap;
    f.progress = &FProgress;
    f.style = FStyle;
    f.step = FStep;
    f.painting = FPainting;
    f.invalidate = [this](const Rect& r) { InvalidatePictureRect(r); };
    f.update = [this] { FControl.Update(); };
    TBitmap* incoming = FNewBitmap.get();
    if (OnBeforeNewFrame)
      f.onBeforeNewFrame = [this, incoming] { OnBeforeNewFrame(*this, *incoming, FFrameBitmap); };
    if (OnAfterNewFrame)
      f.onAfterNewFrame = [this, incoming] { OnAfterNewFrame(*this, *incoming, FFrameBitmap); };
    const bool builtInStyleZero = FStyle == 0 && !OnCustomDraw;
    if (OnCustomDraw)
      f.onCustomDraw = [this, incoming] { OnCustomDraw(*this, *incoming, FFrameBitmap); };
    RenderFrame(f);
    // Style 0 drawn by the component itself shows the whole new picture in
    // one frame, whichever way the transition runs.
    if (builtInStyleZero) FFrameCompletes = true;
  }
  if (!FAnimating) ReleaseWorkingBitmaps();
  if (!FDestroying && OnProgress) OnProgress(*this);
}

// ---- transitions -------------------------------------------------------------

void TCustomDaskelscreen::Execute() {
  // Not from inside the renderer's own events: the frame being drawn would
  // change size under it.
  if (FAnimating || FRendering > 0 || !FPicture.HasGraphic()) return;
  // The transition starts from the frame the motion left on screen.
  StopMotion();
  FAnimating = true;
  try {
    PrepareTransition();
    if (!FManual) RunFrames();
  } catch (...) {
    ReleaseWorkingBitmaps();
    FAnimating = false;
    throw;
  }
}

void TCustomDaskelscreen::PrepareTransition() {
  // The outgoing picture comes from the composition on screen; bring it up
  // to the control's size first if it was never painted at this size.
  if (FScreenBitmap.Width() != Width() || FScreenBitmap.Height() != Height()) {
    FScreenBitmap.SetSize(Width(), Height());
    CanvasLock lock(FScreenBitmap);
    ComposeScreen(FScreenBitmap, ClientRect());
  }
  HideOverlaysOnScreen();
  // Where the previous frame showed and the new one will not, a full
  // composition now holds colour and background; the window keeps the old
  // picture there until something repaints it.
  const Rect previousAt = FFrameBitmap.Empty() ? Rect() : FrameDestination().Intersect(ClientRect());
  const int w = FPicture.Width(), h = FPicture.Height();
  FFrameBitmap.SetSize(w, h);
  UpdatePictureRect();
  const Rect nextAt = FrameDestination().Intersect(ClientRect());
  if (previousAt.Intersect(nextAt) != previousAt) FStaleRect = BoundingRect(FStaleRect, previousAt);

  auto outgoing = WorkingBitmap(w, h);
  outgoing->Fill(FColor);
  const Rect source = !FStretch      ? FPictureRect
                      : FStretchFine ? FitRect(FPictureRect, ClientRect())
                                     : ClientRect();
  StretchCopy(*outgoing, outgoing->Bounds(), FScreenBitmap, source);

  auto incoming = WorkingBitmap(w, h);
  incoming->Fill(FColor);
  Draw(*incoming, 0, 0, FPicture.Bitmap());

  // Until the first frame the frame shows what is already on screen there.
  FFrameBitmap = *outgoing;
  FOldBitmap = std::move(outgoing);
  FNewBitmap = std::move(incoming);
  FFrameCompletes = false;
  // Stretched, the outgoing picture went through a scaling both ways and no
  // longer matches the composition pixel for pixel: recompose it at the next
  // paint, so the composition stays what a full one would hold.
  if (FStretch) FStaleRect = BoundingRect(FStaleRect, nextAt);
  SetProgress(FReverse ? 100 : 0);
}

void TCustomDaskelscreen::StepFrame() {
  int v;
  if (FReverse) v = FProgress < FStep ? 0 : FProgress - FStep;
  else v = FProgress + FStep;
  SetProgress(v);
}

bool TCustomDaskelscreen::TransitionComplete() const {
  return FFrameCompletes || (FReverse ? FProgress == 0 : FProgress == 100);
}

bool TCustomDaskelscreen::LoopGoesOn(std::uint64_t loop) const {
  return loop == FLoopId && FAnimating && !FManual && !FStopping && !FDestroying;
}

void TCustomDaskelscreen::RunFrames() {
  std::erase_if(FRetiredThreads, [](const auto& t) { return t->Finished(); });
  const std::uint64_t loop = ++FLoopId;
  if (FAnimateThread) {
    // A loop that was held but has not ended yet: it ends on its own.
    FAnimateThread->Terminate();
    FRetiredThreads.push_back(std::move(FAnimateThread));
  }
  if (FThreaded) {
    FAnimateThread = FThreads.StartThread(
        FThreadPriority,
        [thread = TAnimateThread(*this, loop)](IFrameThread& self) mutable { thread.Execute(self); },
        [this, loop] { ThreadEnded(loop); });
  } else {
    RunInline(loop);
  }
}

void TCustomDaskelscreen::RunInline(std::uint64_t loop) {
  while (LoopGoesOn(loop) && !TransitionComplete()) {
    const std::uint32_t start = FClock.GetTickCount();
    StepFrame();
    if (!LoopGoesOn(loop) || TransitionComplete()) break;
    do {
      FThreads.ProcessMessages();
    } while (LoopGoesOn(loop) && static_cast<std::uint32_t>(FClock.GetTickCount() - start) <= FDelay);
  }
  if (LoopGoesOn(loop) && TransitionComplete()) TransitionDone();
}

TCustomDaskelscreen::ThreadStepResult TCustomDaskelscreen::ThreadStep(std::uint64_t loop) {
  if (!LoopGoesOn(loop) || TransitionComplete()) return {};
  {
    Counter<int> inStep(FInThreadStep);
    StepFrame();
  }
  if (!LoopGoesOn(loop) || TransitionComplete()) return {};
  return {false, FDelay};
}

void TAnimateThread::Execute(IFrameThread& self) {
  IClock& clock = FOwner.FClock;
  while (!self.Terminated()) {
    const std::uint32_t start = clock.GetTickCount();
    TCustomDaskelscreen::ThreadStepResult r;
    self.Synchronize([this, &r] { r = FOwner.ThreadStep(FLoop); });
    // From here on only what this thread owns: the component may be between
    // transitions or going away.
    if (r.stop || self.Terminated()) break;
    const std::uint32_t elapsed = clock.GetTickCount() - start;
    if (elapsed < r.delay) clock.Sleep(r.delay - elapsed);
  }
}

void TCustomDaskelscreen::ThreadEnded(std::uint64_t loop) {
  if (loop != FLoopId || !FAnimating) return;
  TransitionDone();
}

void TCustomDaskelscreen::TransitionDone() {
  if (FAnimateThread) {
    if (!FAnimateThread->Finished()) FRetiredThreads.push_back(FAnimateThread);
    FAnimateThread.reset();
  }
  if (!FStopping && FManual) return;
  FAnimating = false;
  ReleaseWorkingBitmaps();
  // The incoming picture's motion goes on from its start view, where the
  // transition left it; a stopped or reversed one leaves another picture.
  const bool incomingShown = !FStopping && (FFrameCompletes || !FReverse);
  FMotion = incomingShown ? std::move(FIncomingMotion) : TMotion{};
  FIncomingMotion = TMotion{};
  if (incomingShown && !FDestroying) StartMotion();
  if (OnComplete && !FDestroying && !FStopping) OnComplete(*this);
}

void TCustomDaskelscreen::ReleaseWorkingBitmaps() {
  // The renderer still draws from them; SetProgress releases them after it.
  if (FRendering > 0) return;
  if (FNewBitmap) FSpareWorking[0] = std::move(FNewBitmap);
  if (FOldBitmap) FSpareWorking[1] = std::move(FOldBitmap);
}

std::unique_ptr<TBitmap> TCustomDaskelscreen::WorkingBitmap(int w, int h) {
  for (auto& spare : FSpareWorking)
    if (spare) {
      std::unique_ptr<TBitmap> b = std::move(spare);
      b->SetSize(w, h);
      return b;
    }
  return std::make_unique<TBitmap>(w, h);
}

TBitmap TCustomDaskelscreen::SpareBitmap(int w, int h) {
  TBitmap b = std::move(FSparePicture);
  b.SetSize(w, h);
  return b;
}

void TCustomDaskelscreen::PutPicture(TBitmap&& b) {
  FPicture.Exchange(b);
  FSparePicture = std::move(b);
}

void TCustomDaskelscreen::Stop() {
  if (!FAnimating || FStopping) return;
  FStopping = true;
  const ScopeExit reset([this] { FStopping = false; });
  if (auto thread = FAnimateThread) {
    thread->Terminate();
    if (FInThreadStep > 0) {
      // Called from inside the thread's own step: the thread waits for us,
      // so it cannot be waited for. Its loop is no longer current and ends
      // without acting.
      ++FLoopId;
      TransitionDone();
    } else {
      thread->WaitFor();
      if (FAnimating) TransitionDone();
    }
  } else {
    TransitionDone();
  }
}

namespace {

TView Between(const TView& a, const TView& b, double t) {
  return TView{a.left + (b.left - a.left) * t, a.top + (b.top - a.top) * t, a.width + (b.width - a.width) * t,
               a.height + (b.height - a.height) * t};
}

// The pacing of a standing picture's motion: like the transition's frame
// thread, it only measures, sleeps and runs each step on the main thread.
// Each frame is due a delay after the one before was due, so that the
// millisecond clock's rounding and the sleeps' overshoot do not add up; a
// frame that comes late makes up for it by the next one's sleep, and one
// that comes later than a whole frame starts the count again from when it
// ended (no run of frames without pause to catch up).
void RunMotionThread(IFrameThread& self, IClock& clock, const std::function<std::uint16_t()>& step) {
  std::uint32_t due = clock.GetTickCount();
  while (!self.Terminated()) {
    std::uint16_t delay = 0;
    self.Synchronize([&] { delay = step(); });
    if (delay == 0 || self.Terminated()) break;
    due += delay;
    const std::uint32_t now = clock.GetTickCount();
    const auto ahead = static_cast<std::int32_t>(due - now);
    if (ahead > 0) clock.Sleep(static_cast<std::uint32_t>(ahead));
    else if (-ahead >= delay) due = now;
  }
}

}  // namespace

TCustomDaskelscreen::TMotionPath TCustomDaskelscreen::MotionPath() const {
  return TMotionPath{FMotion.from, FMotion.to, FMotion.at, FMotion.step, FMotion.steps};
}

void TCustomDaskelscreen::StartMotion() {
  StopMotion();
  if (FMotion.source.Empty() || FMotion.steps <= 0 || FMotion.at.IsEmpty() ||
      FFrameBitmap.Bounds().Intersect(FMotion.at) != FMotion.at)
    return;
  const std::uint64_t loop = ++FMotionLoopId;
  IClock& clock = FClock;
  FMotionThread = FThreads.StartThread(
      FThreadPriority,
      [this, loop, &clock](IFrameThread& self) {
        RunMotionThread(self, clock, [this, loop] { return MotionStep(loop); });
      },
      nullptr);
}

void TCustomDaskelscreen::StopMotion() {
  ++FMotionLoopId;
  if (!FMotionThread) return;
  // Its step is a no-op from now on; it ends on its own and is waited for
  // with the others before the component goes.
  FMotionThread->Terminate();
  FRetiredThreads.push_back(std::move(FMotionThread));
  FMotionThread.reset();
}

std::uint16_t TCustomDaskelscreen::MotionStep(std::uint64_t loop) {
  if (loop != FMotionLoopId || FAnimating || FDestroying || FMotion.step >= FMotion.steps) return 0;
  if (FFrameBitmap.Bounds().Intersect(FMotion.at) != FMotion.at) return 0;
  ++FMotion.step;
  DrawMotionFrame(Between(FMotion.from, FMotion.to, static_cast<double>(FMotion.step) / FMotion.steps));
  if (FMotion.step >= FMotion.steps) return 0;
  return std::max(FDelay, kMotionFrameMs);
}

void TCustomDaskelscreen::DrawMotionFrame(const TView& view) {
  {
    CanvasLock lock(FFrameBitmap);
    const bool captioned = !FMotion.captionBase.Empty() && FMotion.captionBase.Width() == FFrameBitmap.Width() &&
                           FMotion.captionBase.Height() == FFrameBitmap.Height();
    const Rect caption = captioned ? FMotion.captionRect.Intersect(FFrameBitmap.Bounds()) : Rect();
    // What lay under the caption comes back before the caption is drawn again.
    if (!caption.IsEmpty()) CopyRect(FFrameBitmap, caption.left, caption.top, FMotion.captionBase, caption);
    SampleView(FFrameBitmap, FMotion.at, FMotion.source, view);
    if (captioned) DrawCaption(FFrameBitmap);
    InvalidatePictureRect(captioned ? BoundingRect(FMotion.at, caption) : FMotion.at);
  }
  if (!FPainting) FControl.Update();
}

void TCustomDaskelscreen::WaitForRetiredThreads() {
  while (!FRetiredThreads.empty()) {
    auto thread = std::move(FRetiredThreads.back());
    FRetiredThreads.pop_back();
    thread->Terminate();
    thread->WaitFor();
  }
}

void TCustomDaskelscreen::Clear() {
  if (FAnimating || FFrameBitmap.Empty()) return;
  StopMotion();
  if (!FFrameBitmap.TryLock()) return;
  FFrameBitmap.Unlock();
  FFrameBitmap.Release();
  FControl.Invalidate();
}

// ---- geometry ----------------------------------------------------------------

void TCustomDaskelscreen::UpdatePictureRect() {
  if (FFrameBitmap.Empty()) return;
  FPictureRect = FFrameBitmap.Bounds();
  if (FCenter)
    FPictureRect = FPictureRect.Offset((Width() - FFrameBitmap.Width()) / 2,
                                       (Height() - FFrameBitmap.Height()) / 2);
}

Rect TCustomDaskelscreen::FrameDestination() {
  if (!FStretch) return FPictureRect;
  if (FStretchFine) return FitRect(FPictureRect, ClientRect());
  return ClientRect();
}

void TCustomDaskelscreen::InvalidatePictureRect(const Rect& R) {
  Rect r = R;
  if (FStretch) {
    const int pw = FPictureRect.Width(), ph = FPictureRect.Height();
    if (pw <= 0 || ph <= 0) return;
    const Rect D = FrameDestination();
    r = Rect(D.left + MulDiv(R.left, D.Width(), pw), D.top + MulDiv(R.top, D.Height(), ph),
             D.left + MulDiv(R.right, D.Width(), pw), D.top + MulDiv(R.bottom, D.Height(), ph));
  } else {
    if (FCenter) r = r.Offset(FPictureRect.left, FPictureRect.top);
    r = r.Intersect(FPictureRect);
  }
  if (FDestroying || r.IsEmpty()) return;
  const Point at = FControl.PositionInParent();
  FControl.InvalidateParentRect(r.Offset(at.x, at.y));
}

// ---- painting ----------------------------------------------------------------

void TCustomDaskelscreen::ComposeScreen(TBitmap& target, const Rect& area) {
  const Rect client = ClientRect();
  const Rect a = area.Intersect(client).Intersect(target.Bounds());
  if (a.IsEmpty()) return;
  const bool haveFrame = !FFrameBitmap.Empty();
  const Rect frameAt = haveFrame ? FrameDestination() : Rect();
  const TBitmap* bg = FBgPicture.HasGraphic() ? FBgPicture.Graphic() : nullptr;
  // Colour and background only where the frame, which is opaque, leaves a gap.
  for (const Rect& part : Subtract(a, frameAt)) {
    target.Fill(part, FColor);
    if (bg == nullptr) continue;
    switch (FBgMode) {
      case bmTiled:
        TileDraw(target, client, bg, part);
        break;
      case bmStretched:
        StretchCopyClipped(target, client, *bg, bg->Bounds(), part);
        break;
      case bmCentered: {
        const int x = (client.Width() - bg->Width()) / 2, y = (client.Height() - bg->Height()) / 2;
        const Rect at = Rect(x, y, x + bg->Width(), y + bg->Height()).Intersect(part);
        if (!at.IsEmpty()) CopyRect(target, at.left, at.top, *bg, at.Offset(-x, -y));
        break;
      }
      case bmNone:
        break;
    }
  }
  if (haveFrame) {
    CanvasLock lock(FFrameBitmap);
    if (!FStretch) {
      const Rect at = frameAt.Intersect(a);
      if (!at.IsEmpty())
        CopyRect(target, at.left, at.top, FFrameBitmap, at.Offset(-frameAt.left, -frameAt.top));
    } else {
      StretchCopyClipped(target, frameAt, FFrameBitmap, FFrameBitmap.Bounds(), a);
    }
  }
  if (FOverlaysHidden) return;
  for (const TOverlay& o : FOverlays) {
    const Rect at = o.at.Intersect(a);
    if (!at.IsEmpty()) CopyRect(target, at.left, at.top, o.pixels, at.Offset(-o.at.left, -o.at.top));
  }
}

void TCustomDaskelscreen::SetOverlay(TOverlaySlot slot, int x, int y, TBitmap pixels) {
  TOverlay& o = FOverlays[slot];
  const Rect before = o.at;
  o.pixels = std::move(pixels);
  o.at = o.pixels.Empty() ? Rect() : Rect(x, y, x + o.pixels.Width(), y + o.pixels.Height());
  const Point at = FControl.PositionInParent();
  for (const Rect& r : {before, o.at})
    if (!r.IsEmpty() && !FDestroying) FControl.InvalidateParentRect(r.Offset(at.x, at.y));
  if (!FPainting && !FDestroying) FControl.Update();
}

void TCustomDaskelscreen::HideOverlaysOnScreen() {
  if (FScreenBitmap.Width() != Width() || FScreenBitmap.Height() != Height()) return;
  FOverlaysHidden = true;
  const ScopeExit shown([this] { FOverlaysHidden = false; });
  CanvasLock lock(FScreenBitmap);
  for (const TOverlay& o : FOverlays) {
    if (o.at.IsEmpty()) continue;
    ComposeScreen(FScreenBitmap, o.at);
    FStaleRect = BoundingRect(FStaleRect, o.at.Intersect(ClientRect()));
  }
}

void TCustomDaskelscreen::Paint(const Rect& area) {
  const int w = Width(), h = Height();
  const Rect client(0, 0, w, h);
  Rect dirty = area.Intersect(client);
  if (FScreenBitmap.Width() != w || FScreenBitmap.Height() != h) {
    FScreenBitmap.SetSize(w, h);
    dirty = client;
  }
  // A stretched frame's invalidated rectangle is rounded by MulDiv and may
  // stop one pixel short of the pixels the stretch changed.
  if (FStretch && !dirty.IsEmpty())
    dirty = Rect(dirty.left - 1, dirty.top - 1, dirty.right + 1, dirty.bottom + 1).Intersect(client);
  const Rect compose = BoundingRect(dirty, FStaleRect.Intersect(client));
  FStaleRect = Rect();
  {
    CanvasLock lock(FScreenBitmap);
    ComposeScreen(FScreenBitmap, compose);
  }
  if (!dirty.IsEmpty()) FControl.Present(FScreenBitmap, dirty, FTransparent, FTransparentColor);
}

// ---- messages ----------------------------------------------------------------

void TCustomDaskelscreen::WMPaint(const Rect& updateRect) {
  if (!FControl.IsMainThread() || FPainting) return;
  FPainting = true;
  const ScopeExit reset([this] { FPainting = false; });
  Paint(updateRect);
}

void TCustomDaskelscreen::WMSize() {
  if (FPicture.HasGraphic()) UpdatePictureRect();
  if (!FFrameBitmap.Empty() && !FPainting) FControl.Invalidate();
}

void TCustomDaskelscreen::CMMouseEnter() {
  if (OnMouseEnter) OnMouseEnter(*this);
}

void TCustomDaskelscreen::CMMouseLeave() {
  if (OnMouseLeave) OnMouseLeave(*this);
}

void TCustomDaskelscreen::PictureChanged() {
  if (FDestroying) return;
  if (FPicture.HasGraphic() && FAutoSize) SizeToPicture();
  if (OnChange) OnChange(*this);
}

void TCustomDaskelscreen::BgPictureChanged() {
  if (FDestroying) return;
  if (FBgMode != bmNone && !FPainting) FControl.Invalidate();
}

void TCustomDaskelscreen::SizeToPicture() {
  if (!FPicture.HasGraphic() || FControl.Aligned()) return;
  FControl.SetClientSize(FPicture.Width(), FPicture.Height());
}

}  // namespace imagesaver
