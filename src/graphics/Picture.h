#pragma once
// A picture that may or may not hold a graphic. Every graphic the saver loads
// ends up as a 24-bit bitmap, so that is all a picture holds. Changing it
// fires OnChange, as the display component expects of its pictures.
#include <functional>
#include <memory>

#include "graphics/Bitmap.h"

namespace imagesaver {

class TPicture {
 public:
  bool HasGraphic() const { return bitmap_ != nullptr && !bitmap_->Empty(); }
  int Width() const { return bitmap_ ? bitmap_->Width() : 0; }
  int Height() const { return bitmap_ ? bitmap_->Height() : 0; }

  // The bitmap, created empty on first use (asking keeps what it holds).
  TBitmap& Bitmap() {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return *bitmap_;
  }
  const TBitmap* Graphic() const { return bitmap_.get(); }

  void Assign(const TBitmap& b) {
    bitmap_ = std::make_unique<TBitmap>(b);
    Changed();
  }
  void Assign(TBitmap&& b) {
    bitmap_ = std::make_unique<TBitmap>(std::move(b));
    Changed();
  }
  void Assign(const TPicture& p) {
    // Into the bitmap already held where there is one: a copy of a picture
    // of the same size then needs no new memory.
    if (p.bitmap_ && bitmap_) *bitmap_ = *p.bitmap_;
    else if (p.bitmap_) bitmap_ = std::make_unique<TBitmap>(*p.bitmap_);
    else bitmap_.reset();
    Changed();
  }
  // Puts b into the picture and hands back in b what the picture held.
  void Exchange(TBitmap& b) {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    std::swap(*bitmap_, b);
    Changed();
  }
  void Clear() {
    bitmap_.reset();
    Changed();
  }
  // Tell the owner that the bitmap was drawn on in place.
  void Changed() {
    if (OnChange) OnChange();
  }

  std::function<void()> OnChange;

 private:
  std::unique_ptr<TBitmap> bitmap_;
};

}  // namespace imagesaver
