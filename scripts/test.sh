#!/usr/bin/env bash
# Set-up, both builds, every test: the native unit tests through CTest (plain,
# with AddressSanitizer/UndefinedBehaviorSanitizer, and the threaded ones with
# ThreadSanitizer), the native X11 saver on a private X display, bounded
# fuzzing, the Windows product under Wine on a private X display, and the
# benchmarks' ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
fuzz_seconds=${IMAGESAVER_FUZZ_SECONDS:-20}
# Each stage says when it began; the end lists how long each took.
stages=()
stage_name=""
stage_start=$SECONDS
step() {
  [ -z "$stage_name" ] || stages+=("$(printf '%5d s  %s' $((SECONDS - stage_start)) "$stage_name")")
  stage_name=$*
  stage_start=$SECONDS
  printf '\n=== %s (%s)\n' "$*" "$(date +%T)"
}

step "set-up"
bash scripts/setup.sh

step "native build and unit tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs"

step "the native X11 saver on Xvfb: screenshots, input, monitors, xscreensaver, music"
bash scripts/x11-tests.sh --build build/native

step "AddressSanitizer and UndefinedBehaviorSanitizer build and unit tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
# The soak runs here for leaks only, with fewer transitions (the sanitized
# build is more than ten times slower); the full soak ran in the native build.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  IMAGESAVER_SOAK_TRANSITIONS=300 ctest --test-dir build/asan --output-on-failure -j "$jobs"

step "ThreadSanitizer build and threaded tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target threads_tests
# Not here: the two tests of a sound server that never answers. Their
# device-opening threads are left blocked inside libpulse and the dynamic
# loader (out123 loading its modules), which lock in ways the sanitizer
# cannot see: it reports races inside them now and then, and with those
# suppressed the process cannot end. Both tests run in the other two builds.
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -L threads -E 'SoundServerThatDoesNotAnswer' \
  -j "$jobs" --no-tests=ignore

step "fuzzing, ${fuzz_seconds}s per target"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
# fuzz_one TARGET: one target for fuzz_seconds from its seed corpus; what it
# says goes to fuzz_out/NAME.txt: its last lines, or on a finding what the
# fuzzer said, whole, and the input (inputs are at most 4 kB). An input may
# take up to 30 s: a picture within the decoded-size bound (4311x16436, say)
# decoded twice, whole and fitted, takes over 10 s in this sanitized build,
# under a second in the product.
fuzz_one() {
  local f=$1 name corpus seeds log status=0
  name=$(basename "$f")
  corpus=$(mktemp -d)
  seeds=tests/fuzz/corpus/${name#fuzz_}
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  log=$(mktemp)
  {
    echo "--- $name"
    if "$f" "$corpus" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$corpus/" >"$log" 2>&1; then
      tail -n 3 "$log"
    else
      status=1
      grep -v '^#[0-9]' "$log" | tail -n 60
      for a in "$corpus"/{crash,oom,leak,timeout}-*; do
        [ -e "$a" ] || continue
        echo "--- the input, $(basename "$a")"
        od -A d -t x1 "$a" | head -n 300
      done
    fi
  } >"$fuzz_out/$name.txt"
  rm -rf "$corpus" "$log"
  return "$status"
}
export -f fuzz_one
export fuzz_seconds fuzz_out=$(mktemp -d)
# Each target runs on one core: as many side by side as there are cores.
fuzz_status=0
ls -d build/fuzz/tests/fuzz/fuzz_* | while read -r f; do [ -x "$f" ] && echo "$f"; done |
  xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {} || fuzz_status=1
cat "$fuzz_out"/*.txt
rm -rf "$fuzz_out"
[ "$fuzz_status" = 0 ] || exit 1

step "Windows build (the 32-bit product and its test programs)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"

step "Windows tests under Wine: the 32-bit product in a 64-bit prefix"
bash scripts/wine-tests.sh --build build/win32 --prefix 64

step "Windows tests under Wine: the 32-bit product in a 32-bit prefix (system folder, monitors, preview)"
bash scripts/wine-tests.sh --build build/win32 --prefix 32 test_saver_password.sh test_saver_monitors.sh test_saver_preview.sh

step "benchmark ratios (short run)"
build/native/tools/imagesaver-bench --benchmark_min_time=0.05 2>/dev/null | sed -n '/^Ratio/,$p'
python3 tools/bench/listing.py folders build/native/tools/imagesaver-headless --check
python3 tools/bench/listing.py tree build/native/imagesaver --check

step "all tests passed"
printf '%s\n' "${stages[@]}"
printf '%5d s  in all\n' "$SECONDS"
