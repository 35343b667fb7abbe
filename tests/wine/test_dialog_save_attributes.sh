#!/usr/bin/env bash
# OK in the settings dialog replaces the settings file with one that keeps
# the old file's attributes (a hidden file stays hidden); a read-only
# settings file is not written at all, as the profile functions would not
# write it either: the dialog says so and stays open until Cancel.
source "$IMAGESAVER_SRC/tests/wine/dialog-common.sh"

# attributes: the attribute letters the system's attrib command shows.
attributes() { (cd "$saver_dir" && "$WINE" attrib "Sea Views.002") | tr -d '\r' | sed 's/[A-Z]:\\.*//; s/ //g'; }
set_attributes() { (cd "$saver_dir" && "$WINE" attrib "$@" "Sea Views.002") >/dev/null; }

# change_interval: opens the dialog, types an interval, presses OK.
change_interval() {
  start_dialog /c
  key Tab Tab
  key "$@"
  key Return
  wait_closed
}

fail=0

# ---- hidden
write_settings <<'EOF2'
[Set]
ScrName=Sea Views
ImageInterval=7
EOF2
set_attributes +h
before=$(attributes)
echo "attributes before: $before"
case $before in *H*) ;; *) echo "attrib could not hide the file"; exit 1 ;; esac
change_interval 4 2
after=$(attributes)
echo "attributes after: $after"
value "$settings" Set ImageInterval | grep -qx 42 || { echo "the hidden file was not saved"; fail=1; }
case $after in *H*) ;; *) echo "saving dropped the hidden attribute"; fail=1 ;; esac
set_attributes -h

# ---- read-only
write_settings <<'EOF2'
[Set]
ScrName=Sea Views
ImageInterval=7
EOF2
cp "$settings" "$TEST_TMP/read-only.002"
set_attributes +r
case $(attributes) in *R*) ;; *) echo "attrib could not make the file read-only"; exit 1 ;; esac
start_dialog /c
key Tab Tab
key 5 3
key Return
# The warning comes over the dialog, which stays.
warned=no
for _ in $(seq 100); do
  if [ "$(xdotool search --onlyvisible --name '^Image Saver Setting$' 2>/dev/null | wc -l)" -ge 2 ]; then warned=yes; break; fi
  kill -0 "$saver_pid" 2>/dev/null || break
  sleep 0.2
done
[ "$warned" = yes ] || { echo "no warning that the settings could not be saved"; fail=1; }
kill -0 "$saver_pid" 2>/dev/null || { echo "the dialog closed although nothing was saved"; fail=1; }
key Return
for _ in $(seq 50); do
  [ "$(xdotool search --onlyvisible --name '^Image Saver Setting$' 2>/dev/null | wc -l)" -le 1 ] && break
  sleep 0.2
done
key alt+c
wait_closed
cmp -s "$settings" "$TEST_TMP/read-only.002" || { echo "the read-only file was written"; cat "$settings"; fail=1; }
case $(attributes) in *R*) ;; *) echo "the file is no longer read-only"; fail=1 ;; esac
set_attributes -r

[ "$fail" -eq 0 ] || exit 1
echo "OK a hidden settings file stays hidden when saved, a read-only one is left as it is and the user told"
