#!/usr/bin/env bash
# The system lists a saver by its file name unless the program carries a
# description (string resource 1): the saver carries none, so each author's
# copy is listed under the name it was given. It does carry an icon and
# version information.
#
# Its manifest declares it DPI-aware and asks for no execution level: a
# program that asks for one is cut off from the system's file
# virtualisation, and a saver installed in the system folder or under
# Program Files could then not save its settings for a normal user.
set -euo pipefail
cp "$IMAGESAVER_WIN/ImageSaver.scr" "$TEST_TMP/Sea Views.scr"
report=$("$WINE" "$IMAGESAVER_WIN/tests/scr_resources.exe" "Z:$TEST_TMP/Sea Views.scr" | tr -d '\r')
echo "$report"
read -r _ string1 _ icons _ version <<<"$report"
[ "$string1" -eq 0 ] || { echo "the saver carries a description string"; exit 1; }
[ "$icons" -ge 1 ] || { echo "the saver carries no icon"; exit 1; }
[ "$version" -gt 0 ] || { echo "the saver carries no version information"; exit 1; }

"$WINE" "$IMAGESAVER_WIN/tests/scr_resources.exe" "Z:$TEST_TMP/Sea Views.scr" manifest | tr -d '\r' > "$TEST_TMP/manifest.xml"
cat "$TEST_TMP/manifest.xml"
python3 - "$TEST_TMP/manifest.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
names = {e.tag.split('}')[-1]: (e.text or '').strip() for e in root.iter()}
problems = []
if names.get('dpiAware', '').lower() != 'true':
    problems.append('the manifest does not declare the program DPI-aware')
for switched_off in ('trustInfo', 'requestedPrivileges', 'requestedExecutionLevel'):
    if switched_off in names:
        problems.append('the manifest holds %s, which turns off file virtualisation' % switched_off)
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
