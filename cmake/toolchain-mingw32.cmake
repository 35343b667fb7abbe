# The product: 32-bit Windows (i686-w64-mingw32). SSE2 is the baseline (every
# processor that runs Windows 8 or later has it), with SSE arithmetic in
# place of the x87 unit's, so float and double results match the 64-bit
# builds'. Faster paths beyond it are chosen at run time. The compiler takes
# the stack as only 4-byte aligned on entry, as 32-bit Windows promises, and
# realigns each frame that keeps 16- or 32-byte slots, so those paths are
# safe in window procedures, callbacks and thread entries too.
set(IMAGESAVER_WIN_CPU i686)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
