#!/usr/bin/env bash
# The music is wired to the full-screen window: with PlayMusic on and an MP3
# in the list, showing the window starts the playlist, which loads the MPEG
# library beside the program and plays through it into the system's audio
# output (a null sink recorded from its monitor), until a click ends the
# saver and the music with it; with PlayMusic off the library is never
# loaded. Either way the saver ends with exit code 0.
. "$(dirname "$0")/saver-common.sh"
. "$(dirname "$0")/music_pulse.sh"

[ -f "$saver_dir/mpegdll.dll" ] || { echo "no mpegdll.dll in $IMAGESAVER_WIN"; exit 1; }
make_pictures
sox -n -r 44100 -c 2 -b 16 "$TEST_TMP/tone.wav" synth 30 sine 440 vol 0.5
lame --quiet -b 128 "$TEST_TMP/tone.wav" "$saver_dir/tone.mp3"
music_settings() {
  printf '[Set]\nRandomImage=0\nImageInterval=30\nEffectSpeed2=1\nPlayMusic=%s\n[Pictures]\nharbour.bmp=1\n[Music]\nC:\\Elsewhere\\tone.mp3=1\n' "$1" |
    write_settings
}

# tone_seconds FILE [TAIL]: how long the 440 Hz tone is heard in a
# recording (50 ms windows); with TAIL, fails unless its last second is quiet.
tone_seconds() {
  python3 - "$@" <<'PY'
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
x = struct.unpack('<%dh' % (len(data) // 2), data[:len(data) // 2 * 2])
rate, window = 8000, 400
def power(w, f):
    k = 2 * math.cos(2 * math.pi * f / rate); s1 = s2 = 0.0
    for v in w: s1, s2 = v + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2
windows = [x[i:i + window] for i in range(0, len(x) - window + 1, window)]
tone = sum(1 for w in windows
           if math.sqrt(sum(v * v for v in w) / window) > 2000 and power(w, 440) > 10 * power(w, 1000))
print("%.1f" % (tone * 0.05))
if len(sys.argv) > 2:
    quiet = len(windows) >= 20 and all(math.sqrt(sum(v * v for v in w) / window) < 200 for w in windows[-20:])
    print("quiet" if quiet else "NOT quiet")
    sys.exit(0 if quiet else 1)
PY
}

# run_with_loads LOG UNTIL...: a full-screen run with the loader's messages
# in LOG, ended by a click once the command UNTIL succeeds (within a minute).
run_with_loads() {
  local log=$1
  shift
  (cd "$saver_dir" && WINEDEBUG=+loaddll exec "$WINE" "Sea Views.scr" /s 2>"$log") &
  saver_pid=$!
  wait_window "Screen Show"
  window_shown=$SECONDS
  wait_until 60 "$@" || true
  running || { echo "the saver ended by itself"; return 1; }
  xdotool mousemove 300 300 click 1
  wait_exit 10
}
two_seconds_heard() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= 2 else 1)" "$(tone_seconds "$TEST_TMP/heard.raw")"; }
recording() { [ -s "$TEST_TMP/heard.raw" ]; }

music_settings 1
parec -d music.monitor --latency-msec=20 --rate=8000 --channels=1 --format=s16le >"$TEST_TMP/heard.raw" &
recorder=$!
wait_until 20 recording || { echo "the recorder never started"; exit 1; }
run_with_loads "$TEST_TMP/on.log" two_seconds_heard
# A second and a half recorded after the end, to hear that it is quiet.
ended=$(stat -c %s "$TEST_TMP/heard.raw")
after_end() { [ $(( $(stat -c %s "$TEST_TMP/heard.raw") - ended )) -ge 24000 ]; }
wait_until 20 after_end || true
kill -INT "$recorder"; wait "$recorder" 2>/dev/null || true
recorder=
grep -i 'mpegdll' "$TEST_TMP/on.log" | head -3
grep -qi 'Loaded.*sea views.*mpegdll\.dll\|Loaded.*\\mpegdll\.dll' "$TEST_TMP/on.log" ||
  { echo "showing the window did not start the MPEG player"; exit 1; }
result=$(tone_seconds "$TEST_TMP/heard.raw" tail) && quiet=yes || quiet=no
heard=$(echo "$result" | head -n 1)
echo "measured: $heard s of the 440 Hz tone heard, the last second after the end $(echo "$result" | tail -n 1)"
two_seconds_heard || { echo "the tone was not heard for two seconds"; exit 1; }
[ "$quiet" = yes ] || { echo "the music went on after the saver ended"; exit 1; }

music_settings 0
# Long enough for the music to have started if it were going to.
shown_for_3s() { [ $((SECONDS - window_shown)) -ge 3 ]; }
run_with_loads "$TEST_TMP/off.log" shown_for_3s
if grep -qi 'mpegdll\.dll' "$TEST_TMP/off.log"; then echo "the MPEG library was loaded with PlayMusic off"; exit 1; fi
echo "the saver played its music through the MPEG library, and only with PlayMusic on"
