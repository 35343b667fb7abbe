#pragma once
// The canvases of a HEIF file's derived pictures. A grid of tiles or an
// overlay of pictures is drawn onto a canvas whose size stands in the item's
// own data, apart from the size the file states for the picture; the
// decoding library makes that canvas before it draws anything. So the
// canvases are read here, from the file's boxes, and checked first.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagesaver {

struct HeifCanvas {
  std::uint32_t width = 0, height = 0;
  bool operator==(const HeifCanvas&) const = default;
};

// The canvas of every grid and overlay item whose data can be read, in the
// order of the item list. Damaged or missing boxes give fewer canvases: an
// item whose data cannot be found is the decoder's to refuse. Only an item
// location table that cannot be what it claims is a PictureError (the
// library refuses such a table too).
std::vector<HeifCanvas> DerivedCanvases(const std::uint8_t* data, std::size_t size);

}  // namespace imagesaver
