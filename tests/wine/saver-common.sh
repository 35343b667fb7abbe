# Shared by the saver tests (sourced, not run): the real saver copied under
# an author's name beside its settings file and pictures, started for real
# under Wine, driven with xdotool and watched through screenshots.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../colours.sh"

saver_dir="$TEST_TMP/saver"
settings="$saver_dir/Sea Views.002"
out_dir="$IMAGESAVER_SRC/out/saver-tests"
mkdir -p "$saver_dir" "$out_dir"
cp "$IMAGESAVER_WIN/ImageSaver.scr" "$saver_dir/Sea Views.scr"
[ -f "$IMAGESAVER_WIN/mpegdll.dll" ] && cp "$IMAGESAVER_WIN/mpegdll.dll" "$saver_dir/"
saver_pid=""

# write_settings: the settings file from stdin, every line ended in CR LF.
write_settings() { sed 's/$/\r/' >"$settings"; }

# only_style N: a "Transitions" section that switches off every style but N.
only_style() {
  echo "[Transitions]"
  for s in $(seq 1 127); do [ "$s" -ne "$1" ] && echo "$((s * 3))=0"; done
  return 0
}

# make_pictures: two pictures of different sizes and formats in the saver's folder.
make_pictures() {
  convert -size 800x600 gradient:'#c02020'-'#2040c0' -fill white -draw 'rectangle 100,100 300,250' \
    -type TrueColor "BMP3:$saver_dir/harbour.bmp"
  convert -size 1024x768 plasma:fractal -seed 7 -blur 0x2 -quality 92 "$saver_dir/cliffs.jpg"
}

# start_saver ARG...: starts the saver; the pid is in saver_pid.
start_saver() {
  (cd "$saver_dir" && exec "$WINE" "Sea Views.scr" "$@") &
  saver_pid=$!
}

# wait_window NAME: waits for a visible window of that name; its id is in window.
wait_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$saver_pid" 2>/dev/null || { echo "the saver ended without a window '$1'"; return 1; }
    sleep 0.2
  done
  echo "no window named '$1'"
  return 1
}

# start_fullscreen ARG...: starts the saver and waits for its full-screen window.
start_fullscreen() {
  start_saver "$@"
  wait_window "Screen Show"
}

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds, at most
# SECONDS long. On a slow machine (or under an emulator) the show runs many
# times slower than here; a test waits for what it expects to see.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# running: the saver's process is still there.
running() { kill -0 "$saver_pid" 2>/dev/null; }

# wait_exit [SECONDS]: the saver must end by itself, with exit code 0.
wait_exit() {
  local limit=$(( ${1:-20} * 5 ))
  for _ in $(seq "$limit"); do
    running || break
    sleep 0.2
  done
  if running; then
    echo "the saver is still running"
    kill "$saver_pid" 2>/dev/null || true
    "$WINESERVER" -k >/dev/null 2>&1 || true
    return 1
  fi
  local code=0
  wait "$saver_pid" || code=$?
  saver_pid=""
  [ "$code" -eq 0 ] || { echo "exit code $code"; return 1; }
}

# stop_saver: ends a saver that is still running (the test failed).
stop_saver() {
  if [ -n "$saver_pid" ] && running; then kill "$saver_pid" 2>/dev/null || true; fi
  "$WINESERVER" -k >/dev/null 2>&1 || true
}
trap stop_saver EXIT

# prepared_first FILE: the first picture as the headless port prepares it
# for this screen (1024x768), once its transition has ended.
prepared_first() {
  "$IMAGESAVER_NATIVE/tools/imagesaver-headless" --program "$saver_dir/Sea Views.scr" /s \
    --screen 1024x768 --run-ms 2000 --seed 1 --snapshot "2000:$1" >/dev/null
}

# shot FILE: the whole screen.
shot() { import -window root "$1"; }

# differing IMAGE1 IMAGE2 [FUZZ]: how many pixels differ by more than FUZZ.
differing() {
  compare -metric AE -fuzz "${3:-3%}" "$1" "$2" null: 2>&1 | sed 's/ .*//' || true
}

# colours IMAGE: how many different colours the image holds.
colours() { convert "$1" -format '%k' info:; }

# pixel IMAGE X Y: the colour of one pixel as "r,g,b".
pixel() { convert "$1" -format "%[fx:int(255*u.p{$2,$3}.r)],%[fx:int(255*u.p{$2,$3}.g)],%[fx:int(255*u.p{$2,$3}.b)]" info:; }

# registry_password ON: "ScreenSaveUsePassword" as a DWORD (1 or 0), or removed (none).
registry_password() {
  if [ "$1" = none ]; then
    "$WINE" reg delete 'HKCU\Control Panel\Desktop' /v ScreenSaveUsePassword /f >/dev/null 2>&1 || true
  else
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveUsePassword /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  fi
}

# saver_running_flag: the system's saver-running flag as a program of ours reads it.
