// The coded pictures a HEIF file's primary picture is made of, at the sizes
// their sequence parameter sets (HEVC) or sequence headers (AV1) state, read from the boxes and held to the
// decoded-size bound before the decoding library makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Daskelscreen/AvifDecoder.h"
#include "Daskelscreen/HeifCanvas.h"
#include "Daskelscreen/HeifDecoder.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

// Bits written most significant first, as a parameter set's payload.
struct BitWriter {
  std::vector<bool> bits;

  void Put(std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back(((v >> i) & 1) != 0);
  }
  void Golomb(std::uint64_t v) {
    const std::uint64_t x = v + 1;
    int n = 0;
    while ((x >> n) > 1) ++n;
    Put(0, n);
    Put(x, n + 1);
  }
  // The payload with its stop bit, padded to whole bytes.
  std::string Payload() const {
    std::vector<bool> b = bits;
    b.push_back(true);
    while (b.size() % 8) b.push_back(false);
    std::string s;
    for (std::size_t i = 0; i < b.size(); i += 8) {
      unsigned byte = 0;
      for (int k = 0; k < 8; ++k) byte = byte << 1 | (b[i + k] ? 1u : 0u);
      s += static_cast<char>(byte);
    }
    return s;
  }
};

// A NAL unit of the given type: its header, then the payload with an
// emulation-prevention byte wherever two zeros come before a byte up to 3.
std::string Nal(unsigned type, const std::string& payload) {
  std::string s{static_cast<char>(type << 1), 1};
  int zeros = 0;
  for (char c : payload) {
    const auto byte = static_cast<unsigned char>(c);
    if (zeros >= 2 && byte <= 3) {
      s += '\3';
      zeros = 0;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    s += c;
  }
  return s;
}

struct SubLayer {
  bool profile, level;
};

struct SpsSpec {
  std::vector<SubLayer> subLayers;  // beyond the first
  unsigned chroma = 1;              // 0 grey, 1 4:2:0, 2 4:2:2, 3 4:4:4
  std::uint64_t width = 0, height = 0;
};

// A sequence parameter set as an encoder writes it, up to a little past the
// picture size. The general profile's flags are mostly zeros, which calls
// for emulation-prevention bytes.
std::string Sps(const SpsSpec& fields, unsigned type = 33) {
  BitWriter b;
  const auto subLayers = static_cast<unsigned>(fields.subLayers.size());
  b.Put(0, 4);  // video parameter set
  b.Put(subLayers, 3);
  b.Put(1, 1);
  b.Put(0, 2);
  b.Put(0, 1);
  b.Put(1, 5);                // main profile
  b.Put(0x60000000, 32);      // compatible with main and main 10
  b.Put(0x9, 4);
  b.Put(0, 44);
  b.Put(93, 8);               // level 3.1
  for (const SubLayer& l : fields.subLayers) {
    b.Put(l.profile, 1);
    b.Put(l.level, 1);
  }
  if (subLayers > 0)
    for (unsigned i = subLayers; i < 8; ++i) b.Put(0, 2);
  for (const SubLayer& l : fields.subLayers) {
    if (l.profile) {
      b.Put(0x2AAAAAAAAAAull, 44);
      b.Put(0x15555555555ull, 44);
    }
    if (l.level) b.Put(0xA5, 8);
  }
  b.Golomb(0);  // this set's number
  b.Golomb(fields.chroma);
  if (fields.chroma == 3) b.Put(0, 1);
  b.Golomb(fields.width);
  b.Golomb(fields.height);
  b.Put(0, 1);  // no conformance window
  b.Golomb(0);
  b.Golomb(0);  // 8-bit samples
  b.Golomb(4);
  return Nal(type, b.Payload());
}

std::optional<HeifCanvas> SizeOf(const std::string& nal) {
  return HevcPictureSize(reinterpret_cast<const std::uint8_t*>(nal.data()), nal.size());
}

struct SpsCase {
  const char* name;
  std::string nal;
  std::optional<HeifCanvas> expected;
};

class ParameterSets : public ::testing::TestWithParam<SpsCase> {};

TEST_P(ParameterSets, StateThePictureSize) { EXPECT_EQ(SizeOf(GetParam().nal), GetParam().expected); }

std::string Truncated(std::string s, std::size_t keep) { return s.substr(0, keep); }

INSTANTIATE_TEST_SUITE_P(
    Hevc, ParameterSets,
    ::testing::Values(
        SpsCase{"single_layer", Sps({{}, 1, 640, 480}), HeifCanvas{640, 480}},
        SpsCase{"sub_layers_with_and_without_profiles_and_levels",
                Sps({{{true, true}, {false, true}, {true, false}}, 1, 4032, 3024}), HeifCanvas{4032, 3024}},
        SpsCase{"six_sub_layers_with_everything", Sps({std::vector<SubLayer>(6, {true, true}), 1, 8192, 5464}),
                HeifCanvas{8192, 5464}},
        SpsCase{"six_bare_sub_layers", Sps({std::vector<SubLayer>(6, {false, false}), 1, 512, 512}),
                HeifCanvas{512, 512}},
        SpsCase{"separate_colour_planes", Sps({{}, 3, 1024, 768}), HeifCanvas{1024, 768}},
        SpsCase{"grey", Sps({{}, 0, 64, 64}), HeifCanvas{64, 64}},
        SpsCase{"sizes_past_any_bound", Sps({{}, 1, 4000000000u, 7}), HeifCanvas{4000000000u, 7}},
        SpsCase{"cut_before_the_height", Truncated(Sps({{}, 1, 640, 480}), 16), std::nullopt},
        SpsCase{"a_picture_parameter_set", Sps({{}, 1, 640, 480}, 34), std::nullopt},
        SpsCase{"chroma_format_out_of_range", Sps({{}, 4, 640, 480}), std::nullopt},
        SpsCase{"zero_width", Sps({{}, 1, 0, 480}), std::nullopt},
        SpsCase{"seven_sub_layers", Sps({std::vector<SubLayer>(7, {false, false}), 1, 64, 64}), std::nullopt},
        SpsCase{"endless_golomb_prefix", Nal(33, std::string(20, '\x80') + std::string(12, '\0') + "\x80"),
                std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Without its emulation-prevention bytes the general profile's zeros would
// shift every later field.
TEST(ParameterSets, HaveTheirEmulationPreventionBytesRemovedFirst) {
  const std::string nal = Sps({{}, 1, 640, 480});
  ASSERT_NE(nal.find(std::string("\0\0\3", 3)), std::string::npos);
}

// A decoder configuration box holding the given parameter sets.
std::string HvcC(const std::vector<std::string>& sequenceSets) {
  std::string body(1, '\1');
  body += std::string(21, '\0');
  body += static_cast<char>(1);  // one array
  body += static_cast<char>(0x80 | 33);
  body += Be(sequenceSets.size(), 2);
  for (const std::string& nal : sequenceSets) body += Be(nal.size(), 2) + nal;
  return Box("hvcC", body);
}

std::string Ispe(std::uint32_t w, std::uint32_t h) { return FullBox("ispe", 0, Be(w, 4) + Be(h, 4)); }

std::string GridData(int rows, int columns, std::uint32_t w, std::uint32_t h) {
  const bool wide = w > 0xFFFF || h > 0xFFFF;
  return Be(0, 1) + Be(wide, 1) + Be(static_cast<std::uint64_t>(rows - 1), 1) +
         Be(static_cast<std::uint64_t>(columns - 1), 1) + Be(w, wide ? 4 : 2) + Be(h, wide ? 4 : 2);
}

struct Item {
  std::uint32_t id;
  const char* type;
  std::vector<int> properties;  // from 1, into the file's property list
  std::string data;             // a derived item's lies in the item data box, a coded one's in the file
};
struct Reference {
  const char* type;
  std::uint32_t from;
  std::vector<std::uint32_t> to;
};
struct HeifSpec {
  std::uint32_t primary;
  std::vector<std::string> properties;
  std::vector<Item> items;
  std::vector<Reference> references;
};

// Property indices of 16 bits (the flags' lowest bit set).
std::string Ipma(std::size_t items, const std::string& associations) {
  return Box("ipma", Be(0, 1) + Be(1, 3) + Be(items, 4) + associations);
}

bool InItemData(const Item& item) { return std::string(item.type) != "hvc1" && std::string(item.type) != "av01"; }

// The whole file: its boxes as the library writes them, the coded data in
// a media data box after the meta box.
std::string BuildHeif(const HeifSpec& fields) {
  const std::string ftyp = Box("ftyp", "heic" + Be(0, 4) + "mif1heic");
  std::string infes, associations, refs, idat, mdat;
  for (const Item& item : fields.items) {
    infes += FullBox("infe", 2, Be(item.id, 2) + Be(0, 2) + item.type + std::string(1, '\0'));
    associations += Be(item.id, 2) + Be(item.properties.size(), 1);
    for (int p : item.properties) associations += Be(static_cast<std::uint64_t>(p), 2);
  }
  for (const Reference& r : fields.references) {
    std::string body = Be(r.from, 2) + Be(r.to.size(), 2);
    for (std::uint32_t to : r.to) body += Be(to, 2);
    refs += Box(r.type, body);
  }
  std::string ipco;
  for (const std::string& p : fields.properties) ipco += p;
  // Offsets and lengths 4 bytes each, no base offset.
  const auto meta = [&](std::uint64_t mdatAt) {
    std::string iloc = Be(0x44, 1) + Be(0, 1) + Be(fields.items.size(), 2);
    std::uint64_t inIdat = 0, inMdat = 0;
    for (const Item& item : fields.items) {
      const bool local = InItemData(item);
      iloc += Be(item.id, 2) + Be(local ? 1 : 0, 2) + Be(0, 2) + Be(1, 2);
      iloc += Be(local ? inIdat : mdatAt + inMdat, 4) + Be(item.data.size(), 4);
      (local ? inIdat : inMdat) += item.data.size();
    }
    std::string inside = FullBox("hdlr", 0, Be(0, 4) + "pict" + std::string(13, '\0')) +
                         FullBox("pitm", 0, Be(fields.primary, 2)) +
                         FullBox("iinf", 0, Be(fields.items.size(), 2) + infes) + FullBox("iloc", 1, iloc) +
                         Box("iprp", Box("ipco", ipco) + Ipma(fields.items.size(), associations));
    if (!refs.empty()) inside += FullBox("iref", 0, refs);
    std::string local;
    for (const Item& item : fields.items)
      if (InItemData(item)) local += item.data;
    if (!local.empty()) inside += Box("idat", local);
    return FullBox("meta", 0, inside);
  };
  for (const Item& item : fields.items)
    if (!InItemData(item)) mdat += item.data;
  const std::uint64_t mdatAt = ftyp.size() + meta(0).size() + 8;
  return ftyp + meta(mdatAt) + Box("mdat", mdat);
}

HeifSizes SizesOf(const std::string& file) {
  return ReadHeifSizes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
}

using Coded = std::vector<HeifCodedPicture>;

std::string HvcCOf(std::uint64_t w, std::uint64_t h) { return HvcC({Sps({{}, 1, w, h})}); }

struct LayoutCase {
  const char* name;
  HeifSpec fields;
  Coded primary, alpha;
};

class CodedPictureLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CodedPictureLayouts, AreFollowedFromThePrimaryPicture) {
  const HeifSizes sizes = SizesOf(BuildHeif(GetParam().fields));
  EXPECT_EQ(sizes.primary, GetParam().primary);
  EXPECT_EQ(sizes.alpha, GetParam().alpha);
}

const std::string kTile = HvcCOf(512, 512);

INSTANTIATE_TEST_SUITE_P(
    Files, CodedPictureLayouts,
    ::testing::Values(
        LayoutCase{"one_coded_picture", {1, {HvcCOf(4032, 3024)}, {{1, "hvc1", {1}, "x"}}, {}}, {{{4032, 3024}, 1}}, {}},
        LayoutCase{"grid_of_four_tiles",
                   {5,
                    {kTile},
                    {{1, "hvc1", {1}, "a"}, {2, "hvc1", {1}, "b"}, {3, "hvc1", {1}, "c"}, {4, "hvc1", {1}, "d"},
                     {5, "grid", {}, GridData(2, 2, 1000, 1000)}},
                    {{"dimg", 5, {1, 2, 3, 4}}}},
                   {{{512, 512}, 4}},
                   {}},
        LayoutCase{"grid_naming_one_tile_three_times",
                   {2, {kTile}, {{1, "hvc1", {1}, "a"}, {2, "grid", {}, GridData(1, 3, 1500, 512)}}, {{"dimg", 2, {1, 1, 1}}}},
                   {{{512, 512}, 3}},
                   {}},
        LayoutCase{"overlay_of_a_grid_and_a_picture",
                   {4,
                    {kTile, HvcCOf(100, 80)},
                    {{1, "hvc1", {1}, "a"}, {2, "grid", {}, GridData(1, 2, 1024, 512)}, {3, "hvc1", {2}, "b"},
                     {4, "iovl", {}, std::string(12, '\0')}},
                    {{"dimg", 2, {1, 1}}, {"dimg", 4, {2, 3, 2}}}},
                   {{{512, 512}, 4}, {{100, 80}, 1}},
                   {}},
        LayoutCase{"alpha_grid_belonging_to_the_primary",
                   {2,
                    {kTile, HvcCOf(256, 256)},
                    {{1, "hvc1", {1}, "a"}, {2, "grid", {}, GridData(1, 1, 500, 500)}, {3, "hvc1", {2}, "b"},
                     {4, "grid", {}, GridData(1, 2, 500, 250)}, {5, "hvc1", {2}, "c"}},
                    {{"dimg", 2, {1}}, {"dimg", 4, {3, 3}}, {"auxl", 4, {2}}, {"auxl", 5, {9}}}},
                   {{{512, 512}, 1}},
                   {{{256, 256}, 2}}},
        LayoutCase{"largest_of_several_parameter_sets",
                   {1, {HvcC({Sps({{}, 1, 64, 64}), Sps({{}, 1, 9000, 9000}), Sps({{}, 1, 640, 480})})},
                    {{1, "hvc1", {1}, "x"}}, {}},
                   {{{9000, 9000}, 1}},
                   {}},
        LayoutCase{"unreadable_configuration_left_out",
                   {2, {kTile, Box("hvcC", std::string(10, '\1'))},
                    {{1, "hvc1", {1}, "a"}, {2, "grid", {}, GridData(1, 2, 1024, 512)}, {3, "hvc1", {2}, "b"}},
                    {{"dimg", 2, {1, 3}}}},
                   {{{512, 512}, 1}},
                   {}},
        LayoutCase{"thumbnails_and_other_pictures_not_counted",
                   {1, {kTile, HvcCOf(8000, 8000)}, {{1, "hvc1", {1}, "a"}, {2, "hvc1", {2}, "b"}}, {{"thmb", 2, {1}}}},
                   {{{512, 512}, 1}},
                   {}},
        LayoutCase{"cycle_counts_nothing",
                   {2, {kTile}, {{1, "hvc1", {1}, "a"}, {2, "grid", {}, GridData(1, 2, 1024, 512)}},
                    {{"dimg", 2, {1, 2}}}},
                   {{{512, 512}, 1}},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Identities of identities: the library would follow every step.
TEST(CodedPictureLayouts, APictureDerivedThroughTooManyStepsIsRefused) {
  for (const std::uint32_t steps : {8u, 9u}) {
    HeifSpec fields{steps + 1, {kTile}, {{1, "hvc1", {1}, "a"}}, {}};
    for (std::uint32_t id = 2; id <= steps + 1; ++id) {
      fields.items.push_back({id, "iden", {}, "i"});
      fields.references.push_back({"dimg", id, {id - 1}});
    }
    if (steps <= 8) EXPECT_EQ(SizesOf(BuildHeif(fields)).primary, (Coded{{{512, 512}, 1}})) << steps;
    else EXPECT_THROW(SizesOf(BuildHeif(fields)), PictureError) << steps;
  }
}

// The library stops on a derived picture made of something that is no
// picture (as a fuzzed file showed), for the primary picture or its alpha.
TEST(CodedPictureLayouts, APictureMadeOfAnItemThatIsNoPictureIsRefused) {
  const std::vector<Item> items = {{1, "hvc1", {1}, "a"}, {2, "grid", {}, GridData(1, 1, 500, 500)},
                                   {3, "mime", {}, "text"}, {4, "grid", {}, GridData(1, 1, 500, 500)}};
  const std::vector<std::vector<Reference>> cases = {
      {{"dimg", 2, {3}}},
      {{"dimg", 2, {7}}},
      {{"dimg", 2, {1}}, {"dimg", 4, {3}}, {"auxl", 4, {2}}},
  };
  ASSERT_EQ(SizesOf(BuildHeif({2, {kTile}, items, {{"dimg", 2, {1}}}})).primary, (Coded{{{512, 512}, 1}}));
  for (const std::vector<Reference>& refs : cases)
    EXPECT_THROW(SizesOf(BuildHeif({2, {kTile}, items, refs})), PictureError) << refs.back().from;
}

// A box that claims more than its container holds is read as far as the
// container goes, as the library reads it (a fuzzed file's references hid
// that way from a check the library then failed).
TEST(CodedPictureLayouts, ABoxClaimingMoreThanItsContainerIsReadAsFarAsItGoes) {
  const std::vector<Item> items = {{1, "hvc1", {1}, "a"}, {2, "grid", {}, GridData(1, 2, 1024, 512)},
                                   {3, "mime", {}, "text"}};
  for (const std::uint32_t input : {1u, 3u}) {
    std::string file = BuildHeif({2, {kTile}, items, {{"dimg", 2, {input, input}}}});
    file.replace(file.find("dimg") - 4, 4, Be(0x5a00000e, 4));
    if (input == 1) EXPECT_EQ(SizesOf(file).primary, (Coded{{{512, 512}, 2}}));
    else EXPECT_THROW(SizesOf(file), PictureError);
  }
}

// Past 64 sizes, more than any picture is made of, the last size takes in
// the rest, grown to their largest width and height.
TEST(CodedPictureLayouts, ManySizesAreCountedAsTheirLargest) {
  HeifSpec fields{1000, {}, {}, {{"dimg", 1000, {}}}};
  for (std::uint32_t i = 1; i <= 100; ++i) {
    fields.properties.push_back(HvcCOf(100 + i, 300 - i));
    fields.items.push_back({i, "hvc1", {static_cast<int>(i)}, "t"});
    fields.references[0].to.push_back(i);
  }
  fields.items.push_back({1000, "grid", {}, GridData(10, 10, 1000, 1000)});
  Coded expected;
  for (std::uint32_t i = 1; i <= 63; ++i) expected.push_back({{100 + i, 300 - i}, 1});
  expected.push_back({{200, 236}, 37});
  EXPECT_EQ(SizesOf(BuildHeif(fields)).primary, expected);
}

// The pieces of a file the library wrote: its tile's decoder configuration
// and coded data.
struct RealTile {
  std::string hvcC, data;
};

const RealTile& Tile() {
  static const RealTile tile = [] {
    const std::string heif = EncodeHeif(PhotoLike(24, 16, 3));
    return RealTile{BoxAt(heif, "hvcC"), BoxAt(heif, "mdat").substr(8)};
  }();
  return tile;
}

// The payload of a parameter set without its emulation-prevention bytes,
// as bits, and back.
std::vector<bool> PayloadBits(const std::string& nal) {
  std::vector<bool> bits;
  int zeros = 0;
  for (std::size_t i = 2; i < nal.size(); ++i) {
    const auto byte = static_cast<unsigned char>(nal[i]);
    if (zeros >= 2 && byte == 3) {
      zeros = 0;
      continue;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    for (int k = 7; k >= 0; --k) bits.push_back(((byte >> k) & 1) != 0);
  }
  return bits;
}

// The library's own configuration with the picture size its parameter set
// states changed, every other field kept. The library's encoder writes one
// layer, so the size comes after the fixed profile and three codes.
std::string WithPictureSize(const std::string& hvcC, std::uint64_t w, std::uint64_t h) {
  const std::string body = hvcC.substr(8);
  EXPECT_EQ(static_cast<unsigned char>(body[22]), 3u);  // parameter sets: video, sequence, picture
  std::string out = body.substr(0, 23);
  std::size_t at = 23;
  for (int array = 0; array < 3; ++array) {
    const unsigned type = static_cast<unsigned char>(body[at]) & 0x3F;
    out += body.substr(at, 3);
    const auto length = static_cast<std::size_t>(static_cast<unsigned char>(body[at + 3]) << 8 |
                                                 static_cast<unsigned char>(body[at + 4]));
    std::string nal = body.substr(at + 5, length);
    at += 5 + length;
    if (type == 33) {
      const std::vector<bool> bits = PayloadBits(nal);
      EXPECT_FALSE(bits[4] || bits[5] || bits[6]);  // no sub-layers
      std::size_t p = 8 + 96;
      BitWriter b;
      b.bits.assign(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(p));
      auto golomb = [&] {
        int zeros = 0;
        while (!bits[p++]) ++zeros;
        std::uint64_t v = 1;
        for (int i = 0; i < zeros; ++i) v = v << 1 | bits[p++];
        return v - 1;
      };
      b.Golomb(golomb());
      const std::uint64_t chroma = golomb();
      b.Golomb(chroma);
      if (chroma == 3) b.Put(bits[p++], 1);
      golomb();
      golomb();
      b.Golomb(w);
      b.Golomb(h);
      // The rest up to the stop bit.
      std::size_t end = bits.size();
      while (end > p && !bits[end - 1]) --end;
      for (std::size_t i = p; i + 1 < end; ++i) b.bits.push_back(bits[i]);
      nal = Nal(33, b.Payload());
    }
    out += Be(nal.size(), 2) + nal;
  }
  return Box("hvcC", out);
}

// The real tile as a grid of rows x columns tiles on the given canvas; its
// configuration may be another.
std::string GridOfTile(int rows, int columns, std::uint32_t w, std::uint32_t h, const std::string& hvcC) {
  HeifSpec fields{2, {hvcC, Ispe(64, 64), Ispe(w, h)}, {{1, "hvc1", {1, 2}, Tile().data}, {2, "grid", {3}, GridData(rows, columns, w, h)}},
                {{"dimg", 2, std::vector<std::uint32_t>(static_cast<std::size_t>(rows) * columns, 1)}}};
  return BuildHeif(fields);
}

TEST(HeifDecoder, ReadsTheLibrarysOwnParameterSet) {
  EXPECT_EQ(SizesOf(EncodeHeif(PhotoLike(24, 16, 3))).primary, (Coded{{{64, 64}, 1}}));
  const std::string withAlpha = EncodeHeif(PhotoLike(24, 16, 3), {.alpha = std::vector<std::uint8_t>(24 * 16, 99)});
  EXPECT_EQ(SizesOf(withAlpha).primary, (Coded{{{64, 64}, 1}}));
  EXPECT_EQ(SizesOf(withAlpha).alpha, (Coded{{{64, 64}, 1}}));
  // A picture the encoder writes whole: coded at its size, rounded up to whole coding blocks.
  const std::string bigFile = EncodeHeif(PhotoLike(300, 200, 3));
  const HeifSizes big = SizesOf(bigFile);
  EXPECT_EQ(DecodeHeif(bigFile, RGB(0, 0, 0)).Width(), 300);
  ASSERT_EQ(big.primary.size(), 1u);
  EXPECT_GE(big.primary[0].size.width, 300u);
  EXPECT_LT(big.primary[0].size.width, 364u);
  EXPECT_GE(big.primary[0].size.height, 200u);
  EXPECT_LT(big.primary[0].size.height, 264u);
  // Changing the stated size is seen, and nothing else changes.
  const std::string claimed = WithPictureSize(Tile().hvcC, 16384, 16384);
  EXPECT_EQ(SizesOf(GridOfTile(1, 1, 64, 64, claimed)).primary, (Coded{{{16384, 16384}, 1}}));
  EXPECT_EQ(WithPictureSize(Tile().hvcC, 64, 64), Tile().hvcC);
}

// A grid built of the library's own tile decodes, tile by tile.
TEST(HeifDecoder, DecodesAGridOfRealTiles) {
  const TBitmap one = DecodeHeif(GridOfTile(1, 1, 64, 64, Tile().hvcC), RGB(0, 0, 0));
  const TBitmap grid = DecodeHeif(GridOfTile(2, 3, 192, 128, Tile().hvcC), RGB(0, 0, 0));
  ASSERT_EQ(one.Width(), 64);
  ASSERT_EQ(grid.Width(), 192);
  ASSERT_EQ(grid.Height(), 128);
  for (int y = 0; y < 128; y += 9)
    for (int x = 0; x < 192; x += 7) ASSERT_EQ(grid.Pixel(x, y), one.Pixel(x % 64, y % 64)) << x << "," << y;
}

// AV1: an AV1 unit with its header and size (a single-byte size field
// for short units), and a sequence header as encoders write one.
std::string Obu(unsigned type, const std::string& payload) {
  std::string s{static_cast<char>(type << 3 | 2)};
  std::size_t n = payload.size();
  do {
    s += static_cast<char>((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
    n >>= 7;
  } while (n);
  return s + payload;
}

struct OperatingPoint {
  unsigned level;        // above 7 a tier bit follows
  bool decoderModel;     // its buffer delays follow
  bool displayDelay;     // its delay follows
};
struct Av1Fields {
  bool reduced = false;  // a still picture's reduced header
  bool timing = false, equalInterval = false, decoderModel = false, displayDelay = false;
  std::vector<OperatingPoint> points{{8, false, false}};
  unsigned widthBits = 16, heightBits = 16;
  std::uint64_t width = 0, height = 0;
};

std::string SequenceHeader(const Av1Fields& f) {
  BitWriter b;
  b.Put(0, 3);  // main profile
  b.Put(1, 1);  // still picture
  b.Put(f.reduced, 1);
  if (f.reduced) {
    b.Put(8, 5);
  } else {
    b.Put(f.timing, 1);
    if (f.timing) {
      b.Put(1001, 32);
      b.Put(30000, 32);
      b.Put(f.equalInterval, 1);
      if (f.equalInterval) b.Put(0b00110, 5);  // six ticks a picture, as a variable-length code
      b.Put(f.decoderModel, 1);
      if (f.decoderModel) {
        b.Put(9, 5);  // delays of ten bits
        b.Put(1001, 32);
        b.Put(31, 5);
        b.Put(31, 5);
      }
    }
    b.Put(f.displayDelay, 1);
    b.Put(f.points.size() - 1, 5);
    for (const OperatingPoint& p : f.points) {
      b.Put(0x101, 12);
      b.Put(p.level, 5);
      if (p.level > 7) b.Put(1, 1);
      if (f.decoderModel) {
        b.Put(p.decoderModel, 1);
        if (p.decoderModel) b.Put(0x2AAAA, 21);
      }
      if (f.displayDelay) {
        b.Put(p.displayDelay, 1);
        if (p.displayDelay) b.Put(9, 4);
      }
    }
  }
  b.Put(f.widthBits - 1, 4);
  b.Put(f.heightBits - 1, 4);
  b.Put(f.width - 1, static_cast<int>(f.widthBits));
  b.Put(f.height - 1, static_cast<int>(f.heightBits));
  b.Put(0x5, 3);  // the frame numbering and the rest
  return Obu(1, b.Payload());
}

const std::string kTemporalDelimiter = Obu(2, "");
const std::string kFrame = Obu(6, std::string(40, '\x55'));

std::optional<HeifCanvas> Av1SizeOf(const std::string& units) {
  return Av1PictureSize(reinterpret_cast<const std::uint8_t*>(units.data()), units.size());
}

struct Av1Case {
  const char* name;
  std::string units;
  std::optional<HeifCanvas> expected;
};

class Av1SequenceHeaders : public ::testing::TestWithParam<Av1Case> {};

TEST_P(Av1SequenceHeaders, StateTheLargestFrame) { EXPECT_EQ(Av1SizeOf(GetParam().units), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Av1, Av1SequenceHeaders,
    ::testing::Values(
        Av1Case{"reduced_still_picture", SequenceHeader({.reduced = true, .width = 640, .height = 480}) + kFrame,
                HeifCanvas{640, 480}},
        Av1Case{"one_operating_point", SequenceHeader({.width = 4032, .height = 3024}) + kFrame, HeifCanvas{4032, 3024}},
        Av1Case{"timing_decoder_model_and_display_delays",
                SequenceHeader({.timing = true, .equalInterval = true, .decoderModel = true, .displayDelay = true,
                                .points = {{8, true, true}, {4, false, true}, {12, true, false}},
                                .width = 1920, .height = 1080}) + kFrame,
                HeifCanvas{1920, 1080}},
        Av1Case{"timing_without_decoder_model",
                SequenceHeader({.timing = true, .points = {{3, false, false}, {9, false, false}}, .width = 300,
                                .height = 200}),
                HeifCanvas{300, 200}},
        Av1Case{"narrow_size_fields", SequenceHeader({.widthBits = 9, .heightBits = 7, .width = 512, .height = 128}),
                HeifCanvas{512, 128}},
        Av1Case{"after_a_temporal_delimiter",
                kTemporalDelimiter + SequenceHeader({.width = 64, .height = 48}) + kFrame, HeifCanvas{64, 48}},
        Av1Case{"largest_of_two",
                SequenceHeader({.width = 64, .height = 48}) + SequenceHeader({.width = 65536, .height = 65536}),
                HeifCanvas{65536, 65536}},
        Av1Case{"frame_only", kTemporalDelimiter + kFrame, std::nullopt},
        Av1Case{"cut_before_the_height", SequenceHeader({.width = 640, .height = 480}).substr(0, 5), std::nullopt},
        Av1Case{"forbidden_bit_set", "\x8A" + SequenceHeader({.width = 640, .height = 480}).substr(1), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Av1C(const std::string& configUnits = {}) { return Box("av1C", std::string("\x81\x08\x0C\x00", 4) + configUnits); }

// An AV1 picture's frame size comes from the sequence header at the start
// of its data, or the one its configuration carries, the larger; a picture
// whose data starts with none cannot be bounded and is refused.
TEST(Av1CodedPictures, AreReadFromTheirDataAndConfiguration) {
  const auto file = [](const std::string& av1C, const std::string& data) {
    return BuildHeif({1, {av1C, Ispe(64, 64)}, {{1, "av01", {1, 2}, data}}, {}});
  };
  EXPECT_EQ(SizesOf(file(Av1C(), SequenceHeader({.width = 64, .height = 64}) + kFrame)).primary,
            (Coded{{{64, 64}, 1}}));
  EXPECT_EQ(SizesOf(file(Av1C(SequenceHeader({.width = 64, .height = 64})),
                         SequenceHeader({.width = 30000, .height = 20000}) + kFrame))
                .primary,
            (Coded{{{30000, 20000}, 1}}));
  EXPECT_EQ(SizesOf(file(Av1C(SequenceHeader({.width = 30000, .height = 20000})),
                         SequenceHeader({.width = 64, .height = 64}) + kFrame))
                .primary,
            (Coded{{{30000, 20000}, 1}}));
  EXPECT_THROW(SizesOf(file(Av1C(SequenceHeader({.width = 64, .height = 64})), kFrame)), PictureError);
  // A grid of AV1 tiles is counted as one of HEVC tiles is.
  const std::string grid = BuildHeif({2, {Av1C()}, {{1, "av01", {1}, SequenceHeader({.width = 512, .height = 512}) + kFrame},
                                                  {2, "grid", {}, GridData(2, 2, 1000, 1000)}},
                                      {{"dimg", 2, {1, 1, 1, 1}}}});
  EXPECT_EQ(SizesOf(grid).primary, (Coded{{{512, 512}, 4}}));
}

// The AV1 encoder's own files: the frame it states is the picture's size.
TEST(Av1CodedPictures, ReadsTheEncodersOwnSequenceHeader) {
  EXPECT_EQ(SizesOf(EncodeAvif(PhotoLike(300, 200, 3))).primary, (Coded{{{300, 200}, 1}}));
  const std::string withAlpha = EncodeAvif(PhotoLike(48, 32, 3), {.alpha = std::vector<std::uint8_t>(48 * 32, 99)});
  EXPECT_EQ(SizesOf(withAlpha).primary, (Coded{{{48, 32}, 1}}));
  EXPECT_EQ(SizesOf(withAlpha).alpha, (Coded{{{48, 32}, 1}}));
}

// Where the build reads AVIF through libheif, the library's AV1 decoder
// makes the encoder's picture as libavif does.
TEST(Av1CodedPictures, DecodeAsTheirOwnLibraryDoes) {
  const std::string file = EncodeAvif(PhotoLike(48, 32, 3), {.yuv = "444"});
  const TBitmap viaHeif = DecodeHeif(file, RGB(0, 0, 0));
  const TBitmap direct = DecodeAvif(file, RGB(0, 0, 0));
  ASSERT_EQ(viaHeif.Width(), 48);
  ASSERT_EQ(viaHeif.Height(), 32);
  const auto apart = [](TColor a, TColor b) {
    return std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)), std::abs(BlueOf(a) - BlueOf(b))});
  };
  for (int y = 0; y < 32; y += 3)
    for (int x = 0; x < 48; x += 5) ASSERT_LE(apart(viaHeif.Pixel(x, y), direct.Pixel(x, y)), 3) << x << "," << y;
  // An image sequence shows its first frame, the primary picture.
  const TBitmap red = Quadrants(48, 32, RGB(220, 30, 30), RGB(220, 30, 30), RGB(220, 30, 30), RGB(220, 30, 30));
  const TBitmap blue = Quadrants(48, 32, RGB(30, 30, 220), RGB(30, 30, 220), RGB(30, 30, 220), RGB(30, 30, 220));
  const TBitmap first = DecodeHeif(EncodeAvif(red, {.laterFrames = {blue, blue}}), RGB(0, 0, 0));
  EXPECT_LE(apart(first.Pixel(24, 16), RGB(220, 30, 30)), 8);
}

struct OversizedCase {
  const char* name;
  std::function<std::string()> file;
};

class OversizedCodedPictures : public ::testing::TestWithParam<OversizedCase> {};

// Refused for their size before the library makes them: the process does
// not grow by the bound.
TEST_P(OversizedCodedPictures, AreRefusedBeforeTheLibraryMakesThem) {
  const std::string file = GetParam().file();
  const int answer = InChildWithMemoryLimit(MaxDecodedBytes, [&] {
    try {
      DecodeHeif(file, RGB(0, 0, 0));
    } catch (const PictureError& e) {
      return std::string(e.what()).find("too large") != std::string::npos ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(answer, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OversizedCodedPictures,
    ::testing::Values(
        // Its spatial extent and the grid's canvas say 64 x 64.
        OversizedCase{"tile_stating_16384_square",
                      [] { return GridOfTile(1, 1, 64, 64, WithPictureSize(Tile().hvcC, 16384, 16384)); }},
        OversizedCase{"picture_stating_16384_square",
                      [] {
                        return BuildHeif({1, {WithPictureSize(Tile().hvcC, 16384, 16384), Ispe(64, 64)},
                                          {{1, "hvc1", {1, 2}, Tile().data}}, {}});
                      }},
        // An AV1 picture whose sequence header allows frames of 16384 x 16384.
        OversizedCase{"av1_picture_stating_16384_square",
                      [] {
                        return BuildHeif({1, {Av1C(), Ispe(64, 64)},
                                          {{1, "av01", {1, 2}, SequenceHeader({.width = 16384, .height = 16384}) + kFrame}},
                                          {}});
                      }},
        // 4096 tiles of 64 x 64 on a canvas of 4096 x 4096, within the bound:
        // each costs what a tile of 256 x 256 does, 805 MB in all.
        OversizedCase{"grid_naming_one_small_tile_4096_times",
                      [] { return GridOfTile(64, 64, 4096, 4096, Tile().hvcC); }},
        // 192 tiles of 1024 x 1024 on a canvas of 1024 x 1024: 604 MB.
        OversizedCase{"grid_of_tiles_far_past_its_canvas",
                      [] { return GridOfTile(12, 16, 1024, 1024, WithPictureSize(Tile().hvcC, 1024, 1024)); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
