#include "Daskelscreen/AvifDecoder.h"

#include <algorithm>
#include <string>
#include <vector>

#include <avif/avif.h>

#include "Daskelscreen/JpegDecoder.h"

namespace imagesaver {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw PictureError("AVIF file: " + why); }
void Check(avifResult r, const avifDecoder* d) {
  if (r == AVIF_RESULT_OK) return;
  std::string why = avifResultToString(r);
  if (d && d->diag.error[0]) why += std::string(": ") + d->diag.error;
  Fail(why);
}

struct Decoder {
  avifDecoder* d = avifDecoderCreate();
  ~Decoder() { avifDecoderDestroy(d); }
};
struct View {
  avifImage* i = avifImageCreateEmpty();
  ~View() { avifImageDestroy(i); }
};

// The bytes a pixel takes in the planes the library decodes into: a luma
// sample, the chroma samples its subsampling keeps, an alpha sample, each of
// one byte or (above 8 bits) two.
double LibraryBytesPerPixel(const avifImage& image, bool alpha) {
  double samples = 1;
  switch (image.yuvFormat) {
    case AVIF_PIXEL_FORMAT_YUV444: samples += 2; break;
    case AVIF_PIXEL_FORMAT_YUV422: samples += 1; break;
    case AVIF_PIXEL_FORMAT_YUV420: samples += 0.5; break;
    default: break;
  }
  if (alpha) samples += 1;
  return samples * (image.depth > 8 ? 2 : 1);
}

// Rows converted from the library's planes at a time: few enough that a stop
// comes soon, even so that a strip never splits a subsampled chroma row.
constexpr int kStripRows = 16;

}  // namespace

int OrientationOfTurnAndMirror(int quarterTurns, int mirror) {
  // Rows: quarter turns anticlockwise; columns: no mirror, top to bottom,
  // left to right.
  static constexpr int kOrientation[4][3] = {{1, 4, 2}, {8, 5, 7}, {3, 2, 4}, {6, 7, 5}};
  return kOrientation[quarterTurns & 3][mirror < 0 || mirror > 1 ? 0 : mirror + 1];
}

TBitmap DecodeAvif(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit,
                   const std::atomic<bool>* cancel, ColourInfo* colour) {
  if (size == 0) Fail("empty file");
  Decoder dec;
  if (!dec.d) Fail("out of memory");
  avifDecoder& d = *dec.d;
  if (avifCodecName(AVIF_CODEC_CHOICE_DAV1D, AVIF_CODEC_FLAG_CAN_DECODE)) d.codecChoice = AVIF_CODEC_CHOICE_DAV1D;
  d.maxThreads = 1;
  d.ignoreExif = AVIF_TRUE;
  d.ignoreXMP = AVIF_TRUE;
  // Files that leave out a property the standard asks for still show.
  d.strictFlags = AVIF_STRICT_DISABLED;
  // No frame may have more pixels than a picture within the bound; the
  // library passes this on to the AV1 decoder, which refuses larger frames
  // before making them, whatever size the file states elsewhere.
  d.imageSizeLimit = static_cast<std::uint32_t>(MaxDecodedBytes / 3);
  Check(avifDecoderSetIOMemory(&d, data, size), &d);
  Check(avifDecoderParse(&d), &d);
  const avifImage& stated = *d.image;
  const int w = static_cast<int>(std::min<std::uint32_t>(stated.width, INT32_MAX));
  const int h = static_cast<int>(std::min<std::uint32_t>(stated.height, INT32_MAX));
  const bool alpha = d.alphaPresent != 0;
  CheckDecodedSize(w, h, "AVIF file", alpha ? 4 : 3);
  // What the library makes is held to the bound too, before it makes it.
  if (static_cast<double>(w) * h * LibraryBytesPerPixel(stated, alpha) > static_cast<double>(MaxDecodedBytes))
    Fail("picture too large");
  d.imageSizeLimit = static_cast<std::uint32_t>(static_cast<std::uint64_t>(w) * h);
  const avifTransformFlags transforms = stated.transformFlags;
  const int orientation =
      OrientationOfTurnAndMirror(transforms & AVIF_TRANSFORM_IROT ? stated.irot.angle : 0,
                                 transforms & AVIF_TRANSFORM_IMIR ? stated.imir.mode : -1);
  // The AV1 decoder offers no way to stop it: the last chance is before it starts.
  StopIfCancelled(cancel, "AVIF file");
  Check(avifDecoderNextImage(&d), &d);
  const avifImage& image = *d.image;
  if (static_cast<int>(image.width) != w || static_cast<int>(image.height) != h) Fail("picture of another size");
  const bool hasAlpha = alpha && image.alphaPlane;
  if (colour) {
    if (image.icc.size > 0 && image.icc.size <= MaxProfileBytes)
      colour->iccProfile.assign(image.icc.data, image.icc.data + image.icc.size);
    else
      colour->described = DescribeCodePoints(image.colorPrimaries, image.transferCharacteristics);
  }

  TPictureRows rows(w, h, orientation == 1 ? fit : nullptr);
  const unsigned channels = hasAlpha ? 4 : 3;
  std::vector<std::uint8_t> strip(static_cast<std::size_t>(w) * channels * kStripRows);
  for (int top = 0; top < h; top += kStripRows) {
    StopIfCancelled(cancel, "AVIF file");
    const int n = std::min(kStripRows, h - top);
    View view;
    if (!view.i) Fail("out of memory");
    const avifCropRect rect{0, static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(w),
                            static_cast<std::uint32_t>(n)};
    Check(avifImageSetViewRect(view.i, &image, &rect), nullptr);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, view.i);
    rgb.format = hasAlpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    rgb.alphaPremultiplied = AVIF_FALSE;
    rgb.pixels = strip.data();
    rgb.rowBytes = static_cast<std::uint32_t>(w) * channels;
    Check(avifImageYUVToRGB(view.i, &rgb), nullptr);
    for (int y = 0; y < n; ++y) {
      const std::uint8_t* in = strip.data() + static_cast<std::size_t>(rgb.rowBytes) * y;
      if (hasAlpha) FlattenAlphaRow(in, rows.Row(top + y), w, background);
      else std::copy_n(in, static_cast<std::size_t>(w) * 3, rows.Row(top + y));
      rows.Done(top + y);
    }
  }
  if (orientation == 1) return rows.Finish();
  return ShrinkToFit(ApplyOrientation(rows.Finish(), orientation, cancel), fit, cancel);
}

}  // namespace imagesaver
