#!/usr/bin/env bash
# A settings file written in the ANSI code page (Windows-1252 here) names a
# picture "Strand Café.jpg" and a folder "Ölgemälde\"; the real program on
# the real Windows file functions finds them, sorts the folder's names and
# writes the settings back without touching those bytes.
set -euo pipefail
exe="$IMAGESAVER_WIN/tests/profile_nonascii.exe"
[ -f "$exe" ] || { echo "missing $exe"; exit 1; }
# Wine takes UTF-8 file names from a UTF-8 locale; the text tools below see bytes.
export LC_ALL=C
cd "$TEST_TMP"
mkdir -p saver/Ölgemälde
cp "$exe" saver/
: > "saver/Strand Café.jpg"
: > "saver/Ölgemälde/Zebra.jpg"
: > "saver/Ölgemälde/äpfel.jpg"
: > "saver/Ölgemälde/Birne.jpg"
dir=$(pwd -P | tr / '\\')
# Windows-1252 bytes: é = E9, Ö = D6, ä = E4.
printf '[Set]\r\nScrName=Caf\xe9 Bilder\r\n[Pictures]\r\nZ:%s\\saver\\Strand Caf\xe9.jpg=1\r\nZ:%s\\saver\\\xd6lgem\xe4lde\\=1\r\n' \
  "$dir" "$dir" > "saver/Sea Views.002"
cp "saver/Sea Views.002" original.002
LC_ALL=C.UTF-8 LANG=C.UTF-8 "$WINE" "saver/profile_nonascii.exe" "Z:$dir\\saver\\Sea Views.scr" | tr -d '\r' > out.txt
cat -v out.txt
expected=$(printf 'Picture=Z:%s\\saver\\Strand Caf\xe9.jpg\nPicture=Z:%s\\saver\\\xd6lgem\xe4lde\\\xe4pfel.jpg\nPicture=Z:%s\\saver\\\xd6lgem\xe4lde\\Birne.jpg\nPicture=Z:%s\\saver\\\xd6lgem\xe4lde\\Zebra.jpg\nScrName=Caf\xe9 Bilder' "$dir" "$dir" "$dir" "$dir")
[ "$(grep -av -e '^SettingsFileName=' -e '^Saved=' out.txt)" = "$expected" ] || { echo "lists differ from:"; printf '%s\n' "$expected" | cat -v; exit 1; }
grep -aqx 'Saved=1' out.txt
# The media section's bytes are still there, exactly.
python3 - original.002 "saver/Sea Views.002" <<'PY'
import sys
orig, new = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
media = orig[orig.index(b'[Pictures]'):]
assert media in new, 'media section changed'
assert b'ScrName=Caf\xe9 Bilder\r\n' in new, 'name changed'
assert b'ImageInterval=9\r\n' in new
PY
echo ok
