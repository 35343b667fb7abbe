// imagesaver-gdi-masks: the native half of the differential test against the real GDI.
//
//   imagesaver-gdi-masks cases                 prints the case table (see gdi_masks.cpp
//                                   for the line format) on standard output
//   imagesaver-gdi-masks compare CASES ANSWERS builds every case with our TRegion and
//                                   StretchCopy and compares it with what GDI
//                                   answered; exits 1 on any region mismatch
//                                   or stretch coverage difference
//
// Regions must match pixel for pixel. For stretches the covered destination
// pixels must be the same, and each pixel's source must lie within one
// destination pixel's footprint of GDI's choice; how many pixels took another
// source than GDI's is reported, not failed. Where the source rectangle
// reaches past the source bitmap, GDI's own rounding at the cut edge decides
// about a destination pixel whose footprint lies only partly on the bitmap:
// every pixel GDI draws must be drawn, and any pixel drawn beyond those must
// have its footprint partly on the bitmap.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"
#include "graphics/Region.h"

using namespace imagesaver;

namespace {

// ---------------------------------------------------------------- the cases

struct Shape {
  std::ostringstream s;
  Shape& Rect(int l, int t, int r, int b) {
    s << " rect " << l << ' ' << t << ' ' << r << ' ' << b;
    return *this;
  }
  Shape& RR(int l, int t, int r, int b, int ew, int eh) {
    s << " rr " << l << ' ' << t << ' ' << r << ' ' << b << ' ' << ew << ' ' << eh;
    return *this;
  }
  Shape& Poly(const std::vector<Point>& pts) {
    s << " poly " << pts.size();
    for (const Point& p : pts) s << ' ' << p.x << ' ' << p.y;
    return *this;
  }
  Shape& Tri(Point a, Point b, Point c) { return Poly({a, b, c}); }
  Shape& Op(const char* op) {
    s << ' ' << op;
    return *this;
  }
};

void EmitRegion(const std::string& name, int fl, int ft, int fr, int fb, const Shape& shape) {
  std::printf("region %s %d %d %d %d%s\n", name.c_str(), fl, ft, fr, fb, shape.s.str().c_str());
}

void RoundRectCases() {
  const int sizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 31, 32, 33, 64, 65, 100, 101, 199, 200, 333};
  for (int w : sizes)
    for (int h : sizes) {
      // Ellipses from none to larger than the rectangle, odd and even.
      const std::pair<int, int> ellipses[] = {
          {0, 0},         {1, 1},         {2, 2},          {3, 3},         {2, 5},
          {4, 7},         {6, 6},         {w / 2, h / 2},  {w - 1, h - 1}, {w, h},
          {w + 1, h + 1}, {2 * w, 2 * h}, {w, 3},          {5, h},         {9 * w / 10, 9 * h / 10},
          {-6, -4},       {1000000, 7},
      };
      int k = 0;
      for (auto [ew, eh] : ellipses) {
        const std::string name = "rr_" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(k++);
        EmitRegion(name, -1, -1, w + 2, h + 2, Shape().RR(0, 0, w, h, ew, eh));
      }
    }
  // Reversed ends, negative coordinates, reaching far outside the frame.
  struct Far { int l, t, r, b, ew, eh; };
  const Far far[] = {
      {20, 15, -3, -7, 8, 6},         {-3000, -40, 70, 50, 6000, 6000}, {-70, -50, 3000, 2000, 300, 200},
      {-2048, -5, 50, 53, 2048, 2048}, {-100000, -100000, 100000, 100000, 150000, 150000},
      {-5, -1536, 69, 40, 1536, 1536}, {30, -1000, 40, 1000, 10, 2000}, {-12, -9, -2, -1, 7, 5},
      {60, 40, 80, 60, 15, 15},       {-1000000, 5, 1000000, 40, 1999999, 30},
  };
  int k = 0;
  for (const Far& f : far)
    EmitRegion("rr_far_" + std::to_string(k++), 0, 0, 64, 48, Shape().RR(f.l, f.t, f.r, f.b, f.ew, f.eh));
}

struct Frame {
  int W, H, X, Y, p;
};

Frame FrameAt(int W, int H, int p) {
  Frame f{W, H, 0, 0, p};
  if (W >= H) {
    f.X = MulDiv(W, p, 100);
    f.Y = MulDiv(f.X, H, W);
  } else {
    f.Y = MulDiv(H, p, 100);
    f.X = MulDiv(f.Y, W, H);
  }
  return f;
}

void CatalogueCases() {
  const std::pair<int, int> frames[] = {{64, 48}, {333, 250}, {1024, 768}, {48, 64}, {250, 333}};
  for (auto [W, H] : frames)
    for (int p : {1, 25, 50, 75, 99}) {
      const Frame f = FrameAt(W, H, p);
      const int X = f.X, Y = f.Y;
      const std::string at = "_" + std::to_string(W) + "x" + std::to_string(H) + "_p" + std::to_string(p);
      auto emit = [&](int style, const Shape& s) { EmitRegion("style" + std::to_string(style) + at, 0, 0, W, H, s); };
      emit(58, Shape().RR(-2 * W, -5, 2 * X, H + 5, 2 * W, 2 * W));
      emit(59, Shape().RR(W - 2 * X, -5, 3 * W, H + 5, 2 * W, 2 * W));
      emit(69, Shape().RR(-5, -2 * H, W + 5, 2 * Y, 2 * H, 2 * H));
      emit(70, Shape().RR(-5, H - 2 * Y, W + 5, 3 * H, 2 * H, 2 * H));
      emit(80, Shape().RR(-2 * W, -2 * H, 2 * X, 2 * Y, 2 * W, 2 * H));
      emit(81, Shape().RR(W - 2 * X, -2 * H, 3 * W, 2 * Y, 2 * W, 2 * H));
      emit(82, Shape().RR(-2 * W, H - 2 * Y, 2 * X, 3 * H, 2 * W, 2 * H));
      emit(83, Shape().RR(W - 2 * X, H - 2 * Y, 3 * W, 3 * H, 2 * H, 2 * H));
      emit(84, Shape().RR(half(W) - X, half(H) - Y, half(W) + X, half(H) + Y, 9 * X / 5, 9 * Y / 5));
      emit(85, Shape()
                   .Rect(0, 0, W, H)
                   .RR(X - half(W), Y - half(H), half(3 * W) - X, half(3 * H) - Y, 9 * (W - X) / 5, 9 * (H - Y) / 5)
                   .Op("xor"));
      emit(110, Shape().Tri({0, 0}, {2 * X, 0}, {0, 2 * Y}));
      emit(111, Shape().Tri({W, 0}, {W - 2 * X, 0}, {W, 2 * Y}));
      emit(112, Shape().Tri({0, H}, {2 * X, H}, {0, H - 2 * Y}));
      emit(113, Shape().Tri({W, H}, {W - 2 * X, H}, {W, H - 2 * Y}));
      emit(114, Shape().Tri({0, H}, {0, 0}, {X, H}).Tri({W, H}, {W, 0}, {W - X, 0}).Op("or"));
      emit(115, Shape().Tri({W, 0}, {0, 0}, {W, Y}).Tri({W, H}, {0, H}, {0, H - Y}).Op("or"));
      const Point C{half(W), half(H)};
      emit(116, Shape()
                    .Tri(C, {0, H}, {0, H - Y})
                    .Tri({0, 0}, {X, 0}, C)
                    .Op("or")
                    .Tri({W - X, H}, C, {W, H})
                    .Op("or")
                    .Tri(C, {W, 0}, {W, Y})
                    .Op("or"));
      Shape grid;
      const int E = MulDiv(X / 5, H, W);
      bool first = true;
      for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
          const int xj = j * W / 10, yi = i * H / 10;
          grid.Tri({xj, yi}, {xj + X / 5, yi}, {xj, yi + E});
          if (!first) grid.Op("or");
          first = false;
        }
      emit(117, grid);
    }
}

void PolygonCases() {
  std::mt19937 rng(20);
  // Triangles of every orientation and winding, in a small frame.
  std::uniform_int_distribution<int> c(-6, 46);
  for (int i = 0; i < 1500; ++i) {
    const Point a{c(rng), c(rng)}, b{c(rng), c(rng)}, d{c(rng), c(rng)};
    EmitRegion("tri_" + std::to_string(i), 0, 0, 40, 30, Shape().Tri(a, b, d));
  }
  // Thin and axis-touching triangles: one side on a grid line.
  std::uniform_int_distribution<int> s(0, 40);
  for (int i = 0; i < 300; ++i) {
    const int x0 = s(rng), y0 = s(rng) * 3 / 4, len = s(rng) - 20, rise = s(rng) - 20;
    const Point a{x0, y0}, b{x0 + len, y0}, d{x0 + (i % 3 == 0 ? len : 0), y0 + rise};
    EmitRegion("edge_tri_" + std::to_string(i), 0, 0, 40, 30,
               i % 2 ? Shape().Tri(a, b, d) : Shape().Tri(a, d, b));
  }
  // Larger polygons: winding rule with self-crossing outlines.
  const std::vector<std::vector<Point>> polys = {
      {{20, 0}, {32, 29}, {2, 10}, {38, 10}, {8, 29}},
      {{0, 0}, {39, 29}, {39, 0}, {0, 29}},
      {{5, 5}, {35, 5}, {35, 25}, {5, 25}, {5, 5}, {30, 10}, {10, 20}},
      {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {10, 10}, {30, 10}, {30, 20}, {10, 20}, {10, 10}, {0, 30}},
      {{3, 1}, {37, 4}, {20, 28}, {3, 1}, {37, 4}, {20, 28}},
      {{-100000, 15}, {100000, 10}, {100000, 20}},
      {{20, -1000000}, {25, 1000000}, {15, 1000000}},
      {{-2000000000, -2000000000}, {2000000000, -2000000000}, {-2000000000, 2000000000}},
  };
  int k = 0;
  for (const auto& p : polys) EmitRegion("poly_" + std::to_string(k++), 0, 0, 40, 30, Shape().Poly(p));
}

void StretchCases() {
  struct Case { int DW, DH, SW, SH, dx, dy, dw, dh, sx, sy, sw, sh; };
  const Case cases[] = {
      {13, 11, 7, 5, 0, 0, 13, 11, 0, 0, 7, 5},      // enlarge
      {40, 30, 7, 5, 3, 2, 31, 23, 0, 0, 7, 5},      // enlarge by an odd factor
      {7, 5, 40, 30, 0, 0, 7, 5, 0, 0, 40, 30},      // shrink
      {20, 15, 64, 48, 1, 1, 17, 13, 3, 5, 50, 40},  // shrink part of the source
      {30, 20, 30, 20, 0, 0, 30, 20, 0, 0, 30, 20},  // same size
      {30, 20, 30, 20, 29, 0, -30, 20, 0, 0, 30, 20},  // mirrored left-right, same size
      {30, 20, 30, 20, 0, 19, 30, -20, 0, 0, 30, 20},  // mirrored top-bottom
      {30, 20, 30, 20, 29, 19, -30, -20, 0, 0, 30, 20},  // both
      {30, 20, 7, 5, 20, 3, -13, 11, 0, 0, 7, 5},     // mirrored enlarge
      {30, 20, 40, 30, 20, 15, -7, -5, 0, 0, 40, 30}, // mirrored shrink
      {30, 20, 40, 20, 25, 0, -9, 20, 10, 0, 9, 20},   // the fold band of a left-right fold
      {30, 20, 40, 20, 25, 0, -9, 20, 10, 0, 4, 20},   // band whose source was cut short
      {30, 20, 30, 40, 0, 12, 30, -6, 0, 18, 30, 6},   // the fold band of a top-bottom fold
      {30, 20, 30, 20, -10, -5, 50, 30, 0, 0, 30, 20}, // reaching outside the destination
      {30, 20, 30, 20, 35, 25, -50, -30, 0, 0, 30, 20},
      {30, 20, 10, 10, 0, 0, 30, 20, 5, 5, 10, 10},    // source reaching past its bitmap
      {30, 20, 30, 20, 5, 5, 1, 1, 0, 0, 30, 20},      // one pixel
      {30, 20, 30, 20, 5, 5, -1, -1, 0, 0, 30, 20},
      {30, 20, 30, 20, 5, 5, 0, 10, 0, 0, 30, 20},     // empty
      {30, 20, 30, 20, 20, 0, -10, 20, 0, 0, 10, 20},   // the arguments of a left-right fold band:
      {30, 20, 30, 20, 16, 0, -8, 20, 15, 0, 6, 20},    //   origin right + 1, extent (left - 1) - (right + 1)
      {30, 20, 30, 20, 0, 14, 30, -9, 0, 3, 30, 7},     // and of a top-bottom one
      {30, 20, 30, 20, 2, 0, -5, 20, 0, 0, 9, 20},      // mirrored band reaching past the left edge
      {30, 20, 30, 20, 31, 21, -4, -4, 0, 0, 30, 20},   // mirrored band reaching past the far corner
      {30, 20, 30, 20, 0, 0, 30, 20, 29, 0, -30, 20},   // mirrored source
      {30, 20, 30, 20, 29, 19, -30, -20, 29, 19, -30, -20},  // both mirrored: upright
      {64, 48, 64, 48, 63, 0, -64, 48, 0, 0, 64, 48},
      {64, 48, 64, 48, 40, 47, -17, -33, 5, 9, 50, 21},
  };
  int k = 0;
  for (const Case& c : cases)
    std::printf("stretch s%d %d %d %d %d %d %d %d %d %d %d %d %d\n", k++, c.DW, c.DH, c.SW, c.SH, c.dx, c.dy,
                c.dw, c.dh, c.sx, c.sy, c.sw, c.sh);

  // The smear styles: the strip beyond the wipe edge stretched from a
  // twentieth of the side, which near the end reaches past the picture.
  const std::pair<int, int> frames[] = {{48, 64}, {64, 80}, {64, 48}, {80, 64}};
  for (auto [W, H] : frames)
    for (int p : {1, 50, 98, 99}) {
      const Frame f = FrameAt(W, H, p);
      const int X = f.X, Y = f.Y;
      const std::string at = "_" + std::to_string(W) + "x" + std::to_string(H) + "_p" + std::to_string(p);
      auto emit = [&](int style, Rect d, Rect s) {
        if (d.IsEmpty() || s.IsEmpty()) return;
        std::printf("stretch smear%d%s %d %d %d %d %d %d %d %d %d %d %d %d\n", style, at.c_str(), W, H, W, H, d.left,
                    d.top, d.Width(), d.Height(), s.left, s.top, s.Width(), s.Height());
      };
      emit(16, Rect(X, 0, W, H), Rect(X, 0, X + W / 20, H));
      emit(17, Rect(0, 0, W - X, H), Rect(W - X - W / 20, 0, W - X, H));
      emit(33, Rect(0, Y, W, H), Rect(0, Y, W, Y + H / 20));
      emit(34, Rect(0, 0, W, H - Y), Rect(0, H - Y - H / 20, W, H - Y));
    }
  // Sources reaching past either end of a row or a column by every amount,
  // stretched onto a few pixels.
  k = 0;
  for (int SW : {5, 48})
    for (int sw = 2; sw <= 8; ++sw)
      for (int dw = 1; dw <= 8; ++dw)
        for (int out = 1; out < sw; ++out) {
          std::printf("stretch past_right%d 12 1 %d 1 1 0 %d 1 %d 0 %d 1\n", k, SW, dw, SW - sw + out, sw);
          std::printf("stretch past_left%d 12 1 %d 1 1 0 %d 1 %d 0 %d 1\n", k, SW, dw, -out, sw);
          if (SW == 5 && sw <= 4 && dw <= 4) {
            std::printf("stretch past_bottom%d 1 12 1 %d 0 1 1 %d 0 %d 1 %d\n", k, SW, dw, SW - sw + out, sw);
            std::printf("stretch past_top%d 1 12 1 %d 0 1 1 %d 0 %d 1 %d\n", k, SW, dw, -out, sw);
          }
          ++k;
        }
}

// Whether destination pixel at (offset along the extent) of a stretch has its
// footprint of the source, [i, i + 1) * sCount / dCount from the source's
// start, partly on a source of limit pixels.
bool FootprintOnSource(long long d, long long dExt, long long s, long long sExt, long long at, long long limit) {
  const long long count = std::llabs(dExt), sCount = std::llabs(sExt);
  const long long origin = dExt > 0 ? d : d + dExt + 1, sOrigin = sExt > 0 ? s : s + sExt + 1;
  const long long i = ((dExt < 0) != (sExt < 0)) ? count - 1 - (at - origin) : at - origin;
  return sOrigin * count + (i + 1) * sCount > 0 && sOrigin * count + i * sCount < limit * count;
}

bool SourceReachesPast(long long s, long long sExt, long long limit) {
  const long long from = sExt > 0 ? s : s + sExt + 1;
  return from < 0 || from + std::llabs(sExt) > limit;
}

// ---------------------------------------------------------------- comparing

TRegion Build(std::istringstream& in) {
  std::vector<TRegion> stack;
  std::string tok;
  while (in >> tok) {
    if (tok == "rect") {
      int l, t, r, b;
      in >> l >> t >> r >> b;
      stack.emplace_back(Rect(l, t, r, b));
    } else if (tok == "rr") {
      int l, t, r, b, ew, eh;
      in >> l >> t >> r >> b >> ew >> eh;
      stack.push_back(TRegion::RoundRect(l, t, r, b, ew, eh));
    } else if (tok == "poly") {
      int n = 0;
      in >> n;
      std::vector<Point> pts(n);
      for (Point& p : pts) in >> p.x >> p.y;
      stack.push_back(TRegion::Polygon(pts));
    } else {
      TRegion b = std::move(stack.back());
      stack.pop_back();
      TRegion& a = stack.back();
      if (tok == "or") a.Unite(b);
      else if (tok == "and") a.Intersect(b);
      else if (tok == "xor") a.Xor(b);
      else {
        TRegion common = a;
        common.Intersect(b);
        a.Xor(common);
      }
    }
  }
  return stack.empty() ? TRegion() : stack.back();
}

std::string Spans(const TRegion& r, int y, int l, int rt) {
  std::string s;
  bool in = false;
  for (int x = l; x <= rt; ++x) {
    const bool c = x < rt && r.Contains(x, y);
    if (c && !in) s += " " + std::to_string(x);
    if (!c && in) s += "-" + std::to_string(x);
    in = c;
  }
  return s.empty() ? " none" : s;
}

struct Totals {
  int regions = 0, regionFailures = 0, unstable = 0, tipCases = 0, stretches = 0, stretchFailures = 0;
  long long stretchPixels = 0, stretchDiffering = 0;
};

bool CompareRegion(const std::string& caseLine, std::istream& answers, Totals& t, bool verbose) {
  std::istringstream in(caseLine);
  std::string kind, name;
  int fl, ft, fr, fb;
  in >> kind >> name >> fl >> ft >> fr >> fb;
  TRegion ours = Build(in);
  ours.Intersect(TRegion(Rect(fl, ft, fr, fb)));
  std::string aKind, aName, countText;
  answers >> aKind >> aName >> countText;
  if (aKind != "region" || aName != name) {
    std::printf("answers out of step at %s (got %s %s)\n", name.c_str(), aKind.c_str(), aName.c_str());
    std::exit(2);
  }
  if (countText == "unstable") {
    // GDI itself answered differently on two calls: nothing to hold ours to.
    ++t.unstable;
    std::printf("unstable %s\n", name.c_str());
    return true;
  }
  const int count = std::atoi(countText.c_str());
  std::vector<Rect> rects(count);
  for (Rect& r : rects) answers >> r.left >> r.top >> r.right >> r.bottom;
  TRegion gdi = TRegion::FromRects(rects);
  ++t.regions;
  // A lone rounded rectangle whose narrow ellipse leaves tip rows that GDI
  // never writes: compare every other row.
  {
    std::istringstream shape(caseLine);
    std::string w[6];
    int v[6];
    shape >> w[0] >> w[1] >> w[2] >> w[3] >> w[4] >> w[5] >> w[0];
    if (w[0] == "rr" && shape >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] && !(shape >> w[1])) {
      const int tip = TRegion::RoundRectTipRows(v[0], v[1], v[2], v[3], v[4], v[5]);
      if (tip > 0) {
        const Rect n = Rect(v[0], v[1], v[2], v[3]).Normalized();
        TRegion skipped(Rect(INT32_MIN / 4, n.top, INT32_MAX / 4, n.top + tip));
        skipped.Unite(TRegion(Rect(INT32_MIN / 4, n.bottom - 1 - tip, INT32_MAX / 4, n.bottom - 1)));
        ours.Xor(TRegion(ours).Intersect(skipped));
        gdi.Xor(TRegion(gdi).Intersect(skipped));
        ++t.tipCases;
        if (name.rfind("rr_", 0) != 0) std::printf("tip rows not compared in %s: %d\n", name.c_str(), tip);
      }
    }
  }
  if (ours == gdi) return true;
  ++t.regionFailures;
  if (!verbose) std::printf("MISMATCH %s\n", name.c_str());
  if (verbose) {
    std::printf("MISMATCH %s:%s\n", name.c_str(), caseLine.substr(caseLine.find(name) + name.size()).c_str());
    const Rect b = TRegion(ours).Unite(gdi).Bounds();
    int shown = 0;
    for (int y = b.top; y < b.bottom && shown < 8; ++y) {
      const std::string a = Spans(ours, y, b.left, b.right), g = Spans(gdi, y, b.left, b.right);
      if (a != g) {
        std::printf("  row %d ours%s | gdi%s\n", y, a.c_str(), g.c_str());
        ++shown;
      }
    }
  }
  return false;
}

bool CompareStretch(const std::string& caseLine, std::istream& answers, Totals& t, bool verbose) {
  std::istringstream in(caseLine);
  std::string kind, name;
  int DW, DH, SW, SH, dx, dy, dw, dh, sx, sy, sw, sh;
  in >> kind >> name >> DW >> DH >> SW >> SH >> dx >> dy >> dw >> dh >> sx >> sy >> sw >> sh;
  std::string aKind, aName;
  answers >> aKind >> aName;
  if (aKind != "stretch" || aName != name) {
    std::printf("answers out of step at %s\n", name.c_str());
    std::exit(2);
  }
  TBitmap src(SW, SH), dst(DW, DH);
  for (int y = 0; y < SH; ++y)
    for (int x = 0; x < SW; ++x) {
      const std::uint32_t v = static_cast<std::uint32_t>(y * SW + x + 1);
      src.SetPixel(x, y, RGB(v >> 16, v >> 8, v));
    }
  StretchCopy(dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
  // How far apart two choices may be: one destination pixel's footprint in source pixels.
  const long long reachX = std::max<long long>(1, (std::llabs(sw) + std::llabs(dw) - 1) / std::max(1, std::abs(dw)));
  const long long reachY = std::max<long long>(1, (std::llabs(sh) + std::llabs(dh) - 1) / std::max(1, std::abs(dh)));
  const bool cut = SourceReachesPast(sx, sw, SW) || SourceReachesPast(sy, sh, SH);
  int coverage = 0, far = 0, differing = 0, cutEdge = 0;
  for (int y = 0; y < DH; ++y)
    for (int x = 0; x < DW; ++x) {
      long long g = 0;
      answers >> g;
      const TColor c = dst.Pixel(x, y);
      const long long o = (static_cast<long long>(RedOf(c)) << 16) | (GreenOf(c) << 8) | BlueOf(c);
      if (cut && g == 0 && o != 0 && FootprintOnSource(dx, dw, sx, sw, x, SW) &&
          FootprintOnSource(dy, dh, sy, sh, y, SH)) {
        ++cutEdge;
        continue;
      }
      if ((g != 0) != (o != 0)) {
        ++coverage;
        continue;
      }
      if (g == 0) continue;
      ++t.stretchPixels;
      if (g != o) {
        ++differing;
        const long long gx = (g - 1) % SW, gy = (g - 1) / SW, ox = (o - 1) % SW, oy = (o - 1) / SW;
        if (std::llabs(gx - ox) > reachX || std::llabs(gy - oy) > reachY) ++far;
      }
    }
  ++t.stretches;
  t.stretchDiffering += differing;
  const bool ok = coverage == 0 && far == 0;
  if (!ok) ++t.stretchFailures;
  if (verbose && (!ok || differing || cutEdge))
    std::printf("%s %s: %d pixels covered differently, %d from another source (%d beyond a footprint), "
                "%d at the cut edge drawn where GDI leaves them\n",
                ok ? "stretch" : "MISMATCH", name.c_str(), coverage, differing, far, cutEdge);
  return ok;
}

int Compare(const char* casesFile, const char* answersFile) {
  std::ifstream cases(casesFile), answers(answersFile);
  if (!cases || !answers) {
    std::fprintf(stderr, "cannot read %s or %s\n", casesFile, answersFile);
    return 2;
  }
  Totals t;
  std::string line;
  int shownFailures = 0;
  while (std::getline(cases, line)) {
    if (line.rfind("region ", 0) == 0)
      shownFailures += !CompareRegion(line, answers, t, shownFailures < 40);
    else if (line.rfind("stretch ", 0) == 0)
      CompareStretch(line, answers, t, true);
  }
  std::printf("regions: %d cases, %d exact, %d differ, %d skipped because GDI's own answer varied; "
              "in %d of them the tip rows of a narrow ellipse, which GDI leaves unwritten, were not compared\n",
              t.regions + t.unstable, t.regions - t.regionFailures, t.regionFailures, t.unstable, t.tipCases);
  std::printf("stretch: %d cases, %d with the same coverage and nearby sources, %d not; "
              "%lld of %lld covered pixels took another source than GDI's\n",
              t.stretches, t.stretches - t.stretchFailures, t.stretchFailures, t.stretchDiffering,
              t.stretchPixels);
  return t.regionFailures || t.stretchFailures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "cases") {
    RoundRectCases();
    CatalogueCases();
    PolygonCases();
    StretchCases();
    return 0;
  }
  if (mode == "compare" && argc == 4) return Compare(argv[2], argv[3]);
  std::fprintf(stderr, "usage: imagesaver-gdi-masks cases | imagesaver-gdi-masks compare CASES ANSWERS\n");
  return 2;
}
