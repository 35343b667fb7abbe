#!/usr/bin/env bash
# The "Exit Conditions" page from the keyboard: Ctrl+Tab reaches it, Space
# checks "Exit only when press ESC key ", which greys the mouse and keyboard
# boxes without changing their marks; OK saves all five as they stand.
source "$IMAGESAVER_SRC/tests/wine/dialog-common.sh"

write_settings <<'EOF2'
[Set]
ScrName=Sea Views
MouseMove=1
MousePress=0
KeyboardPress=1
EOF2

start_dialog /c
key ctrl+Tab
shot "$TEST_TMP/before.png"
# Focus is on the first box of the page; the escape box is the fifth.
key Tab Tab Tab Tab space
shot "$out_dir/dialog-exit-conditions.png"
# The three boxes changed their look (greyed), the cursor box did not.
for area in "38 43 181 17" "38 67 173 17" "38 91 173 17"; do
  set -- $area
  crop "$TEST_TMP/before.png" "$TEST_TMP/a.png" $(( $1 + 31 )) $(( $2 + 97 )) "$3" "$4"
  crop "$out_dir/dialog-exit-conditions.png" "$TEST_TMP/b.png" $(( $1 + 31 )) $(( $2 + 97 )) "$3" "$4"
  d=$(compare -metric AE "$TEST_TMP/a.png" "$TEST_TMP/b.png" null: 2>&1 || true)
  [ "${d%% *}" -gt 20 ] || { echo "the box at $area did not grey out ($d pixels differ)"; exit 1; }
done
key Return
wait_closed

fail=0
for pair in MouseMove=1 MousePress=0 KeyboardPress=1 ShowCursor=0 OnlyEscKeyExit=1; do
  k=${pair%%=*} want=${pair#*=}
  got=$(value "$settings" Set "$k" || echo missing)
  [ "$got" = "$want" ] || { echo "[Set] $k = $got, expected $want"; fail=1; }
done
[ "$fail" -eq 0 ] || { cat "$settings"; exit 1; }
echo "the escape box greyed the three others and OK saved all five as they stood"
