#!/usr/bin/env bash
# A show without a settings file: "imagesaver --root FOLDER" draws the
# pictures of a folder tree on the root window; a run without arguments, by
# a user whose home holds only a Pictures folder, shows those; an empty
# folder gets a line of text across the middle of the screen instead of a
# black one. SIGTERM ends each run with exit code 0.
. "$(dirname "$0")/x11-common.sh"

start_xvfb 800x600
photos="$TEST_TMP/My Photos"
mkdir -p "$photos/2021/Summer" "$photos/.thumbnails" "$TEST_TMP/empty" "$TEST_TMP/home/Pictures/Trip"
cp "$IMAGESAVER_SRC"/samples/pictures/{harbour-dawn,open-sea}.jpg "$photos/2021/Summer/"
cp "$IMAGESAVER_SRC"/samples/pictures/wide-sunset.jpg "$photos/"
cp "$IMAGESAVER_SRC"/samples/pictures/pier-narrow.jpg "$photos/.thumbnails/"
cp "$IMAGESAVER_SRC"/samples/pictures/lighthouse-tall.jpg "$TEST_TMP/home/Pictures/Trip/"
echo "not a picture" >"$TEST_TMP/empty/notes.txt"

# run_show LABEL ARG...: the saver (with HOME as set), until a picture is on
# screen, then SIGTERM.
run_show() {
  local label=$1
  shift
  "$imagesaver" "$@" >"$TEST_TMP/saver.out" 2>>"$TEST_TMP/saver.log" &
  saver_pid=$!
  local started=$SECONDS
  if ! wait_until 60 shows_picture "$TEST_TMP/$label.png"; then
    echo "colours on screen: $(colours "$TEST_TMP/$label.png")"
    echo "FAIL: $label: no picture on screen"
    exit 1
  fi
  echo "measured: $label: a picture on screen $((SECONDS - started)) s after the start"
  kill -TERM "$saver_pid"
  wait_exit 20 || { echo "FAIL: $label: SIGTERM did not end it with exit code 0"; exit 1; }
}

# What each run will show: the tree without its hidden folder, in the
# order of the paths; the home's Pictures folder.
listed=$("$imagesaver" --dump-settings "$photos" | grep '^PictureList')
expected="PictureList[0]=$photos/2021/Summer/harbour-dawn.jpg
PictureList[1]=$photos/2021/Summer/open-sea.jpg
PictureList[2]=$photos/wide-sunset.jpg
PictureList.Count=3"
[ "$listed" = "$expected" ] || { echo "FAIL: the folder tree is listed as"; echo "$listed"; exit 1; }
listed=$(HOME="$TEST_TMP/home" XDG_CONFIG_HOME="" "$imagesaver" --dump-settings | grep '^PictureList')
expected="PictureList[0]=$TEST_TMP/home/Pictures/Trip/lighthouse-tall.jpg
PictureList.Count=1"
[ "$listed" = "$expected" ] || { echo "FAIL: without arguments the list is"; echo "$listed"; exit 1; }

run_show folder --root --interval 1 --no-random "$photos"
HOME="$TEST_TMP/home" XDG_CONFIG_HOME="" run_show no-argument --root --interval 1

# message IMAGE: a screenshot, kept in IMAGE, shows one line of text across
# the middle of an otherwise black screen: what is not black lies in a band
# a few dozen pixels high around the middle row, wide and near the centre.
message() {
  shot "$1"
  local box w h x y
  box=$(convert "$1" -fuzz 2% -trim -format '%w %h %X %Y' info: 2>/dev/null) || return 1
  read -r w h x y <<<"${box//+/}"
  [ "$w" -gt 200 ] && [ "$h" -ge 6 ] && [ "$h" -le 60 ] && [ $((y + h / 2)) -gt 270 ] && [ $((y + h / 2)) -lt 330 ] &&
    [ $((x + w / 2)) -gt 370 ] && [ $((x + w / 2)) -lt 430 ] && [ "$(colours "$1")" -lt 600 ]
}
"$imagesaver" --root "$TEST_TMP/empty" >"$TEST_TMP/saver.out" 2>>"$TEST_TMP/saver.log" &
saver_pid=$!
if ! wait_until 60 message "$TEST_TMP/empty.png"; then
  echo "what is not black: $(convert "$TEST_TMP/empty.png" -fuzz 2% -trim -format '%wx%h%X%Y' info: 2>&1)"
  echo "colours on screen: $(colours "$TEST_TMP/empty.png")"
  echo "FAIL: no line of text on the screen of an empty folder"
  exit 1
fi
cp "$TEST_TMP/empty.png" "$out_dir/no-pictures-message.png"
echo "measured: empty folder: a line of $(convert "$TEST_TMP/empty.png" -fuzz 2% -trim -format '%wx%h' info:) px"
kill -TERM "$saver_pid"
wait_exit 20 || { echo "FAIL: SIGTERM did not end the empty show with exit code 0"; exit 1; }
echo "a folder tree, the home's Pictures folder and an empty folder shown"
