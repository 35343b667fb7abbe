#!/usr/bin/env bash
# Cross-builds the third-party libraries of the Windows targets (libjpeg-turbo,
# giflib, zlib, libpng, libwebp, dav1d, libde265, libheif, lcms2, brotli,
# highway, libjxl's decoder, pixman, libmpg123 and libout123) from Debian's
# source packages as
# static mingw libraries: i686 for the product, x86_64 for the test build that
# runs under 64-bit Wine (default: i686 only). Each result lives outside the work tree in a folder
# keyed by the source versions, the target and this script, with a link named
# after the target's processor; when that folder is complete nothing is done.
#   scripts/cross-deps.sh [i686|x86_64]...
set -euo pipefail
cache=${IMAGESAVER_CACHE:-$HOME/.cache/imagesaver}
sources=(libjpeg-turbo giflib zlib libpng1.6 libwebp dav1d libde265 libheif lcms2 brotli highway jpeg-xl pixman mpg123)
if [ $# -eq 0 ]; then set -- i686; fi
if [ $# -gt 1 ]; then
  for cpu in "$@"; do "$0" "$cpu"; done
  exit 0
fi
cpu=$1
host=$cpu-w64-mingw32
case $cpu in i686) meson_cpu=x86;; x86_64) meson_cpu=x86_64;; *) echo "unknown target $cpu" >&2; exit 2;; esac

key=$( {
  for s in "${sources[@]}"; do
    echo "$s $(apt-cache showsrc "$s" 2>/dev/null | sed -n 's/^Version: //p' | head -n1)"
  done
  sha256sum "$0" | cut -d' ' -f1
  echo "$host"
} | sha256sum | cut -c1-16)
prefix=$cache/cross/$key
if [ -f "$prefix/.complete" ]; then
  ln -sfn "$key" "$cache/cross/$cpu"
  exit 0
fi

echo "cross-deps: building the $host libraries into $prefix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/include"
cd "$work"
began=$SECONDS

# Some signature and diff files are missing on the mirror; whatever arrived
# is used. The downloads run side by side.
for s in "${sources[@]}"; do
  mkdir -p "$s" && (cd "$s" && apt-get source --download-only "$s" >/dev/null 2>&1 || true) &
done
wait
unpack() {  # unpack NAME: Debian's source package, or its original tarball when the diff is missing
  local dsc; dsc=$(ls "$work/$1"/*.dsc 2>/dev/null | head -n1)
  (cd "$work/$1" && dpkg-source --no-check -x "$dsc" src >/dev/null 2>&1) && return 0
  mkdir -p "$work/$1/src"
  tar -xf "$(ls "$work/$1"/*.orig.tar.* | grep -v '\.asc$' | head -n1)" -C "$work/$1/src" --strip-components=1
}

cat > "$work/toolchain.cmake" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $cpu)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
cat > "$work/cross.ini" <<CI
[binaries]
c = '$host-gcc-posix'
cpp = '$host-g++-posix'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkg-config = 'pkg-config'
[host_machine]
system = 'windows'
cpu_family = '$meson_cpu'
cpu = '$cpu'
endian = 'little'
CI
# The libraries that use others find them here, through pkg-config.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
cmake_static() {  # cmake_static NAME [OPTION...]: configure, build and install one CMake project, static
  local name=$1; shift
  cmake -S "$work/$name/src" -B "$work/$name/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$work/$name/build" >/dev/null
  cmake --install "$work/$name/build" >/dev/null
}

# libjpeg-turbo: its CMake build, static, SIMD on (nasm); only the library
# (its tools and tests are most of the build), installed by hand.
jpeg() {
  unpack libjpeg-turbo
  cmake -S "$work/libjpeg-turbo/src" -B "$work/libjpeg-turbo/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON >/dev/null
  cmake --build "$work/libjpeg-turbo/build" --target jpeg-static >/dev/null
  cp "$work/libjpeg-turbo/build/libjpeg.a" "$prefix/lib/"
  cp "$work/libjpeg-turbo/build/jconfig.h" "$work/libjpeg-turbo/src/"{jpeglib.h,jmorecfg.h,jerror.h} "$prefix/include/"
}

# giflib: only its static library target; header and library installed by hand.
gif() {
  unpack giflib
  make -C "$work/giflib/src" CC=$host-gcc AR=$host-ar CFLAGS="-O2 -std=gnu99" libgif.a >/dev/null
  cp "$work/giflib/src/libgif.a" "$prefix/lib/"
  cp "$work/giflib/src/gif_lib.h" "$prefix/include/"
}

# zlib (for libpng): Debian's source leaves out its Windows makefile; the
# library's own files compiled and archived. libpng: its CMake build, static,
# no tools.
png() {
  unpack zlib
  (cd "$work/zlib/src" &&
    for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
      $host-gcc -O2 -c $f.c
    done && $host-ar rcs libz.a ./*.o)
  cp "$work/zlib/src/libz.a" "$prefix/lib/"
  cp "$work/zlib/src/zlib.h" "$work/zlib/src/zconf.h" "$prefix/include/"
  unpack libpng1.6
  cmake_static libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

# libwebp: the decoder and the demuxer (first frames of animations), no tools.
webp() {
  unpack libwebp
  cmake_static libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
    -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
}

# dav1d, libde265 and libheif: the AV1 (AVIF) and HEVC (HEIC) decoders
# built into libheif; no encoders, no plugins loaded at run time, no tools.
# dav1d: meson, static, its assembly on (nasm), no tools or tests.
heif() {
  unpack dav1d
  meson setup "$work/dav1d/build" "$work/dav1d/src" --cross-file "$work/cross.ini" \
    --prefix "$prefix" --libdir lib --buildtype release -Ddefault_library=static \
    -Denable_tools=false -Denable_tests=false -Denable_examples=false >/dev/null
  ninja -C "$work/dav1d/build" install >/dev/null
  unpack libde265
  cmake_static libde265 -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
  unpack libheif
  cmake_static libheif -DWITH_EXAMPLES=OFF -DENABLE_PLUGIN_LOADING=OFF -DWITH_LIBDE265=ON -DWITH_X265=OFF \
    -DWITH_DAV1D=ON -DWITH_DAV1D_PLUGIN=OFF -DWITH_AOM_ENCODER=OFF -DWITH_AOM_DECODER=OFF -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF \
    -DLIBDE265_INCLUDE_DIR="$prefix/include" -DLIBDE265_LIBRARY="$prefix/lib/libde265.a" \
    -DDAV1D_INCLUDE_DIR="$prefix/include" -DDAV1D_LIBRARY="$prefix/lib/libdav1d.a"
}

# lcms2: only the library, its header and its pkg-config file (no tools,
# which would want libjpeg and libtiff). libjxl, built after it, uses it.
lcms() {
  unpack lcms2
  (cd "$work/lcms2/src" && ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared \
    --without-jpeg --without-tiff --without-zlib CFLAGS=-O2 >/dev/null &&
    make -C src -j"$(nproc)" install >/dev/null && make -C include install >/dev/null &&
    make install-pkgconfigDATA >/dev/null)
}

# brotli: its static libraries under their plain names, their headers and
# pkg-config files. libjxl's decoder uses only the decoder; its build looks
# for the encoder too.
brotli() {
  unpack brotli
  cmake -S "$work/brotli/src" -B "$work/brotli/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBROTLI_DISABLE_TESTS=ON >/dev/null
  cmake --build "$work/brotli/build" --target brotlidec-static brotlienc-static brotlicommon-static >/dev/null
  mkdir -p "$prefix/include/brotli" "$prefix/lib/pkgconfig"
  for part in dec enc common; do
    cp "$work/brotli/build/libbrotli$part-static.a" "$prefix/lib/libbrotli$part.a"
    cp "$work/brotli/build/libbrotli$part.pc" "$prefix/lib/pkgconfig/"
  done
  cp "$work/brotli/src/c/include/brotli/"*.h "$prefix/include/brotli/"
}

# highway: the SIMD library libjxl is written with, static, no tests,
# contributions or examples.
highway() {
  unpack highway
  cmake_static highway -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DHWY_FORCE_STATIC_LIBS=ON
}

# libjxl: only its decoder library (libjxl_dec), static, against the lcms2,
# brotli and highway built here (Debian's source leaves out the bundled copies,
# skcms among them); no tools, threads library, plugins or documentation.
# Its pkg-config file names the decoder library.
jxl() {
  lcms
  brotli
  highway
  unpack jpeg-xl
  cmake -S "$work/jpeg-xl/src" -B "$work/jpeg-xl/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DJPEGXL_ENABLE_TOOLS=OFF -DJPEGXL_ENABLE_DEVTOOLS=OFF -DJPEGXL_ENABLE_BENCHMARK=OFF \
    -DJPEGXL_ENABLE_EXAMPLES=OFF -DJPEGXL_ENABLE_FUZZERS=OFF -DJPEGXL_ENABLE_PLUGINS=OFF \
    -DJPEGXL_ENABLE_VIEWERS=OFF -DJPEGXL_ENABLE_OPENEXR=OFF -DJPEGXL_ENABLE_SJPEG=OFF \
    -DJPEGXL_ENABLE_JNI=OFF -DJPEGXL_ENABLE_DOXYGEN=OFF -DJPEGXL_ENABLE_MANPAGES=OFF \
    -DJPEGXL_ENABLE_TCMALLOC=OFF -DJPEGXL_ENABLE_SKCMS=OFF -DJPEGXL_FORCE_SYSTEM_LCMS2=ON \
    -DJPEGXL_FORCE_SYSTEM_BROTLI=ON -DJPEGXL_FORCE_SYSTEM_HWY=ON -DJPEGXL_WARNINGS_AS_ERRORS=OFF >/dev/null
  cmake --build "$work/jpeg-xl/build" --target jxl_dec-static >/dev/null
  cp "$work/jpeg-xl/build/lib/libjxl_dec.a" "$prefix/lib/"
  mkdir -p "$prefix/include/jxl"
  cp "$work/jpeg-xl/src/lib/include/jxl/"*.h "$work/jpeg-xl/build/lib/include/jxl/"*.h "$prefix/include/jxl/"
  cat > "$prefix/lib/pkgconfig/libjxl.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libjxl
Description: JPEG XL decoder (static)
Version: $(apt-cache showsrc jpeg-xl 2>/dev/null | sed -n 's/^Version: //p' | head -n1 | cut -d- -f1)
Requires.private: libhwy libbrotlidec libbrotlicommon lcms2
Libs: -L\${libdir} -ljxl_dec
Cflags: -I\${includedir} -DJXL_STATIC_DEFINE
PC
}

# pixman: meson, static; its static build must not mark the API for export.
pixman() {
  unpack pixman
  sed -i "s/libpixman_extra_cargs = \['-DPIXMAN_API=__declspec(dllexport)'\]/libpixman_extra_cargs = []/" \
    "$work/pixman/src/pixman/meson.build"
  meson setup "$work/pixman/build" "$work/pixman/src" --cross-file "$work/cross.ini" \
    --prefix "$prefix" --libdir lib --buildtype release -Ddefault_library=static \
    -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled >/dev/null
  ninja -C "$work/pixman/build" install >/dev/null
}

# mpg123: libmpg123 and libout123 with the win32 output linked in (no
# modules); only the libraries, not the programs.
mpg123() {
  unpack mpg123
  (cd "$work/mpg123/src" && ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared \
    --enable-modules=no --with-audio=win32 --with-default-audio=win32 CFLAGS=-O2 >/dev/null &&
    make -j"$(nproc)" install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS \
      install-pkgconfigDATA >/dev/null)
}

# The libraries build side by side: while one configures on one core, the
# others compile. Each says how long it took; any failure fails the whole.
# Each runs in a shell of its own that stops at its first failing command.
pids=()
for lib in jpeg gif png webp heif jxl pixman mpg123; do
  ( start=$SECONDS
    set +e
    ( set -e; "$lib" ) >"$work/$lib.log" 2>&1
    code=$?
    set -e
    if [ "$code" != 0 ]; then echo "cross-deps: $lib failed:"; tail -n 30 "$work/$lib.log"; exit 1; fi
    echo "cross-deps: $lib $((SECONDS - start)) s" ) &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] || exit 1
echo "cross-deps: all in $((SECONDS - began)) s"

touch "$prefix/.complete"
ln -sfn "$key" "$cache/cross/$cpu"
echo "cross-deps: done"
