// Preparing a big photo for the screen: a 6000 x 4000 JPEG fitted to a
// 1920 x 1080 control, decoded at a reduced scale and area-averaged, against
// a full-size decode followed by a nearest-neighbour fit, in the same run.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "BenchCommon.h"
#include "Daskelscreen/JpegDecoder.h"
#include "Daskelscreen/PictureFit.h"

namespace imagesaver::bench {
namespace {

// Smooth light and colour with fine grain, as in a photo, at quality 90.
const std::string& BigPhoto() {
  static const std::string file = [] {
    const int w = 6000, h = 4000;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    std::mt19937 rng(11);
    while (c.next_scanline < c.image_height) {
      const double fy = double(c.next_scanline) / h;
      for (int x = 0; x < w; ++x) {
        const double fx = double(x) / w;
        const int grain = static_cast<int>(rng() % 7) - 3;
        const double wave = std::sin(fx * 23 + fy * 7) * std::cos(fy * 17 - fx * 5);
        row[3 * x] = static_cast<unsigned char>(std::clamp(int(120 + 90 * wave + 40 * fy) + grain, 0, 255));
        row[3 * x + 1] = static_cast<unsigned char>(std::clamp(int(100 + 70 * fx + 50 * wave) + grain, 0, 255));
        row[3 * x + 2] = static_cast<unsigned char>(std::clamp(int(60 + 120 * fy * fx) + grain, 0, 255));
      }
      JSAMPROW p = row.data();
      jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    std::string s(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return s;
  }();
  return file;
}

constexpr FitRequest kScreen{1920, 1080, false};

struct Register {
  Register() {
    // The baseline of this pair: the whole picture decoded, then the plain
    // nearest-neighbour stretch the transitions use.
    WithMinTime(benchmark::RegisterBenchmark("pictures/big_jpeg_full_decode_nearest_fit/1080p", [](benchmark::State& state) {
      const std::string& file = BigPhoto();
      for (auto _ : state) {
        const TBitmap full = DecodeJpeg(file);
        const TSize size = FitSize(full.Width(), full.Height(), kScreen);
        TBitmap fitted(size.cx, size.cy);
        StretchCopy(fitted, fitted.Bounds(), full, full.Bounds());
        benchmark::DoNotOptimize(fitted.Bits());
      }
    })->Unit(benchmark::kMicrosecond), 1.0);
    WithMinTime(benchmark::RegisterBenchmark("pictures/big_jpeg_prepared_fit/1080p", [](benchmark::State& state) {
      const std::string& file = BigPhoto();
      for (auto _ : state) {
        const TBitmap fitted = DecodeJpeg(file, &kScreen);
        benchmark::DoNotOptimize(fitted.Bits());
      }
    })->Unit(benchmark::kMicrosecond), 1.0);
  }
} registerPictures;

}  // namespace
}  // namespace imagesaver::bench
