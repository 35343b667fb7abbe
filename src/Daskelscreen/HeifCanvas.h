#pragma once
// The sizes of what the decoding library makes of a HEIF file, apart from
// the size the file states for the picture. A grid of tiles or an overlay of
// pictures is drawn onto a canvas whose size stands in the item's own data;
// each coded picture (a tile, or the whole picture) is made at the size its
// sequence parameter set (HEVC) or sequence header (AV1) states; the library allocates both, whatever the
// file says elsewhere. So they are read here, from the file's boxes, and
// checked first.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace imagesaver {

struct HeifCanvas {
  std::uint32_t width = 0, height = 0;
  bool operator==(const HeifCanvas&) const = default;
};

// A coded picture's size, as its sequence parameter set states it, and how
// many times the library decodes a picture of that size to make another.
struct HeifCodedPicture {
  HeifCanvas size;
  std::uint64_t count = 0;
  bool operator==(const HeifCodedPicture&) const = default;
};

struct HeifSizes {
  // As DerivedCanvases.
  std::vector<HeifCanvas> canvases;
  // The coded pictures the library decodes to make the primary picture (its
  // own, or the tiles of its grid or overlay), and to make the auxiliary
  // pictures (its alpha) that belong to it, by size. A coded picture whose
  // configuration cannot be read is left out: the library refuses it.
  std::vector<HeifCodedPicture> primary, alpha;
};

// What the library will make of a file, read from its boxes before it sees
// them. A table that cannot be what it claims, or pictures derived through
// more steps than any writer takes, is a PictureError.
HeifSizes ReadHeifSizes(const std::uint8_t* data, std::size_t size);

// The picture size an HEVC sequence parameter set states: the NAL unit,
// header included, as stored (with its emulation-prevention bytes). None
// when it cannot be read.
std::optional<HeifCanvas> HevcPictureSize(const std::uint8_t* nal, std::size_t size);

// The largest frame the AV1 sequence headers among a run of AV1 units (as
// stored: each with its header, most with their size) allow. None when the
// run holds no sequence header that can be read. The second takes a
// sequence header's payload.
std::optional<HeifCanvas> Av1PictureSize(const std::uint8_t* units, std::size_t size);
std::optional<HeifCanvas> Av1SequenceHeaderSize(const std::uint8_t* payload, std::size_t size);

// The canvas of every grid and overlay item whose data can be read, in the
// order of the item list. Damaged or missing boxes give fewer canvases: an
// item whose data cannot be found is the decoder's to refuse. Only an item
// location table that cannot be what it claims is a PictureError (the
// library refuses such a table too).
std::vector<HeifCanvas> DerivedCanvases(const std::uint8_t* data, std::size_t size);

}  // namespace imagesaver
