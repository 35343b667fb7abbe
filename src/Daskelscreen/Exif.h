#pragma once
// What a camera wrote in the EXIF block of a JPEG file: how the picture is
// turned, and when the photo was taken (the original date and time of the
// EXIF sub-directory, else the date it was digitised). For the date only
// the start of the file is needed.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/Dates.h"

namespace imagesaver {

// How much of a file's start holds the EXIF block of every ordinary JPEG:
// the block itself is at most 64 KB and comes first or after a few small ones.
constexpr std::size_t kExifSearchBytes = 256 * 1024;

// The day the photo was taken, from the start of a JPEG file (as far as it
// was read); nothing for another kind of file, no such date, or a damaged
// or implausible one.
std::optional<TDate> JpegDateTaken(const std::uint8_t* data, std::size_t size);

// The same from an EXIF block (the APP1 payload starting with "Exif\0\0").
std::optional<TDate> ExifDateTaken(const std::uint8_t* exif, std::size_t size);

// The orientation value of an EXIF block; 1 when the block holds none or
// is damaged.
int ExifOrientation(const std::uint8_t* exif, std::size_t size);

}  // namespace imagesaver
