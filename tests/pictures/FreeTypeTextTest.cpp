#include <gtest/gtest.h>

#include "platform/posix/FreeTypeText.h"

using namespace imagesaver;

// fontconfig keeps part of the configuration it parses on first use beyond
// any handle, and x265 (the HEVC encoder behind the HEIC fixtures) some
// tables of its own; those are the libraries' and not leaks of ours. One
// list for the whole test program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libx265.so\n"; }

namespace {

constexpr TColor kInk = RGB(250, 240, 10), kPaper = RGB(20, 30, 40);

TFont Font(int size, const char* name = "DejaVu Sans") {
  TFont f;
  f.Name = name;
  f.Size = size;
  f.Color = kInk;
  return f;
}

// Pixels of b that are no longer paper, and how many are exactly ink.
struct Inked {
  int changed = 0, solid = 0;
  Rect box;  // bounding box of the changed pixels
};

Inked Look(const TBitmap& b) {
  Inked r;
  int l = b.Width(), t = b.Height(), rt = 0, bt = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TColor c = b.Pixel(x, y);
      if (c == kPaper) continue;
      ++r.changed;
      if (c == kInk) ++r.solid;
      l = std::min(l, x); t = std::min(t, y); rt = std::max(rt, x + 1); bt = std::max(bt, y + 1);
    }
  if (r.changed) r.box = Rect(l, t, rt, bt);
  return r;
}

TBitmap Paper(int w = 400, int h = 120) {
  TBitmap b(w, h);
  b.Fill(kPaper);
  return b;
}

class FreeTypeText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (text.FaceFile(Font(12)).empty()) GTEST_SKIP() << "no scalable font installed";
  }
  posix::FreeTypeTextRenderer text{96};
};

TEST_F(FreeTypeText, MeasuresFromPointsAtTheScreenResolution) {
  // 12 points at 96 dpi are 16 pixels to the em; a line is a little more.
  const TextExtent one = text.Measure(Font(12), "H");
  EXPECT_GE(one.cy, 16);
  EXPECT_LE(one.cy, 24);
  const TextExtent three = text.Measure(Font(12), "HHH");
  EXPECT_EQ(three.cx, 3 * one.cx);
  EXPECT_EQ(three.cy, one.cy);
  const TextExtent big = text.Measure(Font(24), "HHH");
  EXPECT_NEAR(big.cx, 2 * three.cx, 3);
  EXPECT_NEAR(big.cy, 2 * three.cy, 3);
  EXPECT_EQ(text.Measure(Font(12), "").cx, 0);
}

TEST_F(FreeTypeText, DrawsInTheFontColourWithinTheMeasuredCell) {
  TBitmap b = Paper();
  const TFont f = Font(20);
  const TextExtent e = text.Measure(f, "HIH");
  text.Draw(b, 30, 40, f, "HIH");
  const Inked ink = Look(b);
  ASSERT_GT(ink.changed, 0);
  EXPECT_GT(ink.solid, 50);  // the stems are solid ink
  // Everything drawn lies inside the text's cell; the background shows through elsewhere.
  EXPECT_GE(ink.box.left, 30);
  EXPECT_GE(ink.box.top, 40);
  EXPECT_LE(ink.box.right, 30 + e.cx);
  EXPECT_LE(ink.box.bottom, 40 + e.cy);
  EXPECT_GT(ink.box.Width(), e.cx / 2);
}

TEST_F(FreeTypeText, FallsBackToSansSerifForAMissingFace) {
  const TFont missing = Font(14, "No Such Face Anywhere");
  const TFont sans = Font(14, "sans-serif");
  EXPECT_FALSE(text.FaceFile(missing).empty());
  EXPECT_EQ(text.FaceFile(missing), text.FaceFile(sans));
  EXPECT_EQ(text.Measure(missing, "Caption").cx, text.Measure(sans, "Caption").cx);
}

TEST_F(FreeTypeText, BoldIsWiderAndDarker) {
  TFont regular = Font(20), bold = Font(20);
  bold.Bold = true;
  EXPECT_GT(text.Measure(bold, "Wide text").cx, text.Measure(regular, "Wide text").cx);
  TBitmap a = Paper(), b = Paper();
  text.Draw(a, 5, 5, regular, "Wide text");
  text.Draw(b, 5, 5, bold, "Wide text");
  EXPECT_GT(Look(b).solid, Look(a).solid);
}

TEST_F(FreeTypeText, UnderlineAndStrikeOutDrawLinesAcrossTheText) {
  // Spaces draw nothing by themselves; the lines alone show.
  auto lines = [&](bool underline, bool strike) {
    TFont f = Font(20);
    f.Underline = underline;
    f.StrikeOut = strike;
    TBitmap b = Paper();
    text.Draw(b, 10, 10, f, "     ");
    return Look(b);
  };
  const TextExtent e = text.Measure(Font(20), "     ");
  EXPECT_EQ(lines(false, false).changed, 0);
  const Inked under = lines(true, false), strike = lines(false, true), both = lines(true, true);
  for (const Inked& ink : {under, strike, both}) {
    ASSERT_GT(ink.changed, 0);
    EXPECT_EQ(ink.box.left, 10);
    EXPECT_EQ(ink.box.right, 10 + e.cx);
    EXPECT_EQ(ink.solid, ink.changed);  // whole pixels of ink
    EXPECT_GE(ink.box.top, 10);
    EXPECT_LE(ink.box.bottom, 10 + e.cy);
  }
  // The strike-out runs through the letters, above the underline.
  EXPECT_LT(strike.box.bottom, under.box.top);
  EXPECT_EQ(both.changed, under.changed + strike.changed);
}

TEST_F(FreeTypeText, ClipsToTheBitmap) {
  const TFont f = Font(30);
  struct Case {
    Point at;
    bool shows;
  };
  for (const Case& c : {Case{{-40, -20}, true}, Case{{380, 100}, true}, Case{{-100000, 5}, false},
                        Case{{5, 100000}, false}, Case{{5, -100000}, false}}) {
    TBitmap b = Paper(400, 120);
    text.Draw(b, c.at.x, c.at.y, f, "Clipped caption");
    EXPECT_EQ(Look(b).changed > 0, c.shows) << c.at.x << "," << c.at.y;
  }
  TBitmap empty;
  text.Draw(empty, 0, 0, f, "nothing");
}

TEST_F(FreeTypeText, ReadsUtf8AndStrayBytes) {
  const TFont f = Font(16);
  // "é" as UTF-8 is one character; a lone 0xE9 byte is taken as itself.
  EXPECT_EQ(text.Measure(f, "\xC3\xA9").cx, text.Measure(f, "\xE9").cx);
  EXPECT_GT(text.Measure(f, "\xC3\xA9").cx, 0);
  EXPECT_EQ(text.Measure(f, "a\xC3").cx, text.Measure(f, "a\xC3\x83").cx);
}

}  // namespace
