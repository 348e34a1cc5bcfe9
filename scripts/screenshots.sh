#!/bin/sh
# Renders the four windows to docs/form1.png ... docs/form4.png, and the teacher's window to
# docs/teacher.png, without a display.
# "screenshots.sh windows" renders them with the Windows build (build-windows, made by
# "bootstrap.sh windows") under wine in Xvfb, and keeps the login window as
# docs/windows-form1.png.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = windows ]; then
    build=${BUILD_DIR:-"$root/build-windows"}
    cmake --build "$build" --target trigtest_screenshots
    pictures=$(mktemp -d)
    trap 'rm -rf "$pictures"' EXIT
    deps=$(sed -n 's/^TRIGTEST_WINDOWS_DEPS:[A-Z]*=//p' "$build/CMakeCache.txt")
    # The compiler's runtime folders, as the toolchain file found them (a list split by ';').
    set -- --dlls="$deps/bin"
    runtime=$(sed -n 's/^TRIGTEST_MINGW_RUNTIME_DIRS:[A-Z]*=//p' "$build/CMakeCache.txt")
    old_ifs=$IFS
    IFS=';'
    for dir in $runtime; do set -- "$@" --dlls="$dir"; done
    IFS=$old_ifs
    # A wine prefix of its own: wine's desktop stays on the display its first program had.
    xvfb-run -a -s '-screen 0 1280x1024x24' "$root/scripts/windows/wine-run" --display \
        --prefix="$build/wine-display" "$@" \
        --plugins="$deps/plugins" "$build/trigtest_screenshots.exe" "$pictures"
    WINEPREFIX="$build/wine-display" /usr/lib/wine/wineserver -k 2>/dev/null || true
    cp "$pictures/form1.png" "$root/docs/windows-form1.png"
    exit 0
fi
build=${BUILD_DIR:-"$root/build-screenshots"}
cmake -G Ninja -S "$root" -B "$build" -DBUILD_TESTING=OFF -DTRIGTEST_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target trigtest_screenshots
QT_QPA_PLATFORM=offscreen "$build/scripts/screenshots/trigtest_screenshots" "$root/docs"
