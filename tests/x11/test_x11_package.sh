#!/usr/bin/env bash
# The Debian package, made by CPack from the build: exactly the hack in
# xscreensaver's folder, its description beside xscreensaver's, the MPEG
# library in a folder of its own, the manual page and the copyright file;
# dependencies computed from what the program and the library link to.
# Extracted, the program finds its library through its run path and shows
# a folder's pictures on Xvfb.
. "$(dirname "$0")/x11-common.sh"

pkg="$TEST_TMP/package"
started=$SECONDS
cpack --config "$IMAGESAVER_NATIVE/CPackConfig.cmake" -B "$pkg" >"$TEST_TMP/cpack.log" 2>&1 ||
  { tail -n 20 "$TEST_TMP/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$pkg"/imagesaver_*_amd64.deb)
echo "measured: $(basename "$deb"), $(stat -c %s "$deb") bytes, made in $((SECONDS - started)) s"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
expected="./usr/lib/imagesaver/libmpegdll.so
./usr/libexec/xscreensaver/imagesaver
./usr/share/doc/imagesaver/copyright
./usr/share/man/man6/imagesaver.6.gz
./usr/share/xscreensaver/config/imagesaver.xml"
[ "$files" = "$expected" ] || { echo "FAIL: the package holds"; echo "$files"; exit 1; }
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $2 != "root/root" {bad=1} END {exit bad}' ||
  { echo "FAIL: files not owned by root"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libx11-6 libxrandr2 libjpeg62-turbo libpng16-16 libfreetype6 libmpg123-0 libout123-0 libsndfile1 \
    libavif15 libjxl0.7; do
  grep -q "\b$library\b" <<<"$depends" || { echo "FAIL: no dependency on $library"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = imagesaver ] || { echo "FAIL: package name"; exit 1; }

root="$TEST_TMP/root"
dpkg-deb -x "$deb" "$root"
hack="$root/usr/libexec/xscreensaver/imagesaver"
zcat "$root/usr/share/man/man6/imagesaver.6.gz" | groff -man -ww -z 2>&1 | grep . && { echo "FAIL: manual page"; exit 1; }
xmllint --noout "$root/usr/share/xscreensaver/config/imagesaver.xml" || { echo "FAIL: description"; exit 1; }
# The library is found through the run path, from wherever the tree lies.
runpath=$(readelf -d "$hack" | sed -n 's/.*RUNPATH.*\[\(.*\)\]/\1/p')
[ -f "${runpath//\$ORIGIN/$(dirname "$hack")}/libmpegdll.so" ] || { echo "FAIL: run path $runpath finds no library"; exit 1; }
ldd "$root/usr/lib/imagesaver/libmpegdll.so" | grep -q "not found" && { echo "FAIL: the library lacks a library"; exit 1; }
"$hack" --help | grep -q -- "--interval SECONDS" || { echo "FAIL: the extracted program gives no help"; exit 1; }

start_xvfb 800x600
mkdir -p "$TEST_TMP/photos/Trip"
cp "$IMAGESAVER_SRC"/samples/pictures/{open-sea,harbour-dawn}.jpg "$TEST_TMP/photos/Trip/"
imagesaver=$hack
start_saver --root --interval 1 "$TEST_TMP/photos"
wait_until 60 shows_picture "$TEST_TMP/extracted.png" || { echo "FAIL: the extracted program shows no picture"; exit 1; }
kill -TERM "$saver_pid"
wait_exit 20 || { echo "FAIL: the extracted program did not end on SIGTERM"; exit 1; }
echo "the package holds what it should, and its program runs"
