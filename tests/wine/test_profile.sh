#!/usr/bin/env bash
# Our settings-file engine against the real profile functions: every file of
# the table below is read and written with the same script by the Windows
# program (GetPrivateProfileStringA / WritePrivateProfileStringA under Wine)
# and by our engine natively. The returned values must agree on every case,
# and after writing the files must be byte for byte the same.
#
# Wine writes a changed file back from its own parse: blank lines go, blanks
# around names and values go, lone CRs and LFs become CR-LF and the text
# after a NUL is lost. We keep every byte we do not own, so for files with
# such lines (marked "keeps") we check the values read back and that every
# original line we did not write is still in our file.
set -euo pipefail
exe="$IMAGESAVER_WIN/tests/profile_replay.exe"
native="$IMAGESAVER_NATIVE/tools/imagesaver-profile-replay"
script="$IMAGESAVER_SRC/tests/wine/profile_script.txt"
[ -x "$native" ] || { echo "missing $native"; exit 1; }
[ -f "$exe" ] || { echo "missing $exe"; exit 1; }
cd "$TEST_TMP"
cp "$exe" profile_replay.exe
cp "$script" script.txt
long=$(head -c 3000 /dev/zero | tr '\0' 'L')
many=$(for i in $(seq 1 3000); do printf 'Key%04d=%d\r\n' "$i" "$i"; done)
many=${many%$'\r'}

failures=0
n=0
check() {  # check NAME bytes|keeps CONTENT(printf format) [ARGS...]
  local name=$1 mode=$2 format=$3; shift 3
  n=$((n + 1))
  mkdir -p w n
  # shellcheck disable=SC2059
  printf "$format" "$@" > "w/$name.ini"
  cp "w/$name.ini" "n/$name.ini"
  cp "w/$name.ini" "orig-$name.ini"
  "$WINE" profile_replay.exe script.txt "Z:$(pwd -P | tr / '\\')\\w\\$name.ini" | tr -d '\r' > "w/$name.out"
  "$native" script.txt "n/$name.ini" > "n/$name.out"
  if ! diff -u "w/$name.out" "n/$name.out" > "$name.diff"; then
    echo "FAIL $name: values differ"; sed 's/^/  /' "$name.diff" | head -20; failures=$((failures + 1)); return
  fi
  if [ "$mode" = bytes ]; then
    if ! cmp -s "w/$name.ini" "n/$name.ini"; then
      echo "FAIL $name: written files differ"
      diff <(od -c "w/$name.ini") <(od -c "n/$name.ini") | head -20; failures=$((failures + 1)); return
    fi
  else
    # Every original line that no write touched is still there, byte for byte.
    if ! python3 - "orig-$name.ini" "n/$name.ini" <<'PY'
import re, sys
orig, new = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
owned = (b'ImageInterval', b'ScrName', b'Position', b'RandomImage')
lost = [l for l in re.split(rb'\r\n|\r|\n', orig) if l and not any(k in l for k in owned) and l not in new]
if lost:
    print('lost lines:', lost)
    sys.exit(1)
PY
    then echo "FAIL $name: lost lines"; failures=$((failures + 1)); return; fi
  fi
  echo "ok   $name"
}

check empty bytes ''
check no-file-sections bytes 'loose=1\r\n'
check plain bytes '[Set]\r\nImageInterval=5\r\nScrName=Sea Views\r\nRandomImage=1\r\n[Caption]\r\nFontName=Arial\r\nPosition=2\r\n'
check case-and-dupes bytes '[set]\r\nimageinterval=4\r\nIMAGEINTERVAL=9\r\n[SET]\r\nScrName=second section\r\n[Caption]\r\nposition=7\r\n'
check quotes bytes '[Set]\r\nScrName="Quoted Name"\r\nRandomImage='"'"'0'"'"'\r\n[Caption]\r\nFontName="Arial'"'"'\r\n'
check hex-values bytes '[Set]\r\nImageInterval=0x0A\r\nRandomImage=$0\r\n[Caption]\r\nPosition=X3\r\n'
check no-equals bytes '[Set]\r\nImageInterval\r\nScrName=x\r\n;ImageInterval=8\r\n;comment\r\n'
check empty-key bytes '[Set]\r\n=nameless\r\nImageInterval=6\r\n'
check media bytes '[Set]\r\nScrName=m\r\n[Pictures]\r\nC:\\Pics\\a**b.jpg=1\r\nC:\\Pics\\=0\r\nhttp://x.example/p.jpg=yes\r\n[Transitions]\r\n30=0\r\n31=1\r\nabc=0\r\n[Caption]\r\nX=1\r\n'
check long-value bytes '[Set]\r\nLong=%s\r\n' "$long"
check long-key-list bytes '[Set]\r\nImageInterval=1\r\n[Many]\r\n%s\r\n' "$many"
check brackets bytes '[Set\r\nImageInterval=2\r\n[Set]]\r\nScrName=b\r\n[Set]\r\nImageInterval=3\r\n'
check no-final-newline bytes '[Set]\r\nImageInterval=5'
check section-only-at-end bytes '[Set]\r\nScrName=x\r\n[Caption]'
check top-level-keys bytes 'ImageInterval=11\r\n[Set]\r\nScrName=y\r\n'
# A UTF-8 byte-order mark, as editors write one: read past and kept.
check utf8-mark bytes '\357\273\277[Set]\r\nImageInterval=5\r\nScrName=Sea Views\r\n[Caption]\r\nPosition=2\r\n'
check utf8-mark-top-level bytes '\357\273\277ImageInterval=11\r\n[Set]\r\nScrName=y\r\n'
check blanks keeps '  [ Set ]  \r\n  ImageInterval  =  0x10  \r\n\r\n\tScrName\t=\t Padded \r\n\r\n[Caption]\r\n\r\n'
check lf-only keeps '[Set]\nImageInterval=8\nScrName=lf\n[Caption]\nFontName=Tahoma\n'
check lone-cr keeps '[Set]\rImageInterval=12\rScrName=cr\r'
check nul-bytes keeps '[Set]\r\nScrName=ab\0cd\r\nImageInterval=4\r\nOther=x\0y\r\n'
check blank-lines-between keeps '[Set]\r\nImageInterval=5\r\n\r\n\r\n[Caption]\r\nPosition=1\r\n\r\n'
check comments-kept keeps '; made by the builder\r\n[Set]\r\n; interval in seconds\r\nImageInterval=5\r\n\r\n[Caption]\r\n'

echo "$n cases, $failures failed"
[ "$failures" -eq 0 ]
