// Whole runs of the headless tool with and without preparing pictures
// ahead: the show must not change. (What a tick costs the main thread with
// big photos is measured by the benchmarks.)
#include <gtest/gtest.h>

#include <sstream>

#include "ToolRun.h"
#include "pictures/PictureFixtures.h"

// x265, the HEVC encoder behind the HEIC fixture, keeps some tables of its
// own; that is the library's and not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace imagesaver::test {
namespace {

using namespace fixtures;

class DecodeAheadRun : public ::testing::Test {
 protected:
  std::string Program() const { return dir / "Photos.scr"; }
  void Settings(const std::string& set, std::initializer_list<const char*> names) const {
    std::string s = "[Set]\n" + set + "\n[Caption]\nPosition=1\nFontSize=20\n[Pictures]\n";
    for (const char* n : names) s += (dir / n) + "=1\n";
    WriteFile(dir / "Photos.002", s);
  }
  // The trace and the snapshots of one run.
  std::pair<std::string, std::vector<std::string>> Run(const std::vector<std::string>& extra, const std::string& tag,
                                                       const std::string& screen, std::uint32_t ms) const {
    std::vector<std::string> args = {"--program", Program(), "/s", "--screen", screen, "--run-ms",
                                     std::to_string(ms), "--seed", "77", "--trace"};
    std::vector<std::string> shots;
    for (std::uint32_t at = 90; at < ms; at += 1333) {
      shots.push_back(dir / (tag + std::to_string(at) + ".bmp"));
      args.push_back("--snapshot");
      args.push_back(std::to_string(at) + ":" + shots.back());
    }
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> pixels;
    for (const auto& s : shots) pixels.push_back(ReadWholeFile(s));
    return {r.out, pixels};
  }

  TempDir dir;
};

TEST_F(DecodeAheadRun, TraceAndSnapshotsAreTheSameWithAndWithoutIt) {
  // Photos of the sizes people have, of every format, with a broken one, a
  // missing one and two that fit the screen already.
  WriteFile(dir / "camera.jpg", EncodeJpeg(PhotoLike(2560, 1600, 1), {.quality = 85}));
  WriteFile(dir / "phone.heic", EncodeHeif(PhotoLike(2016, 1512, 2), {.quality = 60, .orientation = 6}));
  {
    const TBitmap shot = PhotoLike(1920, 1200, 3);
    std::vector<std::uint8_t> alpha(1920 * 1200, 255);
    for (std::size_t i = 0; i < alpha.size(); i += 7) alpha[i] = 40;
    WriteFile(dir / "screenshot.png", EncodePng(shot, {.colorType = 6, .alpha = alpha}));
  }
  WriteFile(dir / "download.webp", EncodeWebp(PhotoLike(1600, 1067, 4), {.quality = 80}));
  WriteFile(dir / "sideways.jpg", EncodeJpeg(PhotoLike(1800, 1200, 5), {.quality = 85, .orientation = 8}));
  WriteFile(dir / "small.bmp", EncodeJpeg(PhotoLike(300, 200, 6)));  // a JPEG named .bmp: refused
  const std::string jpeg = EncodeJpeg(PhotoLike(1200, 900, 7));
  WriteFile(dir / "cut.jpg", jpeg.substr(0, jpeg.size() / 3));
  GifSpec gif{320, 240, {0, 255, 65280, 16711680}, {}};
  GifFrame f;
  f.width = 320;
  f.height = 240;
  f.transparent = 0;
  for (int i = 0; i < 320 * 240; ++i) f.indices.push_back(static_cast<std::uint8_t>((i / 7) % 4));
  gif.frames.push_back(f);
  WriteFile(dir / "drawing.gif", EncodeGif(gif));
  const auto names = {"camera.jpg", "phone.heic", "screenshot.png", "cut.jpg", "download.webp",
                      "missing.jpg", "sideways.jpg", "drawing.gif", "small.bmp"};

  for (const char* order : {"RandomImage=0", "RandomImage=1\nRandomPosition=1\nAllowReverseTransition=1"}) {
    SCOPED_TRACE(order);
    Settings(std::string(order) + "\nImageInterval=1\nEffectSpeed2=1\nBackgroundColor=4210752", names);
    const auto ahead = Run({}, "ahead", "1280x720", 16000);
    const auto atTick = Run({"--no-decode-ahead"}, "tick", "1280x720", 16000);
    EXPECT_EQ(ahead.first, atTick.first);
    ASSERT_EQ(ahead.second.size(), atTick.second.size());
    for (std::size_t i = 0; i < ahead.second.size(); ++i) {
      EXPECT_FALSE(ahead.second[i].empty());
      EXPECT_TRUE(ahead.second[i] == atTick.second[i]) << "snapshot " << i;
    }
    // The run went through every picture more than once.
    int loads = 0;
    std::istringstream lines(ahead.first);
    for (std::string l; std::getline(lines, l);) loads += Field(l, "event") == "load";
    EXPECT_GE(loads, 9) << ahead.first;
  }
}

}  // namespace
}  // namespace imagesaver::test
