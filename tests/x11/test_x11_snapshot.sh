#!/usr/bin/env bash
# The sample saver runs natively on Xvfb and, with the same seed, comes to
# show pixel for pixel what the headless runner's snapshot of the same
# saver shows: the first picture, captioned, after its transition. (Music
# off: no sound server in this test.)
. "$(dirname "$0")/x11-common.sh"

sample_saver 's/^PlayMusic=1/PlayMusic=0/'
start_xvfb 1024x768
# Six and a half seconds in, the first picture has come after the splash
# (4 s interval) and stays until the ninth second; the list comes round to
# it again only after some fifty seconds.
at=6500
"$headless" --program "$settings" /s --screen 1024x768 --seed 7 --run-ms $((at + 100)) \
  --snapshot "$at:$TEST_TMP/headless.bmp" >/dev/null
convert "$TEST_TMP/headless.bmp" "$TEST_TMP/headless.png"
start_saver --seed 7 "$settings"
wait_window "Screen Show"
if ! wait_until 40 shows_snapshot "$TEST_TMP/native.png" "$TEST_TMP/headless.png"; then
  echo "colours on screen: $(colours "$TEST_TMP/native.png")"
  echo "pixels differing from the headless snapshot: $(differing "$TEST_TMP/native.png" "$TEST_TMP/headless.png")"
  compare "$TEST_TMP/native.png" "$TEST_TMP/headless.png" "$out_dir/snapshot-diff.png" || true
  exit 1
fi
cp "$TEST_TMP/native.png" "$out_dir/native-first-picture.png"
echo "colours on screen: $(colours "$TEST_TMP/native.png")"
wait_until 20 has_input || exit 1
xdotool key Escape
wait_exit 20
echo "the native run shows what the headless runner shows"
