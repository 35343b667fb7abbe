#!/usr/bin/env bash
# NoUserSetting: only the "Readme" page is shown, its tab alone; without a
# read-me no tab is shown at all. The read-me comes from the builder's folder
# that the registry names.
source "$IMAGESAVER_SRC/tests/wine/dialog-common.sh"

builder="$WINEPREFIX/drive_c/builder"
mkdir -p "$builder"
"$WINE" reg add 'HKCU\Software\Bramwick\Sea Views' /ve /d 'C:\builder' /f >/dev/null 2>&1
"$WINESERVER" -w

# The tab strip from just right of the first tab to the strip's end.
strip_after_first() { crop "$1" "$2" 100 97 320 18; }
first_tab() { crop "$1" "$2" 31 97 60 18; }

# Normal dialog: three tabs.
write_settings <<'EOF2'
[Set]
ScrName=Sea Views
EOF2
printf 'Welcome to Sea Views.\r\nPress OK to keep your settings.\r\n' >"$builder/readme.txt"
start_dialog /c
shot "$TEST_TMP/normal.png"
key alt+c
wait_closed
strip_after_first "$TEST_TMP/normal.png" "$TEST_TMP/normal-strip.png"
[ "$(colours "$TEST_TMP/normal-strip.png")" -gt 2 ] || { echo "the normal dialog shows no further tabs"; exit 1; }

# NoUserSetting with a read-me: one tab, the read-me shown.
write_settings <<'EOF2'
[Set]
ScrName=Sea Views
NoUserSetting=1
EOF2
cp "$settings" "$TEST_TMP/before.002"
start_dialog /c
shot "$out_dir/dialog-readme-only.png"
strip_after_first "$out_dir/dialog-readme-only.png" "$TEST_TMP/readme-strip.png"
first_tab "$out_dir/dialog-readme-only.png" "$TEST_TMP/readme-tab.png"
[ "$(colours "$TEST_TMP/readme-strip.png")" -le 2 ] || { echo "more than one tab with NoUserSetting"; exit 1; }
[ "$(colours "$TEST_TMP/readme-tab.png")" -gt 2 ] || { echo "no Readme tab with NoUserSetting"; exit 1; }
# The page holds the read-me's text, not the options.
crop "$out_dir/dialog-readme-only.png" "$TEST_TMP/readme-page.png" 33 120 380 30
[ "$(colours "$TEST_TMP/readme-page.png")" -gt 2 ] || { echo "the read-me text is not shown"; exit 1; }
key alt+c
wait_closed
cmp "$settings" "$TEST_TMP/before.002"

# NoUserSetting without a read-me: no tab at all.
rm "$builder/readme.txt"
start_dialog /c
shot "$TEST_TMP/none.png"
first_tab "$TEST_TMP/none.png" "$TEST_TMP/none-tab.png"
[ "$(colours "$TEST_TMP/none-tab.png")" -le 2 ] || { echo "a tab is shown without a read-me"; exit 1; }
key alt+c
wait_closed
echo "NoUserSetting shows the read-me page alone, and no tab without a read-me"
