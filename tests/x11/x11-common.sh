# Shared by the native X11 tests (sourced, not run): the sample saver copied
# into a folder of the test's own, a private Xvfb display, and the native
# program started for real, watched through screenshots and xdotool.
set -euo pipefail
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
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${d}" ] && break; sleep 0.05; done
  export DISPLAY=":$d"
}

# start_saver ARG...: the native saver; its pid is in saver_pid.
start_saver() {
  "$imagesaver" "$@" 2>>"$TEST_TMP/saver.log" &
  saver_pid=$!
}

# wait_window NAME: waits for a visible window of that name.
wait_window() {
  for _ in $(seq 100); do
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
  local limit=$(( ${1:-10} * 10 ))
  for _ in $(seq "$limit"); do running || break; sleep 0.1; done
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
# differing IMAGE1 IMAGE2: how many pixels differ at all.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//' || true; }
