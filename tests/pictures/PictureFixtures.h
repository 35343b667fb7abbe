#pragma once
// Picture files made by the tests themselves: JPEGs through libjpeg (with an
// EXIF orientation block when asked), GIFs through giflib, and bitmap files
// of every layout, byte by byte.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"

namespace imagesaver::fixtures {

// An EXIF block (the APP1 payload) with an orientation (0: none) and an
// original date (empty: none).
std::string ExifBlock(int orientation, bool bigEndian, const std::string& dateTaken = {});

// A picture split into four solid quadrants, the colours given
// top-left, top-right, bottom-left, bottom-right.
TBitmap Quadrants(int w, int h, TColor tl, TColor tr, TColor bl, TColor br);
// Smooth gradients with a little texture, like a photo: JPEG-friendly.
TBitmap PhotoLike(int w, int h, int seed);

struct JpegOptions {
  int quality = 92;
  int orientation = 0;   // 0: no EXIF block; 1..8: an EXIF block with that value
  bool bigEndianExif = false;
  // "YYYY:MM:DD HH:MM:SS": an EXIF block with that original date (in its sub-directory).
  std::string dateTaken;
  bool grayscale = false;
  bool progressive = false;
};
std::string EncodeJpeg(const TBitmap& picture, const JpegOptions& options = {});
// A grey JPEG whose rows come from a formula, for sizes too large to hold.
std::string EncodeLargeGrayJpeg(int w, int h);
// CMYK samples as stored (Adobe's inverted convention: 255 is no ink).
std::string EncodeCmykJpeg(int w, int h, const std::uint8_t cmyk[4]);

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // width * height, row by row
  std::vector<TColor> localPalette;   // empty: use the global one
  bool interlaced = false;
  int transparent = -1;               // index, or -1 for none
  int delay = 0;                      // hundredths of a second it shows
};
struct GifSpec {
  int screenWidth = 0, screenHeight = 0;
  std::vector<TColor> palette;        // power-of-two length, or empty for none
  std::vector<GifFrame> frames;
};
std::string EncodeGif(const GifSpec& layout);

struct BmpSpec {
  int headerSize = 40;                // 12, 40, 52, 56, 108, 124
  std::int32_t width = 0, height = 0; // height < 0: top-down
  int bits = 24;
  std::uint32_t compression = 0;
  std::vector<TColor> palette;        // written as the table
  std::uint32_t colorsUsed = 0;
  std::uint32_t masks[3] = {0, 0, 0}; // written for bit fields
  std::string pixels;                 // the pixel data as stored
  std::int64_t offset = -1;           // -1: just after the table
};
std::string BuildBmp(const BmpSpec& layout);

struct PngOptions {
  int colorType = 2;                  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGB + alpha
  int bitDepth = 8;                   // of one sample (1, 2, 4, 8, 16)
  bool interlaced = false;            // Adam7
  // Types 4 and 6: one alpha value per pixel, row by row (empty: opaque).
  // Type 3: one per palette entry, written as the tRNS chunk.
  std::vector<std::uint8_t> alpha;
};
// Grey samples are taken from the green channel, and every sample keeps the
// top bits that fit the depth (16 bits repeat the byte). A palette holds the
// picture's colours in the order first seen.
std::string EncodePng(const TBitmap& picture, const PngOptions& options = {});

struct WebpOptions {
  bool lossless = false;
  int quality = 90;
  std::vector<std::uint8_t> alpha;    // one per pixel (of the first frame); empty: no alpha channel
  // More frames make an animation of the picture and these, in order.
  std::vector<TBitmap> laterFrames;
};
std::string EncodeWebp(const TBitmap& picture, const WebpOptions& options = {});

struct HeifOptions {
  int quality = 90;
  int orientation = 1;                // 1..8, as the EXIF values, stored as rotation and mirroring
  std::vector<std::uint8_t> alpha;    // one per pixel; empty: no alpha
  // The colour box: an ICC profile, or else the nclx code points of its
  // primaries and transfer curve (0: no colour box).
  std::vector<std::uint8_t> iccProfile;
  int nclxPrimaries = 0, nclxTransfer = 0;
};
// Through libheif's HEVC encoder; throws when the library has none.
std::string EncodeHeif(const TBitmap& picture, const HeifOptions& options = {});

// Files made by Debian's own command-line encoders (avifenc, cjxl), and
// pictures decoded by its decoders (avifdec, djxl) as the PNG files they
// write; each throws when the tool is missing or fails.
struct AvifOptions {
  bool lossless = false;
  int quantizer = 20;                 // 0..63, 0 lossless
  const char* yuv = "420";            // 444, 422, 420, 400
  int depth = 8;                      // 8, 10, 12
  std::vector<std::uint8_t> alpha;    // one per pixel (of every frame); empty: no alpha
  std::vector<TBitmap> laterFrames;   // more frames make an image sequence
  int irot = -1;                      // quarter turns anticlockwise; -1: no rotation property
  int imir = -1;                      // 0 top to bottom, 1 left to right; -1: no mirror property
  std::vector<std::uint8_t> iccProfile;  // embedded when given
};
std::string EncodeAvif(const TBitmap& picture, const AvifOptions& options = {});
struct JxlOptions {
  double distance = 1.0;              // 0: lossless
  int effort = 3;
  std::vector<std::uint8_t> alpha;    // one per pixel; empty: no alpha
  std::vector<std::uint8_t> iccProfile;  // embedded when given
};
std::string EncodeJxl(const TBitmap& picture, const JxlOptions& options = {});
// A JPEG XL file made from another file cjxl reads (a GIF animation among them).
std::string EncodeJxlFrom(const std::string& file, const char* extension, double distance = 0);
// What avifdec or djxl make of a file: the PNG they write.
std::string DecodeWithTool(const char* tool, const std::string& file, const char* extension);

// Pieces of ISO base media files (HEIF among them): a big-endian number of
// the given bytes, a box, and a full box (version, then flags of 0).
std::string Be(std::uint64_t v, int bytes);
std::string Box(const char* type, const std::string& body);
std::string FullBox(const char* type, int version, const std::string& body);
// The first box of the type in a file, whole (its 32-bit size, then its
// type and body); throws when the file holds none.
std::string BoxAt(const std::string& file, const char* type);

// A HEIF file whose primary item is a grid and whose item location table
// lists `items` entries of `extents` extents each, with every field of an
// extent 0 bytes wide: six bytes an entry, whatever it claims.
std::string HeifLocationBomb(int items, int extents);

// Colour profiles. One of Debian's (colord-data's), read from its folder:
// empty when it is not there.
std::vector<std::uint8_t> DebianProfile(const std::string& name);
// A profile of sRGB's primaries and white with a plain power curve (as
// PNG's cHRM and gAMA describe colours), made by lcms2.
std::vector<std::uint8_t> PowerProfile(double gamma);
// The sRGB picture's colours in the profile's space, as an editor saving it
// in that space writes them (relative colorimetric).
TBitmap InProfile(const TBitmap& srgb, const std::vector<std::uint8_t>& profile);
// The profile in APP2 segments of at most `each` bytes of it, placed after
// the start of a JPEG file; reversed puts them in the file last first.
std::string WithJpegProfile(const std::string& jpeg, const std::vector<std::uint8_t>& profile, std::size_t each,
                            bool reversed = false);
// A PNG chunk, and chunks put after a PNG file's header chunk.
std::string PngChunk(const char* type, const std::string& body);
std::string WithPngChunks(const std::string& png, const std::string& chunks);
// An iCCP chunk holding the profile.
std::string IccpChunk(const std::vector<std::uint8_t>& profile);

// Runs body in a child process whose address space may grow by at most
// `bytes`; answers what body returned, 102 when it threw anything, or -1
// when the child died.
int InChildWithMemoryLimit(std::uint64_t bytes, const std::function<int()>& body);

// Rows of packed samples (1, 4, 8, 16, 24 or 32 bits each), padded to 4
// bytes, in the order given.
std::string PackRows(const std::vector<std::vector<std::uint32_t>>& rows, int bits);

}  // namespace imagesaver::fixtures
