#!/usr/bin/env bash
# Inside the real xscreensaver, the hack listed with no argument
# ("imagesaver --root") shows the pictures of the folder xscreensaver's own
# settings name for images (imageDirectory:), and nothing else: the home
# holds no other picture.
. "$(dirname "$0")/x11-common.sh"

start_xvfb 800x600 -ac
home="$TEST_TMP/home"
photos="$TEST_TMP/Holiday Photos"
mkdir -p "$photos/Day 1" "$photos/.cache"
cp "$IMAGESAVER_SRC"/samples/pictures/{harbour-dawn,wide-sunset}.jpg "$photos/Day 1/"
cp "$IMAGESAVER_SRC"/samples/pictures/open-sea.jpg "$photos/"
start_xscreensaver "$home" "imageDirectory:	$photos" "programs: \"ImageSaver\" $TEST_TMP/bin/imagesaver --root \\n" || exit 1
# What the hack will show, as nobody with that home sees it.
listed=$(as_nobody "$imagesaver" --dump-settings | grep -c '^PictureList\[' || true)
[ "$listed" = 3 ] || { echo "FAIL: the hack lists $listed pictures, not the folder's 3"; exit 1; }
as_nobody xscreensaver-command -activate
activated=$SECONDS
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
wait_until 20 hack_gone || { echo "FAIL: the hack still runs after -deactivate"; exit 1; }
echo "xscreensaver ran the hack without arguments on the folder its settings name"
