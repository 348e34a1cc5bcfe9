#!/bin/sh
# Renders the four windows to docs/form1.png ... docs/form4.png without a display.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$root/build-screenshots"}
cmake -G Ninja -S "$root" -B "$build" -DBUILD_TESTING=OFF -DTRIGTEST_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target trigtest_screenshots
QT_QPA_PLATFORM=offscreen "$build/scripts/screenshots/trigtest_screenshots" "$root/docs"
