#!/usr/bin/env bash
# While the settings dialog is open, the builder adds a picture and a key of
# its own to the settings file; OK then saves the dialog's options into the
# file as it is at that moment, so nothing the builder wrote is lost.
source "$IMAGESAVER_SRC/tests/wine/dialog-common.sh"

write_settings <<'EOF2'
[Set]
ScrName=Sea Views
ImageInterval=7
[Pictures]
C:\Pics\a.jpg=1
[Music]
EOF2

start_dialog /c
python3 - "$settings" <<'PY'
import sys
p = sys.argv[1]
data = open(p, 'rb').read()
data = data.replace(b'C:\\Pics\\a.jpg=1\r\n', b'C:\\Pics\\a.jpg=1\r\nC:\\Pics\\added.jpg=1\r\n')
data = data.replace(b'ImageInterval=7\r\n', b'ImageInterval=7\r\nBuilderKey=added meanwhile\r\n')
open(p, 'wb').write(data)
PY
cp "$settings" "$TEST_TMP/meanwhile.002"
# Focus starts on the checked size button; two Tabs reach the interval.
key Tab Tab
key 4 2
key Return
wait_closed

fail=0
value "$settings" Set ImageInterval | grep -qx 42 || { echo "the interval typed was not saved"; fail=1; }
value "$settings" Pictures 'C:\Pics\added.jpg' >/dev/null || { echo "the picture added meanwhile is gone"; fail=1; }
value "$settings" Set BuilderKey | grep -qx 'added meanwhile' || { echo "the key added meanwhile is gone"; fail=1; }
if [ "$fail" -ne 0 ]; then
  echo "--- settings file after OK:"; cat "$settings"
  exit 1
fi
echo "OK saved the dialog's options and kept the picture and the key added while it was open"
