#pragma once
// The program's one random generator. Everything random in the saver draws
// from it (transition styles, list order, the random region builders), so a
// test that seeds it gets a repeatable run. A slideshow that must know its
// next draws ahead without anything else drawing in between keeps a
// generator of its own, seeded from this one.
#include <cstdint>

namespace imagesaver {

// xoshiro256**: a small, fast generator with a period of 2^256 - 1, seeded
// through splitmix64 so that any seed, zero included, gives a full state. A
// copy draws what the original would draw next.
class TRandomGenerator {
 public:
  constexpr explicit TRandomGenerator(std::uint64_t seed) { Seed(seed); }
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
  // A uniform integer in 0..n-1; n <= 0 gives 0.
  int Random(int n);

 private:
  static constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4] = {};
};

// A uniform integer in 0..n-1; Random(0) and negative n give 0.
int Random(int n);
// A uniform real in [0, 1).
double RandomReal();
void RandomSeed(std::uint64_t seed);
// Seeds from the host's entropy source at start-up.
void Randomize(std::uint64_t entropy);
// The program's generator itself, for what draws through a generator (a
// copy of it tells what comes next without drawing it).
TRandomGenerator& ProgramRandom();
// A generator of its own, seeded by a draw from the program's generator.
TRandomGenerator NewRandomGenerator();

}  // namespace imagesaver
