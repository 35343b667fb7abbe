#!/usr/bin/env bash
# Runs the native X11 saver's tests (tests/x11/test_*.sh, or the ones named)
# against a native build, each in a folder of its own on a private X display.
# Prints "N passed, N failed" and fails if any failed.
#   scripts/x11-tests.sh [--build build/native] [test_x11_name.sh ...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/native
if [ "${1:-}" = --build ]; then build=$(cd "$2" && pwd); shift 2; fi
[ -x "$build/imagesaver" ] || { echo "x11: no imagesaver in $build (build the native preset first)"; exit 1; }
work=$(mktemp -d /tmp/imagesaver-x11.XXXXXX)
trap 'rm -rf "$work"' EXIT
export IMAGESAVER_SRC="$root" IMAGESAVER_NATIVE="$build"
passed=0; failed=0; failures=()
tests=("$@")
[ ${#tests[@]} -gt 0 ] || tests=($(cd "$root/tests/x11" && ls test_*.sh))
for name in "${tests[@]}"; do
  name=${name%.sh}
  export TEST_TMP="$work/$name"
  mkdir -p "$TEST_TMP"
  echo "=== $name"
  start=$SECONDS
  if timeout 300 bash "$root/tests/x11/$name.sh" >"$TEST_TMP/log" 2>&1; then
    passed=$((passed + 1)); echo "--- passed: $name ($((SECONDS - start)) s)"
    grep '^measured: ' "$TEST_TMP/log" | sed 's/^/    /' || true
  else
    failed=$((failed + 1)); failures+=("$name"); echo "--- FAILED: $name ($((SECONDS - start)) s)"
    sed 's/^/    /' "$TEST_TMP/log" | tail -n 30
  fi
done
echo "x11: $passed passed, $failed failed${failures[*]:+ (${failures[*]})}"
[ "$failed" -eq 0 ]
