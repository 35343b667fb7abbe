# Shared by the native X11 tests (sourced, not run): the sample saver copied
# into a folder of the test's own, a private Xvfb display, and the native
# program started for real, watched through screenshots and xdotool.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../colours.sh"
: "${IMAGESAVER_SRC:?}" "${IMAGESAVER_NATIVE:?}" "${TEST_TMP:?}"
imagesaver=$IMAGESAVER_NATIVE/imagesaver
headless=$IMAGESAVER_NATIVE/tools/imagesaver-headless
saver_dir="$TEST_TMP/saver"
settings="$saver_dir/Sea Views.002"
out_dir="$IMAGESAVER_SRC/out/x11-tests"
mkdir -p "$saver_dir" "$out_dir"
saver_pid=""
xvfb_pid=""

# sample_saver [SED-EXPRESSION]: the sample saver beside its pictures, its
# settings changed by the expression.
sample_saver() {
  cp "$IMAGESAVER_SRC"/samples/pictures/* "$saver_dir/"
  sed "${1:-}" "$IMAGESAVER_SRC/samples/Sea Views.002" >"$settings"
}

# free_display: a display number nobody uses.
free_display() {
  local d=$(( (RANDOM % 300) + 300 ))
  while [ -e "/tmp/.X${d}-lock" ] || [ -e "/tmp/.X11-unix/X${d}" ]; do d=$((d + 1)); done
  echo "$d"
}

# start_xvfb WxH [XVFB-OPTIONS...]: a private display; DISPLAY points at it.
start_xvfb() {
  local size=$1
  shift
  local d
  d=$(free_display)
  # -noreset: the server would reset when the saver, its last client, goes,
  # and refuse the next one meanwhile.
  Xvfb ":$d" -screen 0 "${size}x24" -nolisten tcp -noreset "$@" >"$TEST_TMP/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_server ":$d"
  export DISPLAY=":$d"
}

# wait_server :N: waits until the X server of that display answers.
wait_server() {
  local end=$((SECONDS + 30))
  until xdpyinfo -display "$1" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || { echo "no X server on $1"; return 1; }
    sleep 0.05
  done
}

# start_saver ARG...: the native saver; its pid is in saver_pid, what it
# prints in $TEST_TMP/saver.out (this run's only).
start_saver() {
  "$imagesaver" "$@" >"$TEST_TMP/saver.out" 2>>"$TEST_TMP/saver.log" &
  saver_pid=$!
}

# wait_window NAME: waits for a visible window of that name.
wait_window() {
  local end=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$end" ]; do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    if ! kill -0 "$saver_pid" 2>/dev/null; then
      local code=0
      wait "$saver_pid" 2>/dev/null || code=$?
      echo "the saver ended (code $code) without a window '$1'"
      tail -n 5 "$TEST_TMP/saver.log" 2>/dev/null
      return 1
    fi
    sleep 0.1
  done
  echo "no window named '$1'"
  return 1
}

running() { kill -0 "$saver_pid" 2>/dev/null; }

# wait_exit [SECONDS]: the saver must end by itself, with exit code 0.
wait_exit() {
  local end=$((SECONDS + ${1:-20}))
  while [ "$SECONDS" -lt "$end" ]; do running || break; sleep 0.1; done
  if running; then
    echo "the saver is still running"
    return 1
  fi
  local code=0
  wait "$saver_pid" || code=$?
  saver_pid=""
  [ "$code" -eq 0 ] || { echo "exit code $code"; return 1; }
}

stop_all() {
  local p
  for p in $saver_pid $xvfb_pid; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}
trap stop_all EXIT

shot() { import -window root "$1"; }
colours() { convert "$1" -format '%k' info:; }
# colours_in IMAGE [WxH+X+Y]: how many colours the image (or that part of it) holds.
colours_in() {
  if [ -n "${2:-}" ]; then convert "$1" -crop "$2" +repage -format '%k' info:; else colours "$1"; fi
}
# differing IMAGE1 IMAGE2: how many pixels differ at all.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//' || true; }

# wait_until SECONDS CHECK [ARG...]: runs the check until it holds, for at
# most SECONDS; fails at once when the saver started by start_saver has
# ended. On a busy machine a screenshot alone takes a second or two: the
# limits are generous, and the wait ends as soon as the check holds.
wait_until() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    if [ -n "$saver_pid" ] && ! running; then
      echo "the saver ended while the test waited for: $*"
      return 1
    fi
    [ "$SECONDS" -lt "$end" ] || { echo "not within ${limit} s: $*"; return 1; }
    sleep 0.2
  done
}

# shows_picture IMAGE [WxH+X+Y]: a screenshot, kept in IMAGE, shows a
# picture (a photograph's thousands of colours; the splash has a few dozen)
# on the screen or in that part of it.
shows_picture() { shot "$1"; [ "$(colours_in "$1" "${2:-}")" -gt 1000 ]; }

# shows_snapshot IMAGE REFERENCE [WxH+X+Y]: a screenshot, kept in IMAGE, is
# the reference (or is it in that part), pixel for pixel.
shows_snapshot() {
  shot "$1"
  if [ -n "${3:-}" ]; then
    convert "$1" -crop "$3" +repage "$1.part.png"
    convert "$2" -crop "$3" +repage "$1.reference.png"
    [ "$(differing "$1.part.png" "$1.reference.png")" = 0 ]
  else
    [ "$(differing "$1" "$2")" = 0 ]
  fi
}

window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
window_gone() { ! window_shown "$1"; }

# saver_window: the id of the standalone saver's window.
saver_window() { xdotool search --onlyvisible --name '^Screen Show$' 2>/dev/null | head -n 1; }

# has_input: the standalone saver has taken the keyboard (it sets the focus
# on its window once its grabs are in place).
has_input() {
  local w
  w=$(saver_window)
  [ -n "$w" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ]
}

# handled_all_input IMAGE: the saver has handled every event sent to it so
# far and runs on. Its window, unmapped and mapped again, comes back black,
# and only a saver that has read all that came before the new expose event
# (the input included) paints its picture there again.
handled_all_input() {
  local w
  w=$(saver_window)
  [ -n "$w" ] || { echo "the saver's window is gone"; return 1; }
  xdotool windowunmap --sync "$w" && xdotool windowmap --sync "$w" || return 1
  wait_until 60 repainted "$1"
}
repainted() { shot "$1"; [ "$(colours "$1")" -gt 1 ]; }

# start_xscreensaver HOME CONFIGURATION-LINES...: the real xscreensaver on
# this display with HOME as its home and a configuration of the lines given
# (after the ones every test wants), running a copy of the program as
# $imagesaver. xscreensaver launches no hack as root: it runs as nobody,
# against a display that lets anybody in (start_xvfb ... -ac); nobody runs
# a copy of the program from the test's folder, as the build tree may lie in
# a folder only its owner can enter. Returns once xscreensaver answers.
xs_home=""
xs_pid=""
as_nobody() { runuser -u nobody -- env HOME="$xs_home" DISPLAY="$DISPLAY" "$@"; }
start_xscreensaver() {
  command -v xscreensaver >/dev/null || { echo "xscreensaver is not installed"; return 1; }
  xs_home=$1
  shift
  mkdir -p "$xs_home" "$TEST_TMP/bin"
  cp "$IMAGESAVER_NATIVE/imagesaver" "$TEST_TMP/bin/imagesaver"
  imagesaver=$TEST_TMP/bin/imagesaver
  chmod -R a+rX "$TEST_TMP"
  chmod a+x "$(dirname "$TEST_TMP")"
  {
    printf '%s\n' "mode: one" "selected: 0" "timeout: 0:30:00" "lock: False" "splash: False" \
      "fade: False" "unfade: False"
    printf '%s\n' "$@"
  } >"$xs_home/.xscreensaver"
  chown -R nobody "$xs_home"
  as_nobody xscreensaver -no-splash >"$TEST_TMP/xscreensaver.log" 2>&1 &
  xs_pid=$!
  trap 'as_nobody xscreensaver-command -exit >/dev/null 2>&1; kill $xs_pid 2>/dev/null || true; stop_all' EXIT
  xscreensaver_answers() { as_nobody xscreensaver-command -version >/dev/null 2>&1; }
  wait_until 30 xscreensaver_answers || { echo "FAIL: xscreensaver does not answer"; cat "$TEST_TMP/xscreensaver.log"; return 1; }
}

# The hack xscreensaver started, by its program.
hack() { pgrep -u nobody -f "$imagesaver" >/dev/null; }
hack_gone() { ! hack; }
