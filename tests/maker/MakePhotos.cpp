// Writes a photo in every format the saver shows into a folder, as a camera
// or an editor would save it: maker-test-photos FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Daskelscreen/BmpReader.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

// x265, the HEVC encoder behind the HEIC photo, keeps some tables of its
// own until the process ends: the leak checker of a sanitized build is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace {

void Write(const std::filesystem::path& file, const std::string& data) {
  std::ofstream(file, std::ios::binary) << data;
}

// The photo in 256 grey levels of its green channel.
std::string GreyGif(const TBitmap& photo) {
  GifSpec gif{photo.Width(), photo.Height(), {}, {}};
  for (int i = 0; i < 256; ++i) gif.palette.push_back(RGB(i, i, i));
  GifFrame frame;
  frame.width = photo.Width();
  frame.height = photo.Height();
  for (int y = 0; y < photo.Height(); ++y)
    for (int x = 0; x < photo.Width(); ++x) frame.indices.push_back(GreenOf(photo.Pixel(x, y)));
  gif.frames.push_back(frame);
  return EncodeGif(gif);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const TBitmap photo = PhotoLike(320, 240, 11);
  Write(folder / "harbour.jpg", EncodeJpeg(photo, {.dateTaken = "2019:07:14 18:30:00"}));
  Write(folder / "cliffs.jpeg", EncodeJpeg(PhotoLike(240, 320, 12), {.progressive = true}));
  Write(folder / "gulls.gif", GreyGif(PhotoLike(200, 150, 13)));
  Write(folder / "boats.bmp", WriteBmp(PhotoLike(160, 120, 14)));
  Write(folder / "dunes.png", EncodePng(PhotoLike(300, 200, 15)));
  Write(folder / "waves.webp", EncodeWebp(PhotoLike(320, 180, 16)));
  try {
    Write(folder / "lighthouse.heic", EncodeHeif(PhotoLike(256, 256, 17)));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "no HEIC photo: %s\n", e.what());
  }
  return 0;
}
