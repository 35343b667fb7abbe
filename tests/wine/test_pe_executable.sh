#!/usr/bin/env bash
# The saver is a 32-bit GUI program for i386 that starts and ends cleanly.
set -euo pipefail
scr="$IMAGESAVER_WIN/ImageSaver.scr"
file "$IMAGESAVER_SRC/build/win32/ImageSaver.scr" | grep -q "PE32 executable (GUI) Intel 80386"
objdump=x86_64-w64-mingw32-objdump
"$objdump" -p "$scr" | grep -q 'Subsystem.*Windows GUI'
cp "$scr" "$TEST_TMP/Sea Views.scr"
cd "$TEST_TMP"
timeout 60 "$WINE" "Sea Views.scr" /s
echo "exit code 0"
