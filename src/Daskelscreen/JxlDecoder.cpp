#include "Daskelscreen/JxlDecoder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <jxl/decode.h>

namespace imagesaver {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw PictureError("JPEG XL file: " + why); }

struct Decoder {
  JxlDecoder* d = JxlDecoderCreate(nullptr);
  ~Decoder() { JxlDecoderDestroy(d); }
};

// The colours the decoded pixels are in (the library turns a picture it
// stores in its own colours into the original's where a profile names
// them, else into sRGB): nothing for sRGB, else as an ICC profile, which
// the library makes for named colour spaces too.
void ReadColour(const JxlDecoder* d, ColourInfo& colour) {
  JxlColorEncoding named;
  if (JxlDecoderGetColorAsEncodedProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &named) == JXL_DEC_SUCCESS &&
      named.color_space == JXL_COLOR_SPACE_RGB && named.white_point == JXL_WHITE_POINT_D65 &&
      named.primaries == JXL_PRIMARIES_SRGB && named.transfer_function == JXL_TRANSFER_FUNCTION_SRGB)
    return;
  std::size_t n = 0;
  if (JxlDecoderGetICCProfileSize(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &n) != JXL_DEC_SUCCESS || n == 0 ||
      n > MaxProfileBytes)
    return;
  std::vector<std::uint8_t> profile(n);
  if (JxlDecoderGetColorAsICCProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, profile.data(), n) ==
      JXL_DEC_SUCCESS)
    colour.iccProfile = std::move(profile);
}

}  // namespace

TBitmap DecodeJxl(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit,
                  const std::atomic<bool>* cancel, ColourInfo* colour) {
  if (size == 0) Fail("empty file");
  const JxlSignature signature = JxlSignatureCheck(data, size);
  if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER) Fail("not a JPEG XL file");
  Decoder dec;
  if (!dec.d) Fail("out of memory");
  JxlDecoder* d = dec.d;
  const int events = JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE | (colour ? JXL_DEC_COLOR_ENCODING : 0);
  if (JxlDecoderSubscribeEvents(d, events) != JXL_DEC_SUCCESS ||
      JxlDecoderSetUnpremultiplyAlpha(d, JXL_TRUE) != JXL_DEC_SUCCESS)
    Fail("library mismatch");

  int w = 0, h = 0;
  bool alpha = false;
  JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  std::unique_ptr<std::uint8_t[]> pixels;
  std::size_t pixelBytes = 0;
  // The library decodes what each piece of the file makes decodable and
  // asks for more; between pieces the decode can stop.
  const std::size_t piece = std::clamp<std::size_t>(size / 100, 4096, std::size_t{1} << 20);
  std::size_t fed = 0;
  for (bool done = false; !done;) {
    StopIfCancelled(cancel, "JPEG XL file");
    switch (JxlDecoderProcessInput(d)) {
      case JXL_DEC_NEED_MORE_INPUT: {
        if (fed == size) Fail("file ends early");
        const std::size_t kept = fed == 0 ? 0 : JxlDecoderReleaseInput(d);
        const std::size_t from = fed - kept;
        fed = std::min(size, fed + piece);
        if (JxlDecoderSetInput(d, data + from, fed - from) != JXL_DEC_SUCCESS) Fail("library mismatch");
        if (fed == size) JxlDecoderCloseInput(d);
        break;
      }
      case JXL_DEC_BASIC_INFO: {
        JxlBasicInfo info;
        if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) Fail("damaged header");
        // The picture comes out turned as the file says.
        const bool sideways = info.orientation > JXL_ORIENT_ROTATE_180;
        w = static_cast<int>(std::min<std::uint32_t>(sideways ? info.ysize : info.xsize, INT32_MAX));
        h = static_cast<int>(std::min<std::uint32_t>(sideways ? info.xsize : info.ysize, INT32_MAX));
        alpha = info.alpha_bits > 0;
        CheckDecodedSize(w, h, "JPEG XL file", alpha ? 4 : 3);
        // Extra channels (alpha, depth, spot colours; a file may name
        // thousands) are decoded beside the colours though only alpha
        // shows: every channel together, at a byte a sample, is held to
        // the bound as well.
        const std::uint64_t channels = 3 + std::uint64_t{info.num_extra_channels};
        if (static_cast<std::uint64_t>(w) * h * channels > MaxDecodedBytes) Fail("picture too large");
        format.num_channels = alpha ? 4 : 3;
        break;
      }
      case JXL_DEC_COLOR_ENCODING:
        ReadColour(d, *colour);
        break;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        if (w == 0) Fail("picture before its header");
        std::size_t need = 0;
        if (JxlDecoderImageOutBufferSize(d, &format, &need) != JXL_DEC_SUCCESS ||
            need != static_cast<std::size_t>(w) * h * format.num_channels)
          Fail("picture of another size");
        pixels.reset(new std::uint8_t[need]);
        pixelBytes = need;
        if (JxlDecoderSetImageOutBuffer(d, &format, pixels.get(), need) != JXL_DEC_SUCCESS) Fail("library mismatch");
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        // An animation's first frame, drawn on its canvas, is all it shows.
        done = true;
        break;
      case JXL_DEC_SUCCESS:
        Fail("no picture");
      default:
        Fail("damaged picture");
    }
  }
  if (!pixels || pixelBytes == 0) Fail("no picture");

  TPictureRows rows(w, h, fit);
  const std::size_t stride = static_cast<std::size_t>(w) * format.num_channels;
  for (int y = 0; y < h; ++y) {
    StopIfCancelled(cancel, "JPEG XL file");
    const std::uint8_t* in = pixels.get() + stride * y;
    RedFirstRow(in, rows.Row(y), w, alpha, background);
    rows.Done(y);
  }
  return rows.Finish();
}

}  // namespace imagesaver
