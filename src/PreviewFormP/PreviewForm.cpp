/*
 * Fits the form over its host window when it is constructed, then starts the slideshow runner when
 * it is shown. FormShow keeps an existing runner, so showing again starts no second one.
 */
#include "PreviewFormP/PreviewForm.h"

namespace imagesaver {

TFormBounds PreviewBounds(TFormBounds designed, int designedClientWidth, int designedClientHeight, const Rect& host) {
  TFormBounds b;
  // With a client size of 501 by 353 for the designed 517 by 392, Left is -16 and Top -39; a 200
  // by 150 host then gives a width of 226 and a height of 199.
  b.Top = designedClientHeight - designed.Height;
  b.Left = designedClientWidth - designed.Width;
  b.Width = host.Width() - b.Left + 10;
  b.Height = host.Height() - b.Top + 10;
  return b;
}

TPreviewForm::TPreviewForm(IPreviewWindow& window, TSlideshowWindow& slideshow, TWindowHandle hostWindow)
    : FWindow(window), FSlideshow(slideshow), FHostWindow(hostWindow) {
  FormCreate();
}

TPreviewForm::~TPreviewForm() {
  // The display is stopped while its runner still exists.
  if (FRunner && FRunner->FDisplay) FRunner->FDisplay->Stop();
  FRunner.reset();
}

void TPreviewForm::FormCreate() {
  // Without a host the window stays an ordinary one, of the designed size
  // and where the port put it.
  if (FHostWindow == 0) return;
  const TFormBounds designed{0, 0, kDesignedWidth, kDesignedHeight};
  int clientWidth = 0, clientHeight = 0;
  FWindow.ClientSizeFor(designed.Width, designed.Height, clientWidth, clientHeight);
  const std::optional<Rect> host = FWindow.HostWindowRect();
  if (!host) return;
  FWindow.SetBounds(PreviewBounds(designed, clientWidth, clientHeight, *host));
}

void TPreviewForm::FormShow() {
  FWindow.HideTaskbarWindow();
  if (!FRunner) FRunner = std::make_unique<TRunDaskelscreen>(FSlideshow, true);
}

}  // namespace imagesaver
