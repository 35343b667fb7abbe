/*
 * Turns the first image of a GIF held in memory into a bitmap, pulling the bytes through a giflib
 * callback. DecodeGif opens the handle, FirstImage walks the records up to an image descriptor
 * while remembering the latest transparency, and ReadImage paints the lines over the background.
 * Images stored in order go row by row through TPictureRows, while interlaced ones need the whole
 * bitmap before they can be fitted. Failures leave as PictureError, and unwinding closes the
 * handle.
 */
#include "Daskelscreen/GifDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace imagesaver {
namespace {

struct Source {
  const std::uint8_t* data;
  std::size_t size, pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<Source*>(gif->UserData);
  // A negative n counts as 0 and the rest of the data is the cap, so pos never passes size; a
  // short count tells giflib the data has ended.
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), s->size - s->pos);
  std::memcpy(out, s->data + s->pos, take);
  s->pos += take;
  return static_cast<int>(take);
}

[[noreturn]] void Fail(const std::string& why) { throw PictureError("GIF file: " + why); }

class Gif {
 public:
  Gif(const std::uint8_t* data, std::size_t size) : source_{data, size, 0} {
    int error = 0;
    // giflib reads the header inside this call, so source_ must already be filled. If it fails,
    // the constructor throws and the destructor does not run, leaving nothing to close.
    gif_ = DGifOpen(&source_, ReadFromMemory, &error);
    if (!gif_) Fail(GifErrorString(error) ? GifErrorString(error) : "cannot open");
  }
  ~Gif() {
    int error = 0;
    DGifCloseFile(gif_, &error);
  }
  // giflib keeps a pointer to source_, and the handle must be closed just once; a copy would break
  // both.
  Gif(const Gif&) = delete;
  Gif& operator=(const Gif&) = delete;

  [[noreturn]] void LibraryFailed() const {
    const char* text = GifErrorString(gif_->Error);
    Fail(text ? text : "damaged file");
  }

  TBitmap FirstImage(TColor background, const FitRequest* fit, const std::atomic<bool>* cancel) {
    // No pixel index is negative, so -1 means nothing is transparent.
    int transparent = -1;
    for (;;) {
      GifRecordType type;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) LibraryFailed();
      if (type == TERMINATE_RECORD_TYPE) Fail("no image");
      if (type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) LibraryFailed();
        // The last graphic control block before the image says which index is transparent.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
          transparent = (block[1] & 1) ? block[4] : -1;
        // The remaining sub-blocks must be read up to the null one, or the next record would be
        // looked for in the middle of this extension.
        while (block) {
          if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) LibraryFailed();
        }
        continue;
      }
      if (type == IMAGE_DESC_RECORD_TYPE) return ReadImage(transparent, background, fit, cancel);
      Fail("unexpected record");
    }
  }

 private:
  TBitmap ReadImage(int transparent, TColor background, const FitRequest* fit, const std::atomic<bool>* cancel) {
    if (DGifGetImageDesc(gif_) == GIF_ERROR) LibraryFailed();
    const GifImageDesc& d = gif_->Image;
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) Fail("empty image");
    // The logical screen, grown to the image where a writer left it too small.
    const std::int64_t w = std::max<std::int64_t>(gif_->SWidth, std::int64_t{d.Left} + d.Width);
    // The 64-bit sum cannot overflow: a screen height of 10 with Top 4 and Height 8 gives 12.
    const std::int64_t h = std::max<std::int64_t>(gif_->SHeight, std::int64_t{d.Top} + d.Height);
    CheckDecodedSize(w, h, "GIF file");
    // The image's own colour table wins over the one shared by the file.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif_->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) Fail("no colour table");

    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    // The next line of the image, at its place in a row of the screen.
    const auto readLine = [&](std::uint8_t* row) {
      if (DGifGetLine(gif_, line.data(), d.Width) == GIF_ERROR) LibraryFailed();
      // Three bytes a pixel: Left 4 starts at byte 12. The row is at least Left + Width pixels
      // wide, so the line fits.
      std::uint8_t* out = row + 3 * d.Left;
      for (int x = 0; x < d.Width; ++x) {
        const int index = line[x];
        // Transparent pixels, and indices the table does not reach, show the background.
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        out[3 * x] = c.Blue;
        out[3 * x + 1] = c.Green;
        out[3 * x + 2] = c.Red;
      }
    };
    if (!d.Interlace) {
      // Lines in order: each row of the screen is whole as it is read.
      TPictureRows rows(static_cast<int>(w), static_cast<int>(h), fit);
      const std::vector<std::uint8_t> back = BackgroundRow(static_cast<int>(w), background);
      for (int y = 0; y < h; ++y) {
        StopIfCancelled(cancel, "GIF file");
        std::uint8_t* row = rows.Row(y);
        // The background goes in first because readLine leaves skipped pixels untouched.
        std::memcpy(row, back.data(), back.size());
        if (y >= d.Top && y < d.Top + d.Height) readLine(row);
        rows.Done(y);
      }
      return rows.Finish();
    }
    // Interlaced images arrive in four passes over the rows.
    TBitmap bitmap(static_cast<int>(w), static_cast<int>(h));
    bitmap.Fill(background);
    // With a height of 10 the passes bring rows 0 and 8, then 4, then 2 and 6, then the odd ones.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int row = kStart[pass]; row < d.Height; row += kStep[pass]) {
        StopIfCancelled(cancel, "GIF file");
        readLine(bitmap.Row(d.Top + row));
      }
    return ShrinkToFit(std::move(bitmap), fit, cancel);
  }

  Source source_;
  GifFileType* gif_ = nullptr;
};

}  // namespace

TBitmap DecodeGif(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit,
                  const std::atomic<bool>* cancel) {
  if (size == 0) Fail("empty file");
  Gif gif(data, size);
  return gif.FirstImage(background, fit, cancel);
}

}  // namespace imagesaver
