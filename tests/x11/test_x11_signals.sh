#!/usr/bin/env bash
# SIGTERM (how xscreensaver ends a hack), SIGINT and SIGHUP end the saver
# as its own input does: the show and the music stop, the window goes, a
# restored copy of a stored picture (ImageEncrypt=1: the pictures on disk
# with every byte complemented) does not stay behind, and the exit code is 0.
. "$(dirname "$0")/x11-common.sh"

start_xvfb 800x600
export TMPDIR="$TEST_TMP/tmp"
mkdir -p "$TMPDIR"
sample_saver 's/^PlayMusic=1/PlayMusic=0/; s/^ShowSplash=1/ShowSplash=0/; s/^ImageInterval=4/ImageInterval=1/; s/^EffectSpeed2=2/EffectSpeed2=1/; s/^\[Set\]/[Set]\nImageEncrypt=1/'
for f in "$saver_dir"/*.jpg "$saver_dir"/*.gif "$saver_dir"/*.bmp; do
  perl -0777 -pi -e '$_ = ~$_' "$f"
done
copies() { compgen -G "$saver_dir/tempimagefile*" || compgen -G "$TMPDIR/tempimagefile*"; }

for signal in TERM INT HUP; do
  # A background job of a script starts with SIGINT ignored, which the
  # saver leaves so; here it comes with the default handling.
  env --default-signal=INT "$imagesaver" "$settings" >"$TEST_TMP/saver.out" 2>>"$TEST_TMP/saver.log" &
  saver_pid=$!
  wait_window "Screen Show"
  # Best sent while a restored copy exists (during a picture's load);
  # failing that, once the show runs: its pictures all came through copies.
  when="while the show ran"
  end=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$end" ]; do
    if copies >/dev/null; then when="while a restored copy existed"; break; fi
  done
  [ "$when" != "while the show ran" ] ||
    wait_until 60 shows_picture "$TEST_TMP/$signal.png" || { echo "FAIL: no picture shown"; exit 1; }
  kill -s "$signal" "$saver_pid"
  wait_exit 20 || { echo "FAIL: SIG$signal $when"; exit 1; }
  if left=$(copies); then echo "FAIL: SIG$signal $when left $left"; exit 1; fi
  window_gone "Screen Show" || { echo "FAIL: the window stayed"; exit 1; }
  echo "ok: SIG$signal $when: exit code 0, no restored copy left"
done
