#!/usr/bin/env bash
# While one saver runs, any further start of it (full screen, preview, the
# settings) ends at once without a window, and the first goes on.
. "$(dirname "$0")/saver-common.sh"

make_pictures
printf '[Set]\nRandomImage=0\nPlayMusic=0\n[Pictures]\nharbour.bmp=1\ncliffs.jpg=1\n' | write_settings
start_fullscreen /s
first=$saver_pid
for args in "/s" "/p 4711" "" "/c"; do
  start=$(date +%s.%N)
  # shellcheck disable=SC2086
  (cd "$saver_dir" && exec "$WINE" "Sea Views.scr" $args)
  code=$?
  took=$(echo "$(date +%s.%N) - $start" | bc)
  echo "second start '$args': exit $code after ${took}s"
  [ "$code" -eq 0 ] || { echo "the second start failed"; exit 1; }
  [ "$(echo "$took < 5" | bc)" -eq 1 ] || { echo "the second start did not end at once"; exit 1; }
  [ "$(xdotool search --onlyvisible --name '^Image Saver Setting$' 2>/dev/null | wc -l)" -eq 0 ] ||
    { echo "a second start showed the settings"; exit 1; }
done
saver_pid=$first
running || { echo "the first saver ended"; exit 1; }
xdotool mousemove 400 300 click 1
wait_exit 10
