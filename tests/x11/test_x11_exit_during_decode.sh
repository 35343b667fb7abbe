#!/usr/bin/env bash
# Escape ends the saver at once while the next picture, an 81-megapixel
# one that takes seconds to decode, is being decoded ahead: the process is gone within 400 ms of the key,
# without waiting for the decode.
. "$(dirname "$0")/x11-common.sh"

start_xvfb 1024x768
convert -size 640x480 plasma:fractal -seed 3 -quality 90 "$saver_dir/first.jpg"
# 9000 x 9000 pixels of 16-bit samples: every row Paeth-filtered over noise,
# which takes a second or more to decode, even shrunk as it is decoded.
python3 - "$saver_dir/huge.png" <<'PY'
import random, struct, sys, zlib
w, h, bpp = 9000, 9000, 6
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
noise = bytes(random.Random(5).getrandbits(8) for _ in range(w * bpp + 4096))
packer = zlib.compressobj(1)
rows = [packer.compress(b'\4' + noise[y * 131 % 4096:y * 131 % 4096 + w * bpp]) for y in range(h)] + [packer.flush()]
with open(sys.argv[1], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 16, 2, 0, 0, 0)) +
            chunk(b'IDAT', b''.join(rows)) + chunk(b'IEND', b''))
PY
printf '[Set]\r\nRandomImage=0\r\nImageInterval=60\r\nEffectSpeed2=1\r\nPlayMusic=0\r\nKeyboardPress=1\r\n[Pictures]\r\nfirst.jpg=1\r\nhuge.png=1\r\n' \
  >"$settings"

# decoding: a thread other than the main one (which draws the transitions)
# used at least 50 ms of processor time in the last 200 ms. Only the decode
# ahead works off the main thread here; watching from the start, whatever
# the machine's speed, finds it at work however soon the first picture is
# on screen.
worker_ticks() {
  local t sum=0
  for t in /proc/"$saver_pid"/task/*; do
    [ "${t##*/}" = "$saver_pid" ] && continue
    sum=$((sum + $(awk '{print $14 + $15}' "$t/stat" 2>/dev/null || echo 0)))
  done
  echo "$sum"
}
decoding() {
  local a b
  a=$(worker_ticks); sleep 0.2; b=$(worker_ticks)
  [ $((b - a)) -ge $(( $(getconf CLK_TCK) / 20 )) ]
}

start_saver "$settings"
wait_window "Screen Show"
wait_until 60 decoding || { echo "FAIL: the saver never got busy preparing the next picture"; exit 1; }

now() { date +%s%N; }
t0=$(now)
xdotool key Escape
ended=""
for _ in $(seq 2000); do
  if ! running; then ended=$(now); break; fi
  sleep 0.005
done
[ -n "$ended" ] || { echo "FAIL: the saver still runs long after Escape"; exit 1; }
elapsed=$(( (ended - t0) / 1000000 ))
echo "measured: Escape during a decode ended the saver after $elapsed ms"
wait_exit 5
[ "$elapsed" -le 400 ] || { echo "FAIL: Escape took longer than 400 ms"; exit 1; }
