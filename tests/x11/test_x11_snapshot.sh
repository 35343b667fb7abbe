#!/usr/bin/env bash
# The sample saver runs natively on Xvfb, and what it shows at a fixed time
# is, pixel for pixel, what the headless runner's snapshot of the same saver
# with the same seed shows at the same time: the first picture, captioned,
# after its transition. (Music off: no sound server in this test.)
. "$(dirname "$0")/x11-common.sh"

sample_saver 's/^PlayMusic=1/PlayMusic=0/'
start_xvfb 1024x768
# Six and a half seconds in, the first picture has come after the splash
# (4 s interval) and stays until the ninth second.
at=6500
"$headless" --program "$settings" /s --screen 1024x768 --seed 7 --run-ms $((at + 100)) \
  --snapshot "$at:$TEST_TMP/headless.bmp" >/dev/null
start_saver --seed 7 "$settings"
started=$(date +%s%N)
wait_window "Screen Show"
while [ $(( ($(date +%s%N) - started) / 1000000 )) -lt "$at" ]; do sleep 0.05; done
shot "$TEST_TMP/native.png"
cp "$TEST_TMP/native.png" "$out_dir/native-6500ms.png"
convert "$TEST_TMP/headless.bmp" "$TEST_TMP/headless.png"
n=$(colours "$TEST_TMP/native.png")
echo "colours on screen: $n"
[ "$n" -gt 1000 ] || { echo "no picture on screen"; exit 1; }
d=$(differing "$TEST_TMP/native.png" "$TEST_TMP/headless.png")
echo "pixels differing from the headless snapshot: $d"
[ "$d" = 0 ] || { compare "$TEST_TMP/native.png" "$TEST_TMP/headless.png" "$out_dir/snapshot-diff.png" || true; exit 1; }
xdotool key Escape
wait_exit 10
echo "the native run shows what the headless runner shows"
