#pragma once
// A display component on the headless port: an in-memory control, a virtual
// clock and real frame threads. Pictures are drawn by the tests themselves.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Daskelscreen/Daskelscreen.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/headless/HeadlessThreads.h"
#include "platform/headless/VirtualClock.h"

namespace imagesaver::testing {

inline TBitmap Solid(int w, int h, TColor c) {
  TBitmap b(w, h);
  b.Fill(c);
  return b;
}

// Every pixel different from its neighbours, so a misplaced copy shows.
inline TBitmap Pattern(int w, int h, int seed) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(x * 7 + seed, y * 13 + seed * 3, (x ^ y) + seed * 5));
  return b;
}

inline TPicture PictureOf(const TBitmap& b) {
  TPicture p;
  p.Assign(b);
  return p;
}

// The part r of a bitmap, as a bitmap of its own.
inline TBitmap Crop(const TBitmap& b, const Rect& r) {
  TBitmap out(r.Width(), r.Height());
  CopyRect(out, 0, 0, b, r);
  return out;
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<TDaskelscreen>(control, clock, threads);
    screen->SetAutoSize(false);
    screen->SetThreaded(false);
    screen->SetDelay(0);
    screen->SetColor(RGB(10, 20, 30));
    control.SetBounds(0, 0, 100, 80);
    control.Update();
  }
  void TearDown() override { screen.reset(); }

  // Runs a whole in-line transition to the given picture.
  void Show(const TBitmap& picture, int style = 5, int step = 25) {
    screen->SetPicture(PictureOf(picture));
    screen->SetStyle(static_cast<TShowStyle>(style));
    screen->SetStep(step);
    screen->Execute();
  }

  // What a full recomposition of the current state gives.
  TBitmap FullComposition() {
    TBitmap b(screen->Width(), screen->Height());
    screen->ComposeScreen(b, screen->ClientRect());
    return b;
  }

  headless::VirtualClock clock;
  headless::HeadlessControl control;
  headless::HeadlessThreads threads{&clock};
  std::unique_ptr<TDaskelscreen> screen;
};

}  // namespace imagesaver::testing
