# The product: 32-bit Windows (i686-w64-mingw32).
set(IMAGESAVER_WIN_CPU i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
