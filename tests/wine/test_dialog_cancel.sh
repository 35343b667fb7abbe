#!/usr/bin/env bash
# Without an argument the settings dialog opens with the saver's title and
# author from its settings file; Cancel after changes leaves the file byte
# for byte as it was.
source "$IMAGESAVER_SRC/tests/wine/dialog-common.sh"

# The title and author area of the dialog, cut out of a screenshot.
title_area() { crop "$1" "$2" 31 34 394 49; }

run_and_cancel() {  # run_and_cancel NAME: opens, changes, cancels; leaves NAME-title.png
  start_dialog
  shot "$TEST_TMP/$1.png"
  title_area "$TEST_TMP/$1.png" "$TEST_TMP/$1-title.png"
  key Tab Tab
  key 9 9
  key Tab Down
  key alt+c
  wait_closed
}

write_settings <<'EOF2'
[Set]
ScrName=Sea Views
Author=Ann Author
ImageInterval=7
[Music]
http://example.com/song.mp3=1
EOF2
cp "$settings" "$TEST_TMP/first.002"
run_and_cancel first
cmp "$settings" "$TEST_TMP/first.002" || { echo "Cancel changed the settings file"; exit 1; }

write_settings <<'EOF2'
[Set]
ScrName=Harbour Lights at Night
Author=Bob
EOF2
cp "$settings" "$TEST_TMP/second.002"
run_and_cancel second
cmp "$settings" "$TEST_TMP/second.002" || { echo "Cancel changed the settings file"; exit 1; }

# Both areas hold text (more than the frame's colours), and not the same text.
for n in first second; do
  c=$(colours "$TEST_TMP/$n-title.png")
  [ "$c" -gt 4 ] || { echo "no text in the title area of the $n dialog ($c colours)"; exit 1; }
done
diff=$(compare -metric AE "$TEST_TMP/first-title.png" "$TEST_TMP/second-title.png" null: 2>&1 || true)
[ "${diff%% *}" -gt 50 ] || { echo "the title area does not follow the settings file ($diff pixels differ)"; exit 1; }
echo "Cancel left the file alone; the title area follows the settings file ($diff pixels differ)"
