#!/usr/bin/env bash
# Runs the sample saver. Set-up and builds included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset native >/dev/null && cmake --build --preset native -j "$(nproc)" >/dev/null
cmake --preset win32 >/dev/null && cmake --build --preset win32 -j "$(nproc)" >/dev/null
echo "Built build/win32/ImageSaver.scr and the native tools in build/native/tools."
echo "The saver's windows and the sample saver are not there yet."
