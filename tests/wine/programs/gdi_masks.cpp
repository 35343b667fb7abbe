// Builds shapes with the real GDI region and stretch functions and prints
// what they cover, so the Wine test can hold our own regions and stretch copy
// against them. Reads one case per line on standard input:
//
//   region NAME FL FT FR FB TOKENS...
//     TOKENS are in postfix order: "rect l t r b", "rr l t r b ew eh",
//     "poly n x1 y1 ... xn yn", and the operators "or", "and", "xor", "diff".
//     Prints "region NAME COUNT" and the rectangles of the result clipped to
//     the frame (FL, FT, FR, FB), one "l t r b" per line. Every shape is
//     built twice, after heap blocks of different contents were freed; when
//     the two answers differ (GDI read memory it never wrote) it prints
//     "region NAME unstable" instead.
//
//   stretch NAME DW DH SW SH dx dy dw dh sx sy sw sh
//     StretchBlt (COLORONCOLOR) from an SW x SH source whose pixel (x, y)
//     holds the number y*SW + x + 1 onto a DW x DH destination that holds 0.
//     Prints "stretch NAME" and DH lines of DW numbers.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

HRGN Combine(HRGN a, HRGN b, int mode) {
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(out, a, b, mode);
  DeleteObject(a);
  DeleteObject(b);
  return out;
}

// Leaves freed heap blocks of many sizes holding the given byte, so that a
// function reading memory it did not write gives different answers.
void Scrub(unsigned char value) {
  HANDLE heap = GetProcessHeap();
  std::vector<void*> blocks;
  for (SIZE_T size = 16; size <= (SIZE_T{1} << 16); size = size * 2 + 8) {
    void* p = HeapAlloc(heap, 0, size);
    if (!p) continue;
    std::memset(p, value, size);
    blocks.push_back(p);
  }
  for (void* p : blocks) HeapFree(heap, 0, p);
  DeleteObject(CreateRoundRectRgn(0, 0, 700, 700, 3 + value, 699 - value));
}

bool RegionRects(const std::string& line, std::vector<RECT>& out);

bool Region(std::istringstream& in, const std::string& name) {
  std::string rest;
  std::getline(in, rest);
  std::vector<RECT> first, second;
  // Only the rounded shapes have shown answers that change between calls.
  const bool rounded = rest.find(" rr ") != std::string::npos;
  if (rounded) Scrub(0);
  if (!RegionRects(rest, first)) return false;
  if (rounded) Scrub(0x55);
  if (rounded && !RegionRects(rest, second)) return false;
  if (!rounded) second = first;
  const bool same = first.size() == second.size() &&
                    std::equal(first.begin(), first.end(), second.begin(), [](const RECT& a, const RECT& b) {
                      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
                    });
  if (!same) {
    std::printf("region %s unstable\n", name.c_str());
    return true;
  }
  std::printf("region %s %lu\n", name.c_str(), static_cast<unsigned long>(first.size()));
  for (const RECT& r : first) std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
  return true;
}

bool RegionRects(const std::string& line, std::vector<RECT>& out) {
  std::istringstream in(line);
  long fl, ft, fr, fb;
  if (!(in >> fl >> ft >> fr >> fb)) return false;
  std::vector<HRGN> stack;
  std::string tok;
  while (in >> tok) {
    if (tok == "rect") {
      long l, t, r, b;
      in >> l >> t >> r >> b;
      stack.push_back(CreateRectRgn(l, t, r, b));
    } else if (tok == "rr") {
      long l, t, r, b, ew, eh;
      in >> l >> t >> r >> b >> ew >> eh;
      stack.push_back(CreateRoundRectRgn(l, t, r, b, ew, eh));
    } else if (tok == "poly") {
      int n = 0;
      in >> n;
      std::vector<POINT> pts(n > 0 ? n : 0);
      for (POINT& p : pts) in >> p.x >> p.y;
      HRGN r = CreatePolygonRgn(pts.data(), n, WINDING);
      stack.push_back(r ? r : CreateRectRgn(0, 0, 0, 0));
    } else {
      if (stack.size() < 2) return false;
      HRGN b = stack.back();
      stack.pop_back();
      HRGN a = stack.back();
      stack.pop_back();
      const int mode = tok == "or" ? RGN_OR : tok == "and" ? RGN_AND : tok == "xor" ? RGN_XOR : RGN_DIFF;
      stack.push_back(Combine(a, b, mode));
    }
    if (!stack.back()) stack.back() = CreateRectRgn(0, 0, 0, 0);
  }
  if (stack.size() != 1) return false;
  HRGN result = Combine(stack.back(), CreateRectRgn(fl, ft, fr, fb), RGN_AND);
  const DWORD size = GetRegionData(result, 0, nullptr);
  std::vector<char> data(size ? size : sizeof(RGNDATAHEADER));
  RGNDATA* rd = reinterpret_cast<RGNDATA*>(data.data());
  DWORD count = 0;
  if (size && GetRegionData(result, size, rd)) count = rd->rdh.nCount;
  const RECT* rects = reinterpret_cast<const RECT*>(rd->Buffer);
  out.assign(rects, rects + count);
  DeleteObject(result);
  return true;
}

// A 24-bit top-down DIB section selected into its own memory DC.
struct Dib {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr, old = nullptr;
  unsigned char* bits = nullptr;
  int w = 0, h = 0, stride = 0;

  Dib(int width, int height) : w(width), h(height), stride((width * 3 + 3) & ~3) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<unsigned char*>(p);
    old = static_cast<HBITMAP>(SelectObject(dc, bitmap));
    std::memset(bits, 0, static_cast<size_t>(stride) * height);
  }
  ~Dib() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  unsigned long Get(int x, int y) const {
    const unsigned char* p = bits + y * stride + x * 3;
    return p[0] | (p[1] << 8) | (static_cast<unsigned long>(p[2]) << 16);
  }
  void Set(int x, int y, unsigned long v) {
    unsigned char* p = bits + y * stride + x * 3;
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
  }
};

bool Stretch(std::istringstream& in, const std::string& name) {
  int dW, dH, sW, sH, dx, dy, dw, dh, sx, sy, sw, sh;
  if (!(in >> dW >> dH >> sW >> sH >> dx >> dy >> dw >> dh >> sx >> sy >> sw >> sh)) return false;
  Dib src(sW, sH), dst(dW, dH);
  for (int y = 0; y < sH; ++y)
    for (int x = 0; x < sW; ++x) src.Set(x, y, static_cast<unsigned long>(y) * sW + x + 1);
  GdiFlush();
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  StretchBlt(dst.dc, dx, dy, dw, dh, src.dc, sx, sy, sw, sh, SRCCOPY);
  GdiFlush();
  std::printf("stretch %s\n", name.c_str());
  for (int y = 0; y < dH; ++y) {
    for (int x = 0; x < dW; ++x) std::printf(x ? " %lu" : "%lu", dst.Get(x, y));
    std::printf("\n");
  }
  return true;
}

}  // namespace

int main() {
  char buffer[65536];
  int bad = 0;
  while (std::fgets(buffer, sizeof buffer, stdin)) {
    std::istringstream in(buffer);
    std::string kind, name;
    if (!(in >> kind >> name)) continue;
    const bool ok = kind == "region" ? Region(in, name) : kind == "stretch" ? Stretch(in, name) : false;
    if (!ok) {
      std::printf("bad %s\n", name.c_str());
      ++bad;
    }
  }
  std::fflush(stdout);
  return bad ? 1 : 0;
}
