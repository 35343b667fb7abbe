#!/usr/bin/env bash
# Installs what the builds and the tests need on a fresh Debian 12 machine,
# and cross-builds the third-party libraries of the Windows targets named
# (default: i686, the product's; "none": none) into a cache keyed by their
# versions. The compilers come first, so the cross-build runs while the rest
# installs. With --demo only what the demo needs: the Windows build and Wine.
# Safe to run again: a second run takes seconds.
#   scripts/setup.sh [--demo] [i686|x86_64|none]...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

demo=no
if [ "${1:-}" = --demo ]; then demo=yes; shift; fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(i686)
[ "${targets[0]}" = none ] && targets=()

# What the Windows libraries and programs are built with.
toolchain=(build-essential cmake ninja-build pkg-config git file nasm meson dpkg-dev)
for t in "${targets[@]}" i686; do
  case $t in
    i686) toolchain+=(g++-mingw-w64-i686 binutils-mingw-w64-i686) ;;
    x86_64) toolchain+=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64) ;;
    *) echo "setup: unknown target $t" >&2; exit 2 ;;
  esac
done
# What runs the product: Wine on a private X display, driven and watched.
runtime=(
  wine wine32 wine64 xvfb xauth x11-utils xdotool imagemagick
  # What 32-bit Wine's display driver loads for several monitors, mouse and text.
  libxinerama1:i386 libxrandr2:i386 libxrender1:i386 libxcursor1:i386 libxi6:i386
  libxfixes3:i386 libxcomposite1:i386 libxxf86vm1:i386
)
# The native builds and every test.
native=(
  # More monitors for the X11 tests: nested servers, RandR monitors.
  xserver-xephyr x11-xserver-utils
  libjpeg62-turbo-dev libgif-dev libpng-dev libwebp-dev libheif-dev libpixman-1-dev libmpg123-dev libout123-0
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # AVIF (libavif, with dav1d decoding) and JPEG XL; the tests make their
  # files with Debian's own encoders and check them against its decoders.
  libavif-dev libdav1d-dev libjxl-dev libavif-bin libjxl-tools
  # Colour profiles: lcms2, and Debian's profiles the tests make wide-gamut pictures with.
  liblcms2-dev colord-data
  # The native X11 saver: Xlib with shared memory images, RandR and Xinerama,
  # libsndfile for its music; the real xscreensaver for its tests.
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libsndfile1-dev xscreensaver
  # The manual page and the xscreensaver description checked, the Debian package looked into.
  groff-base libxml2-utils
  sox lame mpg123 pulseaudio pulseaudio-utils libpulse0 libpulse0:i386 python3
  # The setup programs the author's kit makes.
  nsis
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
)
packages=("${toolchain[@]}" "${runtime[@]}")
[ "$demo" = yes ] || packages+=("${native[@]}")

missing() {  # missing PACKAGE...: those not installed yet
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi
# Source packages and backports come from the archive the machine's own apt
# sources name for its release, so the set-up works behind any mirror.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
machine_entries() {  # machine_entries TYPE SUITE...: the machine's entries for its release, retyped and resuited
  local type=$1; shift
  local f deb822
  deb822=$(for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case $f in */imagesaver-*) continue;; esac
    awk -v RS= -v ORS='\n\n' -v type="$type" -v suites="$*" -v release="$codename" '
      /(^|\n)Types:([^\n]* )?deb( |\n|$)/ && $0 ~ ("(^|\n)Suites:([^\n]* )?" release "( |\n|$)") && !/(^|\n)Enabled: *no/ {
        n = split($0, lines, "\n"); out = ""
        for (i = 1; i <= n; i++) {
          if (lines[i] ~ /^#/) continue
          if (lines[i] ~ /^Types:/) lines[i] = "Types: " type
          else if (lines[i] ~ /^Suites:/) lines[i] = "Suites: " suites
          out = out lines[i] "\n"
        }
        printf "%s\n", out
      }' "$f"
  done)
  [ -n "$deb822" ] && { printf '%s\n' "$deb822"; return 0; }
  # One-line entries only where the machine has no deb822 entry for its release.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v type="$type" -v suites="$*" -v release="$codename" '
      $1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts $i " "; i++ } opts = opts $i " "; i++ }
        if ($(i + 1) != release) next
        comps = ""; for (j = i + 2; j <= NF; j++) comps = comps " " $j
        n = split(suites, s, " ")
        for (k = 1; k <= n; k++) printf "%s %s%s %s%s\n", (type == "deb-src" ? "deb-src" : "deb"), opts, $i, s[k], comps
      }' "$f"
  done
}
write_entries() {  # write_entries FILE TYPE SUITE...: the entries in FILE, replacing an older one
  local file=$1; shift
  local entries; entries=$(machine_entries "$@")
  if [ -z "$entries" ]; then
    echo "setup: no apt source of this machine names the $codename archive" >&2
    return 1
  fi
  case $entries in deb*) file=${file%.sources}.list;; esac
  if [ ! -f "$file" ] || [ "$(cat "$file")" != "$entries" ]; then
    printf '%s\n' "$entries" | as_root tee "$file" >/dev/null
    need_update=1
  fi
}
write_entries /etc/apt/sources.list.d/imagesaver-src.sources deb-src "$codename" "$codename-updates"

install() {  # install PACKAGE...: those missing
  local todo; todo=$(missing "$@")
  [ -n "$todo" ] || return 0
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $todo
}

if [ -n "$(missing "${packages[@]}")" ] || [ -n "${need_update:-}" ]; then
  as_root apt-get update -qq
fi
install "${toolchain[@]}"

# The cross-build runs beside the rest of the installation; its report and
# its failure come at the end.
cross_log=$(mktemp)
cross=""
if [ ${#targets[@]} -gt 0 ]; then
  "$here/cross-deps.sh" "${targets[@]}" >"$cross_log" 2>&1 &
  cross=$!
fi
finish_cross() {
  [ -n "$cross" ] || return 0
  local code=0
  wait "$cross" || code=$?
  cross=""
  cat "$cross_log"
  rm -f "$cross_log"
  return "$code"
}
trap 'if [ -n "$cross" ]; then kill "$cross" 2>/dev/null; wait "$cross" 2>/dev/null; fi; rm -f "$cross_log"' EXIT

install "${packages[@]}"

# Where the kernel starts no 32-bit program, 32-bit Wine runs under
# qemu-i386; bookworm's own qemu hangs in Wine's start-up, the one of
# bookworm-backports works (scripts/wine32.sh decides how Wine runs).
if ! timeout 60 /usr/lib/wine/wine --version >/dev/null 2>&1 &&
   ! qemu-i386 --version 2>/dev/null | grep -qE 'version (1[0-9]|[2-9][0-9])\.'; then
  write_entries /etc/apt/sources.list.d/imagesaver-backports.sources deb "$codename-backports"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -t "$codename-backports" qemu-user
fi
[ "$("$here/wine32.sh" how)" != none ] || echo "setup: this machine cannot run 32-bit Wine; the Windows tests will not run" >&2

finish_cross
