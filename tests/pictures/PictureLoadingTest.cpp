/*
 * Runs a TDaskelscreen without a real window, on a headless control, a virtual clock, files held
 * in memory and a text renderer that records its calls, and checks what loading a picture leaves
 * behind. A test usually encodes a picture, stores it under a path, sets the screen's fields
 * directly and calls LoadPictureFile, which decodes the file and prepares it for showing. Some
 * tests call LoadGraphicFile instead, which only decodes into a picture they supply. The screen
 * remembers the previous picture between loads, so the order of loads within a test matters, and
 * tests that need a fresh start clear that state first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>

#include "Daskelscreen/BmpReader.h"
#include "Daskelscreen/Daskelscreen.h"
#include "graphics/Random.h"
#include "pictures/FixedTextRenderer.h"
#include "pictures/PictureFixtures.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/headless/HeadlessThreads.h"
#include "platform/headless/MemoryFileSystem.h"
#include "platform/headless/VirtualClock.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

// The background colour given to the screen. Numbered pictures have a blue of 100 or more at the
// sizes used here, so a background pixel cannot be mistaken for one of theirs.
constexpr TColor kColor = RGB(10, 20, 30);

// A picture whose every pixel tells where it came from.
TBitmap Numbered(int w, int h, int seed = 0) {
  TBitmap b(w, h);
  // Red and green hold the low bytes of x and y, and blue holds their high parts, so positions 256
  // apart still differ. With seed 0, (300, 200) gives 44, 200, 101 while (44, 200) gives 44, 200,
  // 100. The seed shifts red and green, which tells equally large pictures apart.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB((x + seed) & 0xFF, (y + 3 * seed) & 0xFF, ((x >> 8) + (y >> 8) * 8 + 100) & 0xFF));
  return b;
}

// True when picture sits unchanged with its top-left at (x, y) of b.
bool Holds(const TBitmap& b, int x, int y, const TBitmap& picture) {
  // A picture that would stick out of b counts as not held, and the check keeps the pixel reads
  // below inside b.
  if (x < 0 || y < 0 || x + picture.Width() > b.Width() || y + picture.Height() > b.Height()) return false;
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px)
      if (b.Pixel(x + px, y + py) != picture.Pixel(px, py)) return false;
  return true;
}

// Every pixel of b outside r has colour c.
bool OnlyColourOutside(const TBitmap& b, const Rect& r, TColor c) {
  // Pixels inside r are not looked at, so a test needs Holds as well to account for the whole
  // bitmap.
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (!r.Contains(x, y) && b.Pixel(x, y) != c) return false;
  return true;
}

class PictureLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<TDaskelscreen>(control, clock, threads);
    screen->SetAutoSize(false);
    screen->SetColor(kColor);
    // The screen gets plain pointers to members of the fixture, which therefore have to outlive
    // it.
    screen->FFileSystem = &files;
    screen->FTextRenderer = &text;
    // The expected sizes and positions in the tests are worked out from this 1024 x 768 area;
    // changing it means working them out again.
    control.SetBounds(0, 0, 1024, 768);
  }
  // The screen goes first, while the control, clock, threads, files and text renderer it was given
  // still exist.
  void TearDown() override { screen.reset(); }

  std::string AddBmp(const std::string& name, const TBitmap& b) {
    const std::string path = "C:\\Pics\\" + name;
    files.AddFile(path, WriteBmp(b));
    return path;
  }
  std::string Add(const std::string& name, const std::string& data) {
    const std::string path = "C:\\Pics\\" + name;
    files.AddFile(path, data);
    return path;
  }
  // A reference to the live bitmap, not a copy: a test that compares before and after a load must
  // copy it first.
  const TBitmap& Shown() { return screen->Picture().Bitmap(); }

  headless::HeadlessControl control;
  headless::VirtualClock clock;
  // Takes the clock's address, so the clock is declared before it.
  headless::HeadlessThreads threads{&clock};
  headless::MemoryFileSystem files;
  FixedTextRenderer text;
  std::unique_ptr<TDaskelscreen> screen;
};

// Picture size, whether small pictures may be enlarged, and the size expected after fitting.
struct FitCase {
  int pw, ph;
  bool enlarge;
  int w, h;
};

class FitToControl : public PictureLoading, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitToControl, ScalesToTheSizesOfTheExamples) {
  const FitCase c = GetParam();
  screen->FFitToScreen = true;
  screen->FEnlargeSmall = c.enlarge;
  // Through a bitmap, a JPEG file, which decodes scaled when it can, and the
  // newer formats.
  const TBitmap photo = PhotoLike(c.pw, c.ph, 1);
  for (const std::string& path : {AddBmp("p.bmp", Numbered(c.pw, c.ph)),
                                  Add("p.jpg", EncodeJpeg(photo, {.quality = 70})),
                                  Add("p.png", EncodePng(photo)),
                                  Add("p.webp", EncodeWebp(photo, {.quality = 50}))}) {
    // A failed load leaves the old picture in place, so without clearing both, a format that did
    // not load could pass on the sizes left by the one before it.
    screen->FPreviousPicture.Clear();
    screen->Picture().Clear();
    screen->LoadPictureFile(path);
    EXPECT_EQ(screen->FContentRect, Rect(0, 0, c.w, c.h)) << path;
    EXPECT_EQ(Shown().Width(), c.w) << path;  // the first picture gets no margin
    EXPECT_EQ(Shown().Height(), c.h) << path;
  }
}

// The smaller of the two ratios decides. For 1000 x 900 these are 1.024 and 0.853, so the width
// becomes 1000 * 768 / 900 = 853.3, cut to 853. For 4000 x 1000 the width decides: 1000 * 0.256 =
// 256. 800 x 600 grows by 1.28 only when enlarging is on.
INSTANTIATE_TEST_SUITE_P(Examples, FitToControl,
                         ::testing::Values(FitCase{1600, 1200, false, 1024, 768}, FitCase{1600, 1200, true, 1024, 768},
                                           FitCase{1000, 900, false, 853, 768}, FitCase{1000, 900, true, 853, 768},
                                           FitCase{800, 600, false, 800, 600}, FitCase{800, 600, true, 1024, 768},
                                           FitCase{4000, 1000, false, 1024, 256}));

TEST_F(PictureLoading, ChoosesTheDecoderByExtensionInAnyCase) {
  const TBitmap quadrants = Quadrants(32, 16, RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 200));
  const std::string jpeg = EncodeJpeg(quadrants);
  for (const char* name : {"a.jpg", "b.JPG", "c.jpeg", "d.JpEg", "e.JPEG"}) {
    TPicture target;
    screen->LoadGraphicFile(target, Add(name, jpeg));
    EXPECT_EQ(target.Width(), 32) << name;
    EXPECT_EQ(target.Height(), 16) << name;
  }
  TPicture bmp;
  screen->LoadGraphicFile(bmp, AddBmp("f.BmP", quadrants));
  EXPECT_TRUE(bmp.Graphic()->SamePixels(quadrants));
  // The content does not decide: a JPEG named .gif and a GIF named .jpg fail.
  GifFrame frame;
  frame.width = frame.height = 4;
  frame.indices.assign(16, 1);
  const std::string gif = EncodeGif({4, 4, {RGB(1, 2, 3), RGB(4, 5, 6)}, {frame}});
  TPicture t;
  // LoadGraphicFile lets the decoder's exception out, unlike LoadPictureFile, which the failure
  // tests further down call without expecting one.
  EXPECT_THROW(screen->LoadGraphicFile(t, Add("g.gif", jpeg)), std::exception);
  EXPECT_THROW(screen->LoadGraphicFile(t, Add("h.jpg", gif)), std::exception);
  EXPECT_THROW(screen->LoadGraphicFile(t, Add("i.png", jpeg)), std::exception);
  EXPECT_THROW(screen->LoadGraphicFile(t, Add("noextension", jpeg)), std::exception);
  EXPECT_THROW(screen->LoadGraphicFile(t, "C:\\Pics\\missing.jpg"), std::exception);
  // The same GIF data that failed as .jpg loads under its own extension, so the name caused that
  // failure; the target can still be used after the failed attempts.
  screen->LoadGraphicFile(t, Add("j.Gif", gif));
  EXPECT_EQ(t.Graphic()->Pixel(2, 2), RGB(4, 5, 6));
}

TEST_F(PictureLoading, FlattensGifTransparencyOntoColor) {
  GifFrame f;
  f.left = f.top = 1;
  f.width = f.height = 2;
  // Row by row from (1, 1): index 0 lands on (1, 1) and (2, 2), the transparent index 1 on (2, 1)
  // and (1, 2). Palette entry 1 is blue, so drawing it by mistake would show.
  f.indices = {0, 1, 1, 0};
  f.transparent = 1;
  const std::string path = Add("t.gif", EncodeGif({4, 3, {RGB(250, 0, 0), RGB(0, 0, 250)}, {f}}));
  TPicture target;
  screen->LoadGraphicFile(target, path);
  const TBitmap& b = *target.Graphic();
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 3);
  EXPECT_EQ(b.Pixel(1, 1), RGB(250, 0, 0));
  EXPECT_EQ(b.Pixel(2, 1), kColor);  // transparent
  EXPECT_EQ(b.Pixel(0, 0), kColor);  // outside the image
  EXPECT_EQ(b.Pixel(2, 2), RGB(250, 0, 0));
}

TEST_F(PictureLoading, RandomPlacementSkipsAPictureOfTheControlsSize) {
  screen->FRandomPlace = true;
  const TBitmap full = Numbered(1024, 768);
  for (int seed = 0; seed < 5; ++seed) {
    // Seeding before each load makes the placement repeatable, and several seeds make it unlikely
    // that an unwanted shift stays hidden.
    RandomSeed(seed);
    screen->LoadPictureFile(AddBmp("full.bmp", full));
    ASSERT_EQ(Shown().Width(), 1024);
    EXPECT_TRUE(Shown().SamePixels(full)) << seed;
  }
}

TEST_F(PictureLoading, RandomPlacementPutsASmallPictureAnywhereInside) {
  screen->FRandomPlace = true;
  screen->FPadToClient = false;
  const TBitmap small = Numbered(300, 200, 7);
  std::set<std::pair<int, int>> places;
  for (int seed = 0; seed < 8; ++seed) {
    RandomSeed(seed);
    screen->LoadPictureFile(AddBmp("small.bmp", small));
    // Composed on a control-sized bitmap, so no margin follows.
    ASSERT_EQ(Shown().Width(), 1024);
    ASSERT_EQ(Shown().Height(), 768);
    bool found = false;
    // Searches each position where the picture fits whole. Comparing the corner pixel first avoids
    // a full Holds at nearly every position.
    for (int y = 0; y + 200 <= 768 && !found; ++y)
      for (int x = 0; x + 300 <= 1024 && !found; ++x)
        if (Shown().Pixel(x, y) == small.Pixel(0, 0) && Holds(Shown(), x, y, small)) {
          places.insert({x, y});
          found = true;
          EXPECT_TRUE(OnlyColourOutside(Shown(), Rect(x, y, x + 300, y + 200), kColor));
        }
    EXPECT_TRUE(found) << seed;
  }
  // Asks for four different places out of eight loads, so a few seeds may coincide, but a fixed
  // position fails.
  EXPECT_GE(places.size(), 4u);
}

TEST_F(PictureLoading, ComposesOnATiledOrStretchedBackImage) {
  const TBitmap tile = Numbered(100, 70, 50);
  const TBitmap picture = Numbered(200, 100, 9);
  screen->FBackImage.Assign(tile);
  screen->FBackImageMode = biTiled;
  screen->LoadPictureFile(AddBmp("p.bmp", picture));
  ASSERT_EQ(Shown().Width(), 1024);
  ASSERT_EQ(Shown().Height(), 768);
  // Centred: (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334.
  EXPECT_TRUE(Holds(Shown(), 412, 334, picture));
  EXPECT_TRUE(Holds(Shown(), 0, 0, tile));
  // Repeated from the top-left: the last tile starts at (1000, 700).
  EXPECT_EQ(Shown().Pixel(950, 730), tile.Pixel(50, 30));
  // 1023 - 1000 = 23 and 767 - 700 = 67: the tiles at the right and bottom edges are cut off by
  // the control's size.
  EXPECT_EQ(Shown().Pixel(1023, 767), tile.Pixel(23, 67));
  // The content rectangle has the picture's own size with its origin at 0, not its place on the
  // composed bitmap.
  EXPECT_EQ(screen->FContentRect, Rect(0, 0, 200, 100));

  screen->FBackImage.Assign(Quadrants(10, 10, RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4)));
  screen->FBackImageMode = biStretched;
  screen->LoadPictureFile(AddBmp("p.bmp", picture));
  EXPECT_TRUE(Holds(Shown(), 412, 334, picture));
  // Each corner must keep its quadrant's exact colour, which shows that the back image reaches all
  // four edges.
  EXPECT_EQ(Shown().Pixel(0, 0), RGB(1, 1, 1));
  EXPECT_EQ(Shown().Pixel(1023, 0), RGB(2, 2, 2));
  EXPECT_EQ(Shown().Pixel(0, 767), RGB(3, 3, 3));
  EXPECT_EQ(Shown().Pixel(1023, 767), RGB(4, 4, 4));
}

// Caption placement: picture height, caption position and place, font size,
// and where the text's top-left must go on a 1024 x 768 control.
struct CaptionCase {
  // Becomes part of the test's name through the lambda below, so it has to be unique and made of
  // letters, digits and underscores.
  const char* name;
  int pictureHeight, position, left, top, fontSize;
  int x, y;
};

class CaptionPlacement : public PictureLoading, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionPlacement, FollowsThePositionAndItsLimits) {
  const CaptionCase& c = GetParam();
  const std::string caption = "Caption";  // 7 characters
  screen->FCaption = caption;
  screen->FCaptionPosition = static_cast<std::uint8_t>(c.position);
  screen->FCaptionLeft = c.left;
  screen->FCaptionTop = c.top;
  screen->FCaptionFont.Size = c.fontSize;
  screen->FCaptionFont.Color = RGB(255, 255, 0);
  const TBitmap picture = Numbered(400, c.pictureHeight);
  screen->LoadPictureFile(AddBmp("p.bmp", picture));
  ASSERT_EQ(text.calls.size(), 1u);
  EXPECT_EQ(text.calls[0].x, c.x);
  EXPECT_EQ(text.calls[0].y, c.y);
  EXPECT_EQ(text.calls[0].text, caption);
  // The caption went onto a control-sized picture, the picture centred under it.
  ASSERT_EQ(Shown().Width(), 1024);
  ASSERT_EQ(Shown().Height(), 768);
  // The fixed renderer's text is one font size wide per character and two high: 70 x 20 at size
  // 10.
  const Rect textRect(c.x, c.y, c.x + 7 * c.fontSize, c.y + 2 * c.fontSize);
  const Rect visible = textRect.Intersect(Shown().Bounds());
  // Text placed at (1024, 768) lies wholly outside the bitmap and leaves no pixel to check.
  if (!visible.IsEmpty()) {
    EXPECT_EQ(Shown().Pixel(visible.left, visible.top), RGB(255, 255, 0));
  }
  // The picture is 400 wide, so its left edge is at (1024 - 400) / 2 = 312. Its corner is compared
  // only where the caption does not cover it.
  const int pictureTop = (768 - c.pictureHeight) / 2;
  if (!textRect.Contains(312, pictureTop)) {
    EXPECT_EQ(Shown().Pixel(312, pictureTop), picture.Pixel(0, 0));
  }
}

// M is the text height plus 10. Centred text starts at (1024 - 70) / 2 = 477. Above a 400-high
// picture it goes to 184 - 30 = 154; for a 760-high one, 4 - 30 is negative and is raised to 10.
// At the bottom it is 768 - 30 = 738. Size 200 makes the text 1400 wide, so x would be -188 and
// becomes 0. A given place beyond the control is pulled back by the text's size, 1024 - 70 = 954
// or 768 - 20 = 748, but a place exactly at 1024, 768 is left alone.
INSTANTIATE_TEST_SUITE_P(
    Positions, CaptionPlacement,
    ::testing::Values(
        // Text 70 x 20 (M = 30): below a 600-high picture, 84 + 600 + 10.
        CaptionCase{"below", 600, 1, 0, 0, 10, 477, 694},
        // Text 70 x 160 (M = 170): 694 is limited to 768 - 170.
        CaptionCase{"below_limited", 600, 1, 0, 0, 80, 232, 598},
        CaptionCase{"above", 400, 2, 0, 0, 10, 477, 154},
        CaptionCase{"above_raised_to_10", 760, 2, 0, 0, 10, 477, 10},
        CaptionCase{"bottom", 400, 3, 0, 0, 10, 477, 738},
        CaptionCase{"top", 400, 4, 0, 0, 10, 477, 10},
        CaptionCase{"other_values_are_bottom", 400, 9, 0, 0, 10, 477, 738},
        CaptionCase{"wider_than_the_control", 400, 3, 0, 0, 200, 0, 358},
        CaptionCase{"at_place", 400, 5, 33, 44, 10, 33, 44},
        CaptionCase{"at_place_negative_and_below", 400, 5, -5, 2000, 10, 0, 748},
        CaptionCase{"at_place_right_of_control", 400, 5, 1500, 700, 10, 954, 700},
        CaptionCase{"at_place_just_inside", 400, 5, 1024, 768, 10, 1024, 768}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureLoading, NoCaptionWithoutTextOrPosition) {
  const TBitmap picture = Numbered(400, 300);
  screen->FCaptionPosition = 3;
  screen->LoadPictureFile(AddBmp("p.bmp", picture));
  screen->FCaption = "text";
  screen->FCaptionPosition = 0;
  screen->LoadPictureFile(AddBmp("p.bmp", picture));
  EXPECT_TRUE(text.calls.empty());
  // Without a caption the picture is not composed on a control-sized bitmap and keeps its own
  // width.
  EXPECT_EQ(Shown().Width(), 400);
  TBitmap canvas(1024, 768);
  // Position 0 is still set, so a direct call must draw nothing either.
  screen->DrawCaption(canvas);
  EXPECT_TRUE(text.calls.empty());
}

TEST_F(PictureLoading, AddsACoveringMarginAfterALargerPicture) {
  const TBitmap large = Numbered(1000, 700, 1), small = Numbered(500, 400, 2), smaller = Numbered(500, 400, 3);
  screen->LoadPictureFile(AddBmp("large.bmp", large));
  EXPECT_TRUE(Shown().SamePixels(large));
  screen->LoadPictureFile(AddBmp("small.bmp", small));
  // The margin brings the bitmap to the previous picture's size plus 3, enough to cover it. The
  // new picture is centred, with halves going up: (1003 - 500) / 2 = 251.5 gives 252, and (703 -
  // 400) / 2 = 151.5 gives 152.
  ASSERT_EQ(Shown().Width(), 1003);
  ASSERT_EQ(Shown().Height(), 703);
  EXPECT_TRUE(Holds(Shown(), 252, 152, small));
  EXPECT_TRUE(OnlyColourOutside(Shown(), Rect(252, 152, 752, 552), kColor));
  EXPECT_TRUE(screen->FPreviousPicture.Graphic()->SamePixels(small));  // kept without its margin
  screen->LoadPictureFile(AddBmp("smaller.bmp", smaller));
  // The previous picture counts as 500 x 400, without its margin, so one of the same size needs
  // none. Had the margin been kept, each later picture would get one too.
  EXPECT_TRUE(Shown().SamePixels(smaller));
}

TEST_F(PictureLoading, PadsEveryPictureToTheClientWhenAsked) {
  screen->FPadToClient = true;
  const TBitmap small = Numbered(500, 400, 2);
  for (int i = 0; i < 2; ++i) {
    screen->LoadPictureFile(AddBmp("small.bmp", small));
    // The client's size plus 3, already on the first load, when there is no previous picture to
    // cover. The place is (1027 - 500) / 2 = 263.5, taken as 264, and likewise 185.5 as 186.
    ASSERT_EQ(Shown().Width(), 1027);
    ASSERT_EQ(Shown().Height(), 771);
    EXPECT_TRUE(Holds(Shown(), 264, 186, small));
  }
}

TEST_F(PictureLoading, AFailedLoadKeepsThePreviousPicture) {
  const TBitmap large = Numbered(1000, 700, 1), small = Numbered(500, 400, 2);
  screen->LoadPictureFile(AddBmp("large.bmp", large));
  screen->LoadPictureFile(AddBmp("small.bmp", small));
  // A copy, since Shown returns the live bitmap. It includes the margin, while the previous
  // picture is kept without one, hence the two different comparisons below.
  const TBitmap before = Shown();
  const std::string jpeg = EncodeJpeg(PhotoLike(64, 64, 1));
  BmpSpec huge;
  // The header claims 100000 x 100000 pixels but only 64 bytes follow.
  huge.width = huge.height = 100000;
  huge.pixels.assign(64, 'x');
  const std::string bad[] = {
      Add("empty.jpg", ""), Add("cut.jpg", jpeg.substr(0, jpeg.size() / 2)), Add("jpeg.gif", jpeg),
      Add("empty.gif", ""), Add("bad.bmp", "BM...."), Add("odd.png", jpeg), "C:\\Pics\\missing.bmp",
      Add("huge.bmp", BuildBmp(huge)), Add("empty.png", ""), Add("cut.webp", EncodeWebp(PhotoLike(64, 64, 2)).substr(0, 90)),
      Add("jpeg.heic", jpeg), Add("empty.heif", ""), Add("unknown.tiff", jpeg)};
  for (const std::string& path : bad) {
    screen->LoadPictureFile(path);
    EXPECT_TRUE(Shown().SamePixels(before)) << path;
    EXPECT_TRUE(screen->FPreviousPicture.Graphic()->SamePixels(small)) << path;
  }
}

TEST_F(PictureLoading, AFailedFirstLoadLeavesNoGraphic) {
  screen->LoadPictureFile(Add("bad.jpg", "not a jpeg"));
  ASSERT_NE(screen->Picture().Graphic(), nullptr);  // the decoder's empty bitmap
  EXPECT_FALSE(screen->Picture().HasGraphic());
  // The other types are loaded whole or not at all.
  for (const char* name : {"bad.bmp", "bad.png", "bad.webp", "bad.heic"}) {
    // A new screen for each file, because the failed JPEG has already left an empty bitmap in the
    // fixture's own.
    TDaskelscreen other(control, clock, threads);
    other.FFileSystem = &files;
    other.LoadPictureFile(Add(name, "BM"));
    EXPECT_EQ(other.Picture().Graphic(), nullptr) << name;
  }
}

TEST_F(PictureLoading, NewerFormatsAreFittedAndTheirTransparencyDrawnOverColor) {
  screen->FFitToScreen = true;
  // Left half transparent, right half opaque; twice the control's size.
  const TBitmap picture = Quadrants(2048, 1536, RGB(250, 0, 0), RGB(0, 250, 0), RGB(0, 0, 250), RGB(250, 250, 0));
  std::vector<std::uint8_t> alpha(2048 * 1536);
  // i % 2048 is the column, so columns 0 to 1023 are transparent in every row. After halving, the
  // edge lies at column 512, well away from the points sampled at 100 and 900.
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = (i % 2048) < 1024 ? 0 : 255;
  for (const std::string& path : {Add("t.png", EncodePng(picture, {.colorType = 6, .alpha = alpha})),
                                  Add("t.webp", EncodeWebp(picture, {.lossless = true, .alpha = alpha})),
                                  Add("t.heic", EncodeHeif(picture, {.alpha = alpha}))}) {
    screen->Picture().Clear();
    screen->FPreviousPicture.Clear();
    screen->LoadPictureFile(path);
    ASSERT_EQ(Shown().Width(), 1024) << path;
    ASSERT_EQ(Shown().Height(), 768) << path;
    // The PNG and the lossless WebP must match exactly; HEIF coding changes colours slightly, so
    // each channel may be off by 16.
    const bool lossy = path.ends_with(".heic");
    for (auto [x, y, expected] : {std::tuple{100, 100, kColor}, {100, 600, kColor}, {900, 100, RGB(0, 250, 0)},
                                  {900, 600, RGB(250, 250, 0)}}) {
      const TColor got = Shown().Pixel(x, y);
      if (!lossy) {
        EXPECT_EQ(got, expected) << path << " " << x << "," << y;
        continue;
      }
      EXPECT_NEAR(RedOf(got), RedOf(expected), 16) << path << " " << x << "," << y;
      EXPECT_NEAR(GreenOf(got), GreenOf(expected), 16) << path << " " << x << "," << y;
      EXPECT_NEAR(BlueOf(got), BlueOf(expected), 16) << path << " " << x << "," << y;
    }
  }
}

TEST_F(PictureLoading, LoadsOnlyWhenPreparationIsOff) {
  // Everything else that would alter the picture is switched on, so this setting alone must hold
  // back fitting, placement, caption, content rectangle and the copy kept as previous picture.
  screen->FPrepareLoaded = false;
  screen->FFitToScreen = true;
  screen->FRandomPlace = true;
  screen->FCaption = "text";
  screen->FCaptionPosition = 3;
  const TBitmap big = Numbered(1600, 1200);
  screen->LoadPictureFile(AddBmp("big.bmp", big));
  EXPECT_TRUE(Shown().SamePixels(big));
  EXPECT_EQ(screen->FContentRect, Rect());
  EXPECT_TRUE(text.calls.empty());
  EXPECT_EQ(screen->FPreviousPicture.Graphic(), nullptr);
}

TEST_F(PictureLoading, FitsAJpegTooLargeToDecodeWhole) {
  // 270 MB decoded: refused as it is, loaded when it will be fitted.
  const std::string path = Add("huge.jpg", EncodeLargeGrayJpeg(10000, 9000));
  screen->LoadPictureFile(path);
  EXPECT_FALSE(screen->Picture().HasGraphic());
  // 10000 x 9000 pixels at 3 bytes make the 270 MB. With fitting on, the JPEG can be decoded at a
  // reduced scale, and the height decides the final size: 10000 * 768 / 9000 = 853.3.
  screen->FFitToScreen = true;
  screen->LoadPictureFile(path);
  EXPECT_EQ(Shown().Width(), 853);
  EXPECT_EQ(Shown().Height(), 768);
}

TEST_F(PictureLoading, TurnsSidewaysPhotosUprightBeforeFitting) {
  screen->FFitToScreen = true;
  // Stored 600 wide and 1600 high, shown 1600 x 600 after a quarter turn.
  const TBitmap stored = Quadrants(600, 1600, RGB(0, 200, 0), RGB(200, 200, 200), RGB(200, 0, 0), RGB(0, 0, 200));
  // Orientation 6 is shown after a quarter turn clockwise, which brings the stored bottom-left
  // quadrant, red, to the top-left. Fitting the turned 1600 x 600 gives 1024 x 384; fitting before
  // the turn would have limited the stored height of 1600 to 768 and given a smaller picture.
  screen->LoadPictureFile(Add("phone.jpg", EncodeJpeg(stored, {.orientation = 6})));
  ASSERT_EQ(Shown().Width(), 1024);
  ASSERT_EQ(Shown().Height(), 384);
  const TColor topLeft = Shown().Pixel(100, 50);
  // Loose bounds, because JPEG coding and scaling shift the colours a little; they still rule out
  // the other three quadrants.
  EXPECT_GT(RedOf(topLeft), 150);
  EXPECT_LT(GreenOf(topLeft), 60);
}

}  // namespace
