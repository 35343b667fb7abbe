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

// The boxes of a run, up to the first whose header does not fit in it. A
// box that claims more than the run holds is the last, and is read as far
// as the run goes: the library reads it so.
std::vector<Box> Boxes(const std::uint8_t* p, std::size_t n) {
  std::vector<Box> boxes;
  std::size_t at = 0;
  while (n - at >= 8) {
    Reader r{p + at, n - at};
    std::uint64_t size = r.Take(4);
    const auto type = static_cast<std::uint32_t>(r.Take(4));
    if (size == 1) size = r.Take(8);
    else if (size == 0) size = n - at;  // to the end
    if (!r.ok || size < r.at) break;
    size = std::min<std::uint64_t>(size, n - at);
    boxes.push_back({type, p + at + r.at, static_cast<std::size_t>(size) - r.at});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

// The one box of a type that a file holds once. A second one is refused:
// the library may read either (with two meta boxes it reads the second).
std::optional<Box> Find(const std::vector<Box>& boxes, std::uint32_t type) {
  std::optional<Box> found;
  for (const Box& b : boxes)
    if (b.type == type) {
      if (found) throw PictureError("HEIC file: a box that belongs once comes twice");
      found = b;
    }
  return found;
}

// Every item's number and type, in the item list's order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> ItemTypes(const Box& iinf) {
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
    if (e.ok) items.emplace_back(id, type);
  }
  return items;
}

// A picture coded as HEVC (HEIC) or AV1 (AVIF).
bool IsCoded(std::uint32_t type) { return type == FourCc("hvc1") || type == FourCc("av01"); }

bool IsDerived(std::uint32_t type) {
  return type == FourCc("grid") || type == FourCc("iovl") || type == FourCc("iden");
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
// millions of them is damaged, and refused). A table of another version or
// of other field sizes than 0, 4 and 8 bytes cannot be read here, though
// the library may read it its own way: it is refused, since the items it
// places could not be held to the bound. So is one that gives its extents
// indices: the library reads the table as if they had none.
std::map<std::uint32_t, Location> Locations(const Box& iloc, const std::set<std::uint32_t>& wanted,
                                            std::uint64_t want) {
  std::map<std::uint32_t, Location> located;
  Reader r{iloc.body, iloc.size};
  const unsigned version = r.Version();
  if (version > 2) throw PictureError("HEIC file: item location table of an unknown version");
  const auto sizes = static_cast<unsigned>(r.Take(1));
  const auto more = static_cast<unsigned>(r.Take(1));
  const unsigned offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
  const unsigned indexSize = version == 0 ? 0 : more & 15;
  const auto fits = [](unsigned s) { return s == 0 || s == 4 || s == 8; };
  if (!fits(offsetSize) || !fits(lengthSize) || !fits(baseSize) || indexSize != 0)
    throw PictureError("HEIC file: damaged item location table");
  const std::uint64_t extentBytes = offsetSize + lengthSize;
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
// elsewhere than in the file or the item data box. Data in the file stops
// where the file does, as it does for the library; data said to lie in the
// item data box beyond its end is refused, since the library reads on past
// it into whatever follows.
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
    for (const Extent& e : l.extents)
      if (e.offset > size || (e.length != 0 && e.length > size - e.offset))
        throw PictureError("HEIC file: item data beyond the end of its box");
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

// The NAL unit type of a sequence parameter set.
constexpr unsigned kSequenceParameterSet = 33;
// The AV1 unit type of a sequence header.
constexpr unsigned kAv1SequenceHeader = 1;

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

// The item references the primary picture is made through: a derived
// picture's inputs, in order and as often as they are named, and the
// auxiliary pictures (alpha among them) with the picture each belongs to.
struct References {
  std::map<std::uint32_t, std::vector<std::uint32_t>> inputs;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> auxiliary;
};

References ReadReferences(const Box& iref) {
  References refs;
  Reader r{iref.body, iref.size};
  const std::size_t idBytes = r.Version() == 0 ? 2 : 4;
  if (!r.ok) return refs;
  for (const Box& ref : Boxes(iref.body + r.at, iref.size - r.at)) {
    const bool input = ref.type == FourCc("dimg"), auxiliary = ref.type == FourCc("auxl");
    if (!input && !auxiliary) continue;
    Reader e{ref.body, ref.size};
    const auto from = static_cast<std::uint32_t>(e.Take(idBytes));
    const std::uint64_t count = e.Take(2);
    for (std::uint64_t i = 0; i < count && e.ok; ++i) {
      const auto to = static_cast<std::uint32_t>(e.Take(idBytes));
      if (!e.ok) break;
      if (input) refs.inputs[from].push_back(to);
      else refs.auxiliary.emplace_back(from, to);
    }
  }
  return refs;
}

// Each wanted item's decoder configuration (its hvcC or av1C property),
// found through the item property associations.
std::map<std::uint32_t, Box> CodingConfigurations(const Box& iprp, const std::set<std::uint32_t>& wanted) {
  std::map<std::uint32_t, Box> found;
  const std::vector<Box> inIprp = Boxes(iprp.body, iprp.size);
  const auto ipco = Find(inIprp, FourCc("ipco"));
  if (!ipco) return found;
  const std::vector<Box> properties = Boxes(ipco->body, ipco->size);
  for (const Box& ipma : inIprp) {
    if (ipma.type != FourCc("ipma")) continue;
    Reader r{ipma.body, ipma.size};
    const auto version = r.Take(1);
    const bool wideIndex = (r.Take(3) & 1) != 0;
    const std::uint64_t entries = r.Take(4);
    for (std::uint64_t i = 0; i < entries && r.ok; ++i) {
      const auto id = static_cast<std::uint32_t>(r.Take(version < 1 ? 2 : 4));
      const std::uint64_t associations = r.Take(1);
      for (std::uint64_t a = 0; a < associations && r.ok; ++a) {
        // The top bit says whether the property is essential; the rest is its index from 1.
        const std::uint64_t index = r.Take(wideIndex ? 2 : 1) & (wideIndex ? 0x7FFF : 0x7F);
        if (!r.ok || index == 0 || index > properties.size() || !wanted.count(id) || found.count(id)) continue;
        const std::uint32_t type = properties[index - 1].type;
        if (type == FourCc("hvcC") || type == FourCc("av1C")) found.emplace(id, properties[index - 1]);
      }
    }
  }
  return found;
}

// Bits of a parameter set's payload, most significant first; a read past
// the end leaves the reader failed.
struct Bits {
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;
  bool ok = true;

  std::uint64_t Read(unsigned n) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
      if (at >= bytes.size() * 8) {
        ok = false;
        return 0;
      }
      v = v << 1 | ((bytes[at / 8] >> (7 - at % 8)) & 1);
      ++at;
    }
    return v;
  }
  void Skip(std::size_t n) {
    if (bytes.size() * 8 - at < n) ok = false;
    else at += n;
  }
  // AV1's variable-length code: leading zeros, a one, as many bits again.
  std::uint64_t Uvlc() {
    unsigned zeros = 0;
    while (ok && Read(1) == 0)
      if (++zeros > 32) ok = false;
    return ok ? (std::uint64_t{1} << zeros) - 1 + Read(zeros) : 0;
  }
  // An unsigned exponential-Golomb code.
  std::uint64_t Golomb() {
    unsigned zeros = 0;
    while (ok && Read(1) == 0)
      if (++zeros > 31) ok = false;
    return ok ? (std::uint64_t{1} << zeros) - 1 + Read(zeros) : 0;
  }
};

// How a coded picture's size comes to the decoder: in the sequence
// parameter sets of its hvcC, which the library hands the decoder ahead of
// the picture's data. The largest one counts.
std::optional<HeifCanvas> ConfiguredPictureSize(const Box& hvcC) {
  Reader r{hvcC.body, hvcC.size};
  r.Skip(22);  // the profile, level, chroma and bit depths, repeated from the parameter sets
  const std::uint64_t arrays = r.Take(1);
  std::optional<HeifCanvas> largest;
  for (std::uint64_t a = 0; a < arrays && r.ok; ++a) {
    const auto type = static_cast<unsigned>(r.Take(1) & 0x3F);
    const std::uint64_t units = r.Take(2);
    for (std::uint64_t u = 0; u < units && r.ok; ++u) {
      const std::uint64_t length = r.Take(2);
      const std::size_t at = r.at;
      r.Skip(length);
      if (!r.ok || type != kSequenceParameterSet) continue;
      const auto size = HevcPictureSize(hvcC.body + at, static_cast<std::size_t>(length));
      if (size && (!largest || std::uint64_t{size->width} * size->height >
                                   std::uint64_t{largest->width} * largest->height))
        largest = size;
    }
  }
  return largest;
}

std::optional<HeifCanvas> Larger(const std::optional<HeifCanvas>& a, const std::optional<HeifCanvas>& b) {
  if (!a) return b;
  if (!b) return a;
  return std::uint64_t{b->width} * b->height > std::uint64_t{a->width} * a->height ? b : a;
}

// The most of an AV1 picture's data its sequence header can lie in: after
// at most a temporal delimiter, and no longer than a few hundred bytes with
// every operating point it may list.
constexpr std::size_t kAv1HeaderBytes = 1024;

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Coded pictures by size. Past this many sizes, the last one takes in every
// further one, grown to the largest width and height among them: that only
// overstates them.
constexpr std::size_t kMaxSizes = 64;

void Add(std::vector<HeifCodedPicture>& tally, const HeifCanvas& size, std::uint64_t count) {
  for (HeifCodedPicture& p : tally)
    if (p.size == size) {
      p.count = SaturatingAdd(p.count, count);
      return;
    }
  if (tally.size() < kMaxSizes) {
    tally.push_back({size, count});
    return;
  }
  HeifCodedPicture& last = tally.back();
  last.size = {std::max(last.size.width, size.width), std::max(last.size.height, size.height)};
  last.count = SaturatingAdd(last.count, count);
}

// The coded pictures a picture is made of, followed through derived
// pictures (grids, overlays and identities) to the coded ones. The library
// refuses reference cycles; they count for nothing here.
class CodedPictures {
 public:
  CodedPictures(const std::map<std::uint32_t, std::uint32_t>& types, const References& refs)
      : types_(types), refs_(refs) {}

  // Finds the coded items under id. A picture derived through more steps
  // than any writer takes is refused: the library would follow them all.
  void Collect(std::uint32_t id) { Height(id, 0); }
  const std::set<std::uint32_t>& Coded() const { return coded_; }

  void SetSizes(std::map<std::uint32_t, HeifCanvas> sizes) { sizes_ = std::move(sizes); }

  // After Collect: the coded pictures under id by size.
  const std::vector<HeifCodedPicture>& Of(std::uint32_t id) {
    static const std::vector<HeifCodedPicture> kNone;
    if (const auto done = tallies_.find(id); done != tallies_.end()) return done->second;
    if (!onPath_.insert(id).second) return kNone;
    std::vector<HeifCodedPicture> tally;
    if (const auto type = types_.find(id); type != types_.end() && IsCoded(type->second)) {
      if (const auto size = sizes_.find(id); size != sizes_.end()) tally.push_back({size->second, 1});
    } else {
      // Each input once, as many times over as it is named.
      for (const auto& [input, n] : Inputs(id))
        for (const HeifCodedPicture& p : Of(input)) Add(tally, p.size, SaturatingMultiply(p.count, n));
    }
    onPath_.erase(id);
    return tallies_[id] = std::move(tally);
  }

 private:
  // An overlay of grids of coded pictures takes two steps.
  static constexpr int kMaxDepth = 8;

  // A derived picture's inputs must be pictures: the library stops on one
  // that is not (an item of another type, or none), as on a broken promise.
  std::map<std::uint32_t, std::uint64_t> Inputs(std::uint32_t id) const {
    std::map<std::uint32_t, std::uint64_t> times;
    const auto type = types_.find(id);
    if (type == types_.end() || !IsDerived(type->second)) return times;
    if (const auto in = refs_.inputs.find(id); in != refs_.inputs.end())
      for (std::uint32_t input : in->second) {
        const auto inputType = types_.find(input);
        if (inputType == types_.end() || !(IsCoded(inputType->second) || IsDerived(inputType->second)))
          throw PictureError("HEIC file: a picture made of an item that is no picture");
        ++times[input];
      }
    return times;
  }

  // The most steps from id down to a coded picture.
  int Height(std::uint32_t id, int depth) {
    if (depth > kMaxDepth) throw PictureError("HEIC file: pictures derived too deeply");
    if (const auto done = heights_.find(id); done != heights_.end()) {
      if (depth + done->second > kMaxDepth) throw PictureError("HEIC file: pictures derived too deeply");
      return done->second;
    }
    if (!onPath_.insert(id).second) return 0;
    if (const auto type = types_.find(id); type != types_.end() && IsCoded(type->second)) coded_.insert(id);
    int height = 0;
    for (const auto& [input, n] : Inputs(id)) height = std::max(height, 1 + Height(input, depth + 1));
    onPath_.erase(id);
    heights_[id] = height;
    return height;
  }

  const std::map<std::uint32_t, std::uint32_t>& types_;
  const References& refs_;
  std::map<std::uint32_t, HeifCanvas> sizes_;
  std::set<std::uint32_t> coded_, onPath_;
  std::map<std::uint32_t, int> heights_;
  std::map<std::uint32_t, std::vector<HeifCodedPicture>> tallies_;
};

}  // namespace

std::optional<HeifCanvas> HevcPictureSize(const std::uint8_t* nal, std::size_t size) {
  if (size < 3 || ((nal[0] >> 1) & 0x3F) != kSequenceParameterSet) return std::nullopt;
  // The payload without its emulation-prevention bytes (a 3 after two
  // zeros); the sizes come within the first hundred bytes or so.
  Bits b;
  int zeros = 0;
  for (std::size_t i = 2; i < size && b.bytes.size() < 256; ++i) {
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    b.bytes.push_back(nal[i]);
  }
  b.Skip(4);  // video parameter set
  const auto subLayers = static_cast<unsigned>(b.Read(3));
  b.Skip(1);
  if (subLayers > 6) return std::nullopt;
  // The profile, tier and level: the general ones, then those of each
  // sub-layer that says it has them.
  b.Skip(88 + 8);
  bool profile[6] = {}, level[6] = {};
  for (unsigned i = 0; i < subLayers; ++i) {
    profile[i] = b.Read(1) != 0;
    level[i] = b.Read(1) != 0;
  }
  if (subLayers > 0) b.Skip(2 * (8 - subLayers));
  for (unsigned i = 0; i < subLayers; ++i) {
    if (profile[i]) b.Skip(88);
    if (level[i]) b.Skip(8);
  }
  b.Golomb();  // this set's number
  const std::uint64_t chroma = b.Golomb();
  if (chroma > 3) return std::nullopt;
  if (chroma == 3) b.Skip(1);  // separate colour planes
  const std::uint64_t width = b.Golomb(), height = b.Golomb();
  if (!b.ok || width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return std::nullopt;
  return HeifCanvas{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::optional<HeifCanvas> Av1SequenceHeaderSize(const std::uint8_t* payload, std::size_t size) {
  Bits b;
  b.bytes.assign(payload, payload + std::min<std::size_t>(size, kAv1HeaderBytes));
  b.Skip(3);  // profile
  b.Skip(1);  // still picture
  if (b.Read(1)) {  // the reduced header of a still picture: one level, nothing else
    b.Skip(5);
  } else {
    bool decoderModel = false;
    unsigned delayBits = 0;
    if (b.Read(1)) {  // timing information
      b.Skip(64);
      if (b.Read(1)) b.Uvlc();  // ticks a picture
      decoderModel = b.Read(1) != 0;
      if (decoderModel) {
        delayBits = static_cast<unsigned>(b.Read(5)) + 1;
        b.Skip(32 + 5 + 5);
      }
    }
    const bool displayDelay = b.Read(1) != 0;
    const auto points = static_cast<unsigned>(b.Read(5)) + 1;
    for (unsigned i = 0; i < points && b.ok; ++i) {
      b.Skip(12);  // which layers
      if (b.Read(5) > 7) b.Skip(1);  // the level, and the tier above level 3.3
      if (decoderModel && b.Read(1)) b.Skip(2 * delayBits + 1);
      if (displayDelay && b.Read(1)) b.Skip(4);
    }
  }
  const auto widthBits = static_cast<unsigned>(b.Read(4)) + 1;
  const auto heightBits = static_cast<unsigned>(b.Read(4)) + 1;
  const std::uint64_t width = b.Read(widthBits) + 1, height = b.Read(heightBits) + 1;
  if (!b.ok) return std::nullopt;
  return HeifCanvas{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::optional<HeifCanvas> Av1PictureSize(const std::uint8_t* obus, std::size_t size) {
  std::optional<HeifCanvas> largest;
  Reader r{obus, size};
  while (r.ok && r.at < size) {
    const auto header = static_cast<unsigned>(r.Take(1));
    if (header & 0x80) break;  // the forbidden bit
    const unsigned type = (header >> 3) & 15;
    if (header & 4) r.Take(1);  // extension
    std::uint64_t length = 0;
    if (header & 2) {
      for (unsigned i = 0; i < 8; ++i) {
        const std::uint64_t byte = r.Take(1);
        length |= (byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) break;
      }
    } else {
      length = size - r.at;  // the last unit
    }
    if (!r.ok) break;
    const std::size_t at = r.at;
    const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(length, size - at));
    if (type == kAv1SequenceHeader) largest = Larger(largest, Av1SequenceHeaderSize(obus + at, available));
    r.Skip(length);
  }
  return largest;
}

HeifSizes ReadHeifSizes(const std::uint8_t* data, std::size_t size) {
  HeifSizes sizes;
  const auto meta = Find(Boxes(data, size), FourCc("meta"));
  if (!meta || meta->size < 4) return sizes;
  const std::vector<Box> inMeta = Boxes(meta->body + 4, meta->size - 4);
  const auto iinf = Find(inMeta, FourCc("iinf"));
  const auto items = iinf ? ItemTypes(*iinf) : std::vector<std::pair<std::uint32_t, std::uint32_t>>{};

  // The canvases of the grids and overlays, from the first bytes of their
  // data. The location table is read through even without them, to refuse
  // one that cannot be what it claims.
  std::set<std::uint32_t> derived;
  for (const auto& [id, type] : items)
    if (type == FourCc("grid") || type == FourCc("iovl")) derived.insert(id);
  if (const auto iloc = Find(inMeta, FourCc("iloc"))) {
    const auto located = Locations(*iloc, derived, kCanvasBytes);
    const auto idat = Find(inMeta, FourCc("idat"));
    for (const auto& [id, type] : items) {
      if (!derived.count(id)) continue;
      const auto l = located.find(id);
      if (l == located.end()) continue;
      if (const auto c = Canvas(type, ItemData(l->second, data, size, idat, kCanvasBytes))) sizes.canvases.push_back(*c);
    }
  }

  // The coded pictures of the primary picture and of the auxiliary pictures
  // that belong to it.
  const auto pitm = Find(inMeta, FourCc("pitm"));
  if (!pitm || items.empty()) return sizes;
  Reader r{pitm->body, pitm->size};
  const auto primary = static_cast<std::uint32_t>(r.Take(r.Version() == 0 ? 2 : 4));
  if (!r.ok) return sizes;
  const std::map<std::uint32_t, std::uint32_t> types(items.begin(), items.end());
  const auto iref = Find(inMeta, FourCc("iref"));
  const References refs = iref ? ReadReferences(*iref) : References{};
  std::vector<std::uint32_t> auxiliary;
  for (const auto& [from, to] : refs.auxiliary)
    if (to == primary) auxiliary.push_back(from);
  CodedPictures pictures(types, refs);
  pictures.Collect(primary);
  for (std::uint32_t a : auxiliary) pictures.Collect(a);
  const auto iprp = Find(inMeta, FourCc("iprp"));
  if (!iprp || pictures.Coded().empty()) return sizes;
  std::map<std::uint32_t, HeifCanvas> codedSizes;
  std::set<std::uint32_t> av1;
  for (const auto& [id, config] : CodingConfigurations(*iprp, pictures.Coded())) {
    if (config.type == FourCc("hvcC")) {
      if (const auto s = ConfiguredPictureSize(config)) codedSizes.emplace(id, *s);
    } else {
      av1.insert(id);
      // The sequence header the configuration may carry goes to the decoder first.
      if (config.size > 4)
        if (const auto s = Av1PictureSize(config.body + 4, config.size - 4)) codedSizes.emplace(id, *s);
    }
  }
  // An AV1 picture's own data starts with its sequence header, which sets
  // the largest frame the decoder makes of it. A picture whose first bytes
  // hold none cannot be held to the bound, and is refused.
  if (!av1.empty()) {
    const auto iloc = Find(inMeta, FourCc("iloc"));
    const auto located = iloc ? Locations(*iloc, av1, kAv1HeaderBytes) : std::map<std::uint32_t, Location>{};
    const auto idat = Find(inMeta, FourCc("idat"));
    for (std::uint32_t id : av1) {
      std::optional<HeifCanvas> found;
      if (const auto l = located.find(id); l != located.end()) {
        const std::vector<std::uint8_t> first = ItemData(l->second, data, size, idat, kAv1HeaderBytes);
        found = Av1PictureSize(first.data(), first.size());
      }
      if (!found) throw PictureError("AVIF file: a picture without its sequence header");
      if (const auto c = codedSizes.find(id); c != codedSizes.end()) found = Larger(c->second, found);
      codedSizes[id] = *found;
    }
  }
  pictures.SetSizes(std::move(codedSizes));
  sizes.primary = pictures.Of(primary);
  for (std::uint32_t a : auxiliary)
    for (const HeifCodedPicture& p : pictures.Of(a)) Add(sizes.alpha, p.size, p.count);
  return sizes;
}

std::vector<HeifCanvas> DerivedCanvases(const std::uint8_t* data, std::size_t size) {
  return ReadHeifSizes(data, size).canvases;
}

}  // namespace imagesaver
