#!/usr/bin/env bash
# The saver's MPEG player against the real library of this build: every one
# of the nineteen entry points and every stream callback across the real
# boundary (on 32-bit Windows the standard calling convention, the callee
# removing the arguments), and the samples the library writes are the ones
# mpg123 decodes from the same file (its 32-bit synthesis rounds a few of
# them the other way: no sample may be off by more than one).
set -euo pipefail
cp "$IMAGESAVER_WIN/tests/mpeg_boundary.exe" "$IMAGESAVER_WIN/mpegdll.dll" "$TEST_TMP/"
cd "$TEST_TMP"
sox -n -r 44100 -c 2 -b 16 tone.wav synth 3 sine 440 sine 660 vol 0.5
lame --quiet -b 128 tone.wav tone.mp3
"$WINE" mpeg_boundary.exe "Z:${TEST_TMP//\//\\}" tone.mp3 out.pcm | tr -d '\r' | tee boundary.log
! grep -q FAILED boundary.log
mpg123 -q -s tone.mp3 >expected.pcm
python3 - out.pcm expected.pcm <<'PY'
import struct, sys
a, b = (open(f, 'rb').read() for f in sys.argv[1:3])
if len(a) != len(b) or len(a) < 100000:
    sys.exit("%d bytes of samples, mpg123 decodes %d" % (len(a), len(b)))
x, y = (struct.unpack('<%dh' % (len(d) // 2), d) for d in (a, b))
off = [abs(p - q) for p, q in zip(x, y)]
print("measured: %d samples, %d of them one off mpg123's, the most %d off" % (len(x), sum(1 for d in off if d), max(off)))
sys.exit(0 if max(off) <= 1 else 1)
PY
