#include "Daskelscreen/PngDecoder.h"

#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

namespace imagesaver {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw PictureError("PNG file: " + why); }

// libpng reports errors through a callback that must not return; it jumps
// back to the guard around the call. Only plain data lives between a guard
// and the library, so the jump skips no destructor.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0, pos = 0;
  char message[200] = "damaged file";

  ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void OnError(png_structp png, png_const_charp text) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  std::strncpy(r->message, text ? text : "damaged file", sizeof r->message - 1);
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (n > r->size - r->pos) png_error(png, "file ends early");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

// An sRGB chunk says sRGB: nothing to do. Otherwise an ICC profile, else
// the chromaticities and gamma (either alone with sRGB's for the other).
void ReadColourChunks(png_structp png, png_infop info, ColourInfo* colour) {
  if (png_get_valid(png, info, PNG_INFO_sRGB)) return;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length <= MaxProfileBytes)
    colour->iccProfile.assign(profile, profile + length);
  const bool chrm = png_get_valid(png, info, PNG_INFO_cHRM) != 0;
  const bool gama = png_get_valid(png, info, PNG_INFO_gAMA) != 0;
  if (!chrm && !gama) return;
  ColourDescription d{Bt709Primaries};
  if (chrm) {
    Chromaticities& p = d.primaries;
    png_get_cHRM(png, info, &p.whiteX, &p.whiteY, &p.redX, &p.redY, &p.greenX, &p.greenY, &p.blueX, &p.blueY);
  }
  double fileGamma = 0;
  if (gama && png_get_gAMA(png, info, &fileGamma) && fileGamma > 0) {
    d.curve = TransferCurve::Power;
    d.gamma = 1.0 / fileGamma;
  }
  colour->described = d;
}

struct Layout {
  ColourInfo* colour = nullptr;  // asked for: filled from the colour chunks
  png_uint_32 width = 0, height = 0;
  bool alpha = false;  // rows come out with a fourth byte
  int passes = 1;
};

// Reads the header and asks for 8-bit blue-green-red rows, with alpha when
// the file has any (an alpha channel, or transparency in a palette or a
// colour key). Samples are taken as they stand, whatever gamma the file
// notes: the colour chunks go to colour management instead.
bool Open(Reader* r, Layout* out) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_set_read_fn(r->png, r, ReadFromMemory);
  png_read_info(r->png, r->info);
  if (out->colour) ReadColourChunks(r->png, r->info, out->colour);
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(r->png, r->info, &out->width, &out->height, &depth, &colour, &interlace, nullptr, nullptr);
  const bool keyed = png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
  out->alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || keyed;
  png_set_expand(r->png);
  png_set_scale_16(r->png);
  png_set_gray_to_rgb(r->png);
  png_set_bgr(r->png);
  out->passes = png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  const png_size_t rowBytes = png_get_rowbytes(r->png, r->info);
  if (rowBytes != std::size_t{out->width} * (out->alpha ? 4 : 3)) png_error(r->png, "unexpected row layout");
  return true;
}

// Where decoded rows go: row(y) says where row y is written, done(y), when
// set, is told once a plain file's row is there. Neither may throw: they run
// under libpng's error guard.
struct RowSink {
  png_bytep (*row)(void* self, png_uint_32 y);
  void (*done)(void* self, png_uint_32 y);
  void* self;
};

enum class Outcome { kRead, kFailed, kCancelled };

// Every pass over every row; an interlaced file fills the rows pass by pass.
Outcome ReadRows(Reader* r, int passes, png_uint_32 height, const RowSink& sink, const std::atomic<bool>* cancel) {
  if (setjmp(png_jmpbuf(r->png))) return Outcome::kFailed;
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) {
      if (Cancelled(cancel)) return Outcome::kCancelled;
      png_read_row(r->png, sink.row(sink.self, y), nullptr);
      if (sink.done) sink.done(sink.self, y);
    }
  png_read_end(r->png, nullptr);
  return Outcome::kRead;
}

void Check(Outcome outcome, const Reader& r) {
  if (outcome == Outcome::kCancelled) Fail("cancelled");
  if (outcome == Outcome::kFailed) Fail(r.message);
}

// Where the rows go. A plain file's rows are whole as they come; an
// interlaced file's only after the last pass, so they are read into one
// buffer of the whole picture first (left uninitialised: every pass fills
// its pixels, and the pages are touched only as rows are decoded). Rows
// with alpha are drawn over the background as they are passed on.
struct Rows {
  TPictureRows* out;
  TColor background;
  bool alpha;
  std::size_t rowBytes;
  std::unique_ptr<std::uint8_t[]> whole;  // interlaced files
  std::vector<std::uint8_t> line;         // plain files with alpha

  png_bytep Row(png_uint_32 y) {
    if (whole) return whole.get() + rowBytes * y;
    return alpha ? line.data() : out->Row(static_cast<int>(y));
  }
  void PassOn(png_uint_32 y) {
    const auto row = static_cast<int>(y);
    if (alpha) FlattenAlphaRow(Row(y), out->Row(row), static_cast<int>(rowBytes / 4), background);
    else if (whole) std::memcpy(out->Row(row), Row(y), rowBytes);
    out->Done(row);
  }
};

}  // namespace

TBitmap DecodePng(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit,
                  const std::atomic<bool>* cancel, ColourInfo* colour) {
  if (size == 0) Fail("empty file");
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) Fail("not a PNG file");
  Reader r;
  r.data = data;
  r.size = size;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
  if (!r.png) Fail("out of memory");
  r.info = png_create_info_struct(r.png);
  if (!r.info) Fail("out of memory");
  Layout layout;
  layout.colour = colour;
  if (!Open(&r, &layout)) Fail(r.message);
  // Rows with alpha come out four bytes a pixel: the picture is held to the
  // bound at that size before anything of it exists.
  CheckDecodedSize(layout.width, layout.height, "PNG file", layout.alpha ? 4 : 3);
  const int w = static_cast<int>(layout.width), h = static_cast<int>(layout.height);
  const bool interlaced = layout.passes > 1;
  TPictureRows out(w, h, fit);
  Rows rows{&out, background, layout.alpha, static_cast<std::size_t>(w) * (layout.alpha ? 4 : 3), nullptr, {}};
  if (interlaced) rows.whole.reset(new std::uint8_t[rows.rowBytes * static_cast<std::size_t>(h)]);
  else if (layout.alpha) rows.line.resize(rows.rowBytes);
  const RowSink sink{[](void* self, png_uint_32 y) { return static_cast<Rows*>(self)->Row(y); },
                     interlaced ? nullptr : +[](void* self, png_uint_32 y) { static_cast<Rows*>(self)->PassOn(y); },
                     &rows};
  Check(ReadRows(&r, layout.passes, layout.height, sink, cancel), r);
  if (interlaced)
    for (png_uint_32 y = 0; y < layout.height; ++y) {
      StopIfCancelled(cancel, "PNG file");
      rows.PassOn(y);
    }
  return out.Finish();
}

}  // namespace imagesaver
