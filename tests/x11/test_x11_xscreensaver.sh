#!/usr/bin/env bash
# Inside the real xscreensaver: a configuration that lists "imagesaver
# --root" on the sample saver; activated, the hack draws the pictures with
# their captions into xscreensaver's window; deactivated, the hack ends.
# xscreensaver launches no hack as root: it runs as nobody, with a home of
# its own, against a display that lets anybody in (-ac).
. "$(dirname "$0")/x11-common.sh"

command -v xscreensaver >/dev/null || { echo "xscreensaver is not installed"; exit 1; }
start_xvfb 800x600 -ac
sample_saver 's/^PlayMusic=1/PlayMusic=0/; s/^ImageInterval=4/ImageInterval=2/'
home="$TEST_TMP/home"
mkdir -p "$home"
# nobody reads the saver and runs a copy of the program from where the test
# put them: the build tree may lie in a folder only its owner can enter.
mkdir -p "$TEST_TMP/bin"
cp "$imagesaver" "$TEST_TMP/bin/imagesaver"
imagesaver=$TEST_TMP/bin/imagesaver
chmod -R a+rX "$TEST_TMP"
chmod a+x "$(dirname "$TEST_TMP")"
cat >"$home/.xscreensaver" <<CONF
mode: one
selected: 0
timeout: 0:30:00
lock: False
splash: False
fade: False
unfade: False
programs: "ImageSaver" $imagesaver --root "$settings" \\n
CONF
chown -R nobody "$home"
runuser -u nobody -- env HOME="$home" DISPLAY="$DISPLAY" xscreensaver -no-splash >"$TEST_TMP/xscreensaver.log" 2>&1 &
xs=$!
trap 'runuser -u nobody -- env HOME="$home" DISPLAY="$DISPLAY" xscreensaver-command -exit >/dev/null 2>&1; kill $xs 2>/dev/null || true; stop_all' EXIT
xscreensaver_answers() { runuser -u nobody -- env HOME="$home" DISPLAY="$DISPLAY" xscreensaver-command -version >/dev/null 2>&1; }
wait_until 30 xscreensaver_answers || { echo "FAIL: xscreensaver does not answer"; cat "$TEST_TMP/xscreensaver.log"; exit 1; }
runuser -u nobody -- env HOME="$home" DISPLAY="$DISPLAY" xscreensaver-command -activate
activated=$SECONDS
hack() { pgrep -u nobody -f "$imagesaver" >/dev/null; }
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
runuser -u nobody -- env HOME="$home" DISPLAY="$DISPLAY" xscreensaver-command -deactivate
hack_gone() { ! hack; }
wait_until 20 hack_gone || { echo "FAIL: the hack still runs after -deactivate"; exit 1; }
echo "xscreensaver ran the saver and ended it"
