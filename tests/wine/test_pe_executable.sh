#!/usr/bin/env bash
# The saver is a 32-bit GUI program for i386 that starts and ends cleanly.
set -euo pipefail
scr="$IMAGESAVER_WIN/ImageSaver.scr"
file "$IMAGESAVER_SRC/build/win32/ImageSaver.scr" | grep -q "PE32 executable (GUI) Intel 80386"
objdump=i686-w64-mingw32-objdump
# grep reads all of objdump's output: an early exit would fail the pipe.
"$objdump" -p "$scr" | grep 'Subsystem.*Windows GUI' >/dev/null
cp "$scr" "$TEST_TMP/Sea Views.scr"
cd "$TEST_TMP"
# /s runs the saver full screen until input arrives: a key ends it.
"$WINE" "Sea Views.scr" /s &
pid=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Screen Show$' >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
xdotool key a
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
wait "$pid"
echo "exit code 0"
