// Loading a picture file into the display and preparing it for the screen:
// decoder by extension, fit, background, caption and the covering margin.
#include <algorithm>

#include "Daskelscreen/Daskelscreen.h"
#include "Daskelscreen/PictureFit.h"
#include "Daskelscreen/PictureFormats.h"
#include "base/ScopeExit.h"
#include "graphics/Random.h"

namespace imagesaver {
namespace {

// Files larger than this are not read at all: no picture within the decoded
// bound needs more (a 32-bit bitmap of 256 MB of pixels is 342 MB).
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{512} << 20;

std::string ReadWhole(IFileSystem* files, const std::string& fileName) {
  if (!files) throw PictureError("no file system");
  auto data = files->ReadFileUpTo(fileName, kMaxFileBytes);
  if (!data) throw PictureError("cannot read " + fileName);
  return std::move(*data);
}

// Decodes by format; pictures with transparency come out already drawn over
// the background. With a fit, a decoder may hand back the fitted picture.
TBitmap DecodeFile(IFileSystem* files, const std::string& fileName, const PictureFormat* format,
                   const DecodeRequest& request) {
  if (!format) throw PictureError("unknown picture type: " + fileName);
  const std::string data = ReadWhole(files, fileName);
  return format->decode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), request);
}

// Colours a file describes become the target's. A profile the conversion
// cannot use leaves the picture as decoded; only a cancel stops the work.
void ManageColours(TBitmap& b, const ColourInfo& colour, const ColourTarget* target,
                   const std::atomic<bool>* cancel) {
  if (!target || colour.Empty()) return;
  try {
    ConvertColours(b, colour, *target, cancel);
  } catch (...) {
    if (Cancelled(cancel)) throw;
  }
}

}  // namespace

FitRequest LargeFit(const TPrepareRequest& request) {
  if (request.zoom <= 0) return request.control;
  FitRequest large = request.control;
  large.width = MulDiv(large.width, 100 + request.zoom, 100);
  large.height = MulDiv(large.height, 100 + request.zoom, 100);
  return large;
}

TPreparedPicture PreparePicture(IFileSystem* files, const std::string& fileName, const TPrepareRequest& request,
                                const std::atomic<bool>* cancel) {
  TPreparedPicture p;
  p.fileName = fileName;
  p.request = request;
  const PictureFormat* format = FormatOfFile(fileName);
  p.keepsBitmap = format && format->keepsBitmapOnFailure;
  try {
    ColourInfo colour;
    // With a zoom the decoder keeps the detail the zoom will show.
    const FitRequest large = LargeFit(request);
    const DecodeRequest decode{request.background, request.fit ? &large : nullptr, cancel,
                               request.colour ? &colour : nullptr};
    TBitmap b = DecodeFile(files, fileName, format, decode);
    if (request.fit && request.zoom > 0) {
      const TSize size = FitSize(b.Width(), b.Height(), large);
      p.large = size.cx != b.Width() || size.cy != b.Height() ? ResampleArea(b, size.cx, size.cy, cancel) : b;
    }
    if (request.fit) {
      const TSize size = FitSize(b.Width(), b.Height(), request.control);
      if (size.cx != b.Width() || size.cy != b.Height()) b = ResampleArea(b, size.cx, size.cy, cancel);
    }
    // After the fit: a fitted picture has a fraction of the pixels of a
    // large photo, and averaging before the conversion instead of after it
    // shows only where colours change sharply, and there by little.
    ManageColours(b, colour, request.colour.get(), cancel);
    if (!p.large.Empty()) ManageColours(p.large, colour, request.colour.get(), cancel);
    if (request.fit) {
      const int W = request.control.width, H = request.control.height;
      if (request.blurFill && W > 0 && H > 0 && (b.Width() < W || b.Height() < H)) {
        p.backdrop.SetSize(W, H);
        if (request.centred)
          p.backdropHole = Rect(0, 0, b.Width(), b.Height()).Offset(half(W - b.Width()), half(H - b.Height()));
        FillBlurredCover(p.backdrop, b, p.backdropHole, cancel);
      }
    }
    p.bitmap = std::move(b);
    p.decoded = true;
  } catch (...) {
    // A file that cannot be read or decoded prepares nothing; placing it
    // leaves Picture as it was.
    p.bitmap.Release();
  }
  return p;
}

TPrepareRequest TCustomDaskelscreen::PrepareRequest() {
  TPrepareRequest r;
  r.background = FColor;
  r.fit = FPrepareLoaded && FFitToScreen;
  if (r.fit) r.control = FitRequest{Width(), Height(), FEnlargeSmall};
  r.blurFill = r.fit && FBlurFill;
  r.centred = !FRandomPlace;
  r.colour = FColourTarget;
  if (r.fit && FPanZoom) r.zoom = std::clamp(FPanZoomAmount, kPanZoomLeast, kPanZoomMost);
  return r;
}

void TCustomDaskelscreen::LoadGraphicFile(TPicture& target, const std::string& fileName) {
  const PictureFormat* format = FormatOfFile(fileName);
  // These decoders write into the bitmap the picture holds, created (empty)
  // if there is none; a failure keeps what it held.
  if (format && format->keepsBitmapOnFailure) target.Bitmap();
  ColourInfo colour;
  TBitmap b = DecodeFile(FFileSystem, fileName, format,
                         DecodeRequest{FColor, nullptr, nullptr, FColourTarget ? &colour : nullptr});
  ManageColours(b, colour, FColourTarget.get(), nullptr);
  target.Assign(std::move(b));
}

void TCustomDaskelscreen::LoadPictureFile(const std::string& fileName) {
  PlacePicture(PreparePicture(FFileSystem, fileName, PrepareRequest()));
}

void TCustomDaskelscreen::PlacePicture(TPreparedPicture&& prepared) {
  try {
    if (!prepared.decoded) {
      if (prepared.keepsBitmap) FPicture.Bitmap();
      return;
    }
    PutPicture(std::move(prepared.bitmap));
    FIncomingMotion = TMotion{};
    if (!FPrepareLoaded) return;
    TBitmap backdrop = std::move(prepared.backdrop);
    bool blurred = false;
    // Where the picture itself lies in Picture as it is composed.
    Point contentAt{0, 0};
    const bool moving = FPanZoom && !prepared.large.Empty() && FMotionMs > 0;
    if (moving) {
      FIncomingMotion.source = std::move(prepared.large);
      ChooseMotionPath();
      // The picture enters at the motion's start view.
      SampleView(FPicture.Bitmap(), FPicture.Bitmap().Bounds(), FIncomingMotion.source, FIncomingMotion.from);
    }

    FContentRect = Rect(0, 0, FPicture.Width(), FPicture.Height());

    // On the background: a picture smaller than the control may go to a
    // random place; a background image always gives a control-sized picture.
    {
      const int W = Width(), H = Height(), PW = FPicture.Width(), PH = FPicture.Height();
      const bool randomPlace = FRandomPlace && (PW < W || PH < H);
      if (backdrop.Width() != W || backdrop.Height() != H) backdrop.Release();
      if (randomPlace || FBackImageMode != biColor || !backdrop.Empty()) {
        TBitmap b;
        if (backdrop.Empty()) {
          b = SpareBitmap(W, H);
          b.Fill(FColor);
          const TBitmap* back = FBackImage.HasGraphic() ? FBackImage.Graphic() : nullptr;
          if (FBackImageMode == biTiled && back)
            TileDraw(b, b.Bounds(), back);
          else if (FBackImageMode == biStretched && back)
            b = ResampleArea(*back, W, H);
        }
        const int x = randomPlace ? Random(W - PW) : half(W - PW);
        const int y = randomPlace ? Random(H - PH) : half(H - PH);
        if (!backdrop.Empty()) {
          b = std::move(backdrop);
          // Prepared for another place: the part left for it is filled too.
          const Rect hole = prepared.backdropHole;
          if (!hole.IsEmpty() && hole != Rect(x, y, x + PW, y + PH)) FillBlurredCover(b, FPicture.Bitmap());
          blurred = true;
        }
        Draw(b, x, y, FPicture.Bitmap());
        contentAt = Point{x, y};
        PutPicture(std::move(b));
      }
    }

    if (!FCaption.empty() && FCaptionPosition != 0) {
      const int W = Width(), H = Height();
      TBitmap b = SpareBitmap(W, H);
      b.Fill(FColor);
      const int x = half(W - FPicture.Width()), y = half(H - FPicture.Height());
      Draw(b, x, y, FPicture.Bitmap());
      contentAt = Point{contentAt.x + x, contentAt.y + y};
      // A moving picture's frames draw the caption again over the motion.
      if (moving) {
        FIncomingMotion.captionBase = b;
        FIncomingMotion.captionRect = CaptionRect();
      }
      DrawCaption(b);
      PutPicture(std::move(b));
    }

    if (!FPreviousPicture.Graphic()) FPreviousPicture.Assign(FPicture);

    // The covering margin: the next transition takes its outgoing picture
    // from the area the new picture covers, so a picture smaller than its
    // predecessor is centred on Color at least as large as it, plus 3.
    if (FBackImageMode == biColor) {
      const int PW = FPicture.Width(), PH = FPicture.Height();
      const Rect T = FPadToClient ? ClientRect()
                                  : Rect(0, 0, FPreviousPicture.Width(), FPreviousPicture.Height());
      // A picture on its blurred cover fills the control already; the
      // preview pads it as it pads any picture that fills it.
      const bool needed = FPadToClient || (!blurred && (T.Width() > PW || T.Height() > PH));
      TBitmap b;
      if (needed) {
        b = SpareBitmap(std::max(T.Width(), PW) + 3, std::max(T.Height(), PH) + 3);
        b.Fill(FColor);
        const int x = half(b.Width() - PW) + 1, y = half(b.Height() - PH) + 1;
        Draw(b, x, y, FPicture.Bitmap());
        contentAt = Point{contentAt.x + x, contentAt.y + y};
      }
      FPreviousPicture.Assign(FPicture);
      if (needed) PutPicture(std::move(b));
    }
    if (moving) {
      FIncomingMotion.at = FContentRect.Offset(contentAt.x, contentAt.y);
      // A caption drawn on a canvas the margin moved is not drawn again.
      if (FIncomingMotion.captionBase.Width() != FPicture.Width() ||
          FIncomingMotion.captionBase.Height() != FPicture.Height())
        FIncomingMotion.captionBase.Release();
    }
  } catch (...) {
    // A picture that cannot be loaded or prepared leaves Picture as far as
    // it got; the show goes on with it.
    FIncomingMotion = TMotion{};
  }
}

void TCustomDaskelscreen::ChooseMotionPath() {
  TMotion& m = FIncomingMotion;
  const double w = m.source.Width(), h = m.source.Height();
  const double amount = std::clamp(FPanZoomAmount, kPanZoomLeast, kPanZoomMost) / 100.0;
  // The zoomed end shows 1 / zoom of the picture; the whole picture is the
  // other end, so no view ever reaches beyond the picture.
  const double zoom = 1.0 + amount * (50 + Random(51)) / 100.0;
  const TView whole{0, 0, w, h};
  auto zoomedAt = [&](double ax, double ay, double z) {
    const double vw = w / z, vh = h / z;
    return TView{(w - vw) * ax, (h - vh) * ay, vw, vh};
  };
  const bool portraitOnLandscape = FPicture.Height() > FPicture.Width() && Width() > Height();
  if (portraitOnLandscape) {
    // Along its long side: from one end to the other, held at the full zoom.
    const double z = 1.0 + amount;
    const bool down = Random(2) == 0;
    m.from = zoomedAt(0.5, down ? 0.0 : 1.0, z);
    m.to = zoomedAt(0.5, down ? 1.0 : 0.0, z);
  } else {
    // Towards a corner or the middle of an edge.
    static constexpr double kAnchors[8][2] = {{0, 0}, {0.5, 0}, {1, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {0.5, 1}, {1, 1}};
    const auto& anchor = kAnchors[Random(8)];
    const TView zoomed = zoomedAt(anchor[0], anchor[1], zoom);
    const bool zoomIn = Random(2) == 0;
    m.from = zoomIn ? whole : zoomed;
    m.to = zoomIn ? zoomed : whole;
  }
  m.step = 0;
  m.steps = std::max<int>(1, static_cast<int>(FMotionMs / std::max(FDelay, kMotionFrameMs)));
}

Rect TCustomDaskelscreen::CaptionRect() {
  if (FCaption.empty() || FCaptionPosition == 0 || !FTextRenderer) return Rect();
  int x = 0, y = 0;
  const TextExtent text = CaptionPlace(x, y);
  // Room for the glyphs' overhang either side of their cell.
  const int pad = std::max(2, text.cy / 4);
  return Rect(x - pad, y - pad, x + text.cx + pad, y + text.cy + pad);
}

void TCustomDaskelscreen::DrawCaption(TBitmap& canvas) {
  if (FCaption.empty() || FCaptionPosition == 0 || !FTextRenderer) return;
  // All drawing happens on the main thread; a canvas that is already locked
  // here is held by our own caller.
  const bool locked = canvas.TryLock();
  const ScopeExit unlock([&canvas, locked] {
    if (locked) canvas.Unlock();
  });

  int x = 0, y = 0;
  CaptionPlace(x, y);
  FTextRenderer->Draw(canvas, x, y, FCaptionFont, FCaption);
}

TextExtent TCustomDaskelscreen::CaptionPlace(int& x, int& y) {
  const int W = Width(), H = Height();
  const TextExtent text = FTextRenderer->Measure(FCaptionFont, FCaption);
  if (FCaptionPosition == 5) {
    x = std::max(FCaptionLeft, 0);
    y = std::max(FCaptionTop, 0);
    if (x > W) x = W - text.cx;
    if (y > H) y = H - text.cy;
  } else {
    const int CH = FContentRect.Height(), M = text.cy + 10;
    x = half(W - text.cx);
    y = half(H - CH);
    switch (FCaptionPosition) {
      case 1: y = y + CH + 10; break;  // below the picture
      case 2: y = y - M; break;        // above it
      case 4: y = 10; break;           // top of the control
      default: y = H - M; break;       // bottom of the control
    }
    y = std::min(std::max(y, 10), H - M);
    if (x < 0) x = 0;
  }
  return text;
}

}  // namespace imagesaver
