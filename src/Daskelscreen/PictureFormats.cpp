/*
 * Ties file extensions and search masks to the decoders built into the program. Each table row
 * joins a format's name lists to a small adaptor, and the adaptors share one signature, so a
 * caller can pick a row by file name or walk the whole table and decode without knowing the
 * format. The build switches decide which of the newer formats have a row. The table is constant,
 * so lookups share no changing state.
 */
#include "Daskelscreen/PictureFormats.h"

#include <array>

#include "Daskelscreen/BmpReader.h"
#include "Daskelscreen/GifDecoder.h"
#include "Daskelscreen/JpegDecoder.h"
#include "Daskelscreen/PngDecoder.h"
#include "Daskelscreen/WebpDecoder.h"
#include "base/AsciiText.h"
#if IMAGESAVER_HEIF
#include "Daskelscreen/HeifDecoder.h"
#endif
#if IMAGESAVER_AVIF
#include "Daskelscreen/AvifDecoder.h"
#endif
#if IMAGESAVER_JXL
#include "Daskelscreen/JxlDecoder.h"
#endif

namespace imagesaver {
namespace {

using Names = std::string_view;

// Extensions are written in upper case with their dot, because FormatOfFile compares them exactly
// with the upper-cased one: photo.jpeg gives .JPEG and matches the second entry here. A lower-case
// entry would not match.
constexpr Names kJpegExtensions[] = {".JPG", ".JPEG"};
constexpr Names kJpegMasks[] = {"*.jpg"};
constexpr Names kGifExtensions[] = {".GIF"};
constexpr Names kGifMasks[] = {"*.gif"};
constexpr Names kBmpExtensions[] = {".BMP"};
constexpr Names kBmpMasks[] = {"*.bmp"};
constexpr Names kPngExtensions[] = {".PNG"};
constexpr Names kPngMasks[] = {"*.png"};
constexpr Names kWebpExtensions[] = {".WEBP"};
constexpr Names kWebpMasks[] = {"*.webp"};
#if IMAGESAVER_HEIF
constexpr Names kHeifExtensions[] = {".HEIC", ".HEIF"};
constexpr Names kHeifMasks[] = {"*.heic", "*.heif"};
#endif
#if IMAGESAVER_AVIF || IMAGESAVER_AVIF_THROUGH_HEIF
// Needed by either route to AVIF. With both switches on, the table takes DecodeAvif, so the format
// still has one row; the other route borrows the Heif adaptor and so needs IMAGESAVER_HEIF too.
constexpr Names kAvifExtensions[] = {".AVIF"};
constexpr Names kAvifMasks[] = {"*.avif"};
#endif
#if IMAGESAVER_JXL
constexpr Names kJxlExtensions[] = {".JXL"};
constexpr Names kJxlMasks[] = {"*.jxl"};
#endif

TBitmap Jpeg(const std::uint8_t* d, std::size_t n, const DecodeRequest& r) {
  return DecodeJpeg(d, n, r.fit, r.cancel, r.colour);
}
// No colour is passed on, so r.colour stays as the caller set it; the same holds for Bmp.
TBitmap Gif(const std::uint8_t* d, std::size_t n, const DecodeRequest& r) {
  return DecodeGif(d, n, r.background, r.fit, r.cancel);
}
TBitmap Bmp(const std::uint8_t* d, std::size_t n, const DecodeRequest& r) { return ReadBmp(d, n, r.fit, r.cancel); }
TBitmap Png(const std::uint8_t* d, std::size_t n, const DecodeRequest& r) {
  return DecodePng(d, n, r.background, r.fit, r.cancel, r.colour);
}
TBitmap Webp(const std::uint8_t* d, std::size_t n, const DecodeRequest& r) {
  return DecodeWebp(d, n, r.background, r.fit, r.cancel, r.colour);
}
#if IMAGESAVER_HEIF
TBitmap Heif(const std::uint8_t* d, std::size_t n, const DecodeRequest& r) {
  return DecodeHeif(d, n, r.background, r.fit, r.cancel, r.colour);
}
#endif
#if IMAGESAVER_AVIF
TBitmap Avif(const std::uint8_t* d, std::size_t n, const DecodeRequest& r) {
  return DecodeAvif(d, n, r.background, r.fit, r.cancel, r.colour);
}
#endif
#if IMAGESAVER_JXL
TBitmap Jxl(const std::uint8_t* d, std::size_t n, const DecodeRequest& r) {
  return DecodeJxl(d, n, r.background, r.fit, r.cancel, r.colour);
}
#endif

// JPEG, GIF and BMP in the order folders have always been searched; the
// newer formats after them.
constexpr PictureFormat kFormats[] = {
    {"JPEG", kJpegExtensions, kJpegMasks, Jpeg, true},
    {"GIF", kGifExtensions, kGifMasks, Gif, true},
    {"BMP", kBmpExtensions, kBmpMasks, Bmp, false},
    {"PNG", kPngExtensions, kPngMasks, Png, false},
    {"WebP", kWebpExtensions, kWebpMasks, Webp, false},
#if IMAGESAVER_HEIF
    {"HEIC", kHeifExtensions, kHeifMasks, Heif, false},
#endif
#if IMAGESAVER_AVIF
    {"AVIF", kAvifExtensions, kAvifMasks, Avif, false},
#elif IMAGESAVER_AVIF_THROUGH_HEIF
    // libheif with its AV1 decoder: the primary picture, as for HEIC.
    {"AVIF", kAvifExtensions, kAvifMasks, Heif, false},
#endif
#if IMAGESAVER_JXL
    {"JPEG XL", kJxlExtensions, kJxlMasks, Jxl, false},
#endif
};

}  // namespace

// The span views a static table, so it and pointers to its rows stay valid while the program runs.
std::span<const PictureFormat> PictureFormats() { return kFormats; }

const PictureFormat* FormatOfFile(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  for (const PictureFormat& f : kFormats)
    for (std::string_view e : f.extensions)
      if (ext == e) return &f;
  // An unknown extension ends here, and so does that of a format switched off in this build, such
  // as .JXL without IMAGESAVER_JXL.
  return nullptr;
}

}  // namespace imagesaver
