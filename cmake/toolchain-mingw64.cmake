# The same program for 64-bit Windows (x86_64-w64-mingw32): what the Wine tests
# run where the machine's kernel cannot start 32-bit programs.
set(IMAGESAVER_WIN_CPU x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
