#include "Daskelscreen/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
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

// Damaged progressive files can declare endless scans.
void Progress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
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
  jpeg_progress_mgr progress;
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
bool OpenAndReadHeader(Session* s, const std::uint8_t* data, std::size_t size) {
  s->cinfo.err = jpeg_std_error(&s->err.pub);
  s->err.pub.error_exit = ErrorExit;
  s->err.pub.emit_message = EmitMessage;
  s->err.pub.output_message = OutputMessage;
  if (setjmp(s->err.jump)) return false;
  jpeg_create_decompress(&s->cinfo);
  s->created = true;
  s->cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
  s->progress.progress_monitor = Progress;
  s->cinfo.progress = &s->progress;
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&s->cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&s->cinfo, TRUE);
  return true;
}

bool SetScale(Session* s, unsigned denom) {
  if (setjmp(s->err.jump)) return false;
  jpeg_decompress_struct& c = s->cinfo;
  c.scale_num = 1;
  c.scale_denom = denom;
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&c);
  return true;
}

// Decodes every line: straight into the bitmap rows, or through one
// four-byte row for CMYK files.
bool DecodeLines(Session* s, std::uint8_t* first, std::ptrdiff_t stride, std::uint8_t* cmykRow,
                 bool adobeInverted) {
  if (setjmp(s->err.jump)) return false;
  jpeg_decompress_struct& c = s->cinfo;
  jpeg_start_decompress(&c);
  while (c.output_scanline < c.output_height) {
    std::uint8_t* out = first + stride * static_cast<std::ptrdiff_t>(c.output_scanline);
    JSAMPROW row = cmykRow ? cmykRow : out;
    jpeg_read_scanlines(&c, &row, 1);
    if (!cmykRow) continue;
    for (JDIMENSION x = 0; x < c.output_width; ++x) {
      unsigned cc = cmykRow[4 * x], m = cmykRow[4 * x + 1], y = cmykRow[4 * x + 2],
               k = cmykRow[4 * x + 3];
      if (!adobeInverted) {
        cc = 255 - cc; m = 255 - m; y = 255 - y; k = 255 - k;
      }
      out[3 * x] = static_cast<std::uint8_t>((y * k + 127) / 255);
      out[3 * x + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
      out[3 * x + 2] = static_cast<std::uint8_t>((cc * k + 127) / 255);
    }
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

int ExifOrientation(const std::uint8_t* d, std::size_t size) {
  if (size < 14 || std::memcmp(d, "Exif\0\0", 6) != 0) return 1;
  const std::uint8_t* t = d + 6;
  const std::size_t n = size - 6;
  bool little;
  if (t[0] == 'I' && t[1] == 'I') little = true;
  else if (t[0] == 'M' && t[1] == 'M') little = false;
  else return 1;
  auto u16 = [&](std::size_t at) -> unsigned {
    return little ? t[at] | (t[at + 1] << 8) : (t[at] << 8) | t[at + 1];
  };
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    return little ? u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16)
                  : (static_cast<std::uint32_t>(u16(at)) << 16) | u16(at + 2);
  };
  if (u16(2) != 42) return 1;
  const std::uint32_t ifd = u32(4);
  if (ifd > n || n - ifd < 2) return 1;
  const unsigned entries = u16(ifd);
  for (unsigned i = 0; i < entries; ++i) {
    const std::size_t e = ifd + 2 + std::size_t{12} * i;
    if (e + 12 > n) return 1;
    if (u16(e) != 0x0112) continue;
    if (u16(e + 2) != 3 || u32(e + 4) < 1) return 1;  // one SHORT
    const unsigned v = u16(e + 8);
    return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
  }
  return 1;
}

TBitmap ApplyOrientation(const TBitmap& s, int orientation) {
  if (orientation < 2 || orientation > 8) return s;
  const int W = s.Width(), H = s.Height();
  const bool swap = SwapsAxes(orientation);
  TBitmap d(swap ? H : W, swap ? W : H);
  // For each shown pixel (x, y), the stored pixel it comes from.
  for (int y = 0; y < d.Height(); ++y) {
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

TBitmap DecodeJpeg(const std::uint8_t* data, std::size_t size, const FitRequest* fit) {
  Session s;
  if (size == 0) throw PictureError("JPEG file: empty file");
  if (!OpenAndReadHeader(&s, data, size)) s.Fail();
  jpeg_decompress_struct& c = s.cinfo;
  const int orientation = OrientationOf(c);
  const bool swap = SwapsAxes(orientation);
  const std::int64_t shownW = swap ? c.image_height : c.image_width;
  const std::int64_t shownH = swap ? c.image_width : c.image_height;
  if (shownW <= 0 || shownH <= 0 || shownW > (1 << 30) || shownH > (1 << 30))
    throw PictureError("JPEG file: bad size");

  // The smallest libjpeg scale that still covers the fitted size.
  TSize target{static_cast<int>(shownW), static_cast<int>(shownH)};
  unsigned denom = 1;
  if (fit) {
    target = FitSize(target.cx, target.cy, *fit);
    for (unsigned d : {8u, 4u, 2u}) {
      if ((shownW + d - 1) / d >= target.cx && (shownH + d - 1) / d >= target.cy) {
        denom = d;
        break;
      }
    }
  }
  if (!SetScale(&s, denom)) s.Fail();
  const JDIMENSION outW = c.output_width, outH = c.output_height;
  CheckDecodedSize(outW, outH, "JPEG file");
  const bool cmyk = c.out_color_space == JCS_CMYK;
  if (!cmyk && c.output_components != 3) throw PictureError("JPEG file: unexpected colour layout");

  TBitmap stored(static_cast<int>(outW), static_cast<int>(outH));
  std::vector<std::uint8_t> cmykRow(cmyk ? std::size_t{outW} * 4 : 0);
  if (!DecodeLines(&s, stored.Bits(), stored.Stride(), cmyk ? cmykRow.data() : nullptr,
                   c.saw_Adobe_marker != 0))
    s.Fail();

  TBitmap shown = orientation == 1 ? std::move(stored) : ApplyOrientation(stored, orientation);
  if (shown.Width() != target.cx || shown.Height() != target.cy)
    return ResampleArea(shown, target.cx, target.cy);
  return shown;
}

}  // namespace imagesaver
