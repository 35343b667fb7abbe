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

# run_with_loads LOG SECONDS: a full-screen run of SECONDS with the loader's
# messages in LOG, ended by a click.
run_with_loads() {
  (cd "$saver_dir" && WINEDEBUG=+loaddll exec "$WINE" "Sea Views.scr" /s 2>"$1") &
  saver_pid=$!
  wait_window "Screen Show"
  sleep "$2"
  running || { echo "the saver ended by itself"; return 1; }
  xdotool mousemove 300 300 click 1
  wait_exit 10
}

music_settings 1
parec -d music.monitor --latency-msec=20 --rate=8000 --channels=1 --format=s16le >"$TEST_TMP/heard.raw" &
recorder=$!
run_with_loads "$TEST_TMP/on.log" 5
sleep 1.5
kill -INT "$recorder"; wait "$recorder" 2>/dev/null || true
recorder=
grep -i 'mpegdll' "$TEST_TMP/on.log" | head -3
grep -qi 'Loaded.*sea views.*mpegdll\.dll\|Loaded.*\\mpegdll\.dll' "$TEST_TMP/on.log" ||
  { echo "showing the window did not start the MPEG player"; exit 1; }
# 50 ms windows: how many carry the tone, and whether the last second is quiet.
python3 - "$TEST_TMP/heard.raw" <<'PY'
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
x = struct.unpack('<%dh' % (len(data) // 2), data[:len(data) // 2 * 2])
rate, window = 8000, 400
def power(w, f):
    k = 2 * math.cos(2 * math.pi * f / rate); s1 = s2 = 0.0
    for v in w: s1, s2 = v + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2
tone = quiet_tail = 0
windows = [x[i:i + window] for i in range(0, len(x) - window + 1, window)]
for w in windows:
    rms = math.sqrt(sum(v * v for v in w) / window)
    if rms > 2000 and power(w, 440) > 10 * power(w, 1000): tone += 1
tail = windows[-20:]
quiet_tail = all(math.sqrt(sum(v * v for v in w) / window) < 200 for w in tail)
print("measured: %.1f s of the 440 Hz tone heard, the last second after the end %s" % (tone * 0.05, "quiet" if quiet_tail else "NOT quiet"))
sys.exit(0 if tone >= 40 and quiet_tail else 1)
PY

music_settings 0
run_with_loads "$TEST_TMP/off.log" 3
if grep -qi 'mpegdll\.dll' "$TEST_TMP/off.log"; then echo "the MPEG library was loaded with PlayMusic off"; exit 1; fi
echo "the saver played its music through the MPEG library, and only with PlayMusic on"
