#include "graphics/Random.h"

#include <random>

namespace imagesaver {
namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 g(0x5eed);
  return g;
}
}  // namespace

int Random(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(std::uniform_int_distribution<std::uint64_t>(0, static_cast<std::uint64_t>(n) - 1)(Generator()));
}
double RandomReal() { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); }
void RandomSeed(std::uint64_t seed) { Generator().seed(seed); }
void Randomize(std::uint64_t entropy) { Generator().seed(entropy ^ 0x9e3779b97f4a7c15ULL); }

}  // namespace imagesaver
