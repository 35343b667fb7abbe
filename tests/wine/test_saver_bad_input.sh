#!/usr/bin/env bash
# Switches of every form and broken surroundings: the saver does what its
# run mode says or the nearest sensible thing, never crashes, and always ends
# with exit code 0.
. "$(dirname "$0")/saver-common.sh"

make_pictures
good_settings() {
  printf '[Set]\nRandomImage=0\nImageInterval=2\nEffectSpeed2=1\nPlayMusic=0\n[Pictures]\nharbour.bmp=1\ncliffs.jpg=1\n' |
    write_settings
}

# fullscreen_case ARG...: the full-screen saver runs, survives, and a key ends it.
fullscreen_case() {
  echo "--- full screen: $(echo "$*" | cut -c1-60)"
  start_fullscreen "$@"
  sleep 2.5
  running || { echo "it ended by itself"; return 1; }
  xdotool key a
  wait_exit 10
}

# dialog_case ARG...: the settings dialog opens and Cancel ends the program.
dialog_case() {
  echo "--- settings: $*"
  start_saver "$@"
  wait_window "Image Saver Setting"
  sleep 1
  xdotool key --window "$window" alt+c 2>/dev/null || xdotool key alt+c
  wait_exit 10
}

# silent_case ARG...: nothing is shown and the program ends at once.
silent_case() {
  echo "--- nothing: $*"
  start_saver "$@"
  wait_exit 15
  [ "$(xdotool search --onlyvisible --name '^(Screen Show|Image Saver Setting|PreviewForm)$' 2>/dev/null | wc -l)" -eq 0 ] ||
    { echo "a window was left"; return 1; }
}

good_settings
fullscreen_case /s
fullscreen_case -S
fullscreen_case /scr
fullscreen_case /x:77 extra arguments beyond the second
# 50 arguments.
fullscreen_case /s $(seq 2 50)
# A 10 000-character argument.
fullscreen_case "/s$(head -c 9998 /dev/zero | tr '\0' 'q')"
dialog_case /c:1234
dialog_case /p
dialog_case /a
# A lone slash leaves no switch: the settings, as with no argument.
dialog_case /
silent_case /a xyz
# A host handle that names no window.
silent_case /p 999999
silent_case /p 4711

# A settings file that is missing, or that cannot be read as a file.
rm -f "$settings"
fullscreen_case /s
mkdir "$settings"
fullscreen_case /s
rmdir "$settings"

# Pictures listed but all gone.
good_settings
mv "$saver_dir/harbour.bmp" "$saver_dir/cliffs.jpg" "$TEST_TMP/"
fullscreen_case /s
start_fullscreen /s
sleep 2
shot "$TEST_TMP/gone.png"
[ "$(colours "$TEST_TMP/gone.png")" -eq 1 ] || { echo "something but black shows without pictures"; exit 1; }
xdotool mousemove 300 300 click 1
wait_exit 10
echo "every bad input ended with exit code 0"
