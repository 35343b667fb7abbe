#!/usr/bin/env bash
# Makes a fresh Wine prefix in FOLDER: a 64-bit Windows (the common case of
# a 32-bit saver) or a 32-bit one. Making one takes a while, so a pristine
# copy is kept outside the work tree, keyed by Wine's version, and copied.
# A program that crashes (one of Wine's own now and then) ends at once
# instead of waiting in a debugger.
#   scripts/wine-prefix.sh 64|32 FOLDER
# Runs where 32-bit programs start (scripts/wine32.sh run).
set -euo pipefail
bits=$1
prefix=$2
template=${IMAGESAVER_CACHE:-$HOME/.cache/imagesaver}/wineprefix-win$bits-$(dpkg-query -W -f='${Version}' wine 2>/dev/null)-nodebugger
rm -rf "$prefix"
if [ -f "$template/.complete" ]; then
  cp -a "$template/prefix" "$prefix"
  exit 0
fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINESERVER=/usr/lib/wine/wineserver64
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ "$bits" = 32 ]; then
  WINEARCH=win32 /usr/lib/wine/wine wineboot -i >"$log" 2>&1
  reg=(/usr/lib/wine/wine reg); views=(32)
else
  WINEARCH=win64 /usr/lib/wine/wine64 wineboot -i >"$log" 2>&1
  reg=(/usr/lib/wine/wine64 reg); views=(64 32)
fi
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
for view in "${views[@]}"; do
  "${reg[@]}" add "$aedebug" /v Debugger /d "" /f /reg:"$view" >>"$log" 2>&1
  "${reg[@]}" add "$aedebug" /v Auto /d 1 /f /reg:"$view" >>"$log" 2>&1
done
"$WINESERVER" -w
[ -f "$prefix/system.reg" ] || { echo "wine-prefix: wineboot made no prefix"; tail -n 20 "$log"; exit 1; }
# Another run may be making the same copy: the last one to finish stands.
mkdir -p "$(dirname "$template")"
copy=$(mktemp -d "$(dirname "$template")/.prefix.XXXXXX" 2>/dev/null || true)
if [ -n "$copy" ]; then
  cp -a "$prefix" "$copy/prefix" && touch "$copy/.complete"
  rm -rf "$template" && mv "$copy" "$template" || rm -rf "$copy"
fi
