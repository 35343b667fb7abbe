#include "Daskelscreen/WebpDecoder.h"

#include <string>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

namespace imagesaver {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw PictureError("WebP file: " + why); }

TBitmap FromBgra(const std::uint8_t* bgra, int width, int height, int stride, TColor background) {
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    FlattenAlphaRow(bgra + static_cast<std::size_t>(stride) * y, bitmap.Row(y), width, background);
  return bitmap;
}

// The first frame of an animation as it shows on the canvas.
TBitmap FirstFrame(const std::uint8_t* data, std::size_t size, TColor background) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) Fail("library mismatch");
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const WebPData bytes{data, size};
  struct Decoder {
    WebPAnimDecoder* d;
    ~Decoder() { WebPAnimDecoderDelete(d); }
  } decoder{WebPAnimDecoderNew(&bytes, &options)};
  if (!decoder.d) Fail("damaged animation");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.d, &info)) Fail("damaged animation");
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (info.frame_count < 1 || !WebPAnimDecoderGetNext(decoder.d, &canvas, &timestamp) || !canvas)
    Fail("damaged animation");
  const int w = static_cast<int>(info.canvas_width), h = static_cast<int>(info.canvas_height);
  return FromBgra(canvas, w, h, w * 4, background);
}

}  // namespace

TBitmap DecodeWebp(const std::uint8_t* data, std::size_t size, TColor background) {
  if (size == 0) Fail("empty file");
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) Fail("not a WebP file or damaged");
  // The animation decoder holds a four-byte canvas; so does a picture with alpha.
  CheckDecodedSize(features.width, features.height, "WebP file",
                   features.has_alpha || features.has_animation ? 4 : 3);
  if (features.has_animation) return FirstFrame(data, size, background);
  const int w = features.width, h = features.height;
  if (!features.has_alpha) {
    TBitmap bitmap(w, h);
    if (!WebPDecodeBGRInto(data, size, bitmap.Bits(), bitmap.ByteSize(), bitmap.Stride())) Fail("damaged picture");
    return bitmap;
  }
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(w) * h * 4);
  if (!WebPDecodeBGRAInto(data, size, bgra.data(), bgra.size(), w * 4)) Fail("damaged picture");
  return FromBgra(bgra.data(), w, h, w * 4, background);
}

}  // namespace imagesaver
