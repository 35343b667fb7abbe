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
  # What 32-bit Wine's display driver loads for several monitors, mouse and text.
  libxinerama1:i386 libxrandr2:i386 libxrender1:i386 libxcursor1:i386 libxi6:i386
  libxfixes3:i386 libxcomposite1:i386 libxxf86vm1:i386
  libjpeg62-turbo-dev libgif-dev libpng-dev libwebp-dev libheif-dev libpixman-1-dev libmpg123-dev libout123-0
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # The native X11 saver: Xlib with shared memory images, RandR and Xinerama,
  # libsndfile for its music; the real xscreensaver for its tests.
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libsndfile1-dev xscreensaver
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

# Where the kernel starts no 32-bit program, 32-bit Wine runs under
# qemu-i386; bookworm's own qemu hangs in Wine's start-up, the one of
# bookworm-backports works (scripts/wine32.sh decides how Wine runs).
if ! timeout 60 /usr/lib/wine/wine --version >/dev/null 2>&1 &&
   ! qemu-i386 --version 2>/dev/null | grep -qE 'version (1[0-9]|[2-9][0-9])\.'; then
  backports=/etc/apt/sources.list.d/imagesaver-backports.sources
  if [ ! -f "$backports" ]; then
    as_root tee "$backports" >/dev/null <<'SRC'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -t bookworm-backports qemu-user
fi
[ "$("$here/wine32.sh" how)" != none ] || echo "setup: this machine cannot run 32-bit Wine; the Windows tests will not run" >&2

"$here/cross-deps.sh"
