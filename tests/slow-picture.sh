# Shared by the X11 and Wine tests (sourced, not run): a picture that takes
# the decode ahead a second or more on any machine, and a way to see the
# decode at work.

# slow_png FILE: 9000 x 9000 pixels of 16-bit samples, every row
# Paeth-filtered over noise (about 2 MB on disk). Every byte has to be
# unfiltered, even when the picture is shrunk as it is decoded; a picture
# of plain rows decodes in a quarter of a second on a fast machine.
slow_png() {
  python3 - "$1" <<'PY'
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
}

# worker_ticks PID...: processor time (in clock ticks) the threads of these
# processes other than their main ones have used.
worker_ticks() {
  local total=0 p t
  for p in "$@"; do
    for t in /proc/"$p"/task/*; do
      [ "${t##*/}" = "$p" ] && continue
      total=$((total + $(awk '{print $14 + $15}' "$t/stat" 2>/dev/null || echo 0)))
    done
  done
  echo "$total"
}

# decoding PID...: a thread other than a process's main one (which draws
# the transitions) used at least half a processor in the last 100 ms. Only
# the decode ahead works off the main thread in these tests; looking often
# from the start finds it at work however soon the first picture is on
# screen and however fast the machine decodes.
decoding() {
  local a b
  a=$(worker_ticks "$@"); sleep 0.1; b=$(worker_ticks "$@")
  [ $((b - a)) -ge $(( $(getconf CLK_TCK) / 20 )) ]
}
