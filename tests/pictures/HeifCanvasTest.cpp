// The canvases of a HEIF file's grids and overlays, read from its boxes
// before the decoding library makes them.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "Daskelscreen/HeifCanvas.h"
#include "Daskelscreen/HeifDecoder.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

std::vector<HeifCanvas> Canvases(const std::string& file) {
  return DerivedCanvases(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
}

// A file of two items, a coded picture and a derived one of the given type,
// whose data is placed as the item location box's version and construction
// method say: 0 in the file (an mdat after the meta box), 1 in the item data
// box, 2 in another item.
struct Layout {
  const char* name;
  int infeVersion, ilocVersion, method;
  const char* type;
  std::string data;
  std::vector<HeifCanvas> expected;
  // Offsets and lengths 0 bytes wide: one extent from the base offset to the end.
  bool zeroWidthExtents = false;
};

std::string FileOf(const Layout& l) {
  const int idBytes = l.infeVersion == 2 ? 2 : 4;
  const auto infe = [&](int id, const char* type) {
    return FullBox("infe", l.infeVersion, Be(id, idBytes) + Be(0, 2) + type + std::string(1, '\0'));
  };
  const std::string iinf = FullBox("iinf", 0, Be(2, 2) + infe(1, "hvc1") + infe(2, l.type));
  const std::string ftyp = Box("ftyp", "heic" + Be(0, 4) + "mif1heic");
  const auto iloc = [&](std::uint32_t offset) {
    const int ids = l.ilocVersion < 2 ? 2 : 4;
    std::string body = Be(l.zeroWidthExtents ? 0 : 0x44, 1) + Be(l.zeroWidthExtents ? 0x40 : 0, 1) + Be(1, ids) +
                       Be(2, ids);
    if (l.ilocVersion > 0) body += Be(l.method, 2);
    if (l.zeroWidthExtents) body += Be(0, 2) + Be(offset, 4) + Be(1, 2);
    else body += Be(0, 2) + Be(1, 2) + Be(offset, 4) + Be(l.data.size(), 4);
    return FullBox("iloc", l.ilocVersion, body);
  };
  const auto meta = [&](std::uint32_t offset) {
    std::string inside = FullBox("hdlr", 0, Be(0, 4) + "pict" + std::string(13, '\0')) + FullBox("pitm", 0, Be(2, 2)) +
                         iinf + iloc(offset);
    if (l.method == 1) inside += Box("idat", l.data);
    return FullBox("meta", 0, inside);
  };
  if (l.method != 0) return ftyp + meta(0);
  // The data's place in the file: after the meta box and the mdat's header.
  const auto at = static_cast<std::uint32_t>(ftyp.size() + meta(0).size() + 8);
  return ftyp + meta(at) + Box("mdat", l.data);
}

class HeifCanvasLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(HeifCanvasLayouts, AreReadWhereverTheItemDataLies) {
  EXPECT_EQ(Canvases(FileOf(GetParam())), GetParam().expected);
}

const std::string kFill(8, '\x7f');

INSTANTIATE_TEST_SUITE_P(
    Files, HeifCanvasLayouts,
    ::testing::Values(
        Layout{"grid_in_the_item_data_box", 2, 1, 1, "grid", Be(0, 4) + Be(640, 2) + Be(480, 2), {{640, 480}}},
        Layout{"grid_in_the_file_32_bit_sizes", 2, 0, 0, "grid", Be(0, 1) + Be(1, 1) + Be(0x0101, 2) + Be(70000, 4) + Be(3, 4),
               {{70000, 3}}},
        Layout{"overlay_with_32_bit_item_numbers", 3, 2, 1, "iovl", Be(0, 2) + kFill + Be(100, 2) + Be(200, 2),
               {{100, 200}}},
        Layout{"grid_data_cut_short", 2, 1, 1, "grid", Be(0, 4) + Be(640, 2), {}},
        Layout{"grid_data_in_another_item", 2, 1, 2, "grid", Be(0, 4) + Be(640, 2) + Be(480, 2), {}},
        Layout{"coded_pictures_only", 2, 1, 1, "hvc1", Be(0, 4) + Be(640, 2) + Be(480, 2), {}},
        Layout{"zero_width_extent_in_the_file", 2, 0, 0, "grid", Be(0, 4) + Be(800, 2) + Be(600, 2), {{800, 600}}, true},
        Layout{"zero_width_extent_in_the_item_data_box", 2, 1, 1, "grid", Be(0, 4) + Be(64, 2) + Be(48, 2), {{64, 48}},
               true}),
    [](const auto& info) { return std::string(info.param.name); });

// 20000 entries of 65535 extents, every extent 0 bytes wide: 120 kB that
// claim 1.3 billion extents. The table is refused, reading no more of it
// than its size; the process may not grow by the bound on a decoded picture.
TEST(HeifLocations, ATableOfExtentsWithoutBytesIsRefusedInBoundedMemory) {
  for (const int items : {3000, 20000}) {
    const std::string bomb = HeifLocationBomb(items, 65535);
    const auto refused = [&](const std::function<void()>& read) {
      return InChildWithMemoryLimit(MaxDecodedBytes, [&] {
        try {
          read();
        } catch (const PictureError&) {
          return 0;
        }
        return 1;
      });
    };
    EXPECT_EQ(refused([&] { Canvases(bomb); }), 0) << items;
    EXPECT_EQ(refused([&] { DecodeHeif(bomb, RGB(0, 0, 0)); }), 0) << items;
  }
  // Whatever the items are: here the only one is a coded picture.
  std::string codedOnly = HeifLocationBomb(3, 4);
  codedOnly.replace(codedOnly.find("grid"), 4, "hvc1");
  EXPECT_THROW(Canvases(codedOnly), PictureError);
  // One extent without bytes is an item's data from its base to the end.
  EXPECT_NO_THROW(Canvases(HeifLocationBomb(20000, 1)));
  EXPECT_NO_THROW(Canvases(HeifLocationBomb(20000, 0)));
}

// A grid of the given canvas whose data lies in the item data box.
Layout GridInItemData(std::uint32_t w, std::uint32_t h) {
  return Layout{"grid", 2, 1, 1, "grid", Be(0, 4) + Be(w, 2) + Be(h, 2), {{w, h}}};
}

// A location table whose fields are of sizes no table has (a 1-byte index
// of each extent, a 2-byte offset), or of a version after 2, is refused: the
// library reads some such tables its own way, and the canvas of a grid it
// places there (26991x30316, from a fuzzed file) would be made unchecked.
// So is one with indices of four bytes, which the library reads as if the
// extents had no index.
TEST(HeifLocations, ATableOfFieldSizesTheLibraryReadsOtherwiseIsRefused) {
  const Layout grid = GridInItemData(26991, 30316);
  const std::string file = FileOf(grid);
  ASSERT_EQ(Canvases(file), grid.expected);
  const std::size_t sizes = file.find("iloc") + 4 + 4;
  struct Case {
    const char* name;
    std::size_t at;
    std::string bytes;
  } cases[] = {{"index of one byte", sizes, Be(0x44, 1) + Be(0x01, 1)},
               {"index of four bytes", sizes, Be(0x44, 1) + Be(0x04, 1)},
               {"offsets of two bytes", sizes, Be(0x24, 1) + Be(0x00, 1)},
               {"base offsets of three bytes", sizes, Be(0x44, 1) + Be(0x30, 1)},
               {"version 3", sizes - 4, Be(3, 1)}};
  for (const Case& c : cases) {
    std::string changed = file;
    changed.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_THROW(Canvases(changed), PictureError) << c.name;
  }
}

// With two meta boxes the library reads the second, which a fuzzed file
// gave a grid of 26991x30316: a box that belongs once in a file, or once in
// its meta box, and comes twice is refused.
TEST(HeifBoxes, ABoxThatBelongsOnceAndComesTwiceIsRefused) {
  const Layout grid = GridInItemData(640, 480);
  const std::string file = FileOf(grid);
  ASSERT_EQ(Canvases(file), grid.expected);
  EXPECT_THROW(Canvases(file + file.substr(file.find("meta") - 4)), PictureError);
  // The item list twice inside the meta box, which grows by as much.
  const std::string list = BoxAt(file, "iinf");
  std::string twice = file;
  twice.insert(file.find("iinf") - 4, list);
  twice.replace(file.find("meta") - 4, 4, Be(BoxAt(file, "meta").size() + list.size(), 4));
  EXPECT_THROW(Canvases(twice), PictureError);
}

// The library reads an item's data in the item data box on past the box's
// end, into the boxes that follow (where a fuzzed file had it find a canvas
// of 14441x27759): data said to lie beyond the box is refused, while data
// that stops short of what a canvas needs inside it is only not read.
TEST(HeifLocations, ItemDataSaidToLieBeyondTheItemDataBoxIsRefused) {
  const Layout grid = GridInItemData(640, 480);
  const std::string file = FileOf(grid);
  ASSERT_EQ(Canvases(file), grid.expected);
  // The location table comes right before the item data box; its last
  // fields are the grid's extent: offset, then length.
  const std::size_t length = file.find("idat") - 4 - 4;
  for (const std::uint32_t beyond : {9u, 100000u}) {
    std::string longer = file;
    longer.replace(length, 4, Be(beyond, 4));
    EXPECT_THROW(Canvases(longer), PictureError) << beyond;
  }
  std::string later = file;
  later.replace(length - 4, 4, Be(4, 4));
  EXPECT_THROW(Canvases(later), PictureError);
  std::string shorter = file;
  shorter.replace(length, 4, Be(6, 4));
  EXPECT_EQ(Canvases(shorter), std::vector<HeifCanvas>{});
}

long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The library writes pictures as grids of coded tiles; one whose grid states
// a canvas of 30000x30000 is refused before the library makes that canvas
// (over a gigabyte, which it would fill before the decoded size is known).
TEST(HeifDecoder, RefusesAGridCanvasOverTheBoundBeforeMakingIt) {
  std::string heif = EncodeHeif(PhotoLike(24, 16, 4));
  ASSERT_EQ(Canvases(heif), (std::vector<HeifCanvas>{{24, 16}}));
  EXPECT_EQ(DecodeHeif(heif, RGB(0, 0, 0)).Width(), 24);

  // The grid's data is the item data box's: version, flags, rows and
  // columns, then the canvas in 16 bits.
  const std::size_t idat = heif.find("idat");
  ASSERT_NE(idat, std::string::npos);
  heif.replace(idat + 4 + 4, 4, Be(30000, 2) + Be(30000, 2));
  ASSERT_EQ(Canvases(heif), (std::vector<HeifCanvas>{{30000, 30000}}));
  const long before = PeakResidentKb();
  EXPECT_THROW(DecodeHeif(heif, RGB(0, 0, 0)), PictureError);
  EXPECT_LT(PeakResidentKb() - before, 64 * 1024);
}

}  // namespace
