#include "graphics/Random.h"

namespace imagesaver {
namespace {

// Made at compile time, so using it needs no check that it exists yet.
// The random region builders draw tens of thousands of numbers a frame, so
// the generator's speed shows in the frame time.
constinit TRandomGenerator shared(0x5eed);

}  // namespace

// A 64-bit draw scaled to 0..n-1 by multiplication; the few draws that
// would make some results likelier than others are drawn again.
int TRandomGenerator::Random(int n) {
  if (n <= 0) return 0;
  const std::uint64_t range = static_cast<std::uint64_t>(n);
  const std::uint64_t x = Next() >> 32;  // the high bits are the best
  std::uint64_t m = x * range;
  if (static_cast<std::uint32_t>(m) < range) {
    const std::uint32_t threshold = static_cast<std::uint32_t>(-static_cast<std::uint32_t>(range)) % static_cast<std::uint32_t>(range);
    while (static_cast<std::uint32_t>(m) < threshold) m = (Next() >> 32) * range;
  }
  return static_cast<int>(m >> 32);
}

int Random(int n) { return shared.Random(n); }
double RandomReal() { return static_cast<double>(shared.Next() >> 11) * 0x1.0p-53; }
void RandomSeed(std::uint64_t seed) { shared.Seed(seed); }
void Randomize(std::uint64_t entropy) { shared.Seed(entropy ^ 0x9e3779b97f4a7c15ULL); }
TRandomGenerator& ProgramRandom() { return shared; }
TRandomGenerator NewRandomGenerator() { return TRandomGenerator(shared.Next()); }

}  // namespace imagesaver
