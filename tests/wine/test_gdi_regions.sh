#!/usr/bin/env bash
# Our regions and stretch copy against the real GDI: gdi_masks.exe builds a
# table of rounded rectangles (sizes, ellipses, the rounded fronts and irises
# of the catalogue), triangles and polygons with CreateRoundRectRgn and
# CreatePolygonRgn, and stretches with StretchBlt (COLORONCOLOR); the native
# imagesaver-gdi-masks builds the same with our TRegion and StretchCopy and
# requires identical region pixels and identical stretch coverage. Where a
# stretch's source reaches past its bitmap (the smear styles near their end),
# every pixel GDI draws must be drawn, and a pixel drawn beyond those must
# stand for source pixels partly on the bitmap: GDI's rounding at the cut
# edge leaves some of those out.
set -euo pipefail
masks="$IMAGESAVER_NATIVE/tools/imagesaver-gdi-masks"
program="$IMAGESAVER_WIN/tests/gdi_masks.exe"
[ -x "$masks" ] || { echo "missing $masks (build the native tools)"; exit 1; }
[ -f "$program" ] || { echo "missing $program (build the Windows test programs)"; exit 1; }

"$masks" cases > "$TEST_TMP/cases.txt"
echo "$(wc -l < "$TEST_TMP/cases.txt") cases"
"$WINE" "$program" < "$TEST_TMP/cases.txt" | tr -d '\r' > "$TEST_TMP/gdi.txt"
if grep -q '^bad ' "$TEST_TMP/gdi.txt"; then
  echo "gdi_masks.exe could not read some cases:"; grep '^bad ' "$TEST_TMP/gdi.txt" | head; exit 1
fi
"$masks" compare "$TEST_TMP/cases.txt" "$TEST_TMP/gdi.txt" | tee "$TEST_TMP/compare.txt" | grep -v '^unstable ' | tail -n 60
echo "GDI answered differently on two calls for: $(grep -c '^unstable ' "$TEST_TMP/compare.txt" || true) cases"
