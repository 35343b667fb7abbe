// imagesaver-render: composes transition frames exactly as the display
// component does, from two pictures of the same size.
//
//   --old OLD --new NEW --style N --progress P [--step S] [--seed S] --out OUT.bmp
//       one frame at progress P
//   --old OLD --new NEW [--step S] [--seed S] --sheet OUT.bmp
//       every style at progress 25, 50 and 75, labelled with its number
//   --old OLD --new NEW --style N --speed 1..5 [--seed S] --frames DIR
//       every frame of one transition as the screen shows it at that speed
//   --new NEW --prepare WxH [--old PREVIOUS] [--caption TEXT --caption-position N] [--seed S] --out OUT.bmp
//       the picture as the display prepares it for a control of that size
//   --new NEW --view LEFT,TOP,WIDTH,HEIGHT --size WxH [--path P] --out OUT.bmp
//       that rectangle of the picture drawn into a frame of that size, as
//       pan-and-zoom draws a standing picture; P is best (the default),
//       reference, sse2, ssse3 or avx2 (a path the processor lacks draws as
//       the reference)
//   --jobs FILE
//       every line of FILE is one of the above (blank lines and lines that
//       begin with # are skipped), run one after the other in this process
// Pictures are JPEG, GIF or BMP files, loaded as the display loads them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Bmp24.h"
#include "Daskelscreen/Daskelscreen.h"
#include "Daskelscreen/RenderFrame.h"
#include "Daskelscreen/TransitionCatalogue.h"
#include "graphics/Random.h"
#include "graphics/ViewSampler.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/headless/HeadlessThreads.h"
#include "platform/headless/VirtualClock.h"
#if defined(_WIN32)
#include "platform/win32/Win32Host.h"
#include "platform/win32/Win32TextRenderer.h"
#else
#include "platform/posix/FreeTypeText.h"
#include "platform/posix/LinuxFileSystem.h"
#endif

namespace imagesaver::render {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  imagesaver-render --old OLD.bmp --new NEW.bmp --style N --progress P [--step S] [--seed S] --out OUT.bmp\n"
    "  imagesaver-render --old OLD.bmp --new NEW.bmp [--step S] [--seed S] --sheet OUT.bmp\n"
    "  imagesaver-render --old OLD.bmp --new NEW.bmp --style N --speed 1..5 [--seed S] --frames DIR\n"
    "  imagesaver-render --new NEW.jpg --prepare WxH [--old PREVIOUS.jpg] [--caption TEXT\n"
    "                    --caption-position 0..5] [--seed S] --out OUT.bmp\n"
    "  imagesaver-render --new NEW.jpg --view LEFT,TOP,WIDTH,HEIGHT --size WxH\n"
    "                    [--path best|reference|sse2|ssse3|avx2] --out OUT.bmp\n"
    "  imagesaver-render --jobs FILE   (one of the above per line, all in this process)\n"
    "Pictures are JPEG, GIF or BMP files (by extension); a transition needs two of the\n"
    "same size. --prepare loads NEW (after PREVIOUS, for the covering margin) into a\n"
    "display of that size, fitted to it, with the caption, and writes the result.\n"
    "--step (percent per frame, 1..100)\n"
    "defaults to 4 and sets the blinds' snapping band. The sheet shows each style at\n"
    "progress 25, 50 and 75, left to right, under its number.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "imagesaver-render: %s\n", message.c_str());
  return 1;
}

std::optional<long> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return v;
}

// A display on an in-memory control, loading files as the saver does on
// this system.
struct Loader {
  headless::HeadlessControl control;
  headless::VirtualClock clock;
  headless::HeadlessThreads threads{&clock};
#if defined(_WIN32)
  win32::Win32FileSystem files;
  win32::Win32TextRenderer text;
#else
  posix::LinuxFileSystem files;
  posix::FreeTypeTextRenderer text;
#endif
  TDaskelscreen display{control, clock, threads};
  Loader() {
    display.SetAutoSize(false);
    display.FFileSystem = &files;
    display.FTextRenderer = &text;
  }
};

bool LoadPicture(Loader& loader, const std::string& path, TBitmap& out, std::string& error) {
  try {
    TPicture picture;
    loader.display.LoadGraphicFile(picture, path);
    out = picture.Bitmap();
    return true;
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
}

// A frame size such as 1920x1080, each side 1 to 16384.
bool FrameSize(const std::string& text, int& w, int& h) {
  char tail = 0;
  return std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

int Prepare(std::map<std::string, std::string>& args, long seed) {
  int w = 0, h = 0;
  if (!FrameSize(args["prepare"], w, h)) return Fail("--prepare takes a size such as 1920x1080");
  if (!args.count("new") || !args.count("out")) return Fail("--prepare needs --new and --out");
  const auto position = Number(args.count("caption-position") ? args["caption-position"] : "0");
  if (!position || *position < 0 || *position > 255) return Fail("--caption-position must be 0..255");
  Loader loader;
  TDaskelscreen& d = loader.display;
  loader.control.SetBounds(0, 0, w, h);
  d.FFitToScreen = true;
  RandomSeed(static_cast<std::uint64_t>(seed));
  if (args.count("old")) d.LoadPictureFile(args["old"]);
  d.FCaption = args.count("caption") ? args["caption"] : "";
  d.FCaptionPosition = static_cast<std::uint8_t>(*position);
  d.FCaptionFont.Size = 14;
  d.FCaptionFont.Color = RGB(255, 255, 255);
  d.LoadPictureFile(args["new"]);
  if (!d.Picture().HasGraphic()) return Fail(args["new"] + ": not a picture the display can load");
  std::string error;
  if (!WriteBmp24(args["out"], d.Picture().Bitmap(), error)) return Fail(error);
  return 0;
}

int View(std::map<std::string, std::string>& args) {
  int w = 0, h = 0;
  if (!FrameSize(args["size"], w, h)) return Fail("--size takes a size such as 1920x1080");
  TView view;
  char tail = 0;
  if (std::sscanf(args["view"].c_str(), "%lf,%lf,%lf,%lf%c", &view.left, &view.top, &view.width, &view.height,
                  &tail) != 4)
    return Fail("--view takes LEFT,TOP,WIDTH,HEIGHT in source pixels");
  const std::string wanted = args.count("path") ? args["path"] : "best";
  const auto path = std::find_if(std::begin(kSamplerPathNames), std::end(kSamplerPathNames),
                                 [&](const TSamplerPathName& p) { return wanted == p.name; });
  if (path == std::end(kSamplerPathNames)) return Fail("--path is best, reference, sse2, ssse3 or avx2");
  if (!args.count("new") || !args.count("out")) return Fail("--view needs --new and --out");
  Loader loader;
  TBitmap picture;
  std::string error;
  if (!LoadPicture(loader, args["new"], picture, error)) return Fail(error);
  TBitmap frame(w, h);
  SampleView(frame, frame.Bounds(), picture, view, path->path);
  if (!WriteBmp24(args["out"], frame, error)) return Fail(error);
  return 0;
}

// The sequencer's speeds: percent per frame.
int StepForSpeed(int speed) {
  static const int steps[] = {10, 6, 4, 2, 1};
  return steps[speed - 1];
}

struct Job {
  TBitmap oldPicture, newPicture;
  int step = 4;
};

// One frame at progress p, composed as the display composes it; the
// rectangles it invalidates are collected.
TBitmap Compose(const Job& job, int style, int p, std::vector<Rect>* invalidated = nullptr,
                std::uint8_t* progressAfter = nullptr) {
  TBitmap frame(job.newPicture.Width(), job.newPicture.Height());
  std::uint8_t progress = static_cast<std::uint8_t>(std::min(p, 100));
  FrameContext f;
  f.oldBitmap = &job.oldPicture;
  f.newBitmap = &job.newPicture;
  f.frame = &frame;
  f.progress = &progress;
  f.style = style;
  f.step = job.step;
  if (invalidated) f.invalidate = [invalidated](const Rect& r) { invalidated->push_back(r); };
  RenderFrame(f);
  if (progressAfter) *progressAfter = progress;
  return frame;
}

// Digits 3 pixels wide and 5 high, one row per 3 bits, top row first.
constexpr std::uint16_t kDigits[10] = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'001'001'001,
    0b111'101'111'101'111, 0b111'101'111'001'111};

void DrawNumber(TBitmap& b, int x, int y, int value, int scale, TColor colour) {
  const std::string text = std::to_string(value);
  for (char ch : text) {
    const std::uint16_t glyph = kDigits[ch - '0'];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (glyph >> (14 - (row * 3 + col)) & 1)
          b.Fill(Rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale), colour);
    x += 4 * scale;
  }
}

int Sheet(const Job& job, const std::string& out) {
  const int W = job.newPicture.Width(), H = job.newPicture.Height();
  constexpr int kThumb = 96, kGap = 3, kScale = 2, kLabel = 5 * kScale + 4, kColumns = 8;
  const int tw = W >= H ? kThumb : std::max(1, kThumb * W / H);
  const int th = W >= H ? std::max(1, kThumb * H / W) : kThumb;
  const int cellW = 3 * tw + 2 * kGap + 4 * kGap, cellH = kLabel + th + 2 * kGap;
  const int rows = (kStyleCount + kColumns - 1) / kColumns;
  TBitmap sheet(kColumns * cellW, rows * cellH);
  sheet.Fill(RGB(40, 40, 40));
  for (int style = 0; style < kStyleCount; ++style) {
    const int cx = (style % kColumns) * cellW + 2 * kGap, cy = (style / kColumns) * cellH + kGap;
    DrawNumber(sheet, cx, cy, style, kScale, RGB(255, 255, 255));
    const int progress[] = {25, 50, 75};
    for (int i = 0; i < 3; ++i) {
      const TBitmap frame = Compose(job, style, progress[i]);
      StretchCopy(sheet, Rect(cx + i * (tw + kGap), cy + kLabel, cx + i * (tw + kGap) + tw, cy + kLabel + th), frame,
                  frame.Bounds());
    }
  }
  std::string error;
  if (!WriteBmp24(out, sheet, error)) return Fail(error);
  return 0;
}

int Frames(const Job& job, int style, const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Fail("cannot create " + dir + ": " + ec.message());
  // The screen starts with the outgoing picture; each frame reaches it
  // through the rectangles the frame invalidates. The first frame, at 0, is
  // composed when the transition starts and shown whole.
  TBitmap screen = job.oldPicture;
  int index = 0;
  for (int p = 0;; p = std::min(p + job.step, 100)) {
    std::vector<Rect> invalidated;
    std::uint8_t after = 0;
    const TBitmap frame = Compose(job, style, p, &invalidated, &after);
    if (p == 0) invalidated.assign(1, frame.Bounds());
    for (const Rect& r : invalidated) {
      const Rect c = r.Intersect(frame.Bounds());
      if (!c.IsEmpty()) CopyRect(screen, c.left, c.top, frame, c);
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame_%03d.bmp", index++);
    std::string error;
    if (!WriteBmp24((std::filesystem::path(dir) / name).string(), screen, error)) return Fail(error);
    if (after >= 100) break;
  }
  std::printf("%d frames written to %s\n", index, dir.c_str());
  return 0;
}

int Run(const std::vector<std::string>& argv) {
  std::map<std::string, std::string> args;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& key = argv[i];
    if (key == "--help" || key == "-h") { std::fputs(kUsage, stdout); return 0; }
    if (key.rfind("--", 0) != 0 || i + 1 >= argv.size()) { std::fputs(kUsage, stderr); return 2; }
    args[key.substr(2)] = argv[++i];
  }
  static const char* known[] = {"old", "new", "style", "progress", "step", "seed", "out", "sheet", "frames", "speed",
                                "prepare", "caption", "caption-position", "view", "size", "path"};
  for (const auto& [key, value] : args)
    if (std::find(std::begin(known), std::end(known), key) == std::end(known)) {
      std::fprintf(stderr, "imagesaver-render: unknown option --%s\n%s", key.c_str(), kUsage);
      return 2;
    }
  auto integer = [&](const char* key, long lo, long hi, long fallback, bool required) -> std::optional<long> {
    const auto it = args.find(key);
    if (it == args.end()) {
      if (required) std::fprintf(stderr, "imagesaver-render: --%s is required\n", key);
      return required ? std::nullopt : std::optional<long>(fallback);
    }
    const auto v = Number(it->second);
    if (!v || *v < lo || *v > hi) {
      std::fprintf(stderr, "imagesaver-render: --%s must be a whole number from %ld to %ld\n", key, lo, hi);
      return std::nullopt;
    }
    return v;
  };
  if (args.count("prepare")) {
    const auto seed = integer("seed", 0, 0x7fffffffL, 1, false);
    if (!seed) return 2;
    return Prepare(args, *seed);
  }
  if (args.count("view")) return View(args);
  const int modes = static_cast<int>(args.count("out") + args.count("sheet") + args.count("frames"));
  if (modes != 1 || !args.count("old") || !args.count("new")) { std::fputs(kUsage, stderr); return 2; }

  Job job;
  std::string error;
  Loader loader;
  if (!LoadPicture(loader, args["old"], job.oldPicture, error) ||
      !LoadPicture(loader, args["new"], job.newPicture, error))
    return Fail(error);
  if (job.oldPicture.Width() != job.newPicture.Width() || job.oldPicture.Height() != job.newPicture.Height())
    return Fail("the two pictures must have the same size");
  const auto step = integer("step", 1, 100, 4, false);
  const auto seed = integer("seed", 0, 0x7fffffffL, 1, false);
  if (!step || !seed) return 2;
  job.step = static_cast<int>(*step);
  RandomSeed(static_cast<std::uint64_t>(*seed));

  if (args.count("sheet")) return Sheet(job, args["sheet"]);
  const auto style = integer("style", 0, 255, 0, true);
  if (!style) return 2;
  if (args.count("frames")) {
    const auto speed = integer("speed", 1, 5, 3, true);
    if (!speed) return 2;
    job.step = StepForSpeed(static_cast<int>(*speed));
    return Frames(job, static_cast<int>(*style), args["frames"]);
  }
  const auto progress = integer("progress", 0, 255, 0, true);
  if (!progress) return 2;
  const TBitmap frame = Compose(job, static_cast<int>(*style), static_cast<int>(*progress));
  if (!WriteBmp24(args["out"], frame, error)) return Fail(error);
  return 0;
}

// The words of one job line; double quotes keep spaces in a word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t' || c == '\r') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// Starting a program can cost seconds (under an emulator); a list of jobs
// pays for it once.
int RunJobs(const std::string& file) {
  std::ifstream in(file);
  if (!in) return Fail("cannot read " + file);
  int jobs = 0, failed = 0;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words[0].rfind("#", 0) == 0) continue;
    ++jobs;
    if (Run(words) != 0) {
      std::fprintf(stderr, "imagesaver-render: %s:%d failed\n", file.c_str(), number);
      ++failed;
    }
  }
  std::printf("%d jobs, %d failed\n", jobs, failed);
  return failed == 0 ? 0 : 1;
}

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--jobs") return RunJobs(args[1]);
  return Run(args);
}

}  // namespace
}  // namespace imagesaver::render

int main(int argc, char** argv) { return imagesaver::render::Main(argc, argv); }
