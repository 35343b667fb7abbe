#!/usr/bin/env bash
# OK in the settings dialog replaces the settings file with one that keeps
# the old file's attributes (a hidden file stays hidden); a read-only
# settings file is not written at all, as the profile functions would not
# write it either, and the dialog still closes normally.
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
change_interval 5 3
cmp -s "$settings" "$TEST_TMP/read-only.002" || { echo "the read-only file was written"; cat "$settings"; fail=1; }
case $(attributes) in *R*) ;; *) echo "the file is no longer read-only"; fail=1 ;; esac
set_attributes -r

[ "$fail" -eq 0 ] || exit 1
echo "OK a hidden settings file stays hidden when saved, a read-only one is left as it is"
