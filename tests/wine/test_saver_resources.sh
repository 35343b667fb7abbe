#!/usr/bin/env bash
# The system lists a saver by its file name unless the program carries a
# description (string resource 1): the saver carries none, so each author's
# copy is listed under the name it was given. It does carry an icon and
# version information.
set -euo pipefail
cp "$IMAGESAVER_WIN/ImageSaver.scr" "$TEST_TMP/Sea Views.scr"
report=$("$WINE" "$IMAGESAVER_WIN/tests/scr_resources.exe" "Z:$TEST_TMP/Sea Views.scr" | tr -d '\r')
echo "$report"
read -r _ string1 _ icons _ version <<<"$report"
[ "$string1" -eq 0 ] || { echo "the saver carries a description string"; exit 1; }
[ "$icons" -ge 1 ] || { echo "the saver carries no icon"; exit 1; }
[ "$version" -gt 0 ] || { echo "the saver carries no version information"; exit 1; }
