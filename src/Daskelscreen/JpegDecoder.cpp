#include "Daskelscreen/JpegDecoder.h"

#include "Daskelscreen/Exif.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace imagesaver {
namespace {

// libjpeg reports errors through a callback that must not return; it jumps
// back to the guard around the call. Only plain data lives between a guard
// and the library, so the jump skips no destructor.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int warnings;
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Scan data that ends early or cannot be decoded makes a damaged file, not a
// picture with a grey bottom; a stream that keeps producing other warnings
// is not worth decoding to its end.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
      ++err->warnings > 1000)
    ErrorExit(cinfo);
}

void OutputMessage(j_common_ptr) {}

struct ProgressManager {
  jpeg_progress_mgr pub;
  const std::atomic<bool>* cancel;
};

// Damaged progressive files can declare endless scans; a decode nobody
// waits for any more ends early.
void Progress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  const auto* progress = reinterpret_cast<const ProgressManager*>(cinfo->progress);
  if (progress->cancel && progress->cancel->load(std::memory_order_relaxed)) {
    std::strcpy(reinterpret_cast<ErrorManager*>(cinfo->err)->message, "cancelled");
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
  }
  if (d->input_scan_number > 500) {
    cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;
    ErrorExit(cinfo);
  }
}

// libjpeg's own working memory (coefficient buffers of progressive files)
// is bounded as well.
constexpr long kMaxLibraryMemory = 512L << 20;

struct Session {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  ProgressManager progress;
  bool created = false;

  Session() {
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&err, 0, sizeof err);
    std::memset(&progress, 0, sizeof progress);
  }
  ~Session() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  [[noreturn]] void Fail() const { throw PictureError(std::string("JPEG file: ") + err.message); }
};

// The steps under a guard. Each returns false after a library error.
bool OpenAndReadHeader(Session* s, const std::uint8_t* data, std::size_t size, bool withProfile = false) {
  s->cinfo.err = jpeg_std_error(&s->err.pub);
  s->err.pub.error_exit = ErrorExit;
  s->err.pub.emit_message = EmitMessage;
  s->err.pub.output_message = OutputMessage;
  if (setjmp(s->err.jump)) return false;
  jpeg_create_decompress(&s->cinfo);
  s->created = true;
  s->cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
  s->progress.pub.progress_monitor = Progress;
  s->cinfo.progress = &s->progress.pub;
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&s->cinfo, JPEG_APP0 + 1, 0xFFFF);
  if (withProfile) jpeg_save_markers(&s->cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&s->cinfo, TRUE);
  return true;
}

// The ICC profile of the APP2 segments, put together in the order of their
// sequence numbers; none when the segments do not make a whole profile.
bool ReadProfile(Session* s, std::vector<std::uint8_t>* profile) {
  JOCTET* bytes = nullptr;
  unsigned int length = 0;
  // The library hands the profile over only once it is whole: a jump back
  // here leaves nothing to free.
  if (setjmp(s->err.jump)) return false;
  if (jpeg_read_icc_profile(&s->cinfo, &bytes, &length) && bytes && length <= MaxProfileBytes)
    profile->assign(bytes, bytes + length);
  std::free(bytes);
  return true;
}

bool SetScale(Session* s, unsigned eighths) {
  if (setjmp(s->err.jump)) return false;
  jpeg_decompress_struct& c = s->cinfo;
  c.scale_num = eighths;
  c.scale_denom = 8;
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&c);
  return true;
}

// Where decoded lines go: row(y) says where line y is written (three bytes
// a pixel), done(y), when set, is told once it is there. Neither may throw
// or allocate: they run between libjpeg's calls, under its error guard.
struct LineSink {
  std::uint8_t* (*row)(void* self, JDIMENSION y);
  void (*done)(void* self, JDIMENSION y);
  void* self;
};

// Decodes every line into the sink, through one four-byte row for CMYK files.
bool DecodeLines(Session* s, const LineSink& sink, std::uint8_t* cmykRow, bool adobeInverted) {
  if (setjmp(s->err.jump)) return false;
  jpeg_decompress_struct& c = s->cinfo;
  jpeg_start_decompress(&c);
  while (c.output_scanline < c.output_height) {
    const JDIMENSION y = c.output_scanline;
    std::uint8_t* out = sink.row(sink.self, y);
    JSAMPROW row = cmykRow ? cmykRow : out;
    jpeg_read_scanlines(&c, &row, 1);
    if (cmykRow) {
      for (JDIMENSION x = 0; x < c.output_width; ++x) {
        unsigned cc = cmykRow[4 * x], m = cmykRow[4 * x + 1], yy = cmykRow[4 * x + 2], k = cmykRow[4 * x + 3];
        if (!adobeInverted) {
          cc = 255 - cc; m = 255 - m; yy = 255 - yy; k = 255 - k;
        }
        out[3 * x] = static_cast<std::uint8_t>((yy * k + 127) / 255);
        out[3 * x + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        out[3 * x + 2] = static_cast<std::uint8_t>((cc * k + 127) / 255);
      }
    }
    if (sink.done) sink.done(sink.self, y);
  }
  jpeg_finish_decompress(&c);
  return true;
}

int OrientationOf(const jpeg_decompress_struct& c) {
  for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1) {
      const int o = ExifOrientation(m->data, m->data_length);
      if (o != 1) return o;
    }
  return 1;
}

bool SwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace

unsigned ScaleCovering(std::int64_t width, std::int64_t height, const TSize& target) {
  for (unsigned m = 1; m < 8; ++m)
    if ((width * m + 7) / 8 >= target.cx && (height * m + 7) / 8 >= target.cy) return m;
  return 8;
}

TBitmap ApplyOrientation(const TBitmap& s, int orientation, const std::atomic<bool>* cancel) {
  if (orientation < 2 || orientation > 8) return s;
  const int W = s.Width(), H = s.Height();
  const bool swap = SwapsAxes(orientation);
  TBitmap d(swap ? H : W, swap ? W : H);
  // For each shown pixel (x, y), the stored pixel it comes from.
  for (int y = 0; y < d.Height(); ++y) {
    StopIfCancelled(cancel, "JPEG file");
    std::uint8_t* out = d.Row(y);
    for (int x = 0; x < d.Width(); ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = W - 1 - x; break;                    // mirrored left to right
        case 3: sx = W - 1 - x; sy = H - 1 - y; break;    // upside down
        case 4: sy = H - 1 - y; break;                    // mirrored top to bottom
        case 5: sx = y; sy = x; break;                    // transposed
        case 6: sx = y; sy = H - 1 - x; break;            // needs a quarter turn clockwise
        case 7: sx = W - 1 - y; sy = H - 1 - x; break;    // transversed
        case 8: sx = W - 1 - y; sy = x; break;            // needs a quarter turn anticlockwise
      }
      std::memcpy(out + 3 * x, s.Row(sy) + 3 * sx, 3);
    }
  }
  return d;
}

JpegInfo ReadJpegInfo(const std::uint8_t* data, std::size_t size) {
  Session s;
  if (size == 0 || !OpenAndReadHeader(&s, data, size)) {
    if (size == 0) std::strcpy(s.err.message, "empty file");
    s.Fail();
  }
  JpegInfo info;
  info.orientation = OrientationOf(s.cinfo);
  const bool swap = SwapsAxes(info.orientation);
  info.width = static_cast<int>(swap ? s.cinfo.image_height : s.cinfo.image_width);
  info.height = static_cast<int>(swap ? s.cinfo.image_width : s.cinfo.image_height);
  return info;
}

TBitmap DecodeJpeg(const std::uint8_t* data, std::size_t size, const FitRequest* fit,
                   const std::atomic<bool>* cancel, ColourInfo* colour) {
  Session s;
  s.progress.cancel = cancel;
  if (size == 0) throw PictureError("JPEG file: empty file");
  if (!OpenAndReadHeader(&s, data, size, colour != nullptr)) s.Fail();
  jpeg_decompress_struct& c = s.cinfo;
  // Only an RGB profile describes the pixels made here (CMYK ones are turned
  // to RGB without one).
  if (colour && c.jpeg_color_space != JCS_CMYK && c.jpeg_color_space != JCS_YCCK &&
      !ReadProfile(&s, &colour->iccProfile))
    s.Fail();
  const int orientation = OrientationOf(c);
  const bool swap = SwapsAxes(orientation);
  const std::int64_t shownW = swap ? c.image_height : c.image_width;
  const std::int64_t shownH = swap ? c.image_width : c.image_height;
  if (shownW <= 0 || shownH <= 0 || shownW > (1 << 30) || shownH > (1 << 30))
    throw PictureError("JPEG file: bad size");

  // The smallest scale of eighths that still covers the fitted size: the
  // library scales in its transform for nothing, and the area averaging
  // after it has only the last step left to do.
  TSize target{static_cast<int>(shownW), static_cast<int>(shownH)};
  unsigned eighths = 8;
  if (fit) {
    target = FitSize(target.cx, target.cy, *fit);
    eighths = ScaleCovering(shownW, shownH, target);
  }
  if (!SetScale(&s, eighths)) s.Fail();
  const JDIMENSION outW = c.output_width, outH = c.output_height;
  CheckDecodedSize(outW, outH, "JPEG file");
  const bool cmyk = c.out_color_space == JCS_CMYK;
  if (!cmyk && c.output_components != 3) throw PictureError("JPEG file: unexpected colour layout");
  std::vector<std::uint8_t> cmykRow(cmyk ? std::size_t{outW} * 4 : 0);
  std::uint8_t* const cmykBuffer = cmyk ? cmykRow.data() : nullptr;

  // Shrinking the rest of the way, the lines go straight into the averaging
  // as they are decoded (turned upright afterwards, at the fitted size).
  const TSize stored = swap ? TSize{target.cy, target.cx} : target;
  if (stored.cx <= static_cast<int>(outW) && stored.cy <= static_cast<int>(outH) &&
      (stored.cx != static_cast<int>(outW) || stored.cy != static_cast<int>(outH))) {
    struct Shrink {
      TRowResampler resampler;
      std::vector<std::uint8_t> line;
    } shrink{TRowResampler(static_cast<int>(outW), static_cast<int>(outH), stored.cx, stored.cy),
             std::vector<std::uint8_t>(std::size_t{outW} * 3)};
    const LineSink sink{[](void* self, JDIMENSION) { return static_cast<Shrink*>(self)->line.data(); },
                        [](void* self, JDIMENSION) {
                          auto* s = static_cast<Shrink*>(self);
                          s->resampler.AddRow(s->line.data());
                        },
                        &shrink};
    if (!DecodeLines(&s, sink, cmykBuffer, c.saw_Adobe_marker != 0)) s.Fail();
    TBitmap fitted = shrink.resampler.Finish();
    if (orientation == 1) return fitted;
    return ApplyOrientation(fitted, orientation, cancel);
  }

  TBitmap decoded(static_cast<int>(outW), static_cast<int>(outH));
  const LineSink sink{[](void* self, JDIMENSION y) { return static_cast<TBitmap*>(self)->Row(static_cast<int>(y)); },
                      nullptr, &decoded};
  if (!DecodeLines(&s, sink, cmykBuffer, c.saw_Adobe_marker != 0)) s.Fail();
  TBitmap shown = orientation == 1 ? std::move(decoded) : ApplyOrientation(decoded, orientation, cancel);
  if (shown.Width() != target.cx || shown.Height() != target.cy)
    return ResampleArea(shown, target.cx, target.cy, cancel);
  return shown;
}

}  // namespace imagesaver
