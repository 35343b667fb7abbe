#!/usr/bin/env bash
# The product's SSE paths (the byte-shuffle stretch, the wide mask select)
# run when system code enters the program with the stack 4 bytes off the
# alignment the compiler counts on, as 32-bit Windows may: the entry
# realigns it, and the pixels are those of a normal call.
set -euo pipefail
cd "$TEST_TMP"
"$WINE" "$IMAGESAVER_WIN/tests/stack_alignment.exe" | tr -d '\r' | tee out.txt
! grep -q FAILED out.txt
