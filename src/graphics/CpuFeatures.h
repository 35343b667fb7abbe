#pragma once
// What the processor can do beyond the build's baseline, asked once per
// feature. Only x86 builds with GCC or Clang ask; elsewhere the routines that
// would use a feature are not built.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define IMAGESAVER_CPU_FEATURES 1

namespace imagesaver {

inline bool HasSsse3() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3") != 0);
  return has;
}

inline bool HasAvx2() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return has;
}

}  // namespace imagesaver

// Routines that work on 32-byte values are built for the processors that
// have them, except in 64-bit Windows builds, whose compiler cannot realign
// a stack frame for 32-byte slots; 32-bit ones realign it.
#if !(defined(_WIN32) && defined(__x86_64__))
#define IMAGESAVER_AVX2_PATHS 1
#endif
#endif
