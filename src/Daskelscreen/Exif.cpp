#include "Daskelscreen/Exif.h"

#include <algorithm>
#include <cstring>

namespace imagesaver {
namespace {

constexpr unsigned kOrientation = 0x0112;
constexpr unsigned kExifPointer = 0x8769;
constexpr unsigned kDateTimeOriginal = 0x9003;
constexpr unsigned kDateTimeDigitized = 0x9004;
constexpr unsigned kAscii = 2;
constexpr unsigned kShort = 3;

// "YYYY:MM:DD HH:MM:SS"; cameras without a clock write zeros or blanks.
std::optional<TDate> ParseDate(const std::uint8_t* t, std::size_t n) {
  if (n < 10 || t[4] != ':' || t[7] != ':') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t digits) -> int {
    int v = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
  if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return std::nullopt;
  return TDate{y, m, d};
}

class Tiff {
 public:
  Tiff(const std::uint8_t* t, std::size_t n) : t_(t), n_(n) {}
  bool Open() {
    if (n_ < 8) return false;
    if (t_[0] == 'I' && t_[1] == 'I') little_ = true;
    else if (t_[0] == 'M' && t_[1] == 'M') little_ = false;
    else return false;
    return U16(2) == 42;
  }
  std::uint32_t FirstDirectory() const { return U32(4); }

  // The entry of tag in the directory at offset dir: its type, its count,
  // and the four bytes after them (the value, or where it is).
  struct Entry {
    unsigned type;
    std::uint32_t count, value;
    std::size_t at;
  };
  std::optional<Entry> Find(std::uint32_t dir, unsigned tag) const {
    if (dir > n_ || n_ - dir < 2) return std::nullopt;
    const unsigned entries = U16(dir);
    for (unsigned i = 0; i < entries; ++i) {
      const std::size_t e = dir + 2 + std::size_t{12} * i;
      if (e + 12 > n_) return std::nullopt;
      if (U16(e) == tag) return Entry{U16(e + 2), U32(e + 4), U32(e + 8), e + 8};
    }
    return std::nullopt;
  }
  std::optional<TDate> Date(std::uint32_t dir, unsigned tag) const {
    const auto e = Find(dir, tag);
    if (!e || e->type != kAscii) return std::nullopt;
    // Text of up to four bytes sits in the entry itself.
    const std::size_t at = e->count <= 4 ? e->at : e->value;
    if (at > n_ || n_ - at < e->count) return std::nullopt;
    return ParseDate(t_ + at, e->count);
  }
  // The first value of an entry of SHORTs, which sits in the entry itself.
  unsigned FirstShort(const Entry& e) const { return U16(e.at); }

 private:
  unsigned U16(std::size_t at) const {
    return little_ ? t_[at] | (t_[at + 1] << 8) : (t_[at] << 8) | t_[at + 1];
  }
  std::uint32_t U32(std::size_t at) const {
    return little_ ? U16(at) | (static_cast<std::uint32_t>(U16(at + 2)) << 16)
                   : (static_cast<std::uint32_t>(U16(at)) << 16) | U16(at + 2);
  }
  const std::uint8_t* t_;
  std::size_t n_;
  bool little_ = true;
};

// The TIFF structure inside an EXIF block, when it is one.
std::optional<Tiff> OpenExif(const std::uint8_t* d, std::size_t size) {
  if (size < 14 || std::memcmp(d, "Exif\0\0", 6) != 0) return std::nullopt;
  Tiff tiff(d + 6, size - 6);
  if (!tiff.Open()) return std::nullopt;
  return tiff;
}

}  // namespace

int ExifOrientation(const std::uint8_t* d, std::size_t size) {
  const auto tiff = OpenExif(d, size);
  if (!tiff) return 1;
  const auto e = tiff->Find(tiff->FirstDirectory(), kOrientation);
  if (!e || e->type != kShort || e->count < 1) return 1;
  const unsigned v = tiff->FirstShort(*e);
  return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
}

std::optional<TDate> ExifDateTaken(const std::uint8_t* d, std::size_t size) {
  const auto exif = OpenExif(d, size);
  if (!exif) return std::nullopt;
  const Tiff& tiff = *exif;
  // The sub-directory's offset: one LONG (a few writers say IFD, type 13).
  const auto pointer = tiff.Find(tiff.FirstDirectory(), kExifPointer);
  if (!pointer || (pointer->type != 4 && pointer->type != 13) || pointer->count != 1) return std::nullopt;
  if (auto date = tiff.Date(pointer->value, kDateTimeOriginal)) return date;
  return tiff.Date(pointer->value, kDateTimeDigitized);
}

std::optional<TDate> JpegDateTaken(const std::uint8_t* d, std::size_t size) {
  if (size < 4 || d[0] != 0xFF || d[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (d[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = d[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The picture data starts, or the picture ends: no EXIF block before it.
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::size_t length = (static_cast<std::size_t>(d[at + 2]) << 8) | d[at + 3];
    if (length < 2) return std::nullopt;
    const std::size_t payload = at + 4, payloadSize = length - 2;
    if (marker == 0xE1 && payload + 6 <= size && std::memcmp(d + payload, "Exif\0\0", 6) == 0) {
      // As much of the block as was read.
      const std::size_t available = std::min(payloadSize, size - payload);
      if (auto date = ExifDateTaken(d + payload, available)) return date;
    }
    at = payload + payloadSize;
  }
  return std::nullopt;
}

}  // namespace imagesaver
