// The region itself: pixman's region with storage kept for reuse, the set
// operations and the questions asked of it.
#include "graphics/Region.h"

#include <utility>

#include "graphics/RegionBands.h"

namespace imagesaver {

using namespace bands;

TRegion::TRegion() { pixman_region32_init(&r_); }
TRegion::TRegion(const Rect& r) {
  const pixman_box32_t b = Box(r);
  // Box has already put the ends in order, so only a rectangle without width or height, such as
  // columns 5 to 5, ends up as the empty region.
  if (b.x1 < b.x2 && b.y1 < b.y2)
    pixman_region32_init_rect(&r_, b.x1, b.y1, static_cast<unsigned>(b.x2 - b.x1),
                              static_cast<unsigned>(b.y2 - b.y1));
  else
    pixman_region32_init(&r_);
}
TRegion::~TRegion() {
  // The larger storage survives: a dying region with room for 5000 boxes trades places with a
  // spare of 2000, and the fini below frees the 2000. Smaller regions stop at the first test, and
  // Spare() is null once the thread's spare has been destroyed.
  if (Capacity(r_) >= kKeptBoxes)
    if (SpareStorage* spare = Spare(); spare && Capacity(r_) > Capacity(spare->r)) std::swap(r_, spare->r);
  pixman_region32_fini(&r_);
}
TRegion::TRegion(const TRegion& o) {
  pixman_region32_init(&r_);
  pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
}
TRegion& TRegion::operator=(const TRegion& o) {
  if (this != &o) pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
  return *this;
}
// r_ must be initialised before the swap, since o takes it over and will still finalise it; o is
// left empty.
TRegion::TRegion(TRegion&& o) noexcept : TRegion() { std::swap(r_, o.r_); }
TRegion& TRegion::operator=(TRegion&& o) noexcept {
  // Unlike after move construction, o now holds this region's former boxes, and their storage
  // lives until o goes.
  std::swap(r_, o.r_);
  return *this;
}

TRegion& TRegion::Unite(const TRegion& o) {
  pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
  return *this;
}
TRegion& TRegion::Intersect(const TRegion& o) {
  pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
  return *this;
}
TRegion& TRegion::Xor(const TRegion& o) {
  // Both differences need the operands unchanged, so they are made in copies and r_ is written
  // last. Columns 0..10 and 5..15 leave 0..5 and 10..15.
  TRegion a(*this), b(o);
  pixman_region32_subtract(&a.r_, &a.r_, const_cast<pixman_region32_t*>(&o.r_));
  pixman_region32_subtract(&b.r_, &b.r_, &r_);
  pixman_region32_union(&r_, &a.r_, &b.r_);
  return *this;
}
TRegion& TRegion::Offset(int dx, int dy) {
  pixman_region32_translate(&r_, dx, dy);
  return *this;
}

bool TRegion::IsEmpty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }
Rect TRegion::Bounds() const {
  const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
  // Without this test an emptied region would report its stale extents.
  if (IsEmpty()) return Rect();
  return Rect(b->x1, b->y1, b->x2, b->y2);
}
bool TRegion::Contains(int x, int y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&r_), x, y, nullptr);
}
int TRegion::RectCount() const { return pixman_region32_n_rects(const_cast<pixman_region32_t*>(&r_)); }
bool TRegion::operator==(const TRegion& o) const {
  // pixman compares extents too, and an emptied region keeps stale ones.
  if (IsEmpty() || o.IsEmpty()) return IsEmpty() == o.IsEmpty();
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&r_),
                               const_cast<pixman_region32_t*>(&o.r_));
}

}  // namespace imagesaver
