// A long headless run: ten thousand transitions at 640x480 with random
// styles, reverse transitions and captions over good and broken pictures.
// The process must end cleanly (under the sanitizers: no leak reported) and
// its peak memory must not grow after the first hundred transitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../pictures/PictureFixtures.h"
#include "Daskelscreen/BmpReader.h"
#include "ToolRun.h"

namespace imagesaver::test {
namespace {

// What both soaks measure is the saver's own memory, not where glibc's
// allocator leaves freed memory resident:
// - Pictures are decoded on a new worker thread each, and glibc gives new
//   threads heaps of their own (up to eight a processor), each keeping some
//   freed memory: the peak then creeps up over the first few thousand
//   pictures before it settles, leak or none. One heap for every thread, as
//   the Windows process heap is.
// - Left to itself, glibc moves its threshold for mapping a block on its own
//   up past every block it has freed, up to 32 MB, and then packs such
//   blocks into the heap. Small frames come in many sizes, and a 4K frame of
//   three bytes a pixel (24 MB) is under that limit: in the heap, the holes
//   between them stay resident and the peak goes up by a frame now and
//   then, as timing between the threads places them. A fixed threshold gives
//   every such block a mapping of its own, returned when freed, so the peak
//   is what the saver holds.
constexpr const char* kOneHeapOwnMappings = "GLIBC_TUNABLES=glibc.malloc.arena_max=1:glibc.malloc.mmap_threshold=262144";
// The same for big photos, whose frames then come fresh from the system
// every time: in huge pages where the system offers them, so that costs a
// few page faults a frame rather than thousands (a third off the run). Only
// the time changes; in a small process the heap's growth in huge pages
// would be too coarse for the peak to compare.
constexpr const char* kOneHeapOwnHugeMappings =
    "GLIBC_TUNABLES=glibc.malloc.arena_max=1:glibc.malloc.mmap_threshold=262144:glibc.malloc.hugetlb=1";

// The lines in which a run reported its memory.
std::vector<std::string> MemoryReports(const ToolResult& r) {
  std::vector<std::string> memory;
  for (const auto& l : r.lines)
    if (Field(l, "event") == "memory") memory.push_back(l);
  return memory;
}

TEST(SlideshowSoak, TenThousandTransitionsKeepMemoryFlat) {
  TempDir dir;
  using namespace fixtures;
  WriteFile(dir / "photo large.jpg", EncodeJpeg(PhotoLike(1024, 768, 1)));
  WriteFile(dir / "photo small.jpg", EncodeJpeg(PhotoLike(320, 200, 2)));
  WriteFile(dir / "quadrants.bmp", WriteBmp(Quadrants(640, 480, 255, 65280, 16711680, 8421504)));
  WriteFile(dir / "tiny.bmp", WriteBmp(Quadrants(100, 90, 65535, 0, 16776960, 255)));
  {
    GifSpec gif;
    gif.screenWidth = 200;
    gif.screenHeight = 150;
    gif.palette = {0, 255, 65280, 16711680};
    GifFrame f;
    f.width = 200;
    f.height = 150;
    f.transparent = 1;
    for (int i = 0; i < 200 * 150; ++i) f.indices.push_back(static_cast<std::uint8_t>(i % 4));
    gif.frames.push_back(f);
    WriteFile(dir / "drawing.gif", EncodeGif(gif));
  }
  const std::string jpeg = EncodeJpeg(PhotoLike(400, 300, 3));
  WriteFile(dir / "cut short.jpg", jpeg.substr(0, jpeg.size() / 2));
  WriteFile(dir / "noise.gif", std::string(500, '\x5a'));
  WriteFile(dir / "header only.bmp", WriteBmp(Quadrants(64, 64, 0, 0, 0, 0)).substr(0, 60));
  WriteFile(dir / "jpeg inside.bmp", jpeg);

  std::string settings =
      "[Set]\nRandomImage=1\nImageInterval=1\nEffectSpeed2=1\nAllowReverseTransition=1\nRandomPosition=1\n"
      "[Caption]\nPosition=1\nFontSize=14\n[captions]\nphoto large.jpg=A large photo\ntiny.bmp=\n"
      "[Pictures]\n";
  for (const char* name : {"photo large.jpg", "photo small.jpg", "quadrants.bmp", "tiny.bmp", "drawing.gif",
                           "cut short.jpg", "noise.gif", "header only.bmp", "jpeg inside.bmp"})
    settings += (dir / name) + "=1\n";
  WriteFile(dir / "soak.002", settings);

  // The sanitized run of scripts/test.sh asks for fewer transitions through
  // IMAGESAVER_SOAK_TRANSITIONS: it is there to find leaks, and is more than
  // ten times slower.
  int transitions = 10000;
  if (const char* n = std::getenv("IMAGESAVER_SOAK_TRANSITIONS")) transitions = std::max(200, std::atoi(n));
  const std::string total = std::to_string(transitions);
  const auto r = RunTool({"--program", dir / "soak.scr", "/s", "--screen", "640x480", "--run-ms", "999999999",
                          "--seed", "20261213", "--memory-at", "100," + total},
                         // A bounded quarantine, so a sanitized run's memory settles too.
                         {"ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=1", kOneHeapOwnMappings});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> memory = MemoryReports(r);
  ASSERT_EQ(memory.size(), 2u) << r.out;
  EXPECT_EQ(Field(memory[0], "transitions"), "100");
  EXPECT_EQ(Field(memory[1], "transitions"), total);
  const double early = std::stod(Field(memory[0], "peak_rss_kb"));
  const double late = std::stod(Field(memory[1], "peak_rss_kb"));
  RecordProperty("peak_rss_kb_after_100", std::to_string(static_cast<long>(early)));
  RecordProperty("peak_rss_kb_after_10000", std::to_string(static_cast<long>(late)));
  std::printf("peak resident memory: %.0f kB after 100 transitions, %.0f kB after %d\n", early, late,
              transitions);
  // A short sanitized run's memory is the sanitizer's quarantine filling up;
  // flatness is judged on the full run.
  if (transitions == 10000) EXPECT_LE(late, early * 1.05);
}

// A thousand big photos shown on a 4K screen, each prepared ahead while the
// previous one is on screen: at most one picture waits decoded, so the peak
// memory after a hundred pictures is the peak after a thousand.
TEST(SlideshowSoak, AThousandBigPhotosKeepMemoryFlat) {
  TempDir dir;
  using namespace fixtures;
  std::string settings = "[Set]\nRandomImage=0\nImageInterval=1\nEffectSpeed2=1\n[Transitions]\n";
  // Every style off: the soak is about the pictures, not the frames.
  for (int s = 1; s <= 127; ++s) settings += std::to_string(s * 3) + "=0\n";
  settings += "[Pictures]\n";
  for (int i = 0; i < 4; ++i) {
    const std::string name = "photo" + std::to_string(i) + ".jpg";
    WriteFile(dir / name, EncodeJpeg(PhotoLike(5120, 2880, 20 + i), {.quality = 85}));
    settings += (dir / name) + "=1\n";
  }
  WriteFile(dir / "big.002", settings);
  // The sanitized run (IMAGESAVER_SOAK_TRANSITIONS set) looks for leaks
  // only, over a few pictures.
  const bool full = std::getenv("IMAGESAVER_SOAK_TRANSITIONS") == nullptr;
  const int early = full ? 100 : 10, pictures = full ? 1000 : 30;
  const std::string total = std::to_string(pictures);
  const auto r = RunTool({"--program", dir / "big.scr", "/s", "--screen", "3840x2160", "--run-ms", "999999999",
                          "--memory-at", std::to_string(early) + "," + total},
                         {"ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=1", kOneHeapOwnHugeMappings});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> memory = MemoryReports(r);
  ASSERT_EQ(memory.size(), 2u) << r.out;
  const double atEarly = std::stod(Field(memory[0], "peak_rss_kb"));
  const double late = std::stod(Field(memory[1], "peak_rss_kb"));
  RecordProperty("peak_rss_kb_after_" + std::to_string(early), std::to_string(static_cast<long>(atEarly)));
  RecordProperty("peak_rss_kb_after_" + total, std::to_string(static_cast<long>(late)));
  std::printf("peak resident memory, 5120x2880 photos at 3840x2160: %.0f kB after %d pictures, %.0f kB after %d\n",
              atEarly, early, late, pictures);
  if (full) EXPECT_LE(late, atEarly * 1.05);
}

}  // namespace
}  // namespace imagesaver::test
