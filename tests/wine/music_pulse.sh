# Sourced by the music tests: a sound server of our own with a null sink
# ("music") as the default output, so Wine's wave devices exist and what
# they play can be recorded from "music.monitor". Stopped when the test ends.
export XDG_RUNTIME_DIR="$TEST_TMP/xdg"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L module-native-protocol-unix -L "module-null-sink sink_name=music" >"$TEST_TMP/pulse.log" 2>&1 &
pulse=$!
recorder=
music_pulse_cleanup() {
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null
  kill "$pulse" 2>/dev/null
  wait 2>/dev/null || true
}
trap music_pulse_cleanup EXIT
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink music
