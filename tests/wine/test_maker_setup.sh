#!/usr/bin/env bash
# The setup program imagesaver-make writes installs silently in a fresh
# Windows: the saver and its settings file in the system folder the Screen
# Saver settings read (not the 32-bit one a 32-bit setup is sent to), its
# pictures and music under Program Files, the saver made the current one as
# Windows stores it (its short name in SCRNSAVE.EXE, ScreenSaveActive=1).
# Started exactly as the system starts it, from a 64-bit process with the
# registered path and /s, the saver shows the pictures. Run again, the setup
# replaces the first installation. The uninstaller, silent too, leaves
# neither the files nor the registry values behind.
. "$(dirname "$0")/saver-common.sh"

maker="$IMAGESAVER_NATIVE/imagesaver-make"
[ -x "$maker" ] || { echo "no native imagesaver-make in $IMAGESAVER_NATIVE"; exit 1; }
command -v makensis >/dev/null || { echo "no makensis (Debian's nsis)"; exit 1; }
WINE64=/usr/lib/wine/wine64
drive_c="$WINEPREFIX/drive_c"
system64="$drive_c/windows/system32"

# Three pictures the size of the screen, each a colour of its own: whatever
# the show puts up is one of them, and nothing else is.
in="$TEST_TMP/in"
mkdir -p "$in/Harbour"
convert -size 1024x768 xc:'#d02020' "$in/Harbour/red.png"
convert -size 1024x768 xc:'#2040d0' -type TrueColor "BMP3:$in/Harbour/blue.bmp"
convert -size 1024x768 xc:'#e0c020' "$in/yellow.gif"
sox -n -r 22050 -c 1 "$TEST_TMP/tone.wav" synth 1 sine 440
lame --quiet "$TEST_TMP/tone.wav" "$in/tone.mp3"

"$maker" --scr "$IMAGESAVER_WIN/ImageSaver.scr" --name "Sea Views" --out "$TEST_TMP/made" --installer \
  --author "Harbour Photos" --website example.com --music "$in/tone.mp3" \
  --set BackgroundColor=#008000 --set EffectSpeed2=1 --set ImageInterval=2 \
  "$in/yellow.gif" "$in/Harbour"
setup="$TEST_TMP/made/Sea Views Setup.exe"
[ -f "$setup" ] || { echo "no setup program"; exit 1; }

desktop='HKCU\Control Panel\Desktop'
# reg_value KEY NAME [VIEW]: the value's data, or nothing.
reg_value() {
  "$WINE64" reg query "$1" /v "$2" ${3:+/reg:$3} 2>/dev/null | tr -d '\r' |
    awk -v name="$2" 'tolower($1) == tolower(name) { sub(/^[ \t]*[^ \t]+[ \t]+REG_[A-Z_]+[ \t]*/, ""); print }' ||
    true
}
active_before=$(reg_value "$desktop" ScreenSaveActive)
start=$SECONDS
timeout 300 "$WINE" "$setup" /S
echo "measured: silent install $((SECONDS - start)) s"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ImageSaver Sea Views'

registered=$(reg_value "$desktop" SCRNSAVE.EXE)
echo "SCRNSAVE.EXE=$registered"
[ -n "$registered" ] || { echo "no SCRNSAVE.EXE"; exit 1; }
[ "$(reg_value "$desktop" ScreenSaveActive)" = 1 ] || { echo "ScreenSaveActive is not 1"; exit 1; }
# The registered name, as the 64-bit system sees it, is the saver in the
# system folder it lists, with its settings file and library beside it.
saver=$("$WINE64" winepath -u "$registered" 2>/dev/null | tr -d '\r')
echo "which is $saver"
[ -f "$saver" ] || { echo "SCRNSAVE.EXE names no file"; exit 1; }
[ "$(cd "$(dirname "$saver")" && pwd -P)" = "$(cd "$system64" && pwd -P)" ] ||
  { echo "the saver is not in the 64-bit system folder"; exit 1; }
cmp "$saver" "$IMAGESAVER_WIN/ImageSaver.scr" || { echo "the installed saver is not the product"; exit 1; }
[ -f "$system64/Sea Views.scr" ] && [ -f "$system64/Sea Views.002" ] && [ -f "$system64/mpegdll.dll" ] ||
  { echo "the saver's settings file or library is not beside it"; ls "$system64" | grep -i 'sea\|mpeg'; exit 1; }
[ ! -e "$drive_c/windows/syswow64/Sea Views.scr" ] || { echo "the saver went to the 32-bit system folder"; exit 1; }
media="$drive_c/Program Files (x86)/Sea Views"
for f in yellow.gif Harbour/red.png Harbour/blue.bmp tone.mp3 Uninstall.exe; do
  [ -f "$media/$f" ] || { echo "missing under Program Files: $f"; exit 1; }
done
grep -q $'^C:\\\\Program Files (x86)\\\\Sea Views\\\\Harbour\\\\=1\r$' "$system64/Sea Views.002" ||
  { echo "the settings file does not name the installed pictures"; grep -a Harbour "$system64/Sea Views.002"; exit 1; }
[ "$(reg_value "$uninstall_key" DisplayName 32)" = "Sea Views (screen saver)" ] || { echo "no uninstaller registered"; exit 1; }
[ "$(reg_value "$uninstall_key" Publisher 32)" = "Harbour Photos" ] || { echo "no publisher"; exit 1; }
[ -n "$(reg_value "$uninstall_key" EstimatedSize 32)" ] || { echo "no size"; exit 1; }

# The setup run again replaces the first installation: one saver, its
# shared library counted once.
shared='HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs'
[ "$(reg_value "$shared" 'C:\windows\system32\mpegdll.dll' 64)" = 0x1 ] || { echo "the shared library is not counted"; exit 1; }
start=$SECONDS
timeout 300 "$WINE" "$setup" /S
echo "measured: silent install over the first $((SECONDS - start)) s"
[ "$(reg_value "$shared" 'C:\windows\system32\mpegdll.dll' 64)" = 0x1 ] || { echo "the shared library is counted twice"; exit 1; }
[ -f "$media/Harbour/red.png" ] && [ -f "$media/Uninstall.exe" ] && [ -f "$system64/Sea Views.002" ] ||
  { echo "the second setup left the saver incomplete"; exit 1; }
registered=$(reg_value "$desktop" SCRNSAVE.EXE)
[ -n "$registered" ] || { echo "the second setup left no SCRNSAVE.EXE"; exit 1; }

# The system starts the registered saver from a 64-bit process, with /s.
start=$SECONDS
"$WINE64" cmd /c "$registered" /s &
saver_pid=$!
window_shown() { window=$(xdotool search --onlyvisible --name '^Screen Show$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
window_gone() { ! window_shown; }
wait_until 60 window_shown || { echo "no full-screen window"; exit 1; }
# shows_a_picture: the middle of the screen holds one of the three pictures.
shows_a_picture() {
  shot "$TEST_TMP/shown.png"
  middle=$(pixel "$TEST_TMP/shown.png" 512 384)
  case $middle in 208,32,32|32,64,208|224,192,32) return 0 ;; esac
  return 1
}
wait_until 60 shows_a_picture || { echo "the saver shows no picture (the middle is $middle)"; exit 1; }
echo "measured: first picture $((SECONDS - start)) s after the system started the saver"
cp "$TEST_TMP/shown.png" "$out_dir/maker-installed-saver.png"
first=$middle
# moved_on: a second picture follows the first.
moved_on() { shows_a_picture && [ "$middle" != "$first" ]; }
wait_until 60 moved_on || { echo "the show does not go on to another picture"; exit 1; }
xdotool mousemove 500 400 click 1
wait_until 20 window_gone || { echo "a click did not end the saver"; exit 1; }
wait_exit 20

# The uninstaller runs from a copy of itself: it is done when its files are gone.
start=$SECONDS
timeout 300 "$WINE" "C:\\Program Files (x86)\\Sea Views\\Uninstall.exe" /S
gone() { [ ! -e "$media" ] && [ ! -e "$system64/Sea Views.scr" ] && [ -z "$(reg_value "$uninstall_key" DisplayName 32)" ]; }
wait_until 120 gone || { echo "the uninstaller left files behind"; find "$media" | head; exit 1; }
echo "measured: silent uninstall $((SECONDS - start)) s"
for f in "Sea Views.scr" "Sea Views.002" mpegdll.dll; do
  [ ! -e "$system64/$f" ] || { echo "left behind: $f"; exit 1; }
done
[ -z "$(reg_value "$desktop" SCRNSAVE.EXE)" ] || { echo "SCRNSAVE.EXE is still there"; exit 1; }
[ "$(reg_value "$desktop" ScreenSaveActive)" = "$active_before" ] ||
  { echo "ScreenSaveActive is not what it was before (${active_before:-none})"; exit 1; }
[ -z "$(reg_value "$shared" 'C:\windows\system32\mpegdll.dll' 64)" ] ||
  { echo "the shared library's count is still there"; exit 1; }
echo "installed, started as the system starts it, and uninstalled without a trace"
