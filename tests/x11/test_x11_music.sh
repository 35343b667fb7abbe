#!/usr/bin/env bash
# Music natively, heard through a sound server of our own (a null sink
# whose monitor is recorded): an MP3 through the project's MPEG library
# (libmpegdll.so), a WAV and a FLAC through libsndfile and libout123; an
# OGG file that is not one is skipped as a file that cannot be opened.
. "$(dirname "$0")/x11-common.sh"
. "$IMAGESAVER_SRC/tests/wine/music_pulse.sh"
# The display and the saver go first: the sound server's clean-up waits for every child.
trap 'stop_all; music_pulse_cleanup' EXIT

start_xvfb 640x480
cp "$IMAGESAVER_SRC/samples/pictures/harbour-dawn.jpg" "$saver_dir/"
sox -n -r 44100 -c 2 "$TEST_TMP/tone.wav" synth 30 sine 440 vol 0.5
lame --quiet -b 128 "$TEST_TMP/tone.wav" "$saver_dir/tone.mp3"
cp "$TEST_TMP/tone.wav" "$saver_dir/tone.wav"
sox "$TEST_TMP/tone.wav" "$saver_dir/tone.flac"
echo "not sound" >"$saver_dir/broken.ogg"

# level FILE...: what the sink played while the saver ran, as the RMS amplitude.
play_and_measure() {
  printf '[Set]\nRandomImage=0\nPlayMusic=1\nLoopMusic=0\nImageInterval=30\n[Pictures]\nharbour-dawn.jpg=1\n[Music]\n' >"$settings"
  for f in "$@"; do printf 'C:\\Elsewhere\\%s=1\n' "$f" >>"$settings"; done
  start_saver "$settings"
  wait_window "Screen Show"
  parec -d music.monitor --file-format=wav "$TEST_TMP/heard.wav" &
  recorder=$!
  sleep 3
  kill "$recorder"; wait "$recorder" 2>/dev/null || true
  recorder=
  xdotool key a
  wait_exit 5
  sox "$TEST_TMP/heard.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
for f in tone.mp3 tone.wav tone.flac; do
  rms=$(play_and_measure "$f")
  echo "$f: RMS amplitude heard $rms"
  awk -v r="$rms" 'BEGIN { exit !(r > 0.1) }' || { echo "FAIL: $f was not heard"; exit 1; }
done
rms=$(play_and_measure broken.ogg)
echo "broken.ogg: RMS amplitude heard $rms"
awk -v r="$rms" 'BEGIN { exit !(r < 0.01) }' || { echo "FAIL: something was heard from a file that is no sound"; exit 1; }
echo "MP3, WAV and FLAC were heard; the broken file was skipped"
