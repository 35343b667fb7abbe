#!/usr/bin/env bash
# Frames go through shared memory where the X server reads the saver's, and
# through plain images where it cannot: with the saver in an IPC namespace
# of its own (as in a container or sandbox that shares the display) the
# server refuses the segment, and the pictures must reach the screen all
# the same.
. "$(dirname "$0")/x11-common.sh"

start_xvfb 800x600
sample_saver 's/^PlayMusic=1/PlayMusic=0/'
# run WRAPPER... : one run of the saver under the wrapper (none: as it is);
# the frame statistics it ends with are in $TEST_TMP/saver.out.
run() {
  "$@" "$imagesaver" --frame-stats "$settings" >"$TEST_TMP/saver.out" 2>>"$TEST_TMP/saver.log" &
  saver_pid=$!
  wait_window "Screen Show"
  wait_until 60 shows_picture "$TEST_TMP/shown.png" || { echo "FAIL: no picture on screen ($*)"; exit 1; }
  wait_until 20 has_input || exit 1
  xdotool key a
  wait_exit 20 || exit 1
  cat "$TEST_TMP/saver.out"
}
run
grep -q ' shm=1 ' "$TEST_TMP/saver.out" || { echo "FAIL: shared memory is not used where the server offers it"; exit 1; }
echo "ok: shared memory images where the server reads them"

unshare --ipc true || { echo "FAIL: cannot make an IPC namespace (the tests run as root)"; exit 1; }
run unshare --ipc
grep -q ' shm=0 ' "$TEST_TMP/saver.out" || { echo "FAIL: shared memory claimed from another IPC namespace"; exit 1; }
echo "ok: in an IPC namespace of its own, plain images, and the pictures on screen"
