// Colour management's share of preparing a photo: a 6000 x 4000 JPEG with an
// embedded Adobe RGB profile prepared for a 1920 x 1080 screen (decoded,
// fitted, converted to sRGB), against the same file without the profile,
// timed alternately in one benchmark. "vs_without" is the processor time with
// the profile over the time without it.
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

#include <lcms2.h>

#include "BenchCommon.h"
#include "Daskelscreen/Daskelscreen.h"
#include "platform/headless/MemoryFileSystem.h"

namespace imagesaver::bench {
namespace {

// Adobe RGB (1998): its primaries, D65 and a power of 563/256.
std::string AdobeRgbProfile() {
  const cmsCIExyY white{0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(h, nullptr, &n);
  std::string bytes(n, '\0');
  cmsSaveProfileToMem(h, bytes.data(), &n);
  cmsCloseProfile(h);
  return bytes;
}

// The same file with the profile in one APP2 segment after its start.
std::string WithProfile(const std::string& jpeg, const std::string& profile) {
  const std::size_t length = 2 + 14 + profile.size();
  std::string segment = "\xFF\xE2";
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  segment += std::string("ICC_PROFILE\0\x01\x01", 14) + profile;
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void PrepareWithAndWithoutProfile(benchmark::State& state) {
  static const std::string plain = EncodePhoto(6000, 4000);
  static const std::string tagged = WithProfile(plain, AdobeRgbProfile());
  headless::MemoryFileSystem files;
  files.AddFile("C:\\Pics\\plain.jpg", plain);
  files.AddFile("C:\\Pics\\tagged.jpg", tagged);
  TPrepareRequest request;
  request.fit = true;
  request.control = FitRequest{1920, 1080, false};
  request.colour = std::make_shared<const ColourTarget>();
  // Each picture is dropped before the other is prepared, and the two take
  // turns going first, so that neither finds the memory the other left.
  double with = 0, without = 0;
  bool taggedFirst = true;
  for (auto _ : state) {
    double times[2] = {0, 0};
    bool prepared = true;
    for (int turn = 0; turn < 2; ++turn) {
      const bool tagged = (turn == 0) == taggedFirst;
      if (!tagged) state.PauseTiming();
      const double t0 = ThreadCpuNs();
      {
        const TPreparedPicture p = PreparePicture(&files, tagged ? "C:\\Pics\\tagged.jpg" : "C:\\Pics\\plain.jpg", request);
        benchmark::DoNotOptimize(p.bitmap.Bits());
        prepared = prepared && p.decoded;
      }
      times[tagged ? 0 : 1] = ThreadCpuNs() - t0;
      if (!tagged) state.ResumeTiming();
    }
    taggedFirst = !taggedFirst;
    if (!prepared) {
      state.SkipWithError("the photo was not prepared");
      break;
    }
    with += times[0];
    without += times[1];
  }
  if (without > 0) state.counters["vs_without"] = with / without;
}

struct Register {
  Register() {
    WithMinTime(benchmark::RegisterBenchmark("pictures/jpeg_with_profile_vs_without/6000x4000/1080p",
                                             PrepareWithAndWithoutProfile)
                    ->Unit(benchmark::kMillisecond),
                2.0);
  }
} registerColour;

}  // namespace
}  // namespace imagesaver::bench
