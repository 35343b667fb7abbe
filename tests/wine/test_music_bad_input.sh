#!/usr/bin/env bash
# Bad entries in the music list, a missing or incomplete MPEG library and an
# MP3 deleted while it plays: the program never crashes and never waits on a
# message box (it would hang until the timeout); the music ends at an entry
# that does not start, and goes on after one that plays.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
app="$TEST_TMP/app"; media="$TEST_TMP/media"
mkdir -p "$app" "$media"
cp "$IMAGESAVER_WIN/tests/music_play.exe" "$IMAGESAVER_WIN/mpegdll.dll" "$app/"
winpath() { echo "Z:${1//\//\\}"; }
. "$here/music_pulse.sh"

sox -n -r 22050 -c 1 -b 16 "$media/good.wav" synth 1 sine 1000 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$media/long.wav" synth 4 sine 440 vol 0.5
lame --quiet -b 128 "$media/long.wav" "$media/long.mp3"
head -c $(( $(stat -c %s "$media/long.mp3") / 3 )) "$media/long.mp3" >"$media/truncated.mp3"
head -c 50000 /dev/urandom >"$media/random.mp3"
: >"$media/empty.mp3"
cp "$media/good.wav" "$media/broken.wav"
printf 'JUNK' | dd of="$media/broken.wav" bs=1 seek=0 conv=notrunc 2>/dev/null
printf '\377\377\377\377' | dd of="$media/broken.wav" bs=1 seek=16 conv=notrunc 2>/dev/null
mkdir -p "$media/folder.mp3"
good=$(winpath "$media/good.wav")

failed=0
# run NAME FOLDER STOP_MS ENTRY... ; leaves the log in $TEST_TMP/NAME.log
run() {
  local name=$1 dir=$2 stop=$3; shift 3
  local status=0
  (cd "$dir" && timeout 60 "$WINE" music_play.exe "$stop" 0 "$@") | stdbuf -oL tr -d '\r' >"$TEST_TMP/$name.log" || status=$?
  echo "--- $name (exit $status)"; cat "$TEST_TMP/$name.log"
  if [ "$status" != 0 ] || ! grep -q '^end ' "$TEST_TMP/$name.log"; then
    echo "FAIL: $name did not end cleanly"; failed=1
  fi
}
# The entry is reached but the music stops there: good.wav never starts.
ends_at() {
  local name=$1 entry=$2
  run "$name" "$app" 3000 "$entry" "$good"
  if grep -q '^start .*good\.wav' "$TEST_TMP/$name.log"; then echo "FAIL: $name: the music went on"; failed=1; fi
}
# The entry plays (to its end) and good.wav follows.
goes_on_after() {
  local name=$1 entry=$2 stop=$3
  run "$name" "$app" "$stop" "$entry" "$good"
  if ! grep -q '^start .*good\.wav' "$TEST_TMP/$name.log"; then echo "FAIL: $name: the music did not go on"; failed=1; fi
}

ends_at empty-mp3 "$(winpath "$media/empty.mp3")"
ends_at missing-file "$(winpath "$media/nothing-here.mp3")"
ends_at folder "$(winpath "$media/folder.mp3")"
ends_at web-address "http://www.example.com/music/tune.mp3"
ends_at resource-entry "(Resource) tune.mp3"
ends_at broken-wav "$(winpath "$media/broken.wav")"
goes_on_after truncated-mp3 "$(winpath "$media/truncated.mp3")" 5000
# Random bytes: the library may refuse them or play what it finds; either way
# nothing breaks.
run random-mp3 "$app" 4000 "$(winpath "$media/random.mp3")" "$good"

# The library missing from the program's folder and the system's search path.
mkdir -p "$TEST_TMP/nolib"
cp "$app/music_play.exe" "$TEST_TMP/nolib/"
run no-library "$TEST_TMP/nolib" 3000 "$(winpath "$media/long.mp3")" "$good"
if grep -q '^start .*good\.wav' "$TEST_TMP/no-library.log"; then echo "FAIL: no-library: the music went on"; failed=1; fi

# A library that lacks one entry point ("Seek" renamed in its export names).
mkdir -p "$TEST_TMP/partlib"
cp "$app/music_play.exe" "$TEST_TMP/partlib/"
python3 - "$app/mpegdll.dll" "$TEST_TMP/partlib/mpegdll.dll" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
assert data.count(b"\0Seek\0") == 1, data.count(b"\0Seek\0")
open(sys.argv[2], "wb").write(data.replace(b"\0Seek\0", b"\0Seex\0"))
PY
run lacking-entry "$TEST_TMP/partlib" 3000 "$(winpath "$media/long.mp3")" "$good"
if grep -q '^start .*good\.wav' "$TEST_TMP/lacking-entry.log"; then echo "FAIL: lacking-entry: the music went on"; failed=1; fi

# An MP3 deleted a second after it started: the library keeps reading the
# file it has open, and the music goes on to the next entry.
cp "$media/long.mp3" "$media/doomed.mp3"
(
  for _ in $(seq 300); do grep -q '^start .*doomed' "$TEST_TMP/deleted-while-playing.log" 2>/dev/null && break; sleep 0.1; done
  sleep 1
  rm -f "$media/doomed.mp3"
) &
remover=$!
goes_on_after deleted-while-playing "$(winpath "$media/doomed.mp3")" 9000
wait "$remover"

exit "$failed"
