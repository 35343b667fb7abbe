#pragma once
// The preview window's logic: placed over the whole client area of the host
// window it is a child of (the small monitor of the system's display
// settings), it runs the slideshow in preview form.
#include <memory>
#include <optional>

#include "FullscreenFormP/FullscreenForm.h"
#include "FullscreenFormP/RunDaskelscreen.h"
#include "graphics/Geometry.h"
#include "host/WindowShells.h"

namespace imagesaver {

// Where the form goes inside its host: its client origin on the host's
// client origin (caption and frame above and left of it, so both are
// negative), and large enough to cover the host's window with 10 pixels to
// spare. designed: the form's designed size; designedClient: the client
// size a window of that size has; host: the host's window rectangle.
TFormBounds PreviewBounds(TFormBounds designed, int designedClientWidth, int designedClientHeight, const Rect& host);

class TPreviewForm {
 public:
  static constexpr int kDesignedWidth = 517;
  static constexpr int kDesignedHeight = 392;

  // hostWindow: ParentWindow of the run (0 for none). FormCreate runs here.
  // The port creates the window at the designed size.
  TPreviewForm(IPreviewWindow& window, TSlideshowWindow& slideshow, TWindowHandle hostWindow);
  ~TPreviewForm();
  TPreviewForm(const TPreviewForm&) = delete;
  TPreviewForm& operator=(const TPreviewForm&) = delete;

  void FormCreate();
  void FormShow();

  TRunDaskelscreen* Runner() const { return FRunner.get(); }

 private:
  IPreviewWindow& FWindow;
  TSlideshowWindow& FSlideshow;
  TWindowHandle FHostWindow;
  std::unique_ptr<TRunDaskelscreen> FRunner;
};

}  // namespace imagesaver
