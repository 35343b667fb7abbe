#pragma once
// The program's one random generator. Everything random in the saver draws
// from it (transition styles, list order, the random region builders), so a
// test that seeds it gets a repeatable run.
#include <cstdint>

namespace imagesaver {

// A uniform integer in 0..n-1; Random(0) and negative n give 0.
int Random(int n);
// What Random(n) will return next, without drawing it: what comes, unless
// something else draws first.
int PeekRandom(int n);
// A uniform real in [0, 1).
double RandomReal();
void RandomSeed(std::uint64_t seed);
// Seeds from the host's entropy source at start-up.
void Randomize(std::uint64_t entropy);

}  // namespace imagesaver
