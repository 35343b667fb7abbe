#include "Daskelscreen/WebpDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

namespace imagesaver {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw PictureError("WebP file: " + why); }

// The library decodes a picture in one call; handed the file a piece at a
// time, it decodes as far as each piece reaches, and the decode can stop
// between pieces. How much a piece holds depends on the picture (a byte of a
// flat one can make thousands of pixels): the pieces start at a thousandth
// of the file and are halved while one makes more than a hundredth of the
// rows, and doubled while one makes hardly any, so that the calls cost
// little next to the decoding.
void DecodeInto(const std::uint8_t* data, std::size_t size, WEBP_CSP_MODE mode, std::uint8_t* out, std::size_t outSize,
                int stride, int height, const std::atomic<bool>* cancel) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) Fail("library mismatch");
  config.output.colorspace = mode;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out;
  config.output.u.RGBA.stride = stride;
  config.output.u.RGBA.size = outSize;
  struct Decoder {
    WebPIDecoder* d;
    ~Decoder() { WebPIDelete(d); }
  } decoder{WebPIDecode(nullptr, 0, &config)};
  if (!decoder.d) Fail("out of memory");
  constexpr std::size_t kLeast = 16, kMost = 64 << 10;
  std::size_t piece = std::clamp<std::size_t>(size / 1024, kLeast, kMost);
  const int rowsAPiece = std::max(1, height / 100);
  int rows = 0;
  for (std::size_t fed = 0;;) {
    StopIfCancelled(cancel, "WebP file");
    fed = std::min(size, fed + piece);
    // The bytes so far, always from the start: the decoder keeps no copy.
    const VP8StatusCode status = WebPIUpdate(decoder.d, data, fed);
    if (status == VP8_STATUS_OK) return;
    if (status != VP8_STATUS_SUSPENDED) Fail("damaged picture");
    if (fed == size) Fail("file ends early");
    int done = 0;
    if (!WebPIDecGetRGB(decoder.d, &done, nullptr, nullptr, nullptr)) done = rows;
    // Before the first row the pieces keep their size: the headers may be
    // read again with every piece until they are whole.
    if (done - rows > rowsAPiece) piece = std::max(kLeast, piece / 2);
    else if (rows > 0 && done - rows < rowsAPiece / 4) piece = std::min(kMost, piece * 2);
    rows = done;
  }
}

// Pixels the library wrote: rows of width pixels of three bytes (four with
// alpha), to be placed at (left, top) on the canvas.
struct Decoded {
  const std::uint8_t* pixels;
  int left, top, width, height;
  bool alpha;
};

// The rows of a canvas of w x h (the background where nothing was decoded),
// passed on from the top.
TBitmap ToRows(int w, int h, const Decoded& d, TColor background, const FitRequest* fit,
               const std::atomic<bool>* cancel) {
  TPictureRows rows(w, h, fit);
  const std::vector<std::uint8_t> back = BackgroundRow(w, background);
  const std::size_t bytes = d.alpha ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    StopIfCancelled(cancel, "WebP file");
    std::uint8_t* row = rows.Row(y);
    const bool inside = y >= d.top && y < d.top + d.height;
    if (!inside || d.left > 0 || d.width < w) std::memcpy(row, back.data(), back.size());
    if (inside) {
      const std::uint8_t* in = d.pixels + static_cast<std::size_t>(d.width) * bytes * (y - d.top);
      if (d.alpha) FlattenAlphaRow(in, row + 3 * d.left, d.width, background);
      else std::memcpy(row + 3 * d.left, in, static_cast<std::size_t>(d.width) * 3);
    }
    rows.Done(y);
  }
  return rows.Finish();
}

// Room for pixels the library writes, left uninitialised: its pages are
// touched only as rows are decoded, where the decode can stop.
std::unique_ptr<std::uint8_t[]> Room(std::size_t bytes) { return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes]); }

// The first frame of an animation as it shows on the canvas: drawn at its
// place on a transparent canvas, so the rest of it is the background.
TBitmap FirstFrame(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit,
                   const std::atomic<bool>* cancel) {
  const WebPData bytes{data, size};
  struct Demuxer {
    WebPDemuxer* d;
    ~Demuxer() { WebPDemuxDelete(d); }
  } demux{WebPDemux(&bytes)};
  if (!demux.d) Fail("damaged animation");
  const auto w = static_cast<int>(WebPDemuxGetI(demux.d, WEBP_FF_CANVAS_WIDTH));
  const auto h = static_cast<int>(WebPDemuxGetI(demux.d, WEBP_FF_CANVAS_HEIGHT));
  CheckDecodedSize(w, h, "WebP file", 4);
  struct Frame {
    WebPIterator i{};
    ~Frame() { WebPDemuxReleaseIterator(&i); }
  } frame;
  if (!WebPDemuxGetFrame(demux.d, 1, &frame.i)) Fail("damaged animation");
  const WebPIterator& f = frame.i;
  if (f.width <= 0 || f.height <= 0 || f.x_offset < 0 || f.y_offset < 0 || f.x_offset + f.width > w ||
      f.y_offset + f.height > h)
    Fail("frame outside the canvas");
  const std::size_t n = static_cast<std::size_t>(f.width) * f.height * 4;
  const auto bgra = Room(n);
  DecodeInto(f.fragment.bytes, f.fragment.size, MODE_BGRA, bgra.get(), n, f.width * 4, f.height, cancel);
  return ToRows(w, h, {bgra.get(), f.x_offset, f.y_offset, f.width, f.height, true}, background, fit, cancel);
}

// The ICCP chunk of an extended file; plain files have none.
void ReadProfile(const std::uint8_t* data, std::size_t size, ColourInfo* colour) {
  const WebPData bytes{data, size};
  struct Demuxer {
    WebPDemuxer* d;
    ~Demuxer() { WebPDemuxDelete(d); }
  } demux{WebPDemux(&bytes)};
  if (!demux.d || !(WebPDemuxGetI(demux.d, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return;
  struct Chunk {
    WebPChunkIterator i{};
    ~Chunk() { WebPDemuxReleaseChunkIterator(&i); }
  } chunk;
  if (WebPDemuxGetChunk(demux.d, "ICCP", 1, &chunk.i) && chunk.i.chunk.size <= MaxProfileBytes)
    colour->iccProfile.assign(chunk.i.chunk.bytes, chunk.i.chunk.bytes + chunk.i.chunk.size);
}

}  // namespace

TBitmap DecodeWebp(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit,
                   const std::atomic<bool>* cancel, ColourInfo* colour) {
  if (size == 0) Fail("empty file");
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) Fail("not a WebP file or damaged");
  if (colour) ReadProfile(data, size, colour);
  // An animation's frames, and a picture with alpha, are decoded four bytes a pixel.
  CheckDecodedSize(features.width, features.height, "WebP file",
                   features.has_alpha || features.has_animation ? 4 : 3);
  if (features.has_animation) return FirstFrame(data, size, background, fit, cancel);
  const int w = features.width, h = features.height;
  const bool alpha = features.has_alpha;
  if (!alpha && !FitShrinks(w, h, fit)) {
    // Straight into the bitmap that is the result.
    TBitmap bitmap(w, h);
    DecodeInto(data, size, MODE_BGR, bitmap.Bits(), bitmap.ByteSize(), bitmap.Stride(), h, cancel);
    return bitmap;
  }
  const std::size_t n = static_cast<std::size_t>(w) * h * (alpha ? 4 : 3);
  const auto pixels = Room(n);
  DecodeInto(data, size, alpha ? MODE_BGRA : MODE_BGR, pixels.get(), n, w * (alpha ? 4 : 3), h, cancel);
  return ToRows(w, h, {pixels.get(), 0, 0, w, h, alpha}, background, fit, cancel);
}

}  // namespace imagesaver
