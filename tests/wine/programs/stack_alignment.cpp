// Enters code the way 32-bit system code may (a window procedure, a thread
// entry, a callback): with the stack 4 bytes off a 16-byte boundary. Windows
// promises only 4; each function that keeps 16- or 32-byte stack slots must
// realign its own frame, and the SSE paths (the byte-shuffle stretch, the
// wide mask select) must draw the pixels of a normal call. Prints one line
// per check and ends with exit code 0 when every check held.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "graphics/Bitmap.h"
#include "graphics/CpuFeatures.h"
#include "graphics/Region.h"

namespace {

using namespace imagesaver;

struct Work {
  TBitmap a{641, 203}, b{641, 203}, stretched{1000, 317}, composed{641, 203};
  bool aligned = false;
};
Work* work = nullptr;

void Paint(TBitmap& bmp, int seed) {
  for (int y = 0; y < bmp.Height(); ++y) {
    std::uint8_t* row = bmp.Row(y);
    for (int x = 0; x < bmp.Width() * 3; ++x) row[x] = static_cast<std::uint8_t>(x * 7 + y * 13 + seed * x / 5);
  }
}

// Blinds: more narrow boxes to a band than the plain span copy takes.
TRegion Blinds() {
  RegionBuilder b;
  for (int x = 0; x < 641; x += 9) b.Add(Rect(x, 3, x + 4, 190));
  return b.Build();
}

__attribute__((noinline)) void Entry() {
  alignas(16) volatile std::uint8_t probe[16] = {};
  // Where the probe really is; the compiler would take its alignment as given.
  auto at = reinterpret_cast<std::uintptr_t>(&probe);
  asm volatile("" : "+r"(at));
  work->aligned = (at & 15) == 0;
  StretchCopy(work->stretched, work->stretched.Bounds(), work->a, work->a.Bounds());
  ComposeThroughRegion(work->composed, work->a, work->b, Blinds());
}

// Calls fn with the stack pointer 4 bytes short of a 16-byte boundary at the
// call, where the compiler's own calls keep it on one; returns that pointer.
std::uintptr_t CallOffAlignment(void (*fn)()) {
  std::uintptr_t at = 0;
#if defined(__i386__)
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "andl $-16, %%esp\n\t"
      "subl $4, %%esp\n\t"
      "movl %%esp, %0\n\t"
      "call *%1\n\t"
      "movl %%esi, %%esp\n\t"
      : "=m"(at)
      : "r"(fn)
      : "eax", "ecx", "edx", "esi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
        "xmm7");
#else
  fn();
#endif
  return at;
}

bool Same(const TBitmap& x, const TBitmap& y) {
  for (int r = 0; r < x.Height(); ++r)
    if (std::memcmp(x.Row(r), y.Row(r), static_cast<std::size_t>(x.Width()) * 3) != 0) return false;
  return true;
}

}  // namespace

int main() {
  int failed = 0;
  const auto check = [&failed](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failed;
  };
#if defined(IMAGESAVER_CPU_FEATURES)
  std::printf("ssse3 %d avx2 %d\n", HasSsse3() ? 1 : 0, HasAvx2() ? 1 : 0);
#endif
  Work normal, off;
  for (Work* w : {&normal, &off}) {
    Paint(w->a, 1);
    Paint(w->b, 2);
  }
  work = &normal;
  Entry();
  check(normal.aligned, "entered normally, the frame is aligned");
  work = &off;
  const std::uintptr_t at = CallOffAlignment(&Entry);
#if defined(__i386__)
  check((at & 15) == 12, "the call off alignment is made 4 bytes short of a 16-byte boundary");
#endif
  check(off.aligned, "entered off alignment, the function realigns its frame");
  check(Same(normal.stretched, off.stretched), "the stretch draws the same pixels");
  check(Same(normal.composed, off.composed), "the composition through a region draws the same pixels");
  return failed == 0 ? 0 : 1;
}
