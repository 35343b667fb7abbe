#!/usr/bin/env bash
# How 32-bit Windows programs run here under Debian's 32-bit Wine, which is
# itself a 32-bit Linux program. Some kernels start no 32-bit program at all
# (their 32-bit emulation is switched off); there qemu-i386 runs them, sent
# to it by a binfmt_misc rule that lives only in a private user and mount
# namespace, so nothing on the machine changes.
#   scripts/wine32.sh how          prints native, emulated or none
#   scripts/wine32.sh run CMD...   runs CMD where 32-bit programs start
# Inside "run", IMAGESAVER_WINE32 holds the answer of "how".
set -uo pipefail
wine32=/usr/lib/wine/wine

# qemu-i386 before 10 hangs in Wine's start-up.
qemu_usable() {
  local v
  v=$(qemu-i386 --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\).*/\1/p')
  [ -n "$v" ] && [ "$v" -ge 10 ]
}

in_namespace() {
  unshare --user --map-root-user --mount --fork bash -c '
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || exit 125
    # i386 ELF executables and shared objects go to qemu-i386, which the
    # kernel opens now (F), so it works in any later mount namespace too.
    printf "%s" ":qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F" \
      >/proc/sys/fs/binfmt_misc/register || exit 125
    exec "$@"' bash "$@"
}

how() {
  if [ -n "${IMAGESAVER_WINE32:-}" ]; then echo "$IMAGESAVER_WINE32"; return; fi
  [ -x "$wine32" ] || { echo none; return; }
  if timeout 60 "$wine32" --version >/dev/null 2>&1; then echo native; return; fi
  if qemu_usable && timeout 120 bash -c "$(declare -f in_namespace); in_namespace '$wine32' --version" >/dev/null 2>&1; then
    echo emulated
    return
  fi
  echo none
}

case "${1:-}" in
  how) how ;;
  run)
    shift
    mode=$(how)
    case $mode in
      native) IMAGESAVER_WINE32=native exec "$@" ;;
      emulated) IMAGESAVER_WINE32=emulated in_namespace "$@" ;;
      *) echo "wine32: this machine cannot run 32-bit Wine (no 32-bit kernel support, no qemu-i386 10 or newer)" >&2; exit 125 ;;
    esac
    ;;
  *) echo "usage: $0 how | run CMD..." >&2; exit 2 ;;
esac
