#!/usr/bin/env bash
# Background music heard as a user hears it: the playlist plays an MP3
# through mpegdll.dll and a WAV through MCI, one after the other, into the
# system's audio output (a PulseAudio null sink recorded from its monitor),
# and stopping the music silences it within a second, whichever player plays.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
app="$TEST_TMP/app"; media="$TEST_TMP/media"
mkdir -p "$app" "$media"
cp "$IMAGESAVER_WIN/tests/music_play.exe" "$IMAGESAVER_WIN/mpegdll.dll" "$app/"
winpath() { echo "Z:${1//\//\\}"; }

# Two tracks of three seconds that sound different: 440 Hz (MP3), 1000 Hz (WAV).
sox -n -r 44100 -c 2 -b 16 "$media/a.wav" synth 3 sine 440 vol 0.5
lame --quiet -b 128 "$media/a.wav" "$media/tone.mp3"
sox -n -r 22050 -c 1 -b 16 "$media/chord.wav" synth 3 sine 1000 vol 0.5

. "$here/music_pulse.sh"

play() {  # NAME STOP_MS
  local name=$1 stop=$2
  parec -d music.monitor --latency-msec=20 --rate=8000 --channels=1 --format=s16le >"$TEST_TMP/$name.raw" &
  recorder=$!
  # Recording (silence too) before the program starts.
  for _ in $(seq 200); do [ -s "$TEST_TMP/$name.raw" ] && break; sleep 0.1; done
  (cd "$app" && timeout 60 "$WINE" music_play.exe "$stop" 1 "$(winpath "$media/tone.mp3")" "$(winpath "$media/chord.wav")") \
    | tr -d '\r' >"$TEST_TMP/$name.log"
  # A second more of recording (8000 two-byte samples) after the program's end.
  local ended; ended=$(stat -c %s "$TEST_TMP/$name.raw")
  for _ in $(seq 200); do [ $(( $(stat -c %s "$TEST_TMP/$name.raw") - ended )) -ge 16000 ] && break; sleep 0.1; done
  kill -INT "$recorder"; wait "$recorder" 2>/dev/null || true
  recorder=
  echo "--- $name"; cat "$TEST_TMP/$name.log"
  grep -q "^end [0-9]* -$" "$TEST_TMP/$name.log"
  [ "$(grep -c '^start' "$TEST_TMP/$name.log")" -ge 2 ]
  python3 "$here/music_analyse.py" "$TEST_TMP/$name.raw" "$TEST_TMP/$name.log" 440 1000
}

# Stopped while the second MP3 plays (after the MP3 and the WAV), and while
# the WAV plays.
play stop-in-mp3 9800
play stop-in-wav 6500
