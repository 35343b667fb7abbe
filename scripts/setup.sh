#!/usr/bin/env bash
# Installs everything the builds and the tests need on a fresh Debian 12 machine,
# then cross-builds the third-party libraries of the Windows target into a cache
# keyed by their versions. Safe to run again: a second run takes seconds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
  build-essential cmake ninja-build pkg-config git file
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  nasm meson dpkg-dev
  wine wine32 wine64 xvfb xauth x11-utils xdotool imagemagick xserver-xephyr
  libjpeg62-turbo-dev libgif-dev libpixman-1-dev libmpg123-dev libout123-0
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  sox lame mpg123 pulseaudio pulseaudio-utils libpulse0 libpulse0:i386 python3
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
)

missing() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi
src_list=/etc/apt/sources.list.d/imagesaver-src.sources
if [ ! -f "$src_list" ]; then
  as_root tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

todo=$(missing)
if [ -n "$todo" ] || [ -n "${need_update:-}" ]; then
  as_root apt-get update -qq
fi
if [ -n "$todo" ]; then
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $todo
fi

"$here/cross-deps.sh"
