#!/usr/bin/env bash
# The manual page against the program: it formats without a warning, and it
# describes every option the program's help names.
#   manual_test.sh IMAGESAVER imagesaver.6
set -euo pipefail
program=$1
page=$2
warnings=$(groff -man -ww -z "$page" 2>&1) || true
[ -z "$warnings" ] || { echo "FAIL: the manual page formats with warnings:"; echo "$warnings"; exit 1; }
text=$(sed 's/\\-/-/g' "$page")
missing=0
for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  if ! grep -q -- "^\.B $option\b" <<<"$text"; then
    echo "FAIL: the manual page describes no $option"
    missing=$((missing + 1))
  fi
done
[ "$missing" -eq 0 ]
echo "the manual page describes every option of the help"
