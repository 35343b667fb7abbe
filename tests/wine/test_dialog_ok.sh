#!/usr/bin/env bash
# /c opens the settings dialog; the interval and the speed are changed with
# the keyboard and Enter (OK) writes them, together with every other option
# the dialog saves, while every section it does not own stays byte for byte.
source "$IMAGESAVER_SRC/tests/wine/dialog-common.sh"

write_settings <<'EOF'
; written by the builder
[Set]
ScrName=Sea Views
Author=Ann Author
Website=http://www.example.com/seaviews
ScrEmail=ann@example.com
ImageInterval=7
EffectSpeed2=2
StetchImage=1
PicturePath=C:\Pics
BuilderOnlyKey=kept as it is
[Caption]
Position=3
FontName=Arial
[Transitions]
30=0
31=1
[captions]
a.jpg=A caption = with an equals sign
[Pictures]
C:\Pics\=1
C:\Pics\sea**side.jpg=0
[Music]
http://example.com/song.mp3=1
[Flash]
[Video]
http://example.com/clip.avi=1
[Web]
http://example.com/=1
EOF
cp "$settings" "$TEST_TMP/before.002"

start_dialog /c
[ "$win_w" -eq 442 ] && [ "$win_h" -eq 342 ] || { echo "window is ${win_w}x${win_h}, not 442x342"; exit 1; }
# Centred on the 1024 x 768 screen.
[ "$win_x" -eq 291 ] && [ "$win_y" -eq 213 ] || { echo "window at $win_x,$win_y, not centred"; exit 1; }
shot "$out_dir/dialog-options.png"

# Focus starts on the checked size button; Tab goes to the colour list,
# then into the interval (its text selected), then into the speed.
key Tab Tab
key 4 2
key Tab Up Up
shot "$TEST_TMP/changed.png"
key Return
wait_closed

fail=0
expect() {  # expect SECTION KEY VALUE
  local got
  got=$(value "$settings" "$1" "$2") || { echo "missing [$1] $2"; fail=1; return; }
  [ "$got" = "$3" ] || { echo "[$1] $2 = '$got', expected '$3'"; fail=1; }
}
expect Set ImageInterval 42
expect Set EffectSpeed2 4
expect Set StetchImage 1
expect Set RandomImage 1
expect Set PlayMusic 1
expect Caption ForceHide 0
expect Caption Position 3
expect Caption FontName Arial
expect Set PicturePath 'C:\Pics'
expect Set BuilderOnlyKey 'kept as it is'
expect Set ScrName 'Sea Views'
expect Set BackgroundColor 0
expect Set MouseMove 0
expect Set MousePress 1
expect Set KeyboardPress 1

set_keys="StetchImage RandomImage AllowReverseTransition ClearOldImage PlayMusic RandomMusic LoopMusic
ImageInterval BackgroundColor EffectSpeed2 PicturePath MusicPath MouseMove MousePress KeyboardPress ShowCursor
OnlyEscKeyExit FlashRandom FlashMute FlashSize FlashQuality FlashColor FlashStopTime FlashDownloadTime VideoRandom
VideoMute VideoSize VideoDownloadTime VideoShowStatus VideoPreview FlashPreview WebRandom WebImage WebSound WebVideo
WebScript WebActiveX WebOffline WebHideScrollBar WebFlatBorder WebStopPopup WebInterval WebMaxInterval
WebShowStatus RandomPosition ScrName BuildName BuildAuthor BuildWebsite BuildEmail IconFile ImageEncrypt
HideDaskelText Build_NotCreateIcons Build_DisableSetupPrompt Build_AddPassword NoUserSetting Back_Mode_UseColor
Back_Image_UseTiled Back_Image_Filename Back_Image_Path MediaPlayerMp3 TransparentMode TransparentModeColor
ShowSplash SplashImage"
caption_keys="ForceHide Position X Y FontName FontSize FontColor FontBold FontItalic FontUnderline FontStrikeout"
for k in $set_keys; do value "$settings" Set "$k" >/dev/null || { echo "missing [Set] $k"; fail=1; }; done
for k in $caption_keys; do value "$settings" Caption "$k" >/dev/null || { echo "missing [Caption] $k"; fail=1; }; done

for s in Transitions captions Pictures Music Flash Video Web; do
  if ! cmp -s <(section "$TEST_TMP/before.002" "$s") <(section "$settings" "$s"); then
    echo "section [$s] changed"; fail=1
  fi
done
grep -q '^; written by the builder' "$settings" || { echo "the comment line is gone"; fail=1; }

if [ "$fail" -ne 0 ]; then
  echo "--- settings file after OK:"; cat "$settings"
  exit 1
fi
echo "OK saved the interval and the speed typed at the keyboard, and every key of the dialog"
