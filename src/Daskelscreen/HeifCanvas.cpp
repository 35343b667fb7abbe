#include "Daskelscreen/HeifCanvas.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "Daskelscreen/DecodeLimits.h"

namespace imagesaver {
namespace {

constexpr std::uint32_t FourCc(const char (&s)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(s[0])} << 24 | std::uint32_t{static_cast<std::uint8_t>(s[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(s[2])} << 8 | std::uint32_t{static_cast<std::uint8_t>(s[3])};
}

// Big-endian fields read in order; a read past the end yields 0 and leaves
// the reader failed.
struct Reader {
  const std::uint8_t* p;
  std::size_t n;
  std::size_t at = 0;
  bool ok = true;

  std::uint64_t Take(std::size_t bytes) {
    if (!ok || n - at < bytes) {
      ok = false;
      return 0;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v = v << 8 | p[at++];
    return v;
  }
  void Skip(std::uint64_t bytes) {
    if (!ok || n - at < bytes) {
      ok = false;
      return;
    }
    at += static_cast<std::size_t>(bytes);
  }
  // A full box's version; its flags are skipped.
  unsigned Version() {
    const auto v = static_cast<unsigned>(Take(1));
    Take(3);
    return v;
  }
};

struct Box {
  std::uint32_t type;
  const std::uint8_t* body;
  std::size_t size;
};

// The boxes of a run, up to the first that does not fit in it.
std::vector<Box> Boxes(const std::uint8_t* p, std::size_t n) {
  std::vector<Box> boxes;
  std::size_t at = 0;
  while (n - at >= 8) {
    Reader r{p + at, n - at};
    std::uint64_t size = r.Take(4);
    const auto type = static_cast<std::uint32_t>(r.Take(4));
    if (size == 1) size = r.Take(8);
    else if (size == 0) size = n - at;  // to the end
    if (!r.ok || size < r.at || size > n - at) break;
    boxes.push_back({type, p + at + r.at, static_cast<std::size_t>(size) - r.at});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

std::optional<Box> Find(const std::vector<Box>& boxes, std::uint32_t type) {
  for (const Box& b : boxes)
    if (b.type == type) return b;
  return std::nullopt;
}

// Item numbers of the grids and overlays, in the item list's order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> DerivedItems(const Box& iinf) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> items;
  Reader r{iinf.body, iinf.size};
  r.Take(r.Version() == 0 ? 2 : 4);  // the entry count; the boxes say it again
  if (!r.ok) return items;
  for (const Box& infe : Boxes(iinf.body + r.at, iinf.size - r.at)) {
    if (infe.type != FourCc("infe")) continue;
    Reader e{infe.body, infe.size};
    const unsigned version = e.Version();
    if (version < 2) continue;  // older entries name no item type
    const auto id = static_cast<std::uint32_t>(e.Take(version == 2 ? 2 : 4));
    e.Take(2);  // protection
    const auto type = static_cast<std::uint32_t>(e.Take(4));
    if (e.ok && (type == FourCc("grid") || type == FourCc("iovl"))) items.emplace_back(id, type);
  }
  return items;
}

// Where an item's data lies: in the file, or in the item data box.
struct Extent {
  std::uint64_t offset, length;
};
struct Location {
  unsigned method = 0;
  std::vector<Extent> extents;
};

// The locations of the wanted items, each as far as its first `want` bytes
// go; every other entry is stepped over without being kept. The table's
// field sizes may be 0, which makes an extent take no bytes at all: more than
// one such extent for an item can only repeat the first (a table that claims
// millions of them is damaged, and refused).
std::map<std::uint32_t, Location> Locations(const Box& iloc, const std::set<std::uint32_t>& wanted,
                                            std::uint64_t want) {
  std::map<std::uint32_t, Location> located;
  Reader r{iloc.body, iloc.size};
  const unsigned version = r.Version();
  if (version > 2) return located;
  const auto sizes = static_cast<unsigned>(r.Take(1));
  const auto more = static_cast<unsigned>(r.Take(1));
  const unsigned offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
  const unsigned indexSize = version == 0 ? 0 : more & 15;
  const auto fits = [](unsigned s) { return s == 0 || s == 4 || s == 8; };
  if (!fits(offsetSize) || !fits(lengthSize) || !fits(baseSize) || !fits(indexSize)) return located;
  const std::uint64_t extentBytes = indexSize + offsetSize + lengthSize;
  const std::uint64_t count = r.Take(version < 2 ? 2 : 4);
  // Every entry takes at least six bytes, so the table's own size bounds the loop.
  for (std::uint64_t i = 0; i < count && r.ok; ++i) {
    const auto id = static_cast<std::uint32_t>(r.Take(version < 2 ? 2 : 4));
    Location l;
    if (version > 0) l.method = static_cast<unsigned>(r.Take(2) & 15);
    r.Take(2);  // data reference
    const std::uint64_t base = r.Take(baseSize);
    const std::uint64_t extents = r.Take(2);
    if (extentBytes == 0 && extents > 1) throw PictureError("HEIC file: damaged item location table");
    if (!wanted.count(id)) {
      r.Skip(extents * extentBytes);
      continue;
    }
    std::uint64_t covered = 0, x = 0;
    for (; x < extents && covered < want && r.ok; ++x) {
      r.Take(indexSize);
      const std::uint64_t offset = r.Take(offsetSize);
      const std::uint64_t length = r.Take(lengthSize);
      l.extents.push_back({base + offset, length});
      // A length of 0 runs to the end of the data.
      covered = length == 0 ? want : covered + std::min(length, want);
    }
    r.Skip((extents - x) * extentBytes);
    if (r.ok) located.emplace(id, std::move(l));
  }
  return located;
}

// The first bytes of an item's data, up to want; empty when it lies
// elsewhere than in the file or the item data box.
std::vector<std::uint8_t> ItemData(const Location& l, const std::uint8_t* file, std::size_t fileSize,
                                   const std::optional<Box>& idat, std::size_t want) {
  std::vector<std::uint8_t> bytes;
  const std::uint8_t* from = nullptr;
  std::size_t size = 0;
  if (l.method == 0) {
    from = file;
    size = fileSize;
  } else if (l.method == 1 && idat) {
    from = idat->body;
    size = idat->size;
  } else {
    return bytes;
  }
  for (const Extent& e : l.extents) {
    if (e.offset > size) break;
    const std::uint64_t left = size - e.offset;
    // A length of 0 runs to the end.
    const std::uint64_t length = e.length == 0 || e.length > left ? left : e.length;
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(length, want - bytes.size()));
    bytes.insert(bytes.end(), from + e.offset, from + e.offset + take);
    if (bytes.size() == want || e.length > left) break;
  }
  return bytes;
}

// The most of an item's data a canvas needs.
constexpr std::size_t kCanvasBytes = 20;

// A grid's data: version, flags, rows and columns less one, then the
// canvas; an overlay's: version, flags, four fill values, then the canvas.
// Sizes are 32 bits when the flags' lowest bit is set, else 16.
std::optional<HeifCanvas> Canvas(std::uint32_t type, const std::vector<std::uint8_t>& data) {
  Reader r{data.data(), data.size()};
  r.Take(1);
  const bool wide = (r.Take(1) & 1) != 0;
  r.Take(type == FourCc("grid") ? 2 : 8);
  const auto w = static_cast<std::uint32_t>(r.Take(wide ? 4 : 2));
  const auto h = static_cast<std::uint32_t>(r.Take(wide ? 4 : 2));
  if (!r.ok) return std::nullopt;
  return HeifCanvas{w, h};
}

}  // namespace

std::vector<HeifCanvas> DerivedCanvases(const std::uint8_t* data, std::size_t size) {
  std::vector<HeifCanvas> canvases;
  const auto meta = Find(Boxes(data, size), FourCc("meta"));
  if (!meta || meta->size < 4) return canvases;
  const std::vector<Box> inMeta = Boxes(meta->body + 4, meta->size - 4);
  const auto iinf = Find(inMeta, FourCc("iinf"));
  const auto iloc = Find(inMeta, FourCc("iloc"));
  if (!iinf || !iloc) return canvases;
  const auto items = DerivedItems(*iinf);
  if (items.empty()) return canvases;
  std::set<std::uint32_t> wanted;
  for (const auto& item : items) wanted.insert(item.first);
  const auto located = Locations(*iloc, wanted, kCanvasBytes);
  const auto idat = Find(inMeta, FourCc("idat"));
  for (const auto& [id, type] : items) {
    const auto l = located.find(id);
    if (l == located.end()) continue;
    if (const auto c = Canvas(type, ItemData(l->second, data, size, idat, kCanvasBytes))) canvases.push_back(*c);
  }
  return canvases;
}

}  // namespace imagesaver
