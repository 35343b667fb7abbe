#include "graphics/Random.h"

namespace imagesaver {
namespace {

// xoshiro256**: a small, fast generator with a period of 2^256 - 1, seeded
// through splitmix64 so that any seed, zero included, gives a full state.
// The random region builders draw tens of thousands of numbers a frame, so
// the generator's speed shows in the frame time.
class Generator {
 public:
  constexpr explicit Generator(std::uint64_t seed) { Seed(seed); }
  constexpr void Seed(std::uint64_t seed) {
    for (std::uint64_t& word : s_) {
      seed += 0x9e3779b97f4a7c15ULL;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      word = z ^ (z >> 31);
    }
  }
  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

 private:
  static constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4] = {};
};

// Made at compile time, so using it needs no check that it exists yet.
constinit Generator shared(0x5eed);

// A 64-bit draw scaled to 0..n-1 by multiplication; the few draws that
// would make some results likelier than others are drawn again.
int Draw(Generator& g, int n) {
  if (n <= 0) return 0;
  const std::uint64_t range = static_cast<std::uint64_t>(n);
  const std::uint64_t x = g.Next() >> 32;  // the high bits are the best
  std::uint64_t m = x * range;
  if (static_cast<std::uint32_t>(m) < range) {
    const std::uint32_t threshold = static_cast<std::uint32_t>(-static_cast<std::uint32_t>(range)) % static_cast<std::uint32_t>(range);
    while (static_cast<std::uint32_t>(m) < threshold) m = (g.Next() >> 32) * range;
  }
  return static_cast<int>(m >> 32);
}

}  // namespace

int Random(int n) { return Draw(shared, n); }
int PeekRandom(int n) {
  Generator copy = shared;
  return Draw(copy, n);
}
double RandomReal() { return static_cast<double>(shared.Next() >> 11) * 0x1.0p-53; }
void RandomSeed(std::uint64_t seed) { shared.Seed(seed); }
void Randomize(std::uint64_t entropy) { shared.Seed(entropy ^ 0x9e3779b97f4a7c15ULL); }

}  // namespace imagesaver
