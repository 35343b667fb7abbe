#pragma once
// The picture formats the saver knows, in one table: the extensions the
// loader chooses a decoder by, the masks a listed folder is searched with (in
// the order its files are added), and the decoder. A format is one row here
// plus its decoder; formats whose library a build lacks have no row, so their
// files are unknown there.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/DecodeLimits.h"
#include "Daskelscreen/PictureFit.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

// What a decoder is told besides the file's bytes.
struct DecodeRequest {
  // Transparent pixels are drawn over this colour.
  TColor background = 0;
  // When set, the caller will fit the picture to this control; a picture
  // the fit shrinks comes back fitted, made as it is decoded where its rows
  // come in order (the fit step then has nothing left to do).
  const FitRequest* fit = nullptr;
  // Once set, the decoder stops within a few rows, with a PictureError (a
  // HEIC or AVIF picture only once its library has made it: the HEVC and AV1
  // decoders cannot be stopped).
  const std::atomic<bool>* cancel = nullptr;
  // When set, the decoder says here what the file says of its colours (an
  // embedded ICC profile, or primaries and a transfer curve); left empty,
  // the picture is shown as decoded. Colour management converts it after.
  ColourInfo* colour = nullptr;
};

using PictureDecoder = TBitmap (*)(const std::uint8_t* data, std::size_t size, const DecodeRequest& request);

struct PictureFormat {
  std::string_view name;
  // Upper-case, with the dot.
  std::span<const std::string_view> extensions;
  // The masks a listed folder is searched with, in this order.
  std::span<const std::string_view> folderMasks;
  PictureDecoder decode;
  // A failed decode still leaves the picture holding a bitmap (empty when it
  // held none), as the decoders that write into the picture's own bitmap do.
  bool keepsBitmapOnFailure;
};

// Every format, in the order their folder masks are searched.
std::span<const PictureFormat> PictureFormats();

// The format of a file by its extension (any letter case); null when none knows it.
const PictureFormat* FormatOfFile(const std::string& fileName);

}  // namespace imagesaver
