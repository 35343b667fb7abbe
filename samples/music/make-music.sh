#!/usr/bin/env bash
# Makes the demo saver's background music, "Slow Pictures": a short, quiet
# piece synthesised with sox (plucked notes over a soft pad) and encoded with
# lame. Run it again to remake the MP3 beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=44100
beat=0.5
# The melody, one note per beat; "-" is a rest.
melody=(E4 G4 A4 B4 - A4 G4 E4  D4 E4 G4 A4 - G4 E4 D4  C4 E4 G4 C5 B4 A4 G4 -  A4 G4 E4 D4 E4 - - -)
# One chord per bar of eight beats.
chords=("A3 C4 E4" "G3 B3 D4" "C4 E4 G4" "A3 C4 E4")

notes=()
i=0
for n in "${melody[@]}"; do
  f="$work/n$(printf %03d $i).wav"
  if [ "$n" = - ]; then
    sox -n -r $rate -c 1 "$f" trim 0 $beat
  else
    sox -n -r $rate -c 1 "$f" synth 1.2 pluck "$n" fade 0 1.2 0.9 vol 0.35 trim 0 $beat
  fi
  notes+=("$f")
  i=$((i + 1))
done
sox "${notes[@]}" "$work/melody.wav"

bars=()
i=0
for c in "${chords[@]}"; do
  f="$work/c$i.wav"
  set -- $c
  sox -n -r $rate -c 1 "$f" synth 4 sine "$1" sine "$2" sine "$3" fade 0.8 4 0.8 vol 0.12
  bars+=("$f")
  i=$((i + 1))
done
sox "${bars[@]}" "$work/pad.wav"

sox -m "$work/melody.wav" "$work/pad.wav" "$work/mix.wav" reverb 40 fade 0 16 1.5 norm -3
lame --quiet -m m -b 64 --tt "Slow Pictures" --ta "ImageSaver" "$work/mix.wav" "$here/slow-pictures.mp3"
echo "made $here/slow-pictures.mp3"
