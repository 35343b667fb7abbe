#include "Daskelscreen/HeifDecoder.h"

#include <algorithm>
#include <string>
#include <vector>

#include <libheif/heif.h>

#include "Daskelscreen/HeifCanvas.h"

namespace imagesaver {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw PictureError("HEIC file: " + why); }
void Check(const heif_error& e) {
  if (e.code != heif_error_Ok) Fail(e.message ? e.message : "damaged file");
}

// The library registers its decoders once per process; it is never shut
// down, since a decode may run on another thread at any time.
void StartLibrary() {
  static const bool started = [] {
    heif_init(nullptr);
    return true;
  }();
  (void)started;
}

struct Context {
  heif_context* c = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  ~Context() {
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(c);
  }
};

// A coded picture counts as no less than this many pixels a side: starting
// a decode costs time of its own, and a grid may name one small tile
// thousands of times. No writer tiles more finely (phones use 512).
constexpr std::int64_t kLeastCodedSide = 256;

// Every coded picture is held to the bound, and so are all of them that
// make one picture together: a grid's tiles cover its canvas with less than
// a tile's overhang to the right and below, so those of a picture within
// the bound come to about the bound. Twice the bound leaves room for any
// tiling a writer chooses.
void CheckCodedPictures(const std::vector<HeifCodedPicture>& pictures, unsigned bytesPerPixel) {
  const std::uint64_t least = DecodedBytes(kLeastCodedSide, kLeastCodedSide, bytesPerPixel);
  std::uint64_t total = 0;
  for (const HeifCodedPicture& p : pictures) {
    CheckDecodedSize(p.size.width, p.size.height, "HEIC file", bytesPerPixel);
    const std::uint64_t each = std::max(DecodedBytes(p.size.width, p.size.height, bytesPerPixel), least);
    std::uint64_t all = 0;
    if (__builtin_mul_overflow(each, p.count, &all) || __builtin_add_overflow(total, all, &total))
      total = UINT64_MAX;
  }
  if (total > 2 * MaxDecodedBytes) Fail("picture too large");
}

// The colour box: an ICC profile, or the code points of an nclx box.
void ReadColour(const heif_image_handle* handle, ColourInfo* colour) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type == heif_color_profile_type_rICC || type == heif_color_profile_type_prof) {
    const std::size_t n = heif_image_handle_get_raw_color_profile_size(handle);
    if (n == 0 || n > MaxProfileBytes) return;
    std::vector<std::uint8_t> profile(n);
    if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
      colour->iccProfile = std::move(profile);
  }
  heif_color_profile_nclx* nclx = nullptr;
  if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx)
    colour->described = DescribeCodePoints(nclx->color_primaries, nclx->transfer_characteristics);
  heif_nclx_color_profile_free(nclx);
}

}  // namespace

TBitmap DecodeHeif(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit,
                   const std::atomic<bool>* cancel, ColourInfo* colour) {
  if (size == 0) Fail("empty file");
  // What the library will make, read from the boxes before it sees them.
  const HeifSizes sizes = ReadHeifSizes(data, size);
  StopIfCancelled(cancel, "HEIC file");
  StartLibrary();
  Context ctx;
  if (!ctx.c) Fail("out of memory");
  Check(heif_context_read_from_memory_without_copy(ctx.c, data, size, nullptr));
  Check(heif_context_get_primary_image_handle(ctx.c, &ctx.handle));
  if (colour) ReadColour(ctx.handle, colour);
  // A picture with alpha is made four bytes a pixel.
  const bool alpha = heif_image_handle_has_alpha_channel(ctx.handle) != 0;
  const unsigned bytesPerPixel = alpha ? 4 : 3;
  // The size as shown, after the file's rotation; checked before anything
  // of its size exists.
  CheckDecodedSize(heif_image_handle_get_width(ctx.handle), heif_image_handle_get_height(ctx.handle), "HEIC file",
                   bytesPerPixel);
  // A grid or overlay canvas is made at the size its data states, whatever
  // size the file gives the picture: it is held to the same bound.
  for (const HeifCanvas& c : sizes.canvases) CheckDecodedSize(c.width, c.height, "HEIC file", bytesPerPixel);
  // So is every picture its decoder makes, at the size the stream states.
  CheckCodedPictures(sizes.primary, bytesPerPixel);
  if (alpha) CheckCodedPictures(sizes.alpha, bytesPerPixel);
  // The library offers no way to stop a decode (this version never calls
  // its progress callbacks, for a grid's tiles or anything else, and nothing
  // may be thrown through it): the last chance to stop is before it starts.
  StopIfCancelled(cancel, "HEIC file");
  Check(heif_decode_image(ctx.handle, &ctx.image, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr));
  const int w = heif_image_get_width(ctx.image, heif_channel_interleaved);
  const int h = heif_image_get_height(ctx.image, heif_channel_interleaved);
  CheckDecodedSize(w, h, "HEIC file", bytesPerPixel);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(ctx.image, heif_channel_interleaved, &stride);
  if (!plane || stride < w * (alpha ? 4 : 3)) Fail("no picture data");
  TPictureRows rows(w, h, fit);
  for (int y = 0; y < h; ++y) {
    StopIfCancelled(cancel, "HEIC file");
    const std::uint8_t* in = plane + static_cast<std::size_t>(stride) * y;
    RedFirstRow(in, rows.Row(y), w, alpha, background);
    rows.Done(y);
  }
  return rows.Finish();
}

}  // namespace imagesaver
