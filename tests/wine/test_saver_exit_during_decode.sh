#!/usr/bin/env bash
# Escape ends the saver at once while the next picture, a very large one,
# is being decoded ahead: the process is gone within 400 ms of the key,
# without waiting for the decode (the full-screen window does not freeze
# meanwhile either).
. "$(dirname "$0")/saver-common.sh"

convert -size 640x480 gradient:'#d03030'-'#3030d0' -quality 90 "$saver_dir/first.jpg"
# About 60 megapixels that compress well but take seconds to decode.
python3 - "$saver_dir/huge.png" <<'PY'
import struct, sys, zlib
w, h = 9000, 6600
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
row = bytes((x * 7) & 255 for x in range(w * 3))
packer = zlib.compressobj(1)
rows = [packer.compress(b'\0' + row[y % 3:] + row[:y % 3]) for y in range(h)] + [packer.flush()]
with open(sys.argv[1], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', b''.join(rows)) + chunk(b'IEND', b''))
PY
{
  printf '[Set]\nRandomImage=0\nImageInterval=60\nEffectSpeed2=1\nPlayMusic=0\nKeyboardPress=1\n'
  printf '[Pictures]\nfirst.jpg=1\nhuge.png=1\n'
} | write_settings

# decoding: a thread other than a process's main one (which draws the
# transitions) used at least 50 ms of processor time in the last 200 ms.
# Only the decode ahead works off the main thread here; watching from the
# start, whatever the machine's speed, finds it at work however soon the
# first picture is on screen.
worker_ticks() {
  local total=0 p t
  for p in $(pgrep -f 'Sea Views.scr'); do
    for t in /proc/"$p"/task/*; do
      [ "${t##*/}" = "$p" ] && continue
      total=$((total + $(awk '{print $14 + $15}' "$t/stat" 2>/dev/null || echo 0)))
    done
  done
  echo "$total"
}
decoding() {
  local a b
  a=$(worker_ticks); sleep 0.2; b=$(worker_ticks)
  [ $((b - a)) -ge $(( $(getconf CLK_TCK) / 20 )) ]
}

start_fullscreen /s
wait_until 120 decoding || { echo "the saver never got busy preparing the next picture"; exit 1; }

now() { date +%s%N; }
t0=$(now)
xdotool key Escape
gone="" ended=""
for _ in $(seq 2000); do
  if [ -z "$gone" ] && [ -z "$(xdotool search --onlyvisible --name '^Screen Show$' 2>/dev/null)" ]; then gone=$(now); fi
  if ! running; then ended=$(now); [ -n "$gone" ] || gone=$ended; break; fi
  sleep 0.005
done
[ -n "$ended" ] || { echo "the saver still runs long after Escape"; exit 1; }
window_ms=$(( (gone - t0) / 1000000 )) process_ms=$(( (ended - t0) / 1000000 ))
echo "measured: Escape during a decode took the window off the screen after $window_ms ms, ended the process after $process_ms ms"
wait_exit 5
[ "$window_ms" -le 400 ] || { echo "the window stayed longer than 400 ms"; exit 1; }
[ "$process_ms" -le 400 ] || { echo "the process ran on longer than 400 ms"; exit 1; }
