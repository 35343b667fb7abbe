#!/usr/bin/env bash
# Inside the real xscreensaver: a configuration that lists "imagesaver
# --root" on the sample saver; activated, the hack draws the pictures with
# their captions into xscreensaver's window; deactivated, the hack ends.
. "$(dirname "$0")/x11-common.sh"

start_xvfb 800x600 -ac
sample_saver 's/^PlayMusic=1/PlayMusic=0/; s/^ImageInterval=4/ImageInterval=2/'
start_xscreensaver "$TEST_TMP/home" "programs: \"ImageSaver\" $TEST_TMP/bin/imagesaver --root \"$settings\" \\n" || exit 1
as_nobody xscreensaver-command -activate
activated=$SECONDS
wait_until 30 hack || { echo "FAIL: xscreensaver did not start the hack"; cat "$TEST_TMP/xscreensaver.log"; exit 1; }
# The splash, then the first pictures with their captions. xscreensaver
# runs its hacks at a lower priority (nice 10): on a busy machine the first
# picture may take many seconds.
# captioned IMAGE: a screenshot, kept in IMAGE, shows a picture with its
# caption, white letters at the bottom centre (Position=3).
captioned() {
  shows_picture "$1" || return 1
  local white
  white=$(convert "$1" -crop 800x80+0+520 +repage -fill black +opaque white -fill white -opaque white \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$white" -gt 50 ]
}
if ! wait_until 90 captioned "$TEST_TMP/active.png"; then
  hack || echo "the hack is not running"
  echo "colours on screen: $(colours "$TEST_TMP/active.png")"
  echo "FAIL: no captioned picture on screen"
  exit 1
fi
cp "$TEST_TMP/active.png" "$out_dir/xscreensaver.png"
echo "a captioned picture $((SECONDS - activated)) s after the activation; colours on screen: $(colours "$TEST_TMP/active.png")"
as_nobody xscreensaver-command -deactivate
wait_until 20 hack_gone || { echo "FAIL: the hack still runs after -deactivate"; exit 1; }
echo "xscreensaver ran the saver and ended it"
