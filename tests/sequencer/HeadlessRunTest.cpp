// Whole saver runs through the headless tool: a real settings file and real
// pictures in a folder of the test's own, start-up, the slideshow on the
// virtual clock, its trace and snapshots of the window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

#include "Daskelscreen/BmpReader.h"
#include "ToolRun.h"
#include "graphics/Bitmap.h"
#include "pictures/PictureFixtures.h"

namespace imagesaver::test {
namespace {

// Runs the saver through RunTool and judges it from outside, by exit status, trace lines, snapshot
// bitmaps and the files left behind. A test first writes its pictures and settings into its own
// folder, then starts the tool with a run time in virtual milliseconds, and last picks values out
// with Events and Field or reads pixels with Snapshot. Expected times build on each other: the
// first picture loads at 100, and the interval counts from the end of a transition, not from its
// start. Plain colours tell the pictures apart, so one pixel is often enough to know which is on
// screen.
constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                 kGrey = RGB(90, 90, 90);

std::string Picture(TColor c, int w, int h) {
  TBitmap b(w, h);
  b.Fill(c);
  return WriteBmp(b);
}

// Flips every bit, the BMP header's included, so the stored file no longer starts like a bitmap:
// 'B', 0x42, becomes 0xBD. Flipping again restores the bytes, which is what a run with
// ImageEncrypt=1 has to do before it can show them.
std::string Complemented(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
  return bytes;
}

// GoogleTest makes a new fixture object for each test, so the folder and the settings in it are
// not shared between tests.
class HeadlessRun : public ::testing::Test {
 protected:
  // No test here writes this file. The path matters because the settings lie beside it under the
  // same base name.
  std::string Program() const { return dir / "Sea Views.scr"; }
  // A second call replaces the settings of the first, which lets one test run the tool several
  // times with different ones.
  void Settings(const std::string& text) { WriteFile(dir / "Sea Views.002", text); }
  // Full paths are listed in the order given, which is the order of the show when RandomImage=0.
  // The text opens a section of its own, so keys meant for [Set] have to come before it.
  std::string PicturesSection(std::initializer_list<const char*> names) const {
    std::string s = "[Pictures]\n";
    for (const char* n : names) s += (dir / n) + "=1\n";
    return s;
  }
  // Keeps the order of the trace, so index 0 is the earliest event of that kind.
  std::vector<std::string> Events(const ToolResult& r, const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& l : r.lines)
      if (Field(l, "event") == kind) out.push_back(l);
    return out;
  }
  TBitmap Snapshot(const std::string& name) const { return ReadBmp(ReadWholeFile(dir / name)); }

  TempDir dir;
};

TEST_F(HeadlessRun, TraceFollowsTheShowOnTheVirtualClock) {
  WriteFile(dir / "a.bmp", Picture(kRed, 160, 120));
  WriteFile(dir / "b.bmp", Picture(kGreen, 160, 120));
  // Only b.bmp has an entry under [captions]; the caption of a.bmp has to come from its file name.
  Settings("[Set]\nRandomImage=0\nImageInterval=2\nEffectSpeed2=3\n[Caption]\nPosition=3\n"
           "[captions]\nb.bmp=The \"green\" one\n" +
           PicturesSection({"a.bmp", "b.bmp"}));
  const auto r = RunTool({"--program", Program(), "/s", "--screen", "160x120", "--run-ms", "6000",
                          "--seed", "3", "--trace"});
  ASSERT_EQ(r.status, 0) << r.out;
  for (const auto& l : r.lines) {
    EXPECT_EQ(l.front(), '{') << l;
    EXPECT_EQ(l.back(), '}') << l;
    EXPECT_NE(Field(l, "t"), "<none>") << l;
  }
  const auto loads = Events(r, "load");
  const auto starts = Events(r, "transition");
  const auto ends = Events(r, "complete");
  ASSERT_EQ(loads.size(), 3u);
  ASSERT_EQ(starts.size(), 3u);
  ASSERT_EQ(ends.size(), 2u);  // the third runs past the end of the run
  EXPECT_EQ(Field(loads[0], "t"), "100");
  EXPECT_EQ(Field(loads[0], "file"), dir / "a.bmp");
  EXPECT_EQ(Field(loads[0], "caption"), "a");
  // Field hands back the raw text of the trace, where the quotes are still escaped.
  EXPECT_EQ(Field(loads[1], "caption"), "The \\\"green\\\" one");
  EXPECT_EQ(Field(starts[0], "t"), "100");
  EXPECT_EQ(Field(starts[0], "step"), "4");
  EXPECT_EQ(Field(starts[0], "delay"), "30");
  EXPECT_EQ(Field(starts[0], "reverse"), "false");
  // A transition takes 720 ms here, 24 frames of 30. From 820 the two-second interval leads to the
  // load at 2820, its transition ends at 3540, and the third load follows at 5540. That one would
  // end at 6260, past the 6000 of the run.
  EXPECT_EQ(Field(ends[0], "t"), "820");
  EXPECT_EQ(Field(loads[1], "t"), "2820");
  EXPECT_EQ(Field(ends[1], "t"), "3540");
  EXPECT_EQ(Field(loads[2], "t"), "5540");
  // The style is drawn at random, so the test checks its range: 1 to 127 without 119 to 122.
  for (const auto& s : starts) {
    const int style = std::stoi(Field(s, "style"));
    EXPECT_GE(style, 1);
    EXPECT_LE(style, 127);
    EXPECT_TRUE(style < 119 || style > 122) << style;
  }
}

TEST_F(HeadlessRun, SameSeedGivesTheSameRunAndAnotherSeedAnotherOne) {
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) WriteFile(dir / n, Picture(kBlue, 40, 30));
  Settings("[Set]\nRandomImage=1\nImageInterval=1\nEffectSpeed2=1\nAllowReverseTransition=1\n" +
           PicturesSection({"a.bmp", "b.bmp", "c.bmp"}));
  // The files and settings stay the same between the calls; the seed is the one thing that
  // changes.
  auto run = [&](const char* seed) {
    return RunTool({"--program", Program(), "/s", "--screen", "40x30", "--run-ms", "30000", "--seed", seed,
                    "--trace"});
  };
  const auto first = run("11"), again = run("11"), other = run("12");
  ASSERT_EQ(first.status, 0) << first.out;
  // Two short or empty traces could be equal by chance of having nothing in them, so the run must
  // be long enough to hold many random choices.
  EXPECT_GE(first.lines.size(), 80u);
  EXPECT_EQ(first.out, again.out);
  EXPECT_NE(first.out, other.out);
}

TEST_F(HeadlessRun, SnapshotsShowTheWindowAtTheirVirtualTime) {
  WriteFile(dir / "a.bmp", Picture(kRed, 80, 60));
  WriteFile(dir / "b.bmp", Picture(kGreen, 160, 120));
  // The colour is written as the plain number of its TColor: RGB(90, 90, 90) is 90 + 90 * 256 + 90
  // * 65536 = 5921370.
  Settings("[Set]\nRandomImage=0\nImageInterval=2\nEffectSpeed2=1\nBackgroundColor=" + std::to_string(kGrey) +
           "\n" + PicturesSection({"a.bmp", "b.bmp"}));
  // 50 lies before the first load at 100. 1000 lies in the first picture's interval, as the second
  // cannot load before 2100, and by 3000 the second has taken its place.
  const auto r = RunTool({"--program", Program(), "/s", "--screen", "160x120", "--run-ms", "4000",
                          "--snapshot", "50:" + (dir / "at50.bmp"), "--snapshot", "1000:" + (dir / "at1000.bmp"),
                          "--snapshot", "3000:" + (dir / "at3000.bmp")});
  ASSERT_EQ(r.status, 0) << r.out;
  const TBitmap at50 = Snapshot("at50.bmp"), at1000 = Snapshot("at1000.bmp"), at3000 = Snapshot("at3000.bmp");
  ASSERT_EQ(at50.Width(), 160);
  ASSERT_EQ(at50.Height(), 120);
  // Before the first tick the window shows its plain colour.
  EXPECT_EQ(at50.Pixel(80, 60), kGrey);
  // The small first picture sits centred on the background colour.
  EXPECT_EQ(at1000.Pixel(80, 60), kRed);
  // Centred in 160x120, the 80x60 picture covers x 40 to 119 and y 30 to 89, so the corner lies
  // outside it.
  EXPECT_EQ(at1000.Pixel(5, 5), kGrey);
  // The second covers the window.
  EXPECT_EQ(at3000.Pixel(80, 60), kGreen);
  EXPECT_EQ(at3000.Pixel(5, 5), kGreen);
}

// A portrait picture, red on its left half and blue on its right, enlarged
// to the window's height: 60 pixels wide in the middle of 160, bars of 50
// on either side.
TEST_F(HeadlessRun, BlurFillShowsTheBarsBesideAPortraitAsADarkenedCoverOfIt) {
  // The window's height allows a scale of 3, so the halves of 10 columns become 30 columns each.
  TBitmap portrait(20, 40);
  portrait.Fill(Rect(0, 0, 10, 40), kRed);
  portrait.Fill(Rect(10, 0, 20, 40), kBlue);
  WriteFile(dir / "tall.bmp", WriteBmp(portrait));
  // BlurFill=2 is expected to act like 0: the fill is on for the value 1 and not for just any
  // number other than zero.
  struct Case {
    const char* set;
    bool blurred;
  } cases[] = {{"", false}, {"BlurFill=1\n", true}, {"BlurFill=1\nRandomPosition=1\n", true}, {"BlurFill=2\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    Settings(std::string("[Set]\nRandomImage=0\nStetchImage=1\nImageInterval=2\nEffectSpeed2=1\nBackgroundColor=") +
             std::to_string(kGrey) + "\n" + c.set + PicturesSection({"tall.bmp"}));
    const auto r = RunTool({"--program", Program(), "/s", "--screen", "160x120", "--run-ms", "1500", "--seed", "4",
                            "--snapshot", "1000:" + (dir / "shot.bmp")});
    ASSERT_EQ(r.status, 0) << r.out;
    const TBitmap shot = Snapshot("shot.bmp");
    ASSERT_EQ(shot.Width(), 160);
    // Where the picture is: at random or centred, but whole and sharp.
    int left = 0;
    while (left < 160 && shot.Pixel(left, 60) != kRed) ++left;
    // The search wants the exact red, which the darkened bars do not have. A picture 60 wide that
    // is whole starts at 100 at the latest; if no red was found, left is 160 and the test stops
    // here, before it reads pixels beyond the edge.
    ASSERT_LE(left, 100);
    // Columns 29 and 30 of the picture are pure red and pure blue, so enlarging has not mixed the
    // colours where they meet.
    EXPECT_EQ(shot.Pixel(left + 29, 60), kRed);
    EXPECT_EQ(shot.Pixel(left + 30, 60), kBlue);
    EXPECT_EQ(shot.Pixel(left + 59, 119), kBlue);
    // Both are read as pixels just in the cases without a blur, which are centred: left is 50, so
    // they are 49 and 110. At a random position they could fall outside the window, and there only
    // the second is used, as a bound.
    const int before = left - 1, after = left + 60;
    if (!c.blurred) {
      EXPECT_EQ(shot.Pixel(before, 60), kGrey);
      EXPECT_EQ(shot.Pixel(after, 60), kGrey);
      continue;
    }
    // Beside it: the cover's own colours, darker than the picture, red
    // far to the left and blue far to the right, smooth in between.
    for (int y : {0, 60, 119}) {
      // To cover 160x120 the portrait is scaled by 8 to 160x320, which puts its red half under x 0
      // to 79 and its blue half under 80 to 159. Columns 0 and 159 have to lie in the bars, so a
      // new seed must not place the picture against either edge.
      const TColor far = shot.Pixel(0, y), farRight = shot.Pixel(159, y);
      EXPECT_GT(RedOf(far), 60) << y;
      EXPECT_LT(RedOf(far), 140) << y;
      EXPECT_LT(BlueOf(far), RedOf(far) / 2) << y;
      EXPECT_LT(GreenOf(far), 10) << y;
      EXPECT_GT(BlueOf(farRight), 60) << y;
      EXPECT_LT(BlueOf(farRight), 140) << y;
      EXPECT_LT(RedOf(farRight), BlueOf(farRight) / 2) << y;
    }
    // Pairs that touch the picture are skipped, from x = left, where b is its first column, to x =
    // after, where a is its last. The sharp edge there would break the limit of 12 between
    // neighbours.
    for (int x = 1; x < 160; ++x) {
      if (x >= left && x <= after) continue;
      const TColor a = shot.Pixel(x - 1, 30), b = shot.Pixel(x, 30);
      EXPECT_LE(std::abs(int(RedOf(a)) - int(RedOf(b))), 12) << x;
      EXPECT_LE(std::abs(int(BlueOf(a)) - int(BlueOf(b))), 12) << x;
    }
  }
  // The preview fills its bars the same way.
  Settings(std::string("[Set]\nRandomImage=0\nStetchImage=1\nImageInterval=2\nEffectSpeed2=1\nBlurFill=1\n") +
           "BackgroundColor=" + std::to_string(kGrey) + "\n" + PicturesSection({"tall.bmp"}));
  // At a height of 112 the scale is 2.8, so the picture is 56 wide and the bars are 48 on either
  // side. Columns 4 and 147 lie well inside them.
  const auto preview = RunTool({"--program", Program(), "/p", "0", "--screen", "152x112", "--run-ms", "1500",
                                "--snapshot", "1400:" + (dir / "preview.bmp")});
  ASSERT_EQ(preview.status, 0) << preview.out;
  const TBitmap small = Snapshot("preview.bmp");
  EXPECT_GT(RedOf(small.Pixel(4, 56)), 60);
  EXPECT_LT(RedOf(small.Pixel(4, 56)), 140);
  EXPECT_GT(BlueOf(small.Pixel(147, 56)), 60);
  EXPECT_LT(BlueOf(small.Pixel(147, 56)), 140);
}

TEST_F(HeadlessRun, AWideGamutPictureShowsInItsOwnColoursUnlessColourManagementIsOff) {
  const TColor original = RGB(200, 70, 40);
  TBitmap srgb(40, 30);
  srgb.Fill(original);
  const std::vector<std::uint8_t> prophoto = fixtures::DebianProfile("ProPhotoRGB.icc");
  ASSERT_FALSE(prophoto.empty()) << "Debian's colour profiles (colord-data) are missing";
  // The numbers in this bitmap differ from the original's, but read through the profile they mean
  // the same colour. Shown without the profile they come out as a visibly different one.
  const TBitmap stored = fixtures::InProfile(srgb, prophoto);
  WriteFile(dir / "wide.png", fixtures::WithPngChunks(fixtures::EncodePng(stored), fixtures::IccpChunk(prophoto)));
  const TColor asStored = stored.Pixel(0, 0);
  // Guards the test itself: the results are compared within 2 per channel, so the two possible
  // outcomes must lie much further apart than that, or a wrong one could pass.
  ASSERT_GT(std::abs(int(RedOf(asStored)) - int(RedOf(original))) + std::abs(int(GreenOf(asStored)) - int(GreenOf(original))),
            40);
  // Leaving the key out has to give the same as ColourManage=1, so management is on by default.
  for (const auto& [set, expected] : {std::pair{"", original}, {"ColourManage=1\n", original},
                                      {"ColourManage=0\n", asStored}}) {
    SCOPED_TRACE(set);
    Settings(std::string("[Set]\nRandomImage=0\nImageInterval=2\nEffectSpeed2=1\n") + set +
             PicturesSection({"wide.png"}));
    const auto r = RunTool({"--program", Program(), "/s", "--screen", "160x120", "--run-ms", "1500",
                            "--snapshot", "1000:" + (dir / "shot.bmp")});
    ASSERT_EQ(r.status, 0) << r.out;
    const TColor shown = Snapshot("shot.bmp").Pixel(80, 60);
    // Converting to the profile and back rounds to whole numbers, hence the small tolerance.
    EXPECT_NEAR(RedOf(shown), RedOf(expected), 2);
    EXPECT_NEAR(GreenOf(shown), GreenOf(expected), 2);
    EXPECT_NEAR(BlueOf(shown), BlueOf(expected), 2);
  }
}

TEST_F(HeadlessRun, ShuffledShowHoldsEveryPictureOncePerRoundWithAndWithoutDecodingAhead) {
  const char* names[] = {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p5.bmp", "p6.bmp"};
  std::string pictures = "[Pictures]\n";
  for (int i = 0; i < 7; ++i) {
    WriteFile(dir / names[i], Picture(RGB(30 * i, 200 - 20 * i, 90), 40, 30));
    pictures += (dir / names[i]) + "=1\n";
  }
  Settings("[Set]\nRandomImage=1\nShuffleDeck=1\nImageInterval=1\nEffectSpeed2=1\n" + pictures);
  auto run = [&](bool ahead) {
    std::vector<std::string> args = {"--program", Program(), "/s", "--screen", "40x30", "--run-ms", "21500",
                                     "--seed", "5", "--trace"};
    if (!ahead) args.push_back("--no-decode-ahead");
    return RunTool(args);
  };
  const auto r = run(true);
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> shown;
  for (const auto& l : Events(r, "load")) shown.push_back(Field(l, "file"));
  // Three rounds of seven are compared below. The last of these loads follows twenty gaps of a
  // second and a transition, so with the first at 100 a transition may take 70 ms at most if it is
  // to fit into 21500.
  ASSERT_GE(shown.size(), 21u) << r.out;
  for (int round = 0; round < 3; ++round) {
    // A round is a block of seven loads counted from the start, 0 to 6, 7 to 13 and 14 to 20;
    // seven different names in it mean that no picture was left out or came twice.
    std::set<std::string> once(shown.begin() + round * 7, shown.begin() + round * 7 + 7);
    EXPECT_EQ(once.size(), 7u) << "round " << round;
    // A new round must not open with the picture that closed the one before, so loads 6 and 7
    // differ, and 13 and 14.
    if (round > 0) {
      EXPECT_NE(shown[round * 7], shown[round * 7 - 1]) << "border before round " << round;
    }
  }
  // The order is the seed's, whether the next picture was prepared ahead or not.
  EXPECT_EQ(run(false).out, r.out);
  // Without the deck the same seed repeats pictures within seven.
  Settings("[Set]\nRandomImage=1\nImageInterval=1\nEffectSpeed2=1\n" + pictures);
  // Shows that the check above can fail at all. With the seed fixed the draws are the same each
  // time, so this does not depend on luck.
  const auto plain = run(true);
  std::vector<std::string> drawn;
  for (const auto& l : Events(plain, "load")) drawn.push_back(Field(l, "file"));
  ASSERT_GE(drawn.size(), 21u);
  bool repeated = false;
  for (int round = 0; round < 3; ++round)
    repeated |= std::set<std::string>(drawn.begin() + round * 7, drawn.begin() + round * 7 + 7).size() < 7;
  // One round with a repeat is enough; the others may happen to hold seven different pictures.
  EXPECT_TRUE(repeated);
}

TEST_F(HeadlessRun, CaptionTemplateDatesAPhotoByItsExifAndAnotherByItsFile) {
  WriteFile(dir / "beach.jpg",
            fixtures::EncodeJpeg(fixtures::PhotoLike(40, 30, 2), {.dateTaken = "2019:07:14 10:30:00"}));
  WriteFile(dir / "harbour.bmp", Picture(kBlue, 40, 30));
  // Noon of a local day, so no time zone moves the file to another day.
  std::tm noon{};
  // std::tm counts years from 1900 and months from 0, so 4 is May and the caption must read
  // 2020-05-06. With tm_isdst at -1, mktime finds out by itself whether summer time applies.
  noon.tm_year = 2020 - 1900;
  noon.tm_mon = 4;
  noon.tm_mday = 6;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const utimbuf times{std::mktime(&noon), std::mktime(&noon)};
  ASSERT_EQ(::utime((dir / "harbour.bmp").c_str(), &times), 0);
  // {where} is no token, so it has to come through unchanged beside the two that are replaced.
  Settings("[Set]\nRandomImage=0\nImageInterval=1\nEffectSpeed2=1\nCaptionFormat={name} {date} {where}\n"
           "[Caption]\nPosition=3\n" +
           PicturesSection({"beach.jpg", "harbour.bmp"}));
  const auto r = RunTool({"--program", Program(), "/s", "--screen", "40x30", "--run-ms", "2500", "--trace"});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto loads = Events(r, "load");
  ASSERT_GE(loads.size(), 2u) << r.out;
  // The EXIF date is written with colons and has to appear with dashes. The file itself was
  // written just now, so its own date would give a different caption.
  EXPECT_EQ(Field(loads[0], "caption"), "beach 2019-07-14 {where}");
  EXPECT_EQ(Field(loads[1], "caption"), "harbour 2020-05-06 {where}");
}

TEST_F(HeadlessRun, PreviewDrawsNoCaption) {
  WriteFile(dir / "a.bmp", Picture(kRed, 40, 30));
  Settings("[Set]\nImageInterval=1\n[Caption]\nPosition=3\n[captions]\na.bmp=Shown full screen only\n" +
           PicturesSection({"a.bmp"}));
  // 200 ms holds the load at 100 and nothing after it. The same settings are then run with /s,
  // which shows that the empty caption comes from the preview and not from a missing entry.
  const auto preview = RunTool({"--program", Program(), "/p", "0", "--screen", "152x112", "--run-ms", "200",
                                "--trace"});
  ASSERT_EQ(preview.status, 0) << preview.out;
  const auto loads = Events(preview, "load");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(Field(loads[0], "caption"), "");
  const auto full = RunTool({"--program", Program(), "/s", "--screen", "152x112", "--run-ms", "200", "--trace"});
  ASSERT_EQ(Events(full, "load").size(), 1u);
  EXPECT_EQ(Field(Events(full, "load")[0], "caption"), "Shown full screen only");
}

// Pipes and a device under pictures' names, listed one by one and inside a
// listed folder: the saver must neither block on them nor show them.
TEST_F(HeadlessRun, NamesThatAreNoRegularFilesAreSkippedWithoutBlocking) {
  std::filesystem::create_directory(dir.path() / "pics");
  WriteFile(dir / "pics/a.bmp", Picture(kRed, 40, 30));
  WriteFile(dir / "b.bmp", Picture(kGreen, 40, 30));
  // Opening a pipe for reading waits until something opens it for writing, and nothing here does,
  // so a saver that simply opened the name would hang.
  ASSERT_EQ(::mkfifo((dir / "x.jpg").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir / "pics/y.jpg").c_str(), 0644), 0);
  // This link leads to a device that yields zeros without end, so reading it to the end would not
  // finish.
  std::filesystem::create_symlink("/dev/zero", dir.path() / "z.bmp");
  // The same pipe also stands as the splash image and as a music track, since those names are read
  // from the settings too. The folder is listed with a slash at its end.
  Settings("[Set]\nRandomImage=0\nImageInterval=1\nEffectSpeed2=1\nShowSplash=1\nSplashImage=" + (dir / "x.jpg") +
           "\n[Pictures]\n" + (dir / "x.jpg") + "=1\n" + (dir / "pics") + "/=1\n" + (dir / "z.bmp") + "=1\n" +
           (dir / "b.bmp") + "=1\n[Music]\n" + (dir / "x.jpg") + "=1\n");
  const auto r = RunTool({"--program", Program(), "/s", "--screen", "40x30", "--run-ms", "6000", "--trace", "--snapshot",
                          "5900:" + (dir / "last.bmp")},
                         {}, 60);
  ASSERT_EQ(r.status, 0) << "the saver blocked or failed: " << r.out;
  const auto loads = Events(r, "load");
  // There are two pictures that can be shown, so a third load means that the show got past the bad
  // names and started over.
  ASSERT_GE(loads.size(), 3u);
  for (const auto& l : loads) {
    const std::string file = Field(l, "file");
    EXPECT_TRUE(file == dir / "pics/a.bmp" || file == dir / "b.bmp") << l;
  }
  const TColor shown = Snapshot("last.bmp").Pixel(20, 15);
  EXPECT_TRUE(shown == kRed || shown == kGreen);
}

// Compares the start of the name alone, so a copy with another ending or a number added is found
// as well. Folders and links count too, which the tests below rely on.
std::set<std::string> ScratchFiles(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("tempimagefile", 0) == 0) names.insert(name);
  }
  return names;
}

class StoredPictureRun : public HeadlessRun {
 protected:
  // Points TMPDIR at a folder of the test's own, so that whatever the saver leaves there can be
  // seen. A test may have made that folder already: create_directory then returns false and does
  // not throw.
  ToolResult Run() {
    WriteFile(dir / "a.bmp", Complemented(Picture(kRed, 40, 30)));
    WriteFile(dir / "b.bmp", Complemented(Picture(kGreen, 40, 30)));
    Settings("[Set]\nRandomImage=0\nImageInterval=1\nEffectSpeed2=1\nImageEncrypt=1\n" +
             PicturesSection({"a.bmp", "b.bmp"}));
    std::filesystem::create_directory(tmp.path() / "t");
    return RunTool({"--program", Program(), "/s", "--screen", "40x30", "--run-ms", "1200", "--snapshot",
                    "500:" + (dir / "first.bmp"), "--snapshot", "1150:" + (dir / "second.bmp")},
                   {"TMPDIR=" + Quote((tmp.path() / "t").string())});
  }
  // Kept apart from the program's folder, so a leftover shows which of the two places it was
  // written to.
  TempDir tmp;
};

TEST_F(StoredPictureRun, ShowsCorrectlyAndLeavesNoTemporaryFile) {
  const auto r = Run();
  ASSERT_EQ(r.status, 0) << r.out;
  // The right colours prove that the inverted files were restored, so the empty folders below mean
  // that copies were cleared away and not that nothing was shown.
  EXPECT_EQ(Snapshot("first.bmp").Pixel(20, 15), kRed);
  EXPECT_EQ(Snapshot("second.bmp").Pixel(20, 15), kGreen);
  EXPECT_TRUE(ScratchFiles(dir.path()).empty());
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path() / "t"));
}

TEST_F(StoredPictureRun, TakenScratchNameBesideTheProgramMovesTheCopyToTheTemporaryFolder) {
  // A folder of that name: nothing can be created under it.
  std::filesystem::create_directory(dir.path() / "tempimagefile.bmp");
  const auto r = Run();
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Snapshot("first.bmp").Pixel(20, 15), kRed);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "tempimagefile.bmp"));
  // The folder put there by the test is the one name left, and the temporary folder is empty, so
  // the copy made elsewhere was removed after use.
  EXPECT_EQ(ScratchFiles(dir.path()), std::set<std::string>{"tempimagefile.bmp"});
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path() / "t"));
}

// Opening a link for writing follows it to its target. The first link would then overwrite the
// victim's text, and the dangling one would create the file "nowhere".
TEST_F(StoredPictureRun, LinkAtTheScratchNameIsNeverWrittenThrough) {
  const std::string victim = tmp / "victim.txt";
  WriteFile(victim, "precious");
  std::filesystem::create_symlink(victim, dir.path() / "tempimagefile.bmp");
  // A dangling link at the temporary folder's name as well.
  std::filesystem::create_directory(tmp.path() / "t");
  std::filesystem::create_symlink(tmp / "nowhere", tmp.path() / "t" / "tempimagefile.bmp");
  const auto r = Run();
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Snapshot("first.bmp").Pixel(20, 15), kRed);
  EXPECT_EQ(ReadWholeFile(victim), "precious");
  // The link has to be still a link: neither replaced by a picture nor deleted during the
  // clean-up.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "tempimagefile.bmp"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "nowhere"));
  // Only the planted link remains here, so a copy under another name in this folder would be
  // noticed.
  EXPECT_EQ(ScratchFiles(tmp.path() / "t"), std::set<std::string>{"tempimagefile.bmp"});
}

struct BadArgs {
  const char* name;
  std::vector<std::string> args;
};

// Needs no folder or pictures, because the tool has to refuse these command lines before a show
// begins.
class HeadlessRunArguments : public ::testing::TestWithParam<BadArgs> {};

TEST_P(HeadlessRunArguments, AreRefusedWithUsage) {
  const auto r = RunTool(GetParam().args);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("usage:"), std::string::npos) << r.out;
}

// Each line breaks one rule and is otherwise complete, so the refusal can be traced to that rule.
// A screen needs a width above zero, and a snapshot needs a time and a colon before its file.
INSTANTIATE_TEST_SUITE_P(
    Usage, HeadlessRunArguments,
    ::testing::Values(BadArgs{"NoSwitch", {"--program", "/x/y.scr", "--run-ms", "10"}},
                      BadArgs{"NoRunTime", {"--program", "/x/y.scr", "/s"}},
                      BadArgs{"BadScreen", {"--program", "/x/y.scr", "/s", "--screen", "0x10", "--run-ms", "1"}},
                      BadArgs{"BadScreenText", {"--program", "/x/y.scr", "/s", "--screen", "wide", "--run-ms", "1"}},
                      BadArgs{"BadSnapshot", {"--program", "/x/y.scr", "/s", "--run-ms", "1", "--snapshot", "x.bmp"}},
                      BadArgs{"BadRunTime", {"--program", "/x/y.scr", "/s", "--run-ms", "-5"}},
                      BadArgs{"NoProgram", {"/s", "--run-ms", "5"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imagesaver::test

namespace imagesaver::test {
namespace {

// An interval of ten seconds leaves room for several keys before the show moves on by itself, so
// early loads after the first are the work of the keys.
class HeadlessKeys : public HeadlessRun {
 protected:
  // Three pictures in list order, a long interval, and the keys given.
  ToolResult RunWithKeys(const std::string& set, std::vector<std::string> keys, const std::string& runMs = "30000") {
    WriteFile(dir / "a.bmp", Picture(kRed, 80, 60));
    WriteFile(dir / "b.bmp", Picture(kGreen, 80, 60));
    WriteFile(dir / "c.bmp", Picture(kBlue, 80, 60));
    Settings("[Set]\nRandomImage=0\nImageInterval=10\nEffectSpeed2=1\n" + set + "\n" +
             PicturesSection({"a.bmp", "b.bmp", "c.bmp"}));
    std::vector<std::string> args{"--program", Program(), "/s",   "--screen", "80x60",
                                  "--run-ms",  runMs,     "--trace"};
    // A key is given as its virtual time and its name, such as "2000:Right", with an --input of
    // its own.
    for (const std::string& k : keys) {
      args.push_back("--input");
      args.push_back(k);
    }
    return RunTool(args);
  }
  std::vector<std::string> Files(const ToolResult& r) const {
    std::vector<std::string> files;
    for (const auto& l : Events(r, "load")) files.push_back(Field(l, "file"));
    return files;
  }
};

// Next acts like Right and Up like Left: from a the keys lead to b, c, back to b and back to a.
// The interval starts again with the last step at 3500 and would end after 13500, so the run of
// 12000 sees no further load.
TEST_F(HeadlessKeys, RightAndLeftStepThroughTheShowAtOnce) {
  const auto r =
      RunWithKeys("OnlyEscKeyExit=1\nInteractive=1", {"2000:Right", "2500:Next", "3000:Left", "3500:Up"}, "12000");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Files(r), (std::vector<std::string>{dir / "a.bmp", dir / "b.bmp", dir / "c.bmp", dir / "b.bmp",
                                                dir / "a.bmp"}));
  const auto loads = Events(r, "load");
  ASSERT_EQ(loads.size(), 5u);
  EXPECT_EQ(Field(loads[1], "t"), "2000");
  EXPECT_EQ(Field(loads[4], "t"), "3500");
}

TEST_F(HeadlessKeys, SpaceHoldsThePicturePastItsIntervalAndResumes) {
  // Without the hold the second picture would come soon after 10100. Resumed at 25000, the show
  // waits the full ten seconds, not the rest that was left at 1000, and the run ends before a
  // third load.
  const auto r = RunWithKeys("OnlyEscKeyExit=1\nInteractive=1", {"1000:space", "25000:space"}, "40000");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto loads = Events(r, "load");
  ASSERT_EQ(loads.size(), 2u);
  // The whole interval again after resuming.
  EXPECT_EQ(Field(loads[1], "t"), "35000");
}

TEST_F(HeadlessKeys, EscapeEndsTheShow) {
  // The later Right and the end of the interval would both load a picture if the show were still
  // running, so a single load proves that it stopped.
  const auto r = RunWithKeys("OnlyEscKeyExit=1\nInteractive=1", {"3000:Escape", "12000:Right"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Events(r, "closed").size(), 1u);
  EXPECT_EQ(Events(r, "load").size(), 1u);
}

TEST_F(HeadlessKeys, EEndsTheShowAndOpensThePicturesFolder) {
  const auto r = RunWithKeys("OnlyEscKeyExit=1\nInteractive=1", {"2000:Right", "3000:E"});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto shown = Events(r, "show-in-folder");
  ASSERT_EQ(shown.size(), 1u);
  // The step to b comes first, so this tells the picture on screen from the first one in the list.
  EXPECT_EQ(Field(shown[0], "file"), dir / "b.bmp");
  EXPECT_EQ(Events(r, "closed").size(), 1u);
}

struct KeysIgnoredCase {
  const char* name;
  const char* set;
  bool closes;  // the first key ends the show
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct. Failures then print the case's name instead of its raw bytes.
void PrintTo(const KeysIgnoredCase& c, std::ostream* os) { *os << c.name; }


// HeadlessKeys already brings in ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base and make its members ambiguous.
class KeysWithoutSteering : public HeadlessKeys, public ::testing::WithParamInterface<KeysIgnoredCase> {};

TEST_P(KeysWithoutSteering, StepNothing) {
  // The run stops at 9000, before the ten-second interval is over, so a second load could come
  // only from a key. Where the show closes, Right at 2000 has done it and the later keys find
  // nothing to act on.
  const auto r = RunWithKeys(GetParam().set, {"2000:Right", "2500:space", "3000:E"}, "9000");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Events(r, "load").size(), 1u);
  EXPECT_TRUE(Events(r, "show-in-folder").empty());
  EXPECT_EQ(Events(r, "closed").size(), GetParam().closes ? 1u : 0u);
}

// Steering needs both settings. With OnlyEscKeyExit alone these keys do nothing, and with
// Interactive alone the first of them still ends the show.
INSTANTIATE_TEST_SUITE_P(
    Settings, KeysWithoutSteering,
    ::testing::Values(KeysIgnoredCase{"only_escape_without_interactive", "OnlyEscKeyExit=1", false},
                      KeysIgnoredCase{"interactive_without_only_escape", "Interactive=1", true},
                      KeysIgnoredCase{"neither", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imagesaver::test
