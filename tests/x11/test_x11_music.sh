#!/usr/bin/env bash
# Music natively, heard through a sound server of our own (a null sink
# whose monitor is recorded): an MP3 through the project's MPEG library
# (libmpegdll.so), a WAV and a FLAC through libsndfile and libout123; an
# OGG file that is not one is skipped as a file that cannot be opened. A
# sound server that never answers holds back neither the show nor its end.
. "$(dirname "$0")/x11-common.sh"

# A sound server with a null sink ("music") as the default output; what it
# plays is recorded from "music.monitor".
export XDG_RUNTIME_DIR="$TEST_TMP/xdg"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L module-native-protocol-unix -L "module-null-sink sink_name=music" >"$TEST_TMP/pulse.log" 2>&1 &
pulse=$!
recorder=
mute=
# The display and the saver go first: the sound server's clean-up waits for every child.
trap 'stop_all; for p in $recorder $mute $pulse; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT
pulse_answers() { pactl info >/dev/null 2>&1; }
wait_until 30 pulse_answers || { echo "FAIL: the sound server did not start"; cat "$TEST_TMP/pulse.log"; exit 1; }
pactl set-default-sink music

start_xvfb 640x480
cp "$IMAGESAVER_SRC/samples/pictures/harbour-dawn.jpg" "$IMAGESAVER_SRC/samples/pictures/open-sea.jpg" "$saver_dir/"
sox -n -r 44100 -c 2 "$TEST_TMP/tone.wav" synth 30 sine 440 vol 0.5
lame --quiet -b 128 "$TEST_TMP/tone.wav" "$saver_dir/tone.mp3"
cp "$TEST_TMP/tone.wav" "$saver_dir/tone.wav"
sox "$TEST_TMP/tone.wav" "$saver_dir/tone.flac"
echo "not sound" >"$saver_dir/broken.ogg"

# music_saver FILE...: the settings of a saver that plays those files once.
music_saver() {
  printf '[Set]\nRandomImage=0\nPlayMusic=1\nLoopMusic=0\nImageInterval=2\n[Pictures]\nharbour-dawn.jpg=1\nopen-sea.jpg=1\n[Music]\n' >"$settings"
  for f in "$@"; do printf 'C:\\Elsewhere\\%s=1\n' "$f" >>"$settings"; done
}
# level RECORDING: the RMS amplitude of what was recorded so far.
level() { sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }
heard() { [ -s "$1" ] && awk -v r="$(level "$1")" 'BEGIN { exit !(r > 0.1) }'; }
record() {
  parec -d music.monitor --raw --format=s16le --rate=44100 --channels=2 >"$1" &
  recorder=$!
}
stop_recording() { kill "$recorder" 2>/dev/null || true; wait "$recorder" 2>/dev/null || true; recorder=; }
end_saver() {
  wait_until 20 has_input || exit 1
  xdotool key a
  wait_exit 20 || exit 1
}

for f in tone.mp3 tone.wav tone.flac; do
  music_saver "$f"
  start_saver "$settings"
  wait_window "Screen Show"
  record "$TEST_TMP/$f.raw"
  wait_until 30 heard "$TEST_TMP/$f.raw" || { echo "FAIL: $f was not heard (RMS amplitude $(level "$TEST_TMP/$f.raw"))"; exit 1; }
  stop_recording
  echo "$f: RMS amplitude heard $(level "$TEST_TMP/$f.raw")"
  end_saver
done

# The broken file ends the music: the tone after it is never tried. Nothing
# marks the moment it would have started, so this listens for three seconds.
music_saver broken.ogg tone.wav
start_saver "$settings"
wait_window "Screen Show"
record "$TEST_TMP/broken.raw"
sleep 3
stop_recording
end_saver
rms=$(level "$TEST_TMP/broken.raw")
echo "broken.ogg, then tone.wav: RMS amplitude heard $rms"
awk -v r="$rms" 'BEGIN { exit !(r < 0.01) }' || { echo "FAIL: something was heard after a file that is no sound"; exit 1; }
echo "MP3, WAV and FLAC were heard; the broken file ended the music"

# A sound server that takes the connection and never answers: the sound
# device is opened off the show's thread, so the pictures come, and the
# saver ends at once on a key, leaving the device it waits for.
py=$(python3 -c 'import sys; print(sys.executable)')
"$py" -c '
import os, socket, sys
path = sys.argv[1]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(path)
s.listen(16)
held = []
while True:
    held.append(s.accept()[0])
' "$TEST_TMP/mute.sock" &
mute=$!
mute_listens() { [ -S "$TEST_TMP/mute.sock" ]; }
wait_until 20 mute_listens || exit 1
for f in tone.mp3 tone.wav; do
  music_saver "$f"
  PULSE_SERVER="unix:$TEST_TMP/mute.sock" start_saver "$settings"
  wait_window "Screen Show"
  wait_until 60 shows_picture "$TEST_TMP/mute-$f.png" || { echo "FAIL: $f to a silent sound server held the show"; exit 1; }
  end_saver
  echo "$f to a sound server that never answers: the show ran and the key ended it"
done
