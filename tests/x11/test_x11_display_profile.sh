#!/usr/bin/env bash
# The display's colour profile, as a colour manager names it in the root
# window's _ICC_PROFILE: a photo tagged sRGB shows unchanged on a display
# without one, and converted to the display's colours (Adobe RGB here) on a
# display that names one; a picture without a profile is left alone either
# way.
. "$(dirname "$0")/x11-common.sh"

icc=/usr/share/color/icc/colord
[ -f "$icc/AdobeRGB1998.icc" ] || { echo "Debian's colour profiles (colord-data) are missing"; exit 1; }
start_xvfb 640x480
pictures="$TEST_TMP/pictures"
mkdir -p "$pictures"
# Left the tagged photo's red, right its blue; pictures fill the screen.
convert -size 320x480 xc:'rgb(220,40,40)' -size 320x480 xc:'rgb(40,120,220)' +append -profile "$icc/sRGB.icc" \
  -quality 95 "$pictures/tagged.jpg"
convert -size 640x480 xc:'rgb(220,40,40)' -quality 95 "$TEST_TMP/untagged.jpg"

pixel() { convert "$1" -format "%[fx:int(255*u.p{$2,$3}.r+0.5)],%[fx:int(255*u.p{$2,$3}.g+0.5)],%[fx:int(255*u.p{$2,$3}.b+0.5)]" info:; }
# shows LEFT RIGHT: the screen shows those colours at both halves' centres.
shows() {
  shot "$TEST_TMP/now.png"
  left=$(pixel "$TEST_TMP/now.png" 160 240)
  right=$(pixel "$TEST_TMP/now.png" 480 240)
  [ "$(apart "$left" "$1")" -le 4 ] && [ "$(apart "$right" "$2")" -le 4 ]
}
# run PICTURE LEFT RIGHT LABEL: the saver shows the picture with those
# colours, then ends on SIGTERM.
run() {
  start_saver --no-music --styles 0 --interval 60 "$1"
  if ! wait_until 60 shows "$2" "$3"; then
    echo "FAIL: $4: the screen shows $left and $right, expected $2 and $3"
    cp "$TEST_TMP/now.png" "$out_dir/display-profile-$4.png"
    exit 1
  fi
  echo "$4: $left and $right"
  kill -TERM "$saver_pid"
  wait_exit 20
}

original_left=$(pixel "$pictures/tagged.jpg" 160 240)
original_right=$(pixel "$pictures/tagged.jpg" 480 240)
# What lcms makes of the photo for an Adobe RGB display, through ImageMagick.
convert "$pictures/tagged.jpg" -profile "$icc/AdobeRGB1998.icc" "$TEST_TMP/for-adobe.png"
adobe_left=$(pixel "$TEST_TMP/for-adobe.png" 160 240)
adobe_right=$(pixel "$TEST_TMP/for-adobe.png" 480 240)
echo "the photo: $original_left and $original_right; for an Adobe RGB display: $adobe_left and $adobe_right"
[ "$(apart "$original_left" "$adobe_left")" -gt 20 ] || { echo "the two displays' colours are too close to tell"; exit 1; }

run "$pictures" "$original_left" "$original_right" "no-display-profile"
python3 "$(dirname "$0")/set_root_property.py" _ICC_PROFILE "$icc/AdobeRGB1998.icc"
run "$pictures" "$adobe_left" "$adobe_right" "adobe-rgb-display"
untagged=$(pixel "$TEST_TMP/untagged.jpg" 160 240)
run "$TEST_TMP/untagged.jpg" "$untagged" "$untagged" "untagged-picture-on-adobe-rgb-display"
echo "the display's profile is honoured"
