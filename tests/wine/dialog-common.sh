# Shared by the settings-dialog tests (sourced, not run): a saver copied
# under an author's name beside its settings file, started for real under
# Wine and driven with xdotool.
set -euo pipefail

saver_dir="$TEST_TMP/saver"
settings="$saver_dir/Sea Views.002"
out_dir="$IMAGESAVER_SRC/out"
mkdir -p "$saver_dir" "$out_dir"
cp "$IMAGESAVER_WIN/ImageSaver.scr" "$saver_dir/Sea Views.scr"

# write_settings: the settings file from stdin, every line ended in CR LF.
write_settings() { sed 's/$/\r/' >"$settings"; }

# start_dialog [ARG...]: starts the saver and waits for its dialog window.
start_dialog() {
  (cd "$saver_dir" && exec "$WINE" "Sea Views.scr" "$@") &
  saver_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Image Saver Setting$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$saver_pid" 2>/dev/null || { echo "the saver ended without a dialog"; return 1; }
    sleep 0.3
  done
  [ -n "$window" ] || { echo "no window named 'Image Saver Setting'"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
  # The first paint has finished when two looks a moment apart agree, but
  # for a blinking caret (one pixel wide, a line of text high): looks taken
  # as often as it blinks would never agree wholly.
  local a="$TEST_TMP/paint-a.png" b="$TEST_TMP/paint-b.png"
  shot "$a"
  for _ in $(seq 100); do
    sleep 0.3
    shot "$b"
    if [ "$(colours "$b")" -gt 20 ] && { compare -metric AE "$a" "$b" null: 2>&1 || true; } | awk '{exit !($1 <= 20)}'; then
      return 0
    fi
    mv "$b" "$a"
  done
  echo "the dialog never finished painting"
  return 1
}

# wait_closed: the saver must end by itself, with exit code 0.
wait_closed() {
  for _ in $(seq 100); do
    kill -0 "$saver_pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$saver_pid" 2>/dev/null; then
    echo "the saver is still running"
    kill "$saver_pid"
    return 1
  fi
  local code=0
  wait "$saver_pid" || code=$?
  [ "$code" -eq 0 ] || { echo "exit code $code"; return 1; }
}

# shot FILE: the whole screen.
shot() { import -window root "$1"; }

# crop SOURCE DEST X Y W H: a part of a screenshot, in dialog coordinates.
crop() { convert "$1" -crop "${5}x${6}+$((win_x + $3))+$((win_y + $4))" +repage "$2"; }

# colours IMAGE: how many different colours the image holds.
colours() { convert "$1" -format '%k' info:; }

# key KEY...: real key presses to the dialog.
key() { xdotool key --delay 120 "$@"; sleep 0.3; }

# section FILE NAME: the bytes of one section, its header line included.
section() {
  python3 - "$1" "$2" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
lines = data.splitlines(keepends=True)
name = sys.argv[2].lower().encode()
out, inside = [], False
for line in lines:
    s = line.strip()
    if s.startswith(b'['):
        inside = s[1:s.find(b']')].strip().lower() == name if b']' in s else inside
    if inside:
        out.append(line)
sys.stdout.buffer.write(b''.join(out))
EOF
}

# value FILE SECTION KEY: the value of a key as the profile rules read it.
value() {
  python3 - "$1" "$2" "$3" <<'EOF'
import sys
section, key = sys.argv[2].lower(), sys.argv[3].lower()
inside = False
for line in open(sys.argv[1], 'rb').read().decode('latin-1').splitlines():
    s = line.strip()
    if s.startswith('['):
        inside = s[1:].split(']')[0].strip().lower() == section
    elif inside and '=' in s and s.split('=', 1)[0].strip().lower() == key:
        print(s.split('=', 1)[1].strip())
        sys.exit(0)
sys.exit(1)
EOF
}
