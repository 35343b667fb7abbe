#!/usr/bin/env bash
# Inside the real xscreensaver, the hack listed with no argument
# ("imagesaver --root") shows the pictures of the folder xscreensaver's own
# settings name for images (imageDirectory:), and nothing else: the home
# holds no other picture. xscreensaver launches no hack as root: it runs as
# nobody, with a home of its own, against a display that lets anybody in.
. "$(dirname "$0")/x11-common.sh"

command -v xscreensaver >/dev/null || { echo "xscreensaver is not installed"; exit 1; }
start_xvfb 800x600 -ac
home="$TEST_TMP/home"
photos="$TEST_TMP/Holiday Photos"
mkdir -p "$home" "$photos/Day 1" "$photos/.cache"
cp "$IMAGESAVER_SRC"/samples/pictures/{harbour-dawn,wide-sunset}.jpg "$photos/Day 1/"
cp "$IMAGESAVER_SRC"/samples/pictures/open-sea.jpg "$photos/"
# nobody runs a copy of the program from where the test put it: the build
# tree may lie in a folder only its owner can enter.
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
imageDirectory:	$photos
programs: "ImageSaver" $imagesaver --root \\n
CONF
chown -R nobody "$home"
as_nobody() { runuser -u nobody -- env HOME="$home" DISPLAY="$DISPLAY" "$@"; }
as_nobody xscreensaver -no-splash >"$TEST_TMP/xscreensaver.log" 2>&1 &
xs=$!
trap 'as_nobody xscreensaver-command -exit >/dev/null 2>&1; kill $xs 2>/dev/null || true; stop_all' EXIT
xscreensaver_answers() { as_nobody xscreensaver-command -version >/dev/null 2>&1; }
wait_until 30 xscreensaver_answers || { echo "FAIL: xscreensaver does not answer"; cat "$TEST_TMP/xscreensaver.log"; exit 1; }
# What the hack will show, as nobody with that home sees it.
listed=$(as_nobody "$imagesaver" --dump-settings | grep -c '^PictureList\[' || true)
[ "$listed" = 3 ] || { echo "FAIL: the hack lists $listed pictures, not the folder's 3"; exit 1; }
as_nobody xscreensaver-command -activate
activated=$SECONDS
hack() { pgrep -u nobody -f "$imagesaver" >/dev/null; }
wait_until 30 hack || { echo "FAIL: xscreensaver did not start the hack"; cat "$TEST_TMP/xscreensaver.log"; exit 1; }
# xscreensaver runs its hacks at a lower priority (nice 10): on a busy
# machine the first picture may take many seconds.
if ! wait_until 90 shows_picture "$TEST_TMP/active.png"; then
  hack || echo "the hack is not running"
  echo "colours on screen: $(colours "$TEST_TMP/active.png")"
  echo "FAIL: no picture on screen"
  exit 1
fi
cp "$TEST_TMP/active.png" "$out_dir/xscreensaver-image-folder.png"
echo "measured: a picture $((SECONDS - activated)) s after the activation"
as_nobody xscreensaver-command -deactivate
hack_gone() { ! hack; }
wait_until 20 hack_gone || { echo "FAIL: the hack still runs after -deactivate"; exit 1; }
echo "xscreensaver ran the hack without arguments on the folder its settings name"
